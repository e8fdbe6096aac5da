/*
 * Defines the general panel's full map and the editor hooks that use it. MakeMap lays out the
 * address, the loops with the Apollo choice, the outputs with purposes and events, the siren, the
 * lock, the reader and two modes, and passes DorimenRuleRows to Map. BuildRows brings the model's
 * Apollo choice into the image before the map builds its rows. ApplyValue stores through the map
 * and follows up only on a stored row. RuleSetAfterBuild names the rule set to run once building
 * is done.
 */
#include "devices/dorimen/dorimen_editor.hpp"

#include "devices/dorimen/dorimen.hpp"
#include "devices/dorimen/dorimen_parameters.hpp"
#include "devices/dorimen/dorimen_rules.hpp"
#include "framework/editor/rule_sets.hpp"

namespace vertanum {
namespace {

using namespace dorimen;

// The codes use only bits 0, 2, 4 and 6 (for example 69 is 0x45, bits 0, 2 and 6). The type byte
// needs this because each loop gets only those four interleaved bits.
const LoopTypeTable& LoopTypeCodes() {
    // A text outside the table is stored as a security loop.
    static const LoopTypeTable types({{0, "Охранный"},
                                      {1, "Пожарный активный"},
                                      {4, "Охранно-пожарный пассивный"},
                                      {5, "Охранно-пожарный активный"},
                                      {17, "Комбинированный пожарный"},
                                      {64, "Тревожный (аварийный)"},
                                      {68, "Тревожно-пожарный пассивный"},
                                      {69, "Тревожно-пожарный активный"}},
                                     0);
    return types;
}

// A row whose accepted change runs the rules again.
Node ArmingRules(Node row) {
    // Takes the row by value and returns it, so a builder call can be wrapped inline.
    row.arms_rules = true;
    return row;
}

Map MakeMap() {
    std::vector<Node> rows;
    rows.push_back(rowmap::AddressRow(kAddressByte));

    // The Apollo row has an empty place because kApollo keeps its value in the model, not in a
    // memory.
    rows.push_back(ProgressHeading(
        "Parsl", kLoopsCaption,
        {
            Value(kApollo, "DetectorsApollo", "Используются извещатели Apollo S65", {}),
            LoopTypes(LoopTypeCodes(), {1, 2}),
            Group(kReplay, {1, 2}),
            Advancing(Group(kTamperSensors, {1, 2})),
            Group(kEntryDelays, {1, 2}),
            Group(kArmingDelays, {1, 2}),
            Group(kFireReadyTimes, {1, 2}),
            FireResetTimeRow(),
        }));

    // Only outputs 1 and 2 have a choosable purpose, at 0x78 bit 0 and 0x76 bit 0. Both arm the
    // rules, and OpenLockFire shares byte 0x76 on bit 1.
    rows.push_back(Heading(
        "Parsl", kOutputsCaption,
        {
            Heading("Naznout", kPurposesCaption,
                    {ArmingRules(Value(rowmap::kBitItem, "Naznout1", "Выход №1", {0x78, 0},
                                       MakeItems({kOutputTaskedByEvents, "Внешняя сирена"}))),
                     ArmingRules(Value(rowmap::kBitItem, "Naznout2", "Выход №2", {0x76, 0},
                                       MakeItems({kOutputTaskedByEvents,
                                                  "Электромагнитный замок или задвижка"})))}),
            Check("Out1Notif", "Вкл. вых.1 по сигналу общее оповещение", {kOptionByte, 0}),
            Group(kInitialStates, {1, 2, 3, 4}),
            Group(kSwitchOnDelays, {1, 2, 3, 4}),
            Group(kSwitchOnDurations, {1, 2, 3, 4}),
            Group(kPulsePauses, {1, 2, 3, 4}),
            Events(kAlarmEvents, {1, 2, 3, 4}, {1, 2}),
            Group(kTamperEvents, {1, 2, 3, 4}),
            Events(kFaultEvents, {1, 2, 3, 4}, {1, 2}),
            Events(kFireEvents, {1, 2, 3, 4}, {1, 2}),
            Events(kArmedEvents, {1, 2, 3, 4}, {1, 2}),
        }));

    // The siren duration offers "Без выключения" before the numbers 1 to 255.
    rows.push_back(
        Heading("Sirena", "Сирена",
                {Value(rowmap::kItemAtByte, "Sirenasound", "Длительность звучания (сек.)", {0x7A},
                       WithoutSwitchingOff()),
                 Value(rowmap::kNumberOneForZero, "Sirenacount",
                       "Количество включений при повторных тревогах", {0x7C}, Numbers1To255())}));

    // All three lock rows live at separate offsets, 0x7E, 0x80 and 0x76 bit 1. Only the
    // fire-opening check arms the rules.
    rows.push_back(
        Heading("Lock", "Замок или задвижка",
                {Value(rowmap::kByteItem, "Upravout2", "Режим работы замка", {0x7E, 0},
                       MakeItems({"Электромагнитный замок", "Электромагнитная задвижка"})),
                 Value(rowmap::kNumberOneForZero, "Dlitzam", "Длительность отпирания замка (сек.)",
                       {0x80}, Numbers1To255()),
                 ArmingRules(Check("OpenLockFire", "Открыть замок при пожаре", {0x76, 1}))}));

    rows.push_back(Heading("Reader", "Считыватель",
                           {Value(rowmap::kBitItem, "Typereader", "Тип считывателя", {0x84, 0},
                                  MakeItems({"Кнопка", "Touch Memory"}))}));

    // These two mode rows sit at the top level, with no heading of their own.
    rows.push_back(Value(rowmap::kBitItem, "ModeGuard", "Выбор режима охранной сигнализации",
                         {0x94, 0}, MakeItems({"Обычный", "Режим День/Ночь"})));
    rows.push_back(Value(rowmap::kBitItem, "Porter", "Функция \"Привратник\"", {0x96, 0},
                         MakeItems({"Запрещена", "Разрешена"})));
    // Only this map passes rule rows, which the arms_rules rows rerun on change.
    return Map(std::move(rows), kMemory, DorimenRuleRows());
}

}  // namespace

const Map& TInsDorimenDevices::ParameterMap() {
    static const Map map = MakeMap();
    return map;
}

// This must come before Build so the rows decode the bytes that SetDetectorsApollo has just set. A
// model that is not a TDorimen skips the step.
void TInsDorimenDevices::BuildRows(RowModel& rows, TDevices& model, ProgressDisplay& progress) {
    // A file's choice of Apollo detectors puts their values into the four bytes.
    if (auto* dorimen = dynamic_cast<TDorimen*>(&model); dorimen && dorimen->DetectorsApollo != 0) {
        dorimen->SetDetectorsApollo(true);
    }
    ParameterMap().Build(rows, model, progress);
}

void TInsDorimenDevices::ApplyValue(const std::string& row_name, const std::string& text,
                                    std::string& error_text, TDevices& model) {
    // Apply returns the stored node, or null when nothing was stored; only a stored row reaches
    // FollowEntry.
    if (const Node* stored = ParameterMap().Apply(row_name, text, error_text, model)) {
        FollowEntry(*stored, text, model);
    }
}

int TInsDorimenDevices::RuleSetAfterBuild() const {
    return kDorimenRuleSet;
}

}  // namespace vertanum
