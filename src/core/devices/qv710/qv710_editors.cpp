#include "devices/qv710/qv710_editors.hpp"

#include "devices/dorimen/dorimen_parameters.hpp"
#include "devices/qv710/qv710.hpp"

namespace vertanum {
namespace {

using namespace dorimen;

// The module keeps its three times in the low bytes of the words where the Dorimen panels keep
// theirs, with the same lists.
Place LowByteOfWord(unsigned word) {
    return {2 * static_cast<std::size_t>(word)};
}

Map MakeQV710P001Map() {
    // The progress display moves by 10 four times before the reset row is made.
    Node ready =
        Advancing(Heading("TimeReadyFire_sl", "Время готовности пожарных извещателей (сек.)"));
    for (const int n : {1, 2}) {
        const unsigned word = n == 1 ? TQV710::kTimeReadyLoop1Word : TQV710::kTimeReadyLoop2Word;
        ready.children.push_back(Value(rowmap::kNumber, rowmap::Spell("TimeReadyFire_sl{n}", {n}),
                                       rowmap::Numbered("Шлейф №", n), LowByteOfWord(word),
                                       Seconds1To60()));
    }
    ready.children.front().steps = 10;
    ready.steps_after_children = 10;
    Node reset =
        Value(rowmap::kNumber, "TimeResetFire", "Длительность сброса пожарных извещателей (сек.)",
              LowByteOfWord(TQV710::kTimeResetWord), Seconds1To30());
    std::vector<Node> rows;
    rows.push_back(ProgressHeading("Parsl", kLoopsCaption, {std::move(ready), std::move(reset)}));
    return Map(std::move(rows), {TQV710::kFirmwareSize, TQV710::kEepromSize});
}

}  // namespace

const dorimen::Map& TInsQV710P001Devices::ParameterMap() {
    static const Map map = MakeQV710P001Map();
    return map;
}

}  // namespace vertanum
