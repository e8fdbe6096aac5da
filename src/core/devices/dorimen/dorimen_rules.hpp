#pragma once

#include <string>
#include <vector>

namespace vertanum {

class RowModel;

// The general Dorimen panel's dependency rules: the siren's rows apply only while output 1 drives
// the siren and the lock's rows only while output 2 drives the lock (the output's event rows
// otherwise); each loop shows the rows its type uses, and the reset time of fire detectors
// applies while a loop has an active fire type. Switches rows off and on; changes no value.
void RunDorimenRules(RowModel& rows);

// Every row the rules read or switch, so that the map they run on is checked to have each.
std::vector<std::string> DorimenRuleRows();

}  // namespace vertanum
