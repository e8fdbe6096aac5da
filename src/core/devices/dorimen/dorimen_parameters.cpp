/*
 * Defines the item lists declared in the header, each by one call to NumberItems, NoneThenNumbers
 * or TwoTexts, and the fire reset time row.
 */
#include "devices/dorimen/dorimen_parameters.hpp"

namespace vertanum::dorimen {

ItemList Seconds0To255() {
    return NumberItems(0, 255);
}
ItemList Numbers1To255() {
    return NumberItems(1, 255);
}
ItemList Seconds1To60() {
    return NumberItems(1, 60);
}
ItemList Seconds1To30() {
    return NumberItems(1, 30);
}
ItemList UntilArmingOrDisarming() {
    return NoneThenNumbers("Включение до операции взятия/снятия", 255);
}
ItemList UntilReset() {
    return NoneThenNumbers("Включение до сброса", 255);
}
ItemList NoPulses() {
    return NoneThenNumbers("Нет импульсного включения", 255);
}
ItemList WithoutSwitchingOff() {
    return NoneThenNumbers("Без выключения", 255);
}
ItemList ReplayChoices() {
    return TwoTexts("Нет", "Перезапрос");
}
ItemList OutputStates() {
    return TwoTexts("Выключен", "Включен");
}

// A single row rather than a group, at kFireResetTimeByte with 1 to 30 seconds. All three maps
// include it.
Node FireResetTimeRow() {
    return Value(rowmap::kNumber, "TimeResetFire",
                 "Длительность сброса пожарных извещателей (сек.)", {kFireResetTimeByte},
                 Seconds1To30());
}

}  // namespace vertanum::dorimen
