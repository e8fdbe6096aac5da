#include "framework/document_diff.hpp"

#include <algorithm>
#include <map>
#include <set>
#include <utility>

#include "framework/editor/dependency_timer.hpp"
#include "text/cp1251.hpp"

namespace vertanum {
namespace {

bool IsHeading(const Row& row) {
    return row.Category() && row.Kind() == RowKind::Text && row.ReadOnly();
}

// One differing byte: its image and its offset there.
struct BytePlace {
    ImageMemory memory;
    std::size_t offset;
};

std::vector<std::uint8_t>& ImageOf(TDevices& model, ImageMemory memory) {
    return memory == ImageMemory::Flash ? model.FirmwareImage : model.EepromImage;
}

const std::vector<std::uint8_t>& ImageOf(const TDevices& model, ImageMemory memory) {
    return memory == ImageMemory::Flash ? model.FirmwareImage : model.EepromImage;
}

std::vector<BytePlace> DifferingBytes(const TDevices& a, const TDevices& b) {
    std::vector<BytePlace> places;
    for (const ImageMemory memory : {ImageMemory::Flash, ImageMemory::Eeprom}) {
        const auto& image_a = ImageOf(a, memory);
        const auto& image_b = ImageOf(b, memory);
        const std::size_t size = std::min(image_a.size(), image_b.size());
        for (std::size_t i = 0; i < size; ++i) {
            if (image_a[i] != image_b[i]) places.push_back({memory, i});
        }
    }
    return places;
}

// Tells which bytes of `a` no row of `b` shows: `b`'s editor reads its rows from `b`'s images
// with some of `a`'s bytes put in, and a set of bytes that changes no row's value is shown by
// none. Sets that change something are halved until the bytes that matter are found, so a
// document with a few edits costs a few readings, not one per byte.
class OutsideRows {
  public:
    OutsideRows(const TDevices& a, TInsDevices& b_editor, TDevices& b_model)
        : a_(a),
          editor_(b_editor),
          model_(b_model),
          flash_(b_model.FirmwareImage),
          eeprom_(b_model.EepromImage) {}

    ~OutsideRows() {
        // B as it was: its images, and its rows read from them with the rules run again.
        model_.FirmwareImage = flash_;
        model_.EepromImage = eeprom_;
        editor_.ShowRestoredImages(model_);
        if (DependencyTimer* timer = editor_.Timer(); timer && timer->Armed()) {
            timer->Fire(editor_.Rows());
        }
    }
    OutsideRows(const OutsideRows&) = delete;
    OutsideRows& operator=(const OutsideRows&) = delete;

    std::vector<BytePlace> Find(const std::vector<BytePlace>& differing) {
        std::vector<BytePlace> outside;
        if (differing.empty() || !editor_.Rows()) return outside;
        baseline_ = ValuesWith({});
        Split(differing, outside);
        std::sort(outside.begin(), outside.end(), [](const BytePlace& x, const BytePlace& y) {
            return std::pair(x.memory, x.offset) < std::pair(y.memory, y.offset);
        });
        return outside;
    }

  private:
    void Split(std::vector<BytePlace> places, std::vector<BytePlace>& outside) {
        if (ValuesWith(places) == baseline_) {
            outside.insert(outside.end(), places.begin(), places.end());
            return;
        }
        if (places.size() == 1) return;
        const auto middle = places.begin() + static_cast<std::ptrdiff_t>(places.size() / 2);
        Split(std::vector<BytePlace>(places.begin(), middle), outside);
        Split(std::vector<BytePlace>(middle, places.end()), outside);
    }

    std::vector<std::string> ValuesWith(const std::vector<BytePlace>& places) {
        model_.FirmwareImage = flash_;
        model_.EepromImage = eeprom_;
        for (const BytePlace& place : places) {
            ImageOf(model_, place.memory)[place.offset] = ImageOf(a_, place.memory)[place.offset];
        }
        editor_.ShowRestoredImages(model_);
        std::vector<std::string> values;
        editor_.Rows()->ForEach([&](const Row& row, int) { values.push_back(row.Value()); });
        return values;
    }

