#pragma once

#include "devices/velkar/velkar_family_editor.hpp"
#include "devices/velkar/velkar_rows.hpp"

namespace vertanum::velkar {

// The executive outputs К1 to К4 of the Velkar panels: initial states, switching on again,
// reactions to disarming, the special mode of К4, the events that switch each output on, and the
// output times. The mods and the valve unit show only the initial states and the times.

inline constexpr const char* kNoDelay = "Нет задержки";
inline constexpr const char* kNoSwitchOff = "Без выключения, выключение по сбросу";
inline constexpr const char* kNoPulsing = "Нет импульсного периодического включения";

// What differs between the outputs of the base panel and those of the panel for an outside
// system.
struct OutputsVariant {
    // К1 and К2 cannot be set to switch on again: their rows are shown switched off.
    bool repeat_k1_k2_switched_off;
    const char* special_mode_caption;
    const char* special_mode_row_caption;
};
inline constexpr OutputsVariant kPanelOutputs{true, "Специальный режим К4", "Русский ПЦН"};
inline constexpr OutputsVariant kOutsideSystemOutputs{false, "Специальный режим", "К4"};

// The category "Настройка исполнительных выходов" at the top level.
Row& AddOutputsHeading(RowModel& rows);

// Every output row of a panel, under `outputs`. Steps: the special mode, each of the sixteen
// loop-event groups and each output's times.
void AddExecutiveOutputs(RowModel& rows, Row& outputs, const Image& image,
                         const OutputsVariant& variant, const Steps& step);

// The initial states of К1 to К4 and their times, as the mods and the valve unit show them.
void AddInitialStates(RowModel& rows, Row& outputs, const Image& image, const Steps& step,
                      Pace pace);
void AddOutputTimes(RowModel& rows, Row& outputs, const Image& image, const Steps& step, Pace pace);

// The "Внимание" event groups 1 to 4 of output `output`: group k at `group1_address` + k - 1,
// bit n - 1 for loop n.
void AddAttentionGroups(RowModel& rows, Row& parent, int output, unsigned group1_address, int loops,
                        const Image& image);

// Encoders. `outputs` is how many outputs the map shows times for; pauses are left out for a
// map without them.
NamePatterns InitialStatePatterns();
NamePatterns OutputTimePatterns(int outputs, bool with_pauses);
// Switching on again, the loop events, the reactions to disarming and the special mode.
NamePatterns OutputEventPatterns();

}  // namespace vertanum::velkar
