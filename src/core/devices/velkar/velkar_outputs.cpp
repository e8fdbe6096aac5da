#include "devices/velkar/velkar_outputs.hpp"

#include <array>

#include "devices/velkar/velkar_layout.hpp"

namespace vertanum::velkar {
namespace {

// How the eight rows of an event group are captioned.
enum class LoopCaptions {
    Own,      // "Шлейф №1" to "Шлейф №8"
    Dorimen,  // "Шлейф №9" to "Шлейф №16": loops of the Dorimen panels
    DorimenAdded,  // "Дополнительный шлейф №9" to "Дополнительный шлейф №16"
    OtherEvents,  // the other events, below
};

constexpr std::array<const char*, 8> kOtherEvents = {
    "Сброс",
    "Не используется",  // the row exists but is hidden
    "Отсутствие батареи",
    "Отсутствие сети",
    "Плохая батарея",
    "Вскрытие корпуса прибора",
    "Короткое замыкание линии оповещения",
    "Обрыв линии оповещения",
};
constexpr int kUnusedOtherEvent = 2;

// The events of its own loops that switch an output on: one byte each, from the output's base.
struct LoopEvent {
    const char* heading;  // after "K" + output
    const char* caption;
    const char* stem;  // rows "Rel" + output + stem + loop
};
constexpr std::array<LoopEvent, 4> kLoopEvents = {{
    {"_Attention", "Внимание", "_vn"},
    {"_Fire", "Пожар", "_p"},
    {"_Alarm", "Тревога", "_tr"},
    {"_Fault", "Неисправность", "_neis"},
}};
constexpr std::array<unsigned, kOutputs> kOutputBase = {0x2F33, 0x2F3E, 0x2F45, 0x2F4C};

// The further events of each output, in display order after its loop events.
struct MoreEvents {
    int output;
    const char* heading;
    const char* caption;
    const char* stem;
    unsigned address;
    LoopCaptions captions;
};
constexpr MoreEvents kMoreEvents[] = {
    {1, "Rel1_prz", "Другие", "_prz", 0x2F37, LoopCaptions::OtherEvents},
    {1, "Rel1_pogr", "Пожар в шлейфах приборов Доримен", "_pogd", 0x2F38, LoopCaptions::Dorimen},
    {1, "Rel1_trevd", "Тревога в шлейфах приборов Доримен", "_trevd", 0x2F39,
     LoopCaptions::Dorimen},
    // К1's "Внимание" groups follow here.
    {2, "Rel2_trevd", "Тревога в шлейфах приборов Доримен", "_trevd", 0x2F42,
     LoopCaptions::DorimenAdded},
    {2, "Rel2_pogd", "Пожар в шлейфах приборов Доримен", "_pogd", 0x2F43,
     LoopCaptions::DorimenAdded},
    {2, "Rel2_oxr", "Перевод в режим охраны", "_oxr", 0x2F44, LoopCaptions::Own},
    {3, "Rel3_neisd", "Неисправность в шлейфах приборов Доримен", "_neisd", 0x2F49,
     LoopCaptions::DorimenAdded},
    {3, "Rel3_trevd", "Тревога в шлейфах приборов Доримен", "_trevd", 0x2F4A,
     LoopCaptions::DorimenAdded},
    {3, "Rel3_prz", "Другие", "_prz", 0x2F4B, LoopCaptions::OtherEvents},
    {4, "Rel4_neisd", "Тревога в шлейфах приборов Доримен", "_neisd", 0x2F50,
     LoopCaptions::DorimenAdded},
    {4, "Rel4_sos", "Состояние \"не норма\"", "_sos", 0x2F51, LoopCaptions::Own},
};

// The three times of each output: the item's position is the stored byte.
struct TimeRow {
    const char* stem;
    const char* caption;
    const char* none;
    unsigned base;  // + output
};
constexpr std::array<TimeRow, 3> kTimeRows = {{
    {"Zad_rel", "Задержка включения (сек.)", kNoDelay, kDelays},
    {"Dl_rel", "Длительность включения (сек.)", kNoSwitchOff, kDurations},
    {"Dl_paus", "Длительность паузы (сек.)", kNoPulsing, kPauses},
}};
// Outputs whose pulse pause the firmware does not offer.
constexpr bool PauseFixed(int output) {
    return output >= 3;
}

const char* const kActive = "Активен";
const char* const kPassive = "Пассивен";
const char* const kSwitchOff = "Выключить";
const char* const kSwitchOn = "Включить";

// Output 1's relay is wired the other way round: its bit set means passive.
ItemList InitialStateItems(int output) {
    return output == 1 ? TwoTexts(kActive, kPassive) : TwoTexts(kPassive, kActive);
}

std::string LoopCaption(LoopCaptions captions, int g) {
    switch (captions) {
        case LoopCaptions::Own:
            return Numbered("Шлейф №", g);
        case LoopCaptions::Dorimen:
            return Numbered("Шлейф №", g + kOwnLoops);
        case LoopCaptions::DorimenAdded:
            return Numbered("Дополнительный шлейф №", g + kOwnLoops);
        case LoopCaptions::OtherEvents:
            break;
    }
    return kOtherEvents[static_cast<std::size_t>(g - 1)];
}

Node EventRows(std::string name, const char* caption, const std::string& stem, unsigned address,
               LoopCaptions captions) {
    Node group = Heading(std::move(name), caption);
    for (int g = 1; g <= kOwnLoops; ++g) {
        Node row = Check(stem + std::to_string(g), LoopCaption(captions, g), {address, g - 1});
        row.hidden = captions == LoopCaptions::OtherEvents && g == kUnusedOtherEvent;
        group.children.push_back(std::move(row));
    }
    return group;
}

// A row per output, "К1" to "К4", each on the output's bit of the byte at `address`.
Node PerOutput(const Codec& codec, std::string name, const char* caption, const char* stem,
               unsigned address, ItemList items = {}) {
    Node heading = Heading(std::move(name), caption);
    for (int n = 1; n <= kOutputs; ++n) {
        heading.children.push_back(
            Value(codec, Numbered(stem, n), Numbered("К", n), {address, n - 1}, items));
    }
    return heading;
}

}  // namespace

Node OutputsHeading(std::vector<Node> children) {
    return Heading("Adjusting_the_executive_output", "Настройка исполнительных выходов",
                   std::move(children));
}

Node InitialStates(Pace pace) {
    Node heading = Heading("Initial_condition_of_executive_output",
                           "Начальное состояние исполнительных выходов");
    heading.steps = pace.heading;
    for (int n = 1; n <= kOutputs; ++n) {
        Node row = Value(kBitUnlessFirst, Numbered(kInitialStateStem, n), Numbered("К", n),
                         {kInitialStates, n - 1}, InitialStateItems(n));
        row.steps = pace.row;
        heading.children.push_back(std::move(row));
    }
    heading.steps_after_children = pace.end;
    return heading;
}

Node RepeatOnEvent() {
    return PerOutput(rowmap::kCheckBit, "Initial_condition_of_executive_output",
                     "Включение реле на повторяющееся событие", "Neodno", kRepeatOnEvent);
}

Node DisarmingReactions() {
    return Heading(
        "Initial_condition_of_executive_output", "Реакция выходов на снятие с охраны",
        {PerOutput(rowmap::kCheckBit, "Reaction_on_any_removing", "Реакция на любое снятие",
                   kReactsToDisarmingStem, kReactOnDisarming),
         PerOutput(rowmap::kBitItem, "Type_to_reactions", "Вид реакции", kDisarmingReactionStem,
                   kDisarmingReaction, TwoTexts(kSwitchOff, kSwitchOn))});
}

Node SpecialMode(const char* caption, const char* row_caption) {
    // Only К4 has one.
    constexpr int output = 4;
    Node row = Value(rowmap::kCheckBit, Numbered("Sp_rely", output), row_caption,
                     {kSpecialMode, output - 1});
    row.steps = 1;
    // "Русский ПЦН" makes its output active at start, reacting to any disarming by switching off;
    // the editor stores and locks these while the mode is on.
    row.fixes_while_checked = {{Numbered(kInitialStateStem, output), kActive},
                               {Numbered(kReactsToDisarmingStem, output), kChecked},
                               {Numbered(kDisarmingReactionStem, output), kSwitchOff}};
    return Heading("Special_mode", caption, {std::move(row)});
}

Node OutputEvents(int output) {
    const std::string n = std::to_string(output);
    Node heading = Heading("Adjusting_an_including_an_output_K" + n + "_on_event",
                           "Настройка включения выхода К" + n + " по событию");
    const unsigned base = kOutputBase[static_cast<std::size_t>(output - 1)];
    for (std::size_t i = 0; i < kLoopEvents.size(); ++i) {
        const LoopEvent& event = kLoopEvents[i];
        Node group = EventRows("K" + n + event.heading, event.caption, "Rel" + n + event.stem,
                               base + static_cast<unsigned>(i), LoopCaptions::Own);
        group.steps_after_children = 1;
        heading.children.push_back(std::move(group));
    }
    for (const MoreEvents& more : kMoreEvents) {
        if (more.output != output) continue;
        heading.children.push_back(EventRows(more.heading, more.caption, "Rel" + n + more.stem,
                                             more.address, more.captions));
    }
    if (output == 1) {
        heading.children.push_back(AttentionGroups(1, kAttentionGroups + 1, kOwnLoops));
    }
    return heading;
}

Node OutputTimeRow(OutputTime time, int output, const char* caption) {
    const TimeRow& row = kTimeRows[static_cast<std::size_t>(time)];
    Node node = Value(kItemOrNumberAtByte, Numbered(row.stem, output), caption,
                      {row.base + static_cast<unsigned>(output)}, NoneThenNumbers(row.none, 255));
    node.read_only = time == OutputTime::Pause && PauseFixed(output);
    return node;
}

Node OutputTimes(int output, Pace pace) {
    Node heading = Heading(Numbered("Temporary_parameters_for_executive_output", output),
                           Numbered("Временные параметры для исполнительного выхода К", output));
    heading.steps = pace.heading;
    for (const OutputTime time : {OutputTime::Delay, OutputTime::Duration, OutputTime::Pause}) {
        Node row = OutputTimeRow(time, output, kTimeRows[static_cast<std::size_t>(time)].caption);
        row.steps = pace.row;
        heading.children.push_back(std::move(row));
    }
    heading.steps_after_children = pace.end;
    return heading;
}

Node AttentionGroups(int output, unsigned group1_address, int loops) {
    const std::string stem = Numbered("Rel", output) + "_ili";
    Node groups = Heading(stem, "Группы событий \"Внимание\"");
    for (int k = 1; k <= 4; ++k) {
        const std::string group = stem + std::to_string(k);
        Node heading = Heading(group, Numbered("Группа №", k));
        for (int n = 1; n <= loops; ++n) {
            heading.children.push_back(
                Check(group + "_sl" + std::to_string(n), Numbered("Шлейф №", n),
                      {group1_address + static_cast<unsigned>(k - 1), n - 1}));
        }
        groups.children.push_back(std::move(heading));
    }
    return groups;
}

}  // namespace vertanum::velkar
