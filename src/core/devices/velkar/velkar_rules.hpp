#pragma once

namespace vertanum {

class RowModel;

// The Velkar rules: an autonomous panel is the master of its segment, and each loop shows only
// the settings of its purpose (a fire loop its detector type and readiness time, a security loop
// its two delays). Rows that are not shown are left alone.
void RunVelkarRules(RowModel& rows);

}  // namespace vertanum
