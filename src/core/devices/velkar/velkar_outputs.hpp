#pragma once

#include "devices/velkar/velkar_rows.hpp"

namespace vertanum::velkar {

// The executive outputs К1 to К4 of the Velkar panels: initial states, switching on again,
// reactions to disarming, the special mode of К4, the events that switch each output on, and the
// output times. The mods and the valve unit show only the initial states and the times.

inline constexpr const char* kNoDelay = "Нет задержки";
inline constexpr const char* kNoSwitchOff = "Без выключения, выключение по сбросу";
inline constexpr const char* kNoPulsing = "Нет импульсного периодического включения";

// The Name stems (+ output) of the rows the special mode of an output fixes.
inline constexpr const char* kInitialStateStem = "Nachrel";
inline constexpr const char* kReactsToDisarmingStem = "Snit_rel";
inline constexpr const char* kDisarmingReactionStem = "Snrel";

// The category "Настройка исполнительных выходов" at the top level, holding `children`.
Node OutputsHeading(std::vector<Node> children = {});

// The initial states of К1 to К4. Steps: `heading`, `row` after each output, `end`.
Node InitialStates(Pace pace);
// "Включение реле на повторяющееся событие": a check row per output (Neodno + n).
Node RepeatOnEvent();
// "Реакция выходов на снятие с охраны": whether and how each output reacts.
Node DisarmingReactions();
// The special mode of К4 under its heading; one step after it.
Node SpecialMode(const char* caption, const char* row_caption);
// The events that switch output `output` on; one step after each group of its own loops' events.
Node OutputEvents(int output);
// The three times of output `output` under their heading (the pauses of К3 and К4 read-only).
Node OutputTimes(int output, Pace pace);
// A time row of output `output`: its delay, duration or pause, captioned `caption`.
enum class OutputTime { Delay, Duration, Pause };
Node OutputTimeRow(OutputTime time, int output, const char* caption);

// The "Внимание" event groups 1 to 4 of output `output`: group k at `group1_address` + k - 1,
// bit n - 1 for loop n.
Node AttentionGroups(int output, unsigned group1_address, int loops);

}  // namespace vertanum::velkar
