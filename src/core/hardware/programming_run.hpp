#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "framework/devices.hpp"
#include "framework/messages.hpp"
#include "framework/progress_display.hpp"
#include "hardware/programming_frame.hpp"
#include "hardware/run_record.hpp"
#include "hardware/spi.hpp"
#include "resources/resource_store.hpp"

namespace vertanum::hardware {

// What the result codes tell the user.
inline constexpr const char* kWrongDeviceCodeMessage =
    "Не соответствует тип микросхемы.\rПрограммирование прервано.";
inline constexpr const char* kWriteErrorMessage = "Ошибка записи.\rПрограммирование прервано.";
inline constexpr const char* kNoAnswerMessage =
    "Не удается начать программирование.\rПрограммирование прервано.";
inline constexpr const char* kSuccessMessage = "Программирование завершено успешно";
inline constexpr const char* kPortNotOpenMessage = "Порт не открыт.";
inline constexpr const char* kCheckCableMessage = "Проверьте подключение кабеля программирования.";

// What a run the user stopped says, the state the device is left in below it.
inline constexpr const char* kStoppedMessage = "Программирование прервано пользователем.";
// The question before a run is stopped; its default answer is to go on.
MessageBox StopRunQuestion();
// What the device holds after a run stopped at `link`'s stage.
std::string StoppedDeviceState(const LinkReport& link);

// What the cable's message says when the loop-back broke off during a run.
inline constexpr const char* kCableLostDuringRun =
    "Кабель отключился во время программирования; после этого в устройство ничего не "
    "отправлялось, оно может остаться записанным не полностью.\rПрограммирование прервано.";
// What a write error adds when the chip did not confirm its closing fuse and lock writes.
inline constexpr const char* kClosingWritesUnconfirmed =
    "Микросхема не подтвердила fuse- и lock-биты";

// The likely cause of a chip that does not answer, from what came back to Programming Enable
// (or to the test byte of a chip without an echo).
inline constexpr const char* kCauseAllOnes =
    "Ответ: все единицы (0xFF) — нет микросхемы, нет питания или кабель не подключен.";
inline constexpr const char* kCauseAllZeros =
    "Ответ: все нули (0x00) — нет тактового сигнала: нет кварца или fuse-биты выбрали "
    "другой источник тактирования.";
inline constexpr const char* kCauseOutOfStep =
    "Ответ сбит — связь не в такт: SCK слишком быстрый для тактовой частоты микросхемы; "
    "попробуйте более медленный SCK (--sck с большим значением).";

// The cause line for the answers of a failed entry; empty when nothing came back.
std::string NoAnswerCause(const std::vector<std::uint8_t>& answers);
// Every cause line for a chip that did not answer, from what the link learnt: a phase asked for
// below the chip's safe one may be too fast for its clock (said in place of what the answers
// suggest, which a chip that misses edges makes look like an empty socket); a link that slowed
// down as far as it may and heard only ones may have met a chip slower than that.
std::vector<std::string> NoAnswerCauses(const LinkReport& link);
// The link's speed for a person: "полупериод SCK 3 мкс (до 167 кГц)".
std::string DescribeSckPhase(double phase_us);

inline constexpr const char* kEndSoundResource = "ENDPROGWAV";

// The cable's loop-back lines (pins 2 and 3 wired to 11 and 12 inside the cable plug).
inline constexpr std::int32_t kCablePresent = 0;
inline constexpr std::int32_t kCableSenseHigh = -1;  // a sense line high with the drives low
inline constexpr std::int32_t kCableSenseLow = -2;   // a sense line low with the drives high
inline constexpr std::int32_t kCableDriverNotOpen = -10;

// Checks the loop-back lines of the selected port, sleeping 500 ms after each drive; leaves
// pins 2 and 3 high when the cable is there.
std::int32_t CableCheck();

// How the main window draws attention: stop, caption, caption and taskbar button.
enum class FlashFlags : std::uint32_t { Stop = 0, Caption = 1, CaptionAndTaskbar = 3 };

// What a programming run needs of the window around it. The desktop program flashes its window
// (1000 flashes, 250 ms apart), plays a sound from memory without waiting for its end and shows
// the time in the third status-bar panel; a terminal does what fits it.
class ProgrammingFrontEnd {
  public:
    virtual ~ProgrammingFrontEnd() = default;
    virtual void FlashMainWindow(FlashFlags flags) = 0;
    // A whole RIFF WAVE file.
    virtual void PlayWave(std::span<const std::uint8_t> wave) = 0;
    // "nn:ss"
    virtual void ShowElapsedTime(std::string_view text) = 0;
    // True where the run's message on the simulated cable should also say what the simulated
    // chip now holds (a trainee sees what a run really left in the device).
    virtual bool TellsSimulatedChipState() const { return false; }
    // Once at the end of every run that got past choosing the port, however it ended, after its
    // message was shown.
    virtual void RunEnded(const RunRecord& record) { (void)record; }
};

// The signature bytes a run read, as RunRecord keeps them.
std::string DescribeSignatureRead(const LinkReport& link);

// What the chip in the simulated cable bound as the port now holds against `model`'s images,
// one "состояние: …" line an item; nothing when no simulated chip is bound.
std::vector<std::string> SimulatedChipState(const TDevices& model);

// Plays the end-of-programming sound when the program carries it (the user's folder first, then
// the built-in resources); without it, nothing happens.
void PlayEndSound(ProgrammingFrontEnd& front_end, const resources::ResourceStore* store);

// Minutes and seconds, two digits each; whole hours are not shown (61 min 5 s is "01:05").
std::string FormatElapsed(std::uint64_t milliseconds);

// True when the port library is the simulated cable, where nothing real can be harmed.
bool PortIsSimulated();

// The question asked before a real device is written with a program image that is not the
// maker's firmware (the built-in stand-in); its default answer is not to write.
MessageBox StandInFirmwareQuestion(const TDevices& model);

// One programming of the open document's model on `port` (1-based): a port that cannot be driven
// ends it with the port's own reason; then the cable check, the
// confirmation for a stand-in image on a real port, the model's ProgramDevice, and exactly one
// message about the outcome, the elapsed time and, after success, the sound; then the front
// end's RunEnded. The sequence's bar moves with the time it expects (TimedProgress). A stop the
// user asks for meanwhile (RequestRunStop) ends it at the next instruction with the state the
// device is left in. However it ends, the port is let go for other programs. Returns 1 after
// success and -1 after a failure, a refusal or a stop; the model's images are not changed.
std::int32_t ProgrammingRun(TDevices& model, ProgressDisplay& progress, std::uint16_t port,
                            Messages& messages, ProgrammingFrontEnd& front_end);

}  // namespace vertanum::hardware
