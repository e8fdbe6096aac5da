#include "hardware/device_series.hpp"

#include <algorithm>
#include <charconv>
#include <memory>

#include "framework/editor/dependency_timer.hpp"
#include "framework/editor/edit_posting.hpp"
#include "hardware/chip_probe.hpp"
#include "hardware/delays.hpp"
#include "hardware/port_access.hpp"
#include "hardware/simulated_cable.hpp"
#include "text/shown_text.hpp"
#include "text/utf8.hpp"

namespace vertanum::hardware {

namespace {

// Short enough for a Stop button to be heard at once.
constexpr std::uint32_t kWaitSliceMs = 50;
// What the status shows once the series is over, as after the other long operations.
constexpr const char* kNoStatus = "   ";

std::optional<std::int64_t> WholeNumber(std::string_view text) {
    while (!text.empty() && text.front() == ' ') text.remove_prefix(1);
    while (!text.empty() && text.back() == ' ') text.remove_suffix(1);
    if (text.empty() || text.size() > 12) return std::nullopt;
    std::int64_t value = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (error != std::errc() || end != text.data() + text.size() || value < 0) return std::nullopt;
    return value;
}

// The rules an edit armed run before anything else looks at the document, as the timer would.
void RunArmedRules(TInsDevices& editor) {
    if (DependencyTimer* timer = editor.Timer(); timer && timer->Armed()) {
        timer->Fire(editor.Rows());
    }
}

// The document as it was before the series: put back however the series ends.
class KeptDocument {
  public:
    KeptDocument(TInsDevices& editor, TDevices& model)
        : editor_(editor),
          model_(model),
          firmware_(model.FirmwareImage),
          eeprom_(model.EepromImage),
          modified_(model.Modified) {}
    KeptDocument(const KeptDocument&) = delete;
    KeptDocument& operator=(const KeptDocument&) = delete;
    ~KeptDocument() {
        model_.FirmwareImage = firmware_;
        model_.EepromImage = eeprom_;
        if (editor_.Rows() != nullptr) editor_.ShowRestoredImages(model_);
        RunArmedRules(editor_);
        model_.Modified = modified_;
    }

  private:
    TInsDevices& editor_;
    TDevices& model_;
    std::vector<std::uint8_t> firmware_;
    std::vector<std::uint8_t> eeprom_;
    bool modified_;
};

std::string ValueRefusal(const SeriesPlan& plan, const std::string& value, const std::string& why) {
    return "Серия не начата: значение «" + value + "» параметра «" +
           text::ShownValue(plan.row_name) + "» не принято.\r" + why;
}

// What ProgrammingRun says to the user goes into the device's line; the question it asks of
// each device was answered once, before the first.
class DeviceRunMessages : public Messages {
  public:
    MessageAnswer Show(const MessageBox& box) override {
        if (box.buttons == MessageButtons::YesNo) return MessageAnswer::Yes;
        last_text = box.text;
        return box.default_answer;
    }
    std::string last_text;
};

// The window's (or terminal's) own front end for each run, with the series listening in. What a
// simulated chip holds stays out of the device's line: the list shows outcomes, not chip dumps.
class DeviceFrontEnd : public ProgrammingFrontEnd {
  public:
    DeviceFrontEnd(ProgrammingFrontEnd& inner, const SeriesHooks& hooks)
        : inner_(inner), hooks_(hooks) {}
    void FlashMainWindow(FlashFlags flags) override { inner_.FlashMainWindow(flags); }
    void PlayWave(std::span<const std::uint8_t> wave) override { inner_.PlayWave(wave); }
    void ShowElapsedTime(std::string_view text) override { inner_.ShowElapsedTime(text); }
    void RunEnded(const RunRecord& record) override {
        inner_.RunEnded(record);
        if (hooks_.record) hooks_.record(record);
        last = record;
    }
    std::optional<RunRecord> last;

