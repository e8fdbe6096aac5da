#include "hardware/programming_run.hpp"

#include <chrono>
#include <cstdio>
#include <exception>

#include "hardware/delays.hpp"
#include "hardware/port_access.hpp"
#include "hardware/sim/chip_state.hpp"
#include "hardware/simulated_cable.hpp"
#include "hardware/spi.hpp"
#include "hardware/timed_progress.hpp"

namespace vertanum::hardware {

namespace {

// Applied after each loop drive before the sense lines are read, so a present cable costs one
// second of checking and a sense line stuck high costs half a second.
constexpr std::uint32_t kCableSettleMs = 500;

// Both drive lines always take the same level; CableCheck expects both sense lines to follow it.
void DriveLoop(bool level) {
    SetPin(kPinLoopDrive1, level);
    SetPin(kPinLoopDrive2, level);
}

// The tick count wraps after 49 days; differences of it stay right across the wrap.
std::uint32_t NowMilliseconds() {
    return CurrentClock().MillisecondTickCount();
}

// One box with the window's attention drawn to it while it is open.
MessageAnswer ShowWithAttention(Messages& messages, ProgrammingFrontEnd& front_end,
                                const MessageBox& box, FlashFlags flags) {
    // Flashing starts before the modal box and stops once it returns, so the window stops drawing
    // attention as soon as the user answers.
    front_end.FlashMainWindow(flags);
    const MessageAnswer answer = messages.Show(box);
    front_end.FlashMainWindow(FlashFlags::Stop);
    return answer;
}

void ShowFailure(Messages& messages, ProgrammingFrontEnd& front_end, std::string text,
                 MessageButtons buttons = MessageButtons::Ok) {
    // The default answer matches the button offered: Cancel when the box offers Cancel, otherwise
    // Ok.
    const MessageAnswer answer =
        buttons == MessageButtons::Cancel ? MessageAnswer::Cancel : MessageAnswer::Ok;
    ShowWithAttention(messages, front_end, {MessageIcon::Error, std::move(text), buttons, answer},
                      FlashFlags::Caption);
}

// The cable boxes offer only to give up: nothing can go on until the cable or port is mended.
void ShowCableFailure(Messages& messages, ProgrammingFrontEnd& front_end, std::string text) {
    ShowFailure(messages, front_end, std::move(text), MessageButtons::Cancel);
}

// Empty for success.
std::string FailureMessage(ProgrammingResult result) {
    // Each failing result gets its base text, and the link report adds what it learnt to it. Any
    // other code gives an empty string, which ProgrammingRun takes as no failure.
    switch (result) {
        case kWrongDeviceCode:
            return kWrongDeviceCodeMessage;
        case kWriteError: {
            std::string text = kWriteErrorMessage;
            // The closing fuse and lock difference is added only when the link report recorded
            // one, on a new line after '\r' as all these texts separate lines.
            if (const std::string& found = CurrentLinkReport().closing_difference; !found.empty()) {
                text += std::string("\r") + kClosingWritesUnconfirmed + ": " + found + ".";
            }
            return text;
        }
        case kNoAnswer: {
            std::string text = kNoAnswerMessage;
            // One line per likely cause; with none known the base text stands alone.
            for (const std::string& cause : NoAnswerCauses(CurrentLinkReport())) {
                text += "\r" + cause;
            }
            return text;
        }
        case kCableLost: {
            // A cable that says what became of it (a USB cable) is heard first.
            std::string text = std::string(kCheckCableMessage) + "\r";
            // The port's own problem, when it reports one, sits between the cable advice and the
            // text about the lost link.
            if (const std::string problem = SelectedPortProblem(); !problem.empty()) {
                text += problem + "\r";
            }
            return text + kCableLostDuringRun;
        }
        default:
            return {};
    }
}

// Other programs may have the port between two runs, however a run ends; a stop asked for too
// late for this run is not left for the next one.
struct PortLetGoAtEnd {
    // Clearing on entry also keeps a stop requested before the run from ending it at once.
    PortLetGoAtEnd() { ClearRunStop(); }
    PortLetGoAtEnd(const PortLetGoAtEnd&) = delete;
    PortLetGoAtEnd& operator=(const PortLetGoAtEnd&) = delete;
    ~PortLetGoAtEnd() {
        ClearRunStop();
        LetGoOfPort();
    }
};

}  // namespace

MessageBox StopRunQuestion() {
    return {MessageIcon::Warning,
            "Прервать программирование?\rУстройство может остаться записанным не полностью.",
            MessageButtons::YesNo, MessageAnswer::No};
}

// Maps the stage the link had reached to what the device now holds; a stage outside the four
// listed gives an empty text.
std::string StoppedDeviceState(const LinkReport& link) {
    switch (link.stage) {
        case SequenceStage::Untouched:
            return "В устройство ничего не записано: оно осталось таким, каким было.";
        case SequenceStage::Erased:
            return "Микросхема стерта, программа записана не полностью: устройство не будет "
                   "работать, пока его не запишут заново.";
        case SequenceStage::Verifying:
            return "Программа и параметры записаны, но не проверены; " + link.closing_bytes +
                   " не записаны: запишите устройство заново.";
        case SequenceStage::Verified:
            return "Программа и параметры записаны и проверены; " + link.closing_bytes +
                   " не записаны: запишите устройство заново.";
    }
    return {};
}

std::string NoAnswerCause(const std::vector<std::uint8_t>& answers) {
    if (answers.empty()) return {};
    // True only when every answer equals `value`. All 0xFF is tested before all 0x00, and any mix
    // counts as out of step: {0xFF, 0xFF} gives kCauseAllOnes, {0xFF, 0x53} gives kCauseOutOfStep.
    const auto all = [&](std::uint8_t value) {
        for (std::uint8_t a : answers) {
            if (a != value) return false;
        }
        return true;
    };
    if (all(0xFF)) return kCauseAllOnes;
    if (all(0x00)) return kCauseAllZeros;
    return kCauseOutOfStep;
}

std::vector<std::string> NoAnswerCauses(const LinkReport& link) {
    char text[512];
    // Only a phase the user asked for is blamed here, and then as the single line returned; a
    // phase the link chose itself falls through to the answers.
    if (link.phase_requested && link.phase_us < link.safe_phase_us) {
        std::snprintf(text, sizeof text,
                      "Полупериод SCK %g мкс задан короче безопасного для этой микросхемы (%g "
                      "мкс): скорость может быть слишком высокой для её тактовой частоты. "
                      "Повторите со скоростью SCK по умолчанию.",
                      link.phase_us, link.safe_phase_us);
        return {text};
    }
    std::vector<std::string> causes;
    if (std::string cause = NoAnswerCause(link.failed_answers); !cause.empty()) {
        causes.push_back(std::move(cause));
    }
    // The slow-clock hint goes only beside an all-ones answer after the link slowed, so it always
    // follows the all-ones cause line.
    if (link.slowed && NoAnswerCause(link.failed_answers) == kCauseAllOnes) {
        std::snprintf(text, sizeof text,
                      "Связь замедлялась до предела (%s): если микросхема на месте и питается, "
                      "её тактовая частота может быть ниже той, что нужна этой скорости; "
                      "задайте больший полупериод SCK.",
                      DescribeSckPhase(link.phase_us).c_str());
        causes.emplace_back(text);
    }
    return causes;
}

std::string DescribeSckPhase(double phase_us) {
    char text[96];
    // Half-period to frequency: 3 µs gives 1000 / 6 ≈ 166.7 kHz, which %.0f prints as 167.
    const double khz = 1000.0 / (2.0 * phase_us);
    std::snprintf(text, sizeof text, "полупериод SCK %g мкс (до %.0f кГц)", phase_us, khz);
    return text;
}

std::int32_t CableCheck() {
    // Without the driver no pin can be driven, so this is tested before anything else.
    if (!IsDriverOpened()) return kCableDriverNotOpen;
    DriveLoop(false);
    SleepMilliseconds(kCableSettleMs);
    DriveLoop(false);
    // A sense line high while both drives are low ends the check at once, without driving high.
    if (GetPin(kPinLoopSense1) || GetPin(kPinLoopSense2)) return kCableSenseHigh;
    DriveLoop(true);
    SleepMilliseconds(kCableSettleMs);
    DriveLoop(true);
    // Both sense lines must follow the drives high; on success the drive lines are left high.
    return GetPin(kPinLoopSense1) && GetPin(kPinLoopSense2) ? kCablePresent : kCableSenseLow;
}

void PlayEndSound(ProgrammingFrontEnd& front_end, const resources::ResourceStore* store) {
    // With a store the lookup goes through it; without one only the embedded resource is searched.
    const resources::ResourceLookup found =
        store ? store->Find(kEndSoundResource)
              : resources::ResourceLookup{resources::ResourceStore::FindEmbedded(kEndSoundResource),
                                          {}};
    // A missing or empty resource plays nothing.
    if (!found.resource || found.resource->bytes.empty()) return;
    front_end.PlayWave(found.resource->bytes);
}

std::string FormatElapsed(std::uint64_t milliseconds) {
    // Whole seconds only, minutes taken modulo 60: 3 725 000 ms is 3725 s, so 62 % 60 = 2 minutes
    // and 5 s, "02:05". Eight bytes hold "mm:ss" and its terminator.
    const std::uint64_t seconds = milliseconds / 1000;
    char text[8];
    std::snprintf(text, sizeof text, "%02u:%02u", static_cast<unsigned>((seconds / 60) % 60),
                  static_cast<unsigned>(seconds % 60));
    return text;
}

bool PortIsSimulated() {
    // Decided by the dynamic type of the bound backend; a null backend gives false.
    return dynamic_cast<SimulatedCable*>(BoundPortBackend()) != nullptr;
}

std::vector<std::string> SimulatedChipState(const TDevices& model) {
    auto* cable = dynamic_cast<SimulatedCable*>(BoundPortBackend());
    // Nothing is reported without a simulated cable or when it holds no chip.
    if (cable == nullptr || cable->Chip() == nullptr) return {};
    return ChipStateLines(*cable->Chip(), model.FirmwareImage, model.EepromImage);
}

MessageBox StandInFirmwareQuestion(const TDevices& model) {
    std::string text = "Заводская прошивка изготовителя для устройства «" + model.Caption +
                       "» не найдена.\rВместо нее в устройство будет записана встроенная "
                       "программа-заглушка, с которой устройство работать не будет.\r"
                       "Чтобы записать настоящую прошивку, положите файлы изготовителя в папку "
                       "прошивок";
    // The folder is named only when the model's context has a resource store with a non-empty user
    // folder.
    if (const auto* store = model.Context().resources; store && !store->UserFolder().empty()) {
        text += " (" + store->UserFolder() + ")";
    }
    text += ".\rЗаписать программу-заглушку в устройство?";
    return {MessageIcon::Warning, std::move(text), MessageButtons::YesNo, MessageAnswer::No};
}

std::string DescribeSignatureRead(const LinkReport& link) {
    std::string text;
    bool any = false;
    // Negative entries are bytes that were not read and print as "--". The result is empty unless
    // at least one byte was read, so a row of dashes alone never appears.
    for (const int byte : link.signature) {
        char hex[12] = "--";
        if (byte >= 0) {
            std::snprintf(hex, sizeof hex, "%02X", static_cast<unsigned>(byte));
            any = true;
        }
        text += (text.empty() ? "" : " ") + std::string(hex);
    }
    return any ? text : std::string();
}

std::int32_t ProgrammingRun(TDevices& model, ProgressDisplay& progress, std::uint16_t port,
                            Messages& messages, ProgrammingFrontEnd& front_end) {
    // Declared first, so its destructor runs after every return below, including those through
    // cable_failure.
    const PortLetGoAtEnd let_go;
    ResetLinkReport();
    RunRecord record;
    record.model = &model;
    record.port = port;
    record.simulated = PortIsSimulated();
    record.started = std::chrono::system_clock::now();
    const std::uint32_t start = NowMilliseconds();
    // Every way out tells the front end what the run was, after its message.
    const auto ended = [&](RunOutcome outcome, std::string message) {
        record.outcome = outcome;
        record.message = std::move(message);
        // The duration covers the whole run, questions and message boxes included, unlike the
        // elapsed time shown in the status bar.
        record.duration_ms = static_cast<std::uint32_t>(NowMilliseconds() - start);
        record.sck_phase_us = CurrentLinkReport().phase_us;
        record.signature = DescribeSignatureRead(CurrentLinkReport());
        front_end.RunEnded(record);
        // This is what ProgrammingRun returns: 1 only for success, -1 for failure, declining or
        // stopping.
        return outcome == RunOutcome::Success ? 1 : -1;
    };
    const auto cable_failure = [&](std::string text) {
        // The box is shown before ended, so the front end hears of the run only after the user
        // closed it; `text` is copied into the box and then moved into the record.
        ShowCableFailure(messages, front_end, text);
        return ended(RunOutcome::Failure, std::move(text));
    };

    // The loop-back lines are looked at on the port the sequence is going to use.
    if (IsDriverOpened()) {
        // Selecting the port first makes SelectedPortProblem and the cable check look at the port
        // this run will use; the port number is narrowed to 8 bits.
        SetLPTNumber(static_cast<std::uint8_t>(port));
        record.cable_key = GetPortKey();
        // A port we cannot drive reads low on every line: the cable check would blame the
        // cable. The user is told what is really in the way.
        if (std::string problem = SelectedPortProblem(); !problem.empty()) {
            return cable_failure(std::move(problem));
        }
    }
    std::int32_t cable = CableCheck();
    // A failing check is repeated once and only the second result counts; if the second check
    // passes, the run goes on.
    if (cable < 0) {
        cable = CableCheck();
        if (cable == kCableDriverNotOpen) return cable_failure(kPortNotOpenMessage);
        if (cable == kCableSenseHigh || cable == kCableSenseLow) {
            return cable_failure(kCheckCableMessage);
        }
    }

    if (model.FirmwareOrigin != resources::ResourceOrigin::UserFolder && !record.simulated) {
        const MessageBox question = StandInFirmwareQuestion(model);
        const MessageAnswer answer =
            ShowWithAttention(messages, front_end, question, FlashFlags::Caption);
        // Any answer but Yes declines, and the question's text becomes the record's message.
        if (answer != MessageAnswer::Yes) return ended(RunOutcome::Declined, question.text);
    }

    // Reset again so the failure texts and the record describe only the sequence, not the checks
    // before it.
    ResetLinkReport();
    const std::uint32_t sequence_start = NowMilliseconds();
    std::uint32_t end = sequence_start;
    // If ProgramDevice throws, this initial kNoAnswer stays, but stopped or failed_inside decide
    // the outcome before it is read.
    ProgrammingResult result = kNoAnswer;
    bool failed_inside = false;
    bool stopped = false;
    std::string failure_text;
    try {
        TimedProgress timed(progress);
        result = model.ProgramDevice(timed, port);
    } catch (const RunStopped&) {
        stopped = true;
    } catch (const std::exception& e) {
        failed_inside = true;
        failure_text =
            std::string("Сбой при программировании: ") + e.what() + "\rПрограммирование прервано.";
    }

    // The trainee's run says what it left in the simulated chip, however it ended.
    std::string state;
    // Gathered however the sequence ended and appended to whichever message is shown.
    if (front_end.TellsSimulatedChipState()) {
        for (const std::string& line : SimulatedChipState(model)) state += "\r" + line;
    }
    const auto elapsed = [&] {
        return FormatElapsed(static_cast<std::uint32_t>(end - sequence_start));
    };
    // A stop is handled before failures, because after a stop `result` was never set by
    // ProgramDevice.
    if (stopped) {
        // The time it ran is this run's, up to the stop.
        end = NowMilliseconds();
        std::string text =
            std::string(kStoppedMessage) + "\r" + StoppedDeviceState(CurrentLinkReport()) + state;
        front_end.ShowElapsedTime(elapsed());
        ShowWithAttention(messages, front_end,
                          {MessageIcon::Warning, text, MessageButtons::Ok, MessageAnswer::Ok},
                          FlashFlags::Caption);
        return ended(RunOutcome::Stopped, std::move(text));
    }
    if (failed_inside || !FailureMessage(result).empty()) {
        // An exception's text takes precedence; `result` then still holds its initial kNoAnswer.
        std::string text = (failed_inside ? failure_text : FailureMessage(result)) + state;
        ShowFailure(messages, front_end, text);
        front_end.ShowElapsedTime(elapsed());
        return ended(RunOutcome::Failure, std::move(text));
    }
    // Flashing caption and taskbar starts before the sound and the success box and is stopped only
    // after the box closes.
    front_end.FlashMainWindow(FlashFlags::CaptionAndTaskbar);
    // The sequence's time ends here, so neither the sound nor the success box counts toward it.
    end = NowMilliseconds();
    front_end.ShowElapsedTime(elapsed());
    PlayEndSound(front_end, model.Context().resources);
    // The window is already flashing for the success box.
    std::string success = kSuccessMessage;
    // A link that had to slow down says at what speed the chip finally answered.
    if (const LinkReport& link = CurrentLinkReport(); link.slowed) {
        success +=
            "\rСвязь с микросхемой на пониженной скорости: " + DescribeSckPhase(link.phase_us) +
            ".";
    }
    success += state;
    messages.Show({MessageIcon::Information, success, MessageButtons::Ok, MessageAnswer::Ok});
    front_end.FlashMainWindow(FlashFlags::Stop);
    front_end.ShowElapsedTime(elapsed());
    return ended(RunOutcome::Success, std::move(success));
}

}  // namespace vertanum::hardware
