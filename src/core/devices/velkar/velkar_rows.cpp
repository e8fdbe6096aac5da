#include "devices/velkar/velkar_rows.hpp"

#include "framework/conversion_error.hpp"

namespace vertanum::velkar {

std::string Numbered(const char* stem, int number) {
    return stem + std::to_string(number);
}

ItemList BitChoice(const char* cleared, const char* set) {
    return SharedItems(std::string("velkar bit:") + cleared + "|" + set, [cleared, set] {
        return std::vector<std::string>{cleared, set};
    });
}

Row& AddFlag(RowModel& rows, Row& parent, std::string name, std::string caption, const Image& image,
             unsigned address, int bit) {
    return rows.AddCheck(std::move(name), std::move(caption), (image.at(address) >> bit & 1) != 0,
                         &parent);
}

Row& AddBitChoice(RowModel& rows, Row& parent, std::string name, std::string caption,
                  const ItemList& items, const Image& image, unsigned address, int bit) {
    const std::string& shown = (*items)[image.at(address) >> bit & 1];
    return rows.AddPick(std::move(name), std::move(caption), items, shown, &parent);
}

Row& AddNumber(RowModel& rows, Row* parent, std::string name, std::string caption,
               const ItemList& items, std::uint8_t byte) {
    return rows.AddPick(std::move(name), std::move(caption), items, std::to_string(byte), parent);
}

Row& AddByteItem(RowModel& rows, Row* parent, std::string name, std::string caption,
                 const ItemList& items, std::uint8_t byte) {
    std::string shown = byte < items->size() ? (*items)[byte] : std::to_string(byte);
    return rows.AddPick(std::move(name), std::move(caption), items, std::move(shown), parent);
}

void StoreBit(Image& image, unsigned address, int bit, bool on) {
    const auto mask = static_cast<std::uint8_t>(1u << bit);
    image.at(address) =
        static_cast<std::uint8_t>(on ? image.at(address) | mask : image.at(address) & ~mask);
}

void StoreFlag(Image& image, unsigned address, int bit, const std::string& text) {
    if (text == "1") StoreBit(image, address, bit, true);
    if (text == "0") StoreBit(image, address, bit, false);
}

std::uint8_t ByteOfNoneOrNumber(const std::string& text, const char* none) {
    return text == none ? std::uint8_t{0} : static_cast<std::uint8_t>(TrimmedStrToInt(text));
}

}  // namespace vertanum::velkar