  private:
    ProgrammingFrontEnd& inner_;
    const SeriesHooks& hooks_;
};

bool StopRequested(const SeriesHooks& hooks) {
    return hooks.stop_requested && hooks.stop_requested();
}

SimulatedSeries* SimulatedDevices() {
    auto* cable = dynamic_cast<SimulatedCable*>(BoundPortBackend());
    return cable ? cable->Series() : nullptr;
}

// A simulated cable with one chip of its own would keep it for ever: it hands over as many
// fresh ones as the series needs.
void PresentSimulatedDevices(std::size_t count) {
    auto* cable = dynamic_cast<SimulatedCable*>(BoundPortBackend());
    if (cable == nullptr || cable->Series() != nullptr || cable->Chip() == nullptr) return;
    SeriesPresentation presentation;
    presentation.devices = static_cast<std::uint32_t>(count);
    cable->PresentSeries(
        std::make_unique<SimulatedSeries>(cable->Chip()->Type(), ChipFaults{}, presentation));
}

// The port and the cable, looked at once before the first device. Empty when both are fine.
std::string CableProblem(std::uint16_t port) {
    if (IsDriverOpened()) {
        SetLPTNumber(static_cast<std::uint8_t>(port));
        if (std::string problem = SelectedPortProblem(); !problem.empty()) return problem;
    }
    std::int32_t cable = CableCheck();
    if (cable < 0) cable = CableCheck();
    LetGoOfPort();
    if (cable == kCableDriverNotOpen) return kPortNotOpenMessage;
    if (cable < 0) return kCheckCableMessage;
    return {};
}

class SeriesLoop {
  public:
    SeriesLoop(const SeriesRequest& request, ProgressDisplay& progress,
               ProgrammingFrontEnd& front_end, const SeriesHooks& hooks)
        : request_(request), progress_(progress), front_end_(front_end), hooks_(hooks) {
        result_.planned = request.plan.Count();
    }

    SeriesResult Run() {
        const std::size_t count = request_.plan.Count();
        for (std::size_t i = 0; i < count; ++i) {
            const std::size_t number = i + 1;
            if (!AwaitSocket(true, ConnectDeviceStatus(number, count))) return Ended();
            const SeriesDevice& device = ProgramOne(number, request_.plan.ValueAt(i));
            if (device.outcome != RunOutcome::Success &&
                request_.on_failure == SeriesOnFailure::Stop) {
                result_.end = SeriesEnd::Failed;
                return Ended();
            }
            if (number == count) break;
            if (StopRequested(hooks_)) {
                result_.end = SeriesEnd::Stopped;
                return Ended();
            }
            if (!AwaitSocket(false, RemoveDeviceStatus(number, count))) return Ended();
        }
        result_.end = SeriesEnd::Completed;
        return Ended();
    }

  private:
    SeriesResult Ended() {
        progress_.SetStatus(kNoStatus);
        return std::move(result_);
    }

    // Looks at the socket every half second until a device answers (`present`) or none does.
    // False, with the result's end set, when the series ends meanwhile.
    bool AwaitSocket(bool present, const std::string& status) {
        for (;;) {
            if (StopRequested(hooks_)) {
                result_.end = SeriesEnd::Stopped;
                return false;
            }
            if (const SimulatedSeries* simulated = SimulatedDevices();
                present && simulated && simulated->Exhausted()) {
                result_.end = SeriesEnd::Stopped;
                result_.message = "Имитация подала все свои устройства (" +
                                  std::to_string(simulated->Presentation().devices) + ").";
                return false;
            }
            progress_.SetStatus(status);
            progress_.ProcessEvents();
            SilentProgress quiet_progress;
            RecordingMessages quiet;
            const ChipProbe probe = ProbeChip(*request_.chip, request_.port, quiet_progress, quiet);
            LetGoOfPort();
            if (!probe.port_opened) {
                result_.end = SeriesEnd::Stopped;
                const auto texts = quiet.Texts();
                result_.message = texts.empty() ? kPortNotOpenMessage : texts.back();
                return false;
            }
            if (probe.answered == present) return true;
            for (std::uint32_t slept = 0; slept < kSeriesProbeIntervalMs; slept += kWaitSliceMs) {
                SleepMilliseconds(kWaitSliceMs);
                progress_.ProcessEvents();
                if (StopRequested(hooks_)) break;
            }
        }
    }

    const SeriesDevice& ProgramOne(std::size_t number, const std::string& value) {
        TInsDevices& editor = *request_.editor;
        TDevices& model = *request_.model;
        SeriesDevice device;
        device.number = number;
        device.value = value;
        const EditOutcome posted = PostRowValue(editor, model, request_.plan.row_name, value);
        RunArmedRules(editor);
        if (!posted.accepted) {
            device.message = posted.message;
        } else {
            DeviceRunMessages messages;
            DeviceFrontEnd front_end(front_end_, hooks_);
            ProgrammingRun(model, progress_, request_.port, messages, front_end);
            device.message = messages.last_text;
            if (front_end.last) {
                device.outcome = front_end.last->outcome;
                device.duration_ms = front_end.last->duration_ms;
                device.signature = front_end.last->signature;
                if (device.message.empty()) device.message = front_end.last->message;
            }
        }
        result_.devices.push_back(std::move(device));
        if (hooks_.device_done) hooks_.device_done(result_.devices.back());
        return result_.devices.back();
    }

