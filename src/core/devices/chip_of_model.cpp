#include "devices/chip_of_model.hpp"

#include "devices/dorimen/dorimen.hpp"
#include "devices/frastoven/frastoven.hpp"
#include "devices/krv/krv.hpp"
#include "devices/qirel/qirel.hpp"
#include "devices/qv710/qv710.hpp"
#include "devices/velkar/velkar.hpp"

namespace vertanum {

using hardware::ChipType;

std::optional<ChipType> ChipOfModel(const TDevices& model) {
    if (dynamic_cast<const TKRV*>(&model)) return ChipType::AT90LS4433;
    if (dynamic_cast<const TQV710*>(&model)) return ChipType::ATmega8;
    if (dynamic_cast<const TQirel*>(&model)) return ChipType::ATtiny26;
    if (dynamic_cast<const TVelkar*>(&model)) return ChipType::AT89S53;
    if (dynamic_cast<const TDorimen*>(&model)) return ChipType::ATmega8;
    if (dynamic_cast<const TFrastoven*>(&model)) return ChipType::ATmega161;
    return std::nullopt;
}

}  // namespace vertanum
