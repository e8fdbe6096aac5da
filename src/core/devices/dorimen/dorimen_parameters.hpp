#pragma once

#include "devices/dorimen/dorimen_rows.hpp"

// The parameters of the Dorimen panels, where they live and how they show, as the general
// panel's map has them. Mod. 3/4 and mod. 5 take subsets of these pieces; offsets are byte
// offsets in the program image (the low byte of program word offset / 2).
namespace vertanum::dorimen {

// Item lists, made once and shared by every row that shows them.
ItemList Seconds0To255();  // "0".."255"
ItemList Numbers1To255();  // "1".."255"
ItemList Seconds1To60();   // "1".."60"
ItemList Seconds1To30();   // "1".."30"
ItemList UntilArmingOrDisarming();  // "Включение до операции взятия/снятия", "1".."255"
ItemList UntilReset();           // "Включение до сброса", "1".."255"
ItemList NoPulses();             // "Нет импульсного включения", "1".."255"
ItemList WithoutSwitchingOff();  // "Без выключения", "1".."255"
ItemList ReplayChoices();        // "Нет", "Перезапрос"
ItemList OutputStates();         // "Выключен", "Включен"

inline constexpr std::size_t kAddressByte = 0x30;
inline constexpr std::size_t kFireResetTimeByte = 0x8A;
inline constexpr std::size_t kOptionByte = 0x98;  // single option bits kept by the files

inline constexpr const char* kLoopsCaption = "Параметры шлейфов";
inline constexpr const char* kOutputsCaption = "Параметры исполнительных выходов";
inline constexpr const char* kPurposesCaption = "Назначение исполнительных выходов";
inline constexpr const char* kReplayCaption = "Перезапрос состояния пожарного извещателя";
inline constexpr const char* kReplayCaptionForApollo =
    "Перезапрос состояния пожарного извещателя (\"Нет\" для Apollo)";
inline constexpr const char* kOutputTaskedByEvents = "Программируется на события";

// Values of the loops.
inline constexpr ValueGroup kReplay = {"Replay_sl",   kReplayCaptionForApollo,
                                       "Шлейф №",     &rowmap::kBitItem,
                                       ReplayChoices, {{{0x82, 0}, {0x82, 1}}}};
inline constexpr ValueGroup kTamperSensors = {
    "Tamper_sensor", "\"Вмешательство\" (тамперный контакт охранного извещателя)",
    "Шлейф №",       &rowmap::kCheckBit,
    nullptr,         {{{0x9A, 0}, {0x9A, 1}}}};
inline constexpr ValueGroup kEntryDelays = {
    "Zadvh_sl",    "Задержка на вход охранного/ Время реакции тревожного шлейфов (сек.)",
    "Шлейф №",     &rowmap::kItemAtByte,
    Seconds0To255, {{{0x3E}, {0x3A}}}};
inline constexpr ValueGroup kArmingDelays = {"Zadpos_sl",   "Задержка постановки на охрану (сек.)",
                                             "Шлейф №",     &rowmap::kItemAtByte,
                                             Seconds0To255, {{{0x40}, {0x3C}}}};
inline constexpr ValueGroup kFireReadyTimes = {
    "TimeReadyFire_sl", "Время готовности пожарных извещателей (сек.)",
    "Шлейф №",          &rowmap::kNumber,
    Seconds1To60,       {{{0x86}, {0x88}}}};

// Values of the outputs.
inline constexpr ValueGroup kInitialStates = {
    "Nachsost",   "Начальное состояние исполнительных выходов",  "Выход №", &rowmap::kBitItem,
    OutputStates, {{{0x42, 0}, {0x42, 1}, {0x42, 2}, {0x42, 3}}}};
inline constexpr ValueGroup kSwitchOnDelays = {"Zadvkl",      "Задержка включения выхода (сек.)",
                                               "Выход №",     &rowmap::kItemAtByte,
                                               Seconds0To255, {{{0x44}, {0x46}, {0x5E}, {0x60}}}};
inline constexpr ValueGroup kSwitchOnDurations = {"Dlitvkl",
                                                  "Длительность включения выхода (сек.)",
                                                  "Выход №",
                                                  &rowmap::kItemAtByte,
                                                  UntilArmingOrDisarming,
                                                  {{{0x48}, {0x4A}, {0x62}, {0x64}}}};
inline constexpr ValueGroup kPulsePauses = {
    "Dlpause", "Длительность паузы при импульсном включении (сек.)",
    "Выход №", &rowmap::kItemAtByte,
    NoPulses,  {{{0x4C}, {0x4E}, {0x66}, {0x68}}}};

// The event bytes of outputs 1 to 4.
inline constexpr std::array<std::size_t, 4> kAlarmBytes = {0x52, 0x5A, 0x72, 0x74};
inline constexpr std::array<std::size_t, 4> kFaultAndFireBytes = {0x50, 0x58, 0x6E, 0x70};
inline constexpr std::array<std::size_t, 4> kArmedBytes = {0x54, 0x5C, 0x6A, 0x6C};

inline constexpr ValueGroup kTamperEvents = {
    "Acttamper",
    "Активация выхода по событию тампер",
    "Выход №",
    &rowmap::kCheckBit,
    nullptr,
    {{{kAlarmBytes[0], 7}, {kAlarmBytes[1], 7}, {kAlarmBytes[2], 7}, {kAlarmBytes[3], 7}}}};
inline constexpr EventGroup kAlarmEvents = {"Acttrv", "Активация выхода по событию тревога",
                                            kAlarmBytes, 0};
inline constexpr EventGroup kFaultEvents = {"Actneis", "Активация выхода по событию неисправность",
                                            kFaultAndFireBytes, 0};
inline constexpr EventGroup kFireEvents = {"Actposh", "Активация выхода по событию пожар",
                                           kFaultAndFireBytes, 2};
inline constexpr EventGroup kArmedEvents = {
    "Actohr", "Активация выхода по событию \"шлейф под охраной\"", kArmedBytes, 6};

// Single rows.
Node FireResetTimeRow();

}  // namespace vertanum::dorimen