    const SeriesRequest& request_;
    ProgressDisplay& progress_;
    ProgrammingFrontEnd& front_end_;
    const SeriesHooks& hooks_;
    SeriesResult result_;
};

// Characters, not bytes: the table is read on a terminal.
std::string Padded(const std::string& text, std::size_t width) {
    std::size_t characters = 0;
    for (std::size_t pos = 0; pos < text.size();) {
        text::NextCodePoint(text, pos);
        ++characters;
    }
    return characters >= width ? text + " " : text + std::string(width - characters, ' ');
}

}  // namespace

std::string SeriesPlan::ValueAt(std::size_t index) const {
    return std::to_string(first + static_cast<std::int64_t>(index));
}

std::optional<SeriesPlan> ParseSeriesPlan(std::string_view text, std::string& error) {
    const std::string shown = "«" + text::ShownValue(text) + "»";
    const auto eq = text.find('=');
    const auto dots = text.find("..", eq == std::string_view::npos ? 0 : eq);
    std::optional<std::int64_t> first;
    std::optional<std::int64_t> last;
    if (eq != std::string_view::npos && eq > 0 && dots != std::string_view::npos) {
        first = WholeNumber(text.substr(eq + 1, dots - eq - 1));
        last = WholeNumber(text.substr(dots + 2));
    }
    if (!first || !last) {
        error = "серия задаётся как ИМЯ=ОТ..ДО, например Addr=1..16: " + shown;
        return std::nullopt;
    }
    if (*first > *last) {
        error = "начало серии больше её конца: " + shown;
        return std::nullopt;
    }
    if (*last - *first + 1 > kSeriesLargest) {
        error = "в серии больше " + std::to_string(kSeriesLargest) + " устройств: " + shown;
        return std::nullopt;
    }
    return SeriesPlan{std::string(text.substr(0, eq)), *first, *last};
}

std::vector<const Row*> SeriesRows(const RowModel& rows) {
    std::vector<const Row*> found;
    for (const Row* row : rows.DisplayOrder()) {
        if (!row->Editable() || row->Kind() == RowKind::Check) continue;
        bool numbers = false;
        if (row->Kind() == RowKind::Pick) {
            const auto& items = row->Items();
            numbers = std::count_if(items.begin(), items.end(), [](const std::string& item) {
                          return WholeNumber(item).has_value();
                      }) >= 2;
        } else {
            numbers = WholeNumber(row->Value()).has_value();
        }
        if (numbers) found.push_back(row);
    }
    return found;
}

std::size_t SeriesResult::Succeeded() const {
    return static_cast<std::size_t>(
        std::count_if(devices.begin(), devices.end(),
                      [](const SeriesDevice& d) { return d.outcome == RunOutcome::Success; }));
}

std::string CheckSeriesValues(TInsDevices& editor, TDevices& model, const SeriesPlan& plan) {
    const KeptDocument kept(editor, model);
    for (std::size_t i = 0; i < plan.Count(); ++i) {
        const std::string value = plan.ValueAt(i);
        const EditOutcome posted = PostRowValue(editor, model, plan.row_name, value);
        if (!posted.accepted) return ValueRefusal(plan, value, posted.message);
        RunArmedRules(editor);
    }
    return {};
}

std::string SeriesValueInChip(TInsDevices& editor, TDevices& model, const SimulatedChip& chip,
                              const std::string& row_name) {
    if (editor.Rows() == nullptr) return "?";
    const KeptDocument kept(editor, model);
    std::copy_n(chip.Flash().begin(), std::min(model.FirmwareImage.size(), chip.Flash().size()),
                model.FirmwareImage.begin());
    std::copy_n(chip.Eeprom().begin(), std::min(model.EepromImage.size(), chip.Eeprom().size()),
                model.EepromImage.begin());
    editor.ShowRestoredImages(model);
    RunArmedRules(editor);
    const Row* row = editor.Rows()->Find(row_name);
    return row ? row->Value() : "?";
}

std::string ConnectDeviceStatus(std::size_t number, std::size_t count) {
    return "Подключите устройство " + std::to_string(number) + " из " + std::to_string(count);
}

std::string RemoveDeviceStatus(std::size_t number, std::size_t count) {
    return "Отключите устройство " + std::to_string(number) + " из " + std::to_string(count);
}

std::string SeriesOutcomeText(RunOutcome outcome) {
    switch (outcome) {
        case RunOutcome::Success:
            return "записано";
        case RunOutcome::Failure:
            return "отказ";
        case RunOutcome::Declined:
            return "отклонено";
        case RunOutcome::Stopped:
            return "прервано";
    }
    return "отказ";
}

std::string SeriesDeviceLine(const SeriesDevice& device, std::size_t count,
                             const std::string& row_name) {
    std::string line = "Устройство " + std::to_string(device.number) + " из " +
                       std::to_string(count) + " (" + text::ShownValue(row_name) + "=" +
                       device.value + "): " + SeriesOutcomeText(device.outcome) + ", " +
                       FormatElapsed(device.duration_ms);
    if (!device.signature.empty()) line += ", сигнатура " + device.signature;
    return line;
}

std::string SeriesSummaryText(const SeriesResult& result) {
    if (result.end == SeriesEnd::Refused) return result.message;
    const std::string written =
        "записано " + std::to_string(result.Succeeded()) + " из " + std::to_string(result.planned);
    const std::size_t failed = result.devices.size() - result.Succeeded();
    std::string text;
    switch (result.end) {
        case SeriesEnd::Completed:
            text = "Серия завершена: " + written;
            if (failed > 0) text += ", отказов " + std::to_string(failed);
            text += ".";
            break;
        case SeriesEnd::Failed:
            text = "Серия остановлена после отказа устройства " +
                   std::to_string(result.devices.back().number) + ": " + written + ".";
            break;
        case SeriesEnd::Stopped:
        case SeriesEnd::Refused:
            text = "Серия остановлена: " + written + ".";
            break;
    }
    if (!result.message.empty()) text += "\r" + result.message;
    return text;
}

std::vector<std::string> SeriesTableLines(const SeriesResult& result) {
    std::vector<std::string> lines;
    lines.push_back(Padded("№", 4) + Padded("Значение", 10) + Padded("Результат", 11) +
                    Padded("Время", 7) + "Сигнатура");
    for (const SeriesDevice& d : result.devices) {
        lines.push_back(Padded(std::to_string(d.number), 4) + Padded(d.value, 10) +
                        Padded(SeriesOutcomeText(d.outcome), 11) +
                        Padded(FormatElapsed(d.duration_ms), 7) +
                        (d.signature.empty() ? "—" : d.signature));
    }
    return lines;
}

SeriesResult RunDeviceSeries(const SeriesRequest& request, ProgressDisplay& progress,
                             Messages& messages, ProgrammingFrontEnd& front_end,
                             const SeriesHooks& hooks) {
    SeriesResult refused;
    refused.planned = request.plan.Count();
    const auto refuse = [&](std::string why) {
        refused.message = std::move(why);
        messages.Error(refused.message);
        return refused;
    };
    if (request.editor == nullptr || request.model == nullptr ||
        request.editor->Rows() == nullptr) {
        return refuse("Серия не начата: нет открытого документа.");
    }
    TDevices& model = *request.model;
    if (!request.chip) {
        return refuse("Серия не начата: у модели «" + model.Caption +
                      "» нет микросхемы для программирования.");
    }
    // A blank AT89S53 reads as the empty socket does: a device put in would never be seen.
    if (*request.chip == ChipType::AT89S53) {
        return refuse(
            "Серия не начата: микросхему AT89S53 без программы нельзя отличить от "
            "пустой панельки, и подключенное устройство не будет обнаружено.\r"
            "Программируйте устройства модели «" +
            model.Caption + "» по одному.");
    }
    if (std::string refusal = CheckSeriesValues(*request.editor, model, request.plan);
        !refusal.empty()) {
        return refuse(std::move(refusal));
    }
    if (std::string problem = CableProblem(request.port); !problem.empty()) {
        return refuse(std::move(problem));
    }
    if (model.FirmwareOrigin != resources::ResourceOrigin::UserFolder && !PortIsSimulated()) {
        const MessageBox question = StandInFirmwareQuestion(model);
        if (messages.Show(question) != MessageAnswer::Yes) {
            return refuse("Серия не начата: программа-заглушка не будет записана.");
        }
    }
    PresentSimulatedDevices(request.plan.Count());
    const KeptDocument kept(*request.editor, model);
    return SeriesLoop(request, progress, front_end, hooks).Run();
}

}  // namespace vertanum::hardware
