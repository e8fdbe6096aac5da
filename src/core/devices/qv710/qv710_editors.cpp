#include "devices/qv710/qv710_editors.hpp"

#include "devices/dorimen/dorimen_parameters.hpp"
#include "devices/qv710/qv710.hpp"

namespace vertanum {
namespace {

using namespace dorimen;

// The module keeps the three times where the Dorimen panels keep theirs: the same rows, bytes and
// lists.
static_assert(2 * TQV710::kTimeReadyLoop1Word == kFireReadyTimes.places[0].offset);
static_assert(2 * TQV710::kTimeReadyLoop2Word == kFireReadyTimes.places[1].offset);
static_assert(2 * TQV710::kTimeResetWord == kFireResetTimeByte);

Map MakeQV710P001Map() {
    // The progress display moves by 10 four times before the reset row is made.
    Node ready = Advancing(Group(kFireReadyTimes, {1, 2}));
    ready.children.front().steps = 10;
    ready.steps_after_children = 10;
    std::vector<Node> rows;
    rows.push_back(ProgressHeading("Parsl", kLoopsCaption, {std::move(ready), FireResetTimeRow()}));
    return Map(std::move(rows), {TQV710::kFirmwareSize, TQV710::kEepromSize});
}

}  // namespace

const dorimen::Map& TInsQV710P001Devices::ParameterMap() {
    static const Map map = MakeQV710P001Map();
    return map;
}

}  // namespace vertanum