    const TDevices& a_;
    TInsDevices& editor_;
    TDevices& model_;
    const std::vector<std::uint8_t> flash_;
    const std::vector<std::uint8_t> eeprom_;
    std::vector<std::string> baseline_;
};

std::vector<ByteRange> AsRanges(const std::vector<BytePlace>& places) {
    std::vector<ByteRange> ranges;
    for (const BytePlace& place : places) {
        if (!ranges.empty() && ranges.back().memory == place.memory &&
            ranges.back().last + 1 == place.offset) {
            ranges.back().last = place.offset;
        } else {
            ranges.push_back({place.memory, place.offset, place.offset});
        }
    }
    return ranges;
}

// The rows of `b` paired with those of `a` by Name, the n-th of a Name with the n-th: the same
// model makes the same rows, and a map that gives two rows one Name still pairs them in order.
std::vector<RowDifference> DifferingRows(const RowModel& a, const RowModel& b) {
    std::map<std::string, std::vector<const Row*>> rows_b;
    b.ForEach([&](const Row& row, int) { rows_b[row.Name()].push_back(&row); });
    std::map<std::string, std::size_t> taken;
    std::vector<RowDifference> differences;
    std::set<const Row*> paired;
    a.ForEach([&](const Row& row, int) {
        const std::vector<const Row*>& same_name = rows_b[row.Name()];
        const std::size_t n = taken[row.Name()]++;
        const Row* other = n < same_name.size() ? same_name[n] : nullptr;
        if (other) paired.insert(other);
        const auto value_a = ShownRowValue(row);
        const auto value_b = other ? ShownRowValue(*other) : std::nullopt;
        if (value_a == value_b) return;
        differences.push_back(
            {row.Name(), CaptionPath(row), value_a.value_or(""), value_b.value_or("")});
    });
    b.ForEach([&](const Row& row, int) {
        const auto value_b = ShownRowValue(row);
        if (paired.count(&row) || !value_b) return;
        differences.push_back({row.Name(), CaptionPath(row), "", *value_b});
    });
    return differences;
}

std::vector<KeyDifference> DifferingKeys(const std::vector<config::IniEntry>& owned,
                                         const config::IniDocument* a,
                                         const config::IniDocument* b) {
    using Folded = std::pair<std::string, std::string>;
    auto fold = [](const config::IniEntry& entry) {
        return Folded(config::FoldCase(entry.section), config::FoldCase(entry.key));
    };
    std::set<Folded> own;
    for (const auto& entry : owned) own.insert(fold(entry));
    std::vector<KeyDifference> keys;
    std::map<Folded, std::size_t> index;
    auto gather = [&](const config::IniDocument* file, bool first) {
        if (!file) return;
        for (const auto& entry : file->Entries()) {
            const Folded folded = fold(entry);
            if (own.count(folded)) continue;
            auto [it, added] = index.emplace(folded, keys.size());
            if (added) {
                keys.push_back({text::Cp1251ToUtf8(entry.section), text::Cp1251ToUtf8(entry.key),
                                std::nullopt, std::nullopt});
            }
            (first ? keys[it->second].value_a : keys[it->second].value_b) =
                text::Cp1251ToUtf8(entry.value);
        }
    };
    gather(a, true);
    gather(b, false);
    std::erase_if(keys, [](const KeyDifference& key) { return key.value_a == key.value_b; });
    return keys;
}

}  // namespace

std::optional<std::string> ShownRowValue(const Row& row) {
    if (IsHeading(row)) return std::nullopt;
    std::string shown;
    if (row.Category()) {
        shown = "(отключено)";
    } else if (row.Kind() == RowKind::Check) {
        shown = row.Checked() ? "[X]" : "[ ]";
    } else {
        shown = row.Value();
    }
    if (row.ReadOnly() && !row.Category()) shown += " (только чтение)";
    if (!row.Visible()) shown += " (скрыто)";
    return shown;
}

std::string CaptionPath(const Row& row) {
    std::string path = row.Caption();
    for (const Row* parent = row.Parent(); parent; parent = parent->Parent()) {
        path = parent->Caption() + " › " + path;
    }
    return path;
}

DocumentDiff CompareDocuments(const ComparedDocument& a, TInsDevices& b_editor, TDevices& b_model,
                              const config::IniDocument* b_file) {
    DocumentDiff diff;
    if (b_editor.Rows()) diff.rows = DifferingRows(a.rows, *b_editor.Rows());
    {
        OutsideRows outside(a.model, b_editor, b_model);
        diff.bytes = AsRanges(outside.Find(DifferingBytes(a.model, b_model)));
    }
    diff.keys = DifferingKeys(b_model.OwnedKeys(), a.file, b_file);
    return diff;
}

}  // namespace vertanum
