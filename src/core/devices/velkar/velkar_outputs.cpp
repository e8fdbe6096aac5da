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
struct OutputTime {
    const char* stem;
    const char* caption;
    const char* none;
    unsigned base;  // + output
};
constexpr std::array<OutputTime, 3> kOutputTimes = {{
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
    return output == 1 ? BitChoice(kActive, kPassive) : BitChoice(kPassive, kActive);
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

void AddEventRows(RowModel& rows, Row& heading, const std::string& stem, unsigned address,
                  LoopCaptions captions, const Image& image) {
    for (int g = 1; g <= kOwnLoops; ++g) {
        Row& row = AddFlag(rows, heading, stem + std::to_string(g), LoopCaption(captions, g), image,
                           address, g - 1);
        if (captions == LoopCaptions::OtherEvents && g == kUnusedOtherEvent) row.SetVisible(false);
    }
}

// Where the row "Rel" + output + stem + g lives; 0 for a combination that is no row.
unsigned EventAddress(int output, const std::string& stem) {
    if (output < 1 || output > kOutputs) return 0;
    for (std::size_t i = 0; i < kLoopEvents.size(); ++i) {
        if (stem == kLoopEvents[i].stem)
            return kOutputBase[static_cast<std::size_t>(output - 1)] + static_cast<unsigned>(i);
    }
    for (const MoreEvents& more : kMoreEvents) {
        if (more.output == output && stem == more.stem) return more.address;
    }
    return 0;
}

bool InRange(int n, int first, int last) {
    return n >= first && n <= last;
}

// Shows a row with `value` and locks or unlocks it, when the row is shown at all.
void Lock(RowModel* rows, const std::string& name, const std::string* value, bool locked) {
    Row* row = rows ? rows->Find(name) : nullptr;
    if (!row) return;
    if (value) row->SetValue(*value);
    row->SetReadOnly(locked);
}

// "Русский ПЦН" fixes three settings of its output: active at start, reacting to any disarming
// by switching off. They are encoded through the editor like any edit and locked while the mode
// is on; the lock lives only in the rows, so a rebuilt editor leaves them free.
void EncodeSpecialMode(Edit& edit, int output) {
    StoreFlag(edit.image, kSpecialMode, output - 1, edit.text);
    const std::string n = std::to_string(output);
    RowModel* rows = edit.editor.Rows();
    if (edit.text == "1") {
        std::string ignored;
        edit.editor.ApplyEditor("Nachrel" + n, kActive, ignored, edit.model);
        const std::string state =
            (*InitialStateItems(output))[edit.image.at(kInitialStates) >> (output - 1) & 1];
        Lock(rows, "Nachrel" + n, &state, true);
        const std::string reacts = "1";
        edit.editor.ApplyEditor("Snit_rel" + n, reacts, ignored, edit.model);
        Lock(rows, "Snit_rel" + n, &reacts, true);
        const std::string reaction = kSwitchOff;
        edit.editor.ApplyEditor("Snrel" + n, reaction, ignored, edit.model);
        Lock(rows, "Snrel" + n, &reaction, true);
    } else if (edit.text == "0") {
        for (const char* stem : {"Nachrel", "Snit_rel", "Snrel"})
            Lock(rows, stem + n, nullptr, false);
    }
}

}  // namespace

Row& AddOutputsHeading(RowModel& rows) {
    return rows.AddCategory("Adjusting_the_executive_output", "Настройка исполнительных выходов");
}

void AddInitialStates(RowModel& rows, Row& outputs, const Image& image, const Steps& step,
                      Pace pace) {
    Row& heading = rows.AddCategory("Initial_condition_of_executive_output",
                                    "Начальное состояние исполнительных выходов", &outputs);
    step(pace.heading);
    for (int n = 1; n <= kOutputs; ++n) {
        AddBitChoice(rows, heading, Numbered("Nachrel", n), Numbered("К", n), InitialStateItems(n),
                     image, kInitialStates, n - 1);
        step(pace.row);
    }
    step(pace.end);
}

void AddOutputTimes(RowModel& rows, Row& outputs, const Image& image, const Steps& step,
                    Pace pace) {
    for (int e = 1; e <= kOutputs; ++e) {
        Row& heading = rows.AddCategory(
            Numbered("Temporary_parameters_for_executive_output", e),
            Numbered("Временные параметры для исполнительного выхода К", e), &outputs);
        step(pace.heading);
        for (const OutputTime& time : kOutputTimes) {
            const unsigned address = time.base + static_cast<unsigned>(e);
            Row& row = AddByteItem(rows, &heading, Numbered(time.stem, e), time.caption,
                                   NoneThenNumbers(time.none, 255), image.at(address));
            if (time.base == kPauses && PauseFixed(e)) row.SetReadOnly(true);
            step(pace.row);
        }
        step(pace.end);
    }
}

void AddAttentionGroups(RowModel& rows, Row& parent, int output, unsigned group1_address, int loops,
                        const Image& image) {
    const std::string stem = Numbered("Rel", output) + "_ili";
    Row& groups = rows.AddCategory(stem, "Группы событий \"Внимание\"", &parent);
    for (int k = 1; k <= 4; ++k) {
        const std::string group = stem + std::to_string(k);
        Row& heading = rows.AddCategory(group, Numbered("Группа №", k), &groups);
        for (int n = 1; n <= loops; ++n) {
            AddFlag(rows, heading, group + "_sl" + std::to_string(n), Numbered("Шлейф №", n), image,
                    group1_address + static_cast<unsigned>(k - 1), n - 1);
        }
    }
}

void AddExecutiveOutputs(RowModel& rows, Row& outputs, const Image& image,
                         const OutputsVariant& variant, const Steps& step) {
    AddInitialStates(rows, outputs, image, step, {});

    Row& repeat = rows.AddCategory("Initial_condition_of_executive_output",
                                   "Включение реле на повторяющееся событие", &outputs);
    for (int n = 1; n <= kOutputs; ++n) {
        Row& row = AddFlag(rows, repeat, Numbered("Neodno", n), Numbered("К", n), image,
                           kRepeatOnEvent, n - 1);
        if (variant.repeat_k1_k2_switched_off && n <= 2) row.SetCategory(true);
    }

    Row& disarming = rows.AddCategory("Initial_condition_of_executive_output",
                                      "Реакция выходов на снятие с охраны", &outputs);
    Row& any = rows.AddCategory("Reaction_on_any_removing", "Реакция на любое снятие", &disarming);
    for (int n = 1; n <= kOutputs; ++n) {
        AddFlag(rows, any, Numbered("Snit_rel", n), Numbered("К", n), image, kReactOnDisarming,
                n - 1);
    }
    Row& kind = rows.AddCategory("Type_to_reactions", "Вид реакции", &disarming);
    for (int n = 1; n <= kOutputs; ++n) {
        AddBitChoice(rows, kind, Numbered("Snrel", n), Numbered("К", n),
                     BitChoice(kSwitchOff, kSwitchOn), image, kDisarmingReaction, n - 1);
    }

    Row& special = rows.AddCategory("Special_mode", variant.special_mode_caption, &outputs);
    AddFlag(rows, special, "Sp_rely4", variant.special_mode_row_caption, image, kSpecialMode, 3);
    step();

    for (int c = 1; c <= kOutputs; ++c) {
        const std::string output = std::to_string(c);
        Row& heading =
            rows.AddCategory("Adjusting_an_including_an_output_K" + output + "_on_event",
                             "Настройка включения выхода К" + output + " по событию", &outputs);
        const unsigned base = kOutputBase[static_cast<std::size_t>(c - 1)];
        for (std::size_t i = 0; i < kLoopEvents.size(); ++i) {
            const LoopEvent& event = kLoopEvents[i];
            Row& group = rows.AddCategory("K" + output + event.heading, event.caption, &heading);
            AddEventRows(rows, group, "Rel" + output + event.stem, base + static_cast<unsigned>(i),
                         LoopCaptions::Own, image);
            step();
        }
        for (const MoreEvents& more : kMoreEvents) {
            if (more.output != c) continue;
            Row& group = rows.AddCategory(more.heading, more.caption, &heading);
            AddEventRows(rows, group, "Rel" + output + more.stem, more.address, more.captions,
                         image);
        }
        if (c == 1) AddAttentionGroups(rows, heading, 1, kAttentionGroups + 1, kOwnLoops, image);
    }

    AddOutputTimes(rows, outputs, image, step, {.end = 1});
}

NamePatterns InitialStatePatterns() {
    NamePatterns p;
    p.push_back({std::regex("^(Nachrel){1}(\\d{1})$"), [](Edit& e) {
                     const int n = e.Number(2);
                     if (!InRange(n, 1, kOutputs)) return;
                     const bool set = n == 1 ? e.text != kActive : e.text != kPassive;
                     StoreBit(e.image, kInitialStates, n - 1, set);
                 }});
    return p;
}

NamePatterns OutputTimePatterns(int outputs, bool with_pauses) {
    NamePatterns p;
    for (const OutputTime& time : kOutputTimes) {
        if (time.base == kPauses && !with_pauses) continue;
        p.push_back(
            {std::regex(std::string("^(") + time.stem + "){1}(\\d{1})$"), [time, outputs](Edit& e) {
                 const int n = e.Number(2);
                 if (!InRange(n, 1, outputs)) return;
                 e.image.at(time.base + static_cast<unsigned>(n)) =
                     ByteOfNoneOrNumber(e.text, time.none);
             }});
    }
    return p;
}

NamePatterns OutputEventPatterns() {
    NamePatterns p;
    p.push_back({std::regex("^(Neodno){1}(\\d{1})$"), [](Edit& e) {
                     const int n = e.Number(2);
                     if (InRange(n, 1, kOutputs)) StoreFlag(e.image, kRepeatOnEvent, n - 1, e.text);
                 }});
    p.push_back({std::regex("^(Rel1_ili){1}(\\d+)(_sl){1}(\\d+)$"), [](Edit& e) {
                     const int k = e.Number(2);
                     const int g = e.Number(4);
                     if (!InRange(k, 1, 4) || !InRange(g, 1, kOwnLoops)) return;
                     StoreFlag(e.image, kAttentionGroups + static_cast<unsigned>(k), g - 1, e.text);
                 }});
    p.push_back(
        {std::regex("^(Rel){1}(\\d{1})(_vn|_p|_tr|_neis|_prz|_pogd|_trevd|_oxr|_neisd|_sos){1}"
                    "(\\d{1})$"),
         [](Edit& e) {
             const unsigned address = EventAddress(e.Number(2), e.name.str(3));
             const int g = e.Number(4);
             if (address != 0 && InRange(g, 1, kOwnLoops))
                 StoreFlag(e.image, address, g - 1, e.text);
         }});
    p.push_back({std::regex("^(Snit_rel){1}(\\d{1})$"), [](Edit& e) {
                     const int n = e.Number(2);
                     if (InRange(n, 1, kOutputs))
                         StoreFlag(e.image, kReactOnDisarming, n - 1, e.text);
                 }});
    p.push_back({std::regex("^(Snrel){1}(\\d{1})$"), [](Edit& e) {
                     const int n = e.Number(2);
                     if (InRange(n, 1, kOutputs))
                         StoreBit(e.image, kDisarmingReaction, n - 1, e.text == kSwitchOn);
                 }});
    // Only К4 has the special mode.
    p.push_back({std::regex("^(Sp_rely){1}(\\d{1})$"), [](Edit& e) {
                     if (e.Number(2) == 4) EncodeSpecialMode(e, 4);
                 }});
    return p;
}

}  // namespace vertanum::velkar
