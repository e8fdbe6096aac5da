// vertanum-cli program: one programming run of a document, on the simulated cable or a real
// parallel port, with a progress bar on the terminal.
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <iostream>
#include <optional>
#include <sstream>

#include "cli_commands.hpp"
#include "cli_editing.hpp"
#include "cli_journal.hpp"
#include "cli_support.hpp"
#include "commands_series.hpp"
#include "config/safe_write.hpp"
#include "devices/chip_of_model.hpp"
#include "hardware/cable_ports.hpp"
#include "hardware/port_access.hpp"
#include "hardware/programming_run.hpp"
#include "hardware/sim/chip_state.hpp"
#include "hardware/simulated_cable.hpp"
#include "hardware/spi.hpp"
#include "hardware/spi_trace.hpp"
#include "sck_option.hpp"
#include "simulator_options.hpp"

namespace vertanum::cli {

namespace {

using namespace hardware;

constexpr const char* kProgramUsageHead =
    "Использование: vertanum-cli program (FILE | --new MODEL) --port ПОРТ [--sck МКС]\n"
    "                                    [--trace FILE] [--write-stand-in] [--set NAME=VALUE]…\n"
    "                                    [--series NAME=ОТ..ДО [--on-failure stop|skip]]\n"
    "               vertanum-cli program --port list\n"
    "\n"
    "Записывает образы документа в микросхему устройства, проверяет их и записывает\n"
    "fuse- и lock-биты. Код завершения 0 после успеха, 1 после отказа.\n"
    "\n"
    "  --port N            порт N (номер как в окне выбора порта, с 1)\n"
    "  --port КЛЮЧ         кабель по его ключу из списка: lpt:0378, gpio:ИМЯ,\n"
    "                      ftdi:СЕРИЙНЫЙ-НОМЕР (номер меняется, ключ остается)\n"
    "  --port list         показать порты и кабели: номер, имя, ключ\n"
    "  --port sim[:ОПЦИИ]  имитация кабеля с микросхемой модели документа; ОПЦИИ через\n"
    "                      запятую, каждую не больше одного раза (stuck-flash и\n"
    "                      stuck-eeprom — по разу на бит):\n"
    "      chip=ТИП          другая микросхема: AT89S53, AT90LS4433, ATmega8, ATmega161,\n"
    "                        ATtiny26, или none (панелька пуста)\n"
    "      no-cable          кабель не подключен (нет петли контроля)\n"
    "      no-echo           микросхема не отвечает на Programming Enable\n"
    "      signature=XXXXXX  другие байты сигнатуры (шесть шестнадцатеричных цифр)\n"
    "      stuck-flash=A[@B] бит B (0 по умолчанию) байта A памяти программ залип\n"
    "                        в уровне, противоположном образу; A = число или last\n"
    "      stuck-eeprom=A[@B] то же в EEPROM\n"
    "      wrong-fuse, wrong-fuse-high, wrong-lock\n"
    "                        байт читается обратно с инвертированным битом 0\n"
    "      pull=N            кабель отключается после N байтов SPI\n"
    "      ports=N           число портов (1 по умолчанию)\n"
    "      cable-port=N      порт, к которому подключен кабель (1 по умолчанию;\n"
    "                        программируется всегда порт 1)\n"
    "      clock=ГЦ          тактовая частота микросхемы в герцах вместо той, что дают\n"
    "                        её fuse-биты и кварц платы; фазы SCK короче допустимого\n"
    "                        для неё теряются, как на настоящей микросхеме\n"
    "      clock=none        микросхема без тактового сигнала: не отвечает, MISO в нуле\n"
    "      no-crystal        на плате нет кварца (или он не запускается)\n"
    "      pin=НС            время одной операции с выводом порта, в наносекундах\n"
    "                        (0 по умолчанию)\n"
    "      state=programmed  микросхема такая, какой её оставила законченная запись\n"
    "                        модели документа (fuse-биты действуют, lock-биты стоят)\n"
    "      glitch=N          лишний импульс SCK после N байтов SPI\n"
    "      series=N          серия: N устройств одно за другим, каждое с новой\n"
    "                        микросхемой; следующее подключается через секунду после\n"
    "                        того, как записанное отключено\n"
    "      series-faulty=K   устройство K серии неисправно: бит памяти программ\n"
    "                        не принимает записанное, проверка не проходит\n"
    "      show-state        после прогона (успешного или нет) показать, что хранит\n"
    "                        микросхема: строки «состояние: …» (сигнатура, fuse, fuse high,\n"
    "                        lock, совпадение памяти программ и EEPROM с образами)\n"
    "  --sck МКС           кратчайший полупериод SCK в микросекундах (десятичное число,\n"
    "                      например 2.5) на весь прогон, как задан, также короче\n"
    "                      безопасного; без замедления при потере связи. Без него:\n"
    "                      безопасный для заводской частоты микросхемы (3 мкс у AVR,\n"
    "                      8 мкс у AT89S53), при потере связи импульс RESET и повтор,\n"
    "                      затем вдвое медленнее, до трех раз\n"
    "  --trace FILE        записать обмен по SPI (байты, ожидания, уровни линий)\n"
    "  --set NAME=VALUE    правка параметра перед записью, как в таблице параметров\n"
    "                      (можно несколько; файл не изменяется; отклонённая правка\n"
    "                      завершает команду до программирования)\n"
    "  --write-stand-in    на реальном порту записывать встроенную программу-заглушку\n"
    "                      без вопроса (иначе ответ по умолчанию: не записывать)\n"
    "  --series NAME=ОТ..ДО\n"
    "                      серия устройств из одного документа: параметр NAME (число,\n"
    "                      например адрес модуля) получает у каждого следующего\n"
    "                      устройства следующее значение. Все значения проверяются до\n"
    "                      первого устройства; затем программа ждёт, пока ответит\n"
    "                      устройство (проверка раз в полсекунды), записывает его, ждёт,\n"
    "                      пока его отключат, и так далее; в конце таблица: значение,\n"
    "                      результат, время, сигнатура. Ctrl+C заканчивает серию после\n"
    "                      устройства на кабеле, второй Ctrl+C прерывает сразу\n"
    "  --on-failure stop|skip\n"
    "                      при отказе устройства остановить серию (stop, по умолчанию)\n"
    "                      или отметить его и перейти к следующему значению (skip)\n"
    "\n"
    "Файл трассы записывается целиком за один шаг и не может быть самим документом; если\n"
    "его нельзя записать, программирование не начинается.\n";

// What each programming sequence reads back, and so which injected faults can change its
// outcome; the sequence is that of the models on the chip.
struct SequenceReach {
    ChipType chip;
    const char* models;
    bool reads_signature;
    bool reads_fuses_and_lock_back;
    bool has_fuse_high;
    bool has_eeprom;
};

constexpr SequenceReach kSequences[] = {
    {ChipType::ATmega8, "QV710, DORIMEN", true, true, true, true},
    {ChipType::ATtiny26, "QIREL", true, true, true, true},
    {ChipType::AT90LS4433, "KRV", true, true, false, true},
    {ChipType::ATmega161, "Frastoven", true, true, false, true},
    {ChipType::AT89S53, "Velkar, ZOZVelkar", false, false, false, false},
};

const SequenceReach* ReachOf(const TDevices& model) {
    const auto chip = ChipOfModel(model);
    for (const auto& s : kSequences) {
        if (chip == s.chip) return &s;
    }
    return nullptr;
}

// The injected faults that a sequence never meets, as the option names say them.
std::vector<std::string> FaultsNotMet(const SequenceReach& s) {
    std::vector<std::string> faults;
    if (!s.reads_signature) faults.push_back("signature=");
    if (!s.reads_fuses_and_lock_back) {
        faults.insert(faults.end(), {"wrong-fuse", "wrong-fuse-high", "wrong-lock"});
    } else if (!s.has_fuse_high) {
        faults.emplace_back("wrong-fuse-high");
    }
    return faults;
}

std::string Joined(const std::vector<std::string>& words) {
    std::string out;
    for (const auto& w : words) out += (out.empty() ? "" : ", ") + w;
    return out;
}

// Characters, not bytes: the help is read on a terminal.
std::size_t Width(const std::string& text) {
    return static_cast<std::size_t>(
        std::count_if(text.begin(), text.end(), [](char c) { return (c & 0xC0) != 0x80; }));
}

// A paragraph broken between words into lines of the usage's width.
std::string Wrapped(const std::string& paragraph, const std::string& first_indent,
                    const std::string& indent) {
    constexpr std::size_t kWidth = 86;
    std::string out;
    std::string line = first_indent;
    std::stringstream words(paragraph);
    std::string word;
    bool line_empty = true;
    while (words >> word) {
        if (!line_empty && Width(line) + 1 + Width(word) > kWidth) {
            out += line + "\n";
            line = indent;
            line_empty = true;
        }
        line += (line_empty ? "" : " ") + word;
        line_empty = false;
    }
    return out + line + "\n";
}

}  // namespace

const char* ProgramUsage() {
    static const std::string usage = [] {
        std::string text = kProgramUsageHead;
        text +=
            "\n"
            "Не каждая последовательность программирования встречает каждую неисправность:\n";
        for (const auto& s : kSequences) {
            std::vector<std::string> notes;
            if (!s.reads_signature) notes.push_back("сигнатура не читается");
            if (!s.reads_fuses_and_lock_back) {
                notes.push_back("fuse- и lock-биты обратно не читаются");
            } else if (!s.has_fuse_high) {
                notes.push_back("старшего байта fuse-битов нет");
            }
            if (!s.has_eeprom) notes.push_back("EEPROM нет");
            std::string line = std::string(s.models) + " (" + hardware::ChipName(s.chip) + "): ";
            if (notes.empty()) {
                line += "все опции меняют исход";
            } else {
                line += Joined(notes) + "; не меняют исход: " + Joined(FaultsNotMet(s));
                if (!s.has_eeprom) line += "; stuck-eeprom неприменима";
            }
            text += Wrapped(line, "  ", "      ");
        }
        return text;
    }();
    return usage.c_str();
}

namespace {

// The status text and a bar with the percentage on stderr, redrawn only when either changes.
class TerminalProgress : public ProgressDisplay {
  public:
    ~TerminalProgress() override { EndLine(); }
    void SetStatus(std::string_view text) override {
        if (text == status_) return;
        EndLine();
        status_ = text;
        Draw();
    }
    void SetMaximum(int m) override {
        maximum_ = m;
        Draw();
    }
    void SetPosition(int p) override {
        position_ = p;
        Draw();
    }
    int Position() const override { return position_; }
    void ShowPercentage(bool on) override {
        percentage_ = on;
        Draw();
    }
    void ProcessEvents() override {}
    std::string Status() const override { return status_; }
    void ShowTimeLeft(std::optional<std::uint32_t> seconds) override {
        left_ = seconds;
        Draw();
    }

  private:
    void Draw() {
        const bool blank = status_.find_first_not_of(' ') == std::string::npos;
        if (blank) return;
        const int percent = maximum_ > 0 ? std::clamp(position_ * 100 / maximum_, 0, 100) : 0;
        std::ostringstream line;
        line << status_;
        if (percentage_) {
            constexpr int kWidth = 30;
            const int filled = percent * kWidth / 100;
            line << " [" << std::string(static_cast<std::size_t>(filled), '#')
                 << std::string(static_cast<std::size_t>(kWidth - filled), '.') << "] " << percent
                 << "%";
            if (left_) line << " осталось " << FormatElapsed(std::uint64_t{*left_} * 1000);
        }
        if (line.str() == drawn_) return;
        drawn_ = line.str();
        std::cerr << "\r" << drawn_ << std::flush;
        open_line_ = true;
    }
    void EndLine() {
        if (open_line_) std::cerr << "\n";
        open_line_ = false;
        drawn_.clear();
    }

    std::string status_;
    std::string drawn_;
    int maximum_ = 100;
    int position_ = 0;
    bool percentage_ = false;
    bool open_line_ = false;
    std::optional<std::uint32_t> left_;
};

// The run's boxes on the terminal: its outcome on stdout, failures on stderr, the stand-in
// question answered by --write-stand-in or else with its default.
class ProgramMessages : public Messages {
  public:
    explicit ProgramMessages(bool write_stand_in) : write_stand_in_(write_stand_in) {}
    MessageAnswer Show(const MessageBox& box) override {
        if (box.buttons == MessageButtons::YesNo) {
            const MessageAnswer answer = write_stand_in_ ? MessageAnswer::Yes : box.default_answer;
            std::cerr << "вопрос: " << MessageLines(box.text) << "\nответ: "
                      << (answer == MessageAnswer::Yes ? "да" : "нет (--write-stand-in: да)")
                      << "\n";
            return answer;
        }
        if (box.icon == MessageIcon::Information) {
            std::cout << MessageLines(box.text) << "\n";
            return box.default_answer;
        }
        return terminal_.Show(box);
    }

  private:
    bool write_stand_in_;
    TerminalMessages terminal_;
};

// The same run in a log: one line for each stage, no bar redrawn over itself.
class LogProgress : public ProgressDisplay {
  public:
    void SetStatus(std::string_view text) override {
        if (text == status_) return;
        status_ = text;
        if (status_.find_first_not_of(' ') != std::string::npos) std::cerr << status_ << "\n";
    }
    void SetMaximum(int) override {}
    void SetPosition(int p) override { position_ = p; }
    int Position() const override { return position_; }
    void ShowPercentage(bool) override {}
    void ProcessEvents() override {}
    std::string Status() const override { return status_; }

  private:
    std::string status_;
    int position_ = 0;
};

class TerminalFrontEnd : public ProgrammingFrontEnd {
  public:
    void FlashMainWindow(FlashFlags) override {}
    void PlayWave(std::span<const std::uint8_t>) override {}
    void ShowElapsedTime(std::string_view text) override { elapsed = text; }
    void RunEnded(const RunRecord& record) override { KeepInJournal(record, document_path); }
    std::string elapsed;
    std::string document_path;
};

// A trace line per byte sent or received and per pin change: what the longest sequence (write,
// then verify, of every byte) writes for each byte of memory, with room to spare.
constexpr std::size_t kTraceBytesPerMemoryByte = 256;
constexpr std::size_t kTraceBytesBesides = 64 * 1024;

// The room a run's trace takes at most, taken before the run: a trace that would not fit is
// found before the device is touched, not after it has been programmed.
bool ReserveTraceRoom(config::PendingFile& file, const TDevices& model) {
    const std::size_t memory = model.FirmwareImage.size() + model.EepromImage.size();
    config::FileError error;
    if (!file.Reserve(memory * kTraceBytesPerMemoryByte + kTraceBytesBesides, &error)) {
        ReportFileError(error);
        std::cerr << "vertanum-cli: трассу некуда записать; программирование не начато\n";
        return false;
    }
    return true;
}

bool WriteTrace(config::PendingFile& file, const SpiTrace& trace) {
    config::FileError error;
    if (!file.Commit(trace.TimedText(CurrentClock().TicksPerMicrosecond()), &error)) {
        ReportFileError(error);
        std::cerr << "vertanum-cli: трасса не записана\n";
        return false;
    }
    return true;
}

// Says which of the injected faults the model's sequence never meets, so that a run that ends
// well in spite of them is not taken for a run that met them.
void WarnOfFaultsNotMet(const std::string& port_option, const TDevices& model) {
    const SequenceReach* reach = ReachOf(model);
    if (!reach || !port_option.starts_with("sim:")) return;
    std::stringstream options(port_option.substr(4));
    std::string option;
    std::vector<std::string> idle;
    while (std::getline(options, option, ',')) {
        for (const std::string& fault : FaultsNotMet(*reach)) {
            const bool matches = fault.ends_with("=") ? option.starts_with(fault) : option == fault;
            if (matches) idle.push_back(option);
        }
    }
    if (idle.empty()) return;
    std::cerr << "внимание: последовательность модели " << ShownValue(model.Name)
              << " этого не читает, исход не изменится: " << Joined(idle) << "\n";
}

// A series of devices on the bound port, with the terminal's displays.
int RunSeriesOnTerminal(EditorSession& session, std::uint16_t port, bool write_stand_in,
                        const SeriesCall& call) {
    ProgramMessages messages(write_stand_in);
    TerminalFrontEnd front_end;
    if (session.Model().HasFile()) front_end.document_path = session.Model().FileName;
    if (::isatty(STDERR_FILENO)) {
        TerminalProgress progress;
        return RunSeriesOnBoundPort(session, port, call, progress, messages, front_end);
    }
    LogProgress progress;
    return RunSeriesOnBoundPort(session, port, call, progress, messages, front_end);
}

// The run itself, with the port library already bound.
int RunOnBoundPort(Session& session, std::uint16_t port, bool write_stand_in,
                   std::optional<config::PendingFile>& trace_file) {
    if (IsDriverOpened() && port > GetLPTNumPorts()) {
        std::cerr << "vertanum-cli: порт " << port << " не найден (портов: " << GetLPTNumPorts()
                  << ")\n";
        for (const auto& problem : PortProblems()) std::cerr << "  " << problem << "\n";
        return kExitFailed;
    }
    SpiTrace trace;
    std::optional<ScopedSpiTrace> tracing;
    if (trace_file) tracing.emplace(trace);
    ProgramMessages messages(write_stand_in);
    TerminalFrontEnd front_end;
    if (session.model->HasFile()) front_end.document_path = session.model->FileName;
    std::int32_t result = -1;
    if (::isatty(STDERR_FILENO)) {
        TerminalProgress progress;
        result = ProgrammingRun(*session.model, progress, port, messages, front_end);
    } else {
        LogProgress progress;
        result = ProgrammingRun(*session.model, progress, port, messages, front_end);
    }
    if (result == 1) std::cout << "Время: " << front_end.elapsed << "\n";
    tracing.reset();
    if (trace_file && !WriteTrace(*trace_file, trace)) return kExitFailed;
    return result == 1 ? kExitOk : kExitFailed;
}

// What the simulated chip saw of SCK phases too short for its clock.
void ReportChipTiming(const SimulatedChip& chip) {
    const SckTiming& timing = chip.Timing();
    if (timing.violations == 0) return;
    char shortest[32];
    std::snprintf(shortest, sizeof shortest, "%.3f", timing.shortest_phase_us);
    std::cerr << "имитация: фаз SCK короче допустимого для " << ChipName(chip.Type()) << " на "
              << chip.ClockHz() / 1e6 << " МГц: " << timing.violations << " (самая короткая "
              << shortest << " мкс";
    if (timing.first_instruction) {
        char opcode[8];
        std::snprintf(opcode, sizeof opcode, "%02X", *timing.first_instruction);
        std::cerr << ", первая в инструкции " << opcode;
    }
    std::cerr << "; потеряно фронтов: " << timing.edges_lost << ")\n";
}

// Every port and cable found, as the port dialog lists them, with the key that names each.
int ListCablePorts() {
    RecordingMessages quiet;
    if (!LoadPortLibrary(quiet)) {
        for (const auto& text : quiet.Texts()) std::cerr << "vertanum-cli: " << text << "\n";
        return kExitFailed;
    }
    OpenTVicPort();
    for (const auto& found : ListPorts()) {
        std::cout << found.number << "\t" << found.name << "\t" << found.key << "\n";
    }
    for (const auto& problem : PortProblems()) std::cout << "# " << problem << "\n";
    UnloadPortLibrary();
    return kExitOk;
}

}  // namespace

int RunProgram(const std::vector<std::string>& raw) {
    Arguments args(raw, {"--new", "--port", "--trace", "--sck", "--series", "--on-failure"},
                   {"--write-stand-in"}, {"--set"});
    if (!args.ok()) return UsageError("program: " + args.error());
    int series_error = kExitOk;
    const std::optional<SeriesCall> series = SeriesCallOf(args, &series_error);
    if (series_error != kExitOk) return series_error;
    std::optional<double> sck_phase;
    if (const auto sck_text = args.value("--sck")) {
        std::string error;
        sck_phase = ParseSckPhase(*sck_text, error);
        if (!sck_phase) return UsageError("program: " + error);
    }
    const ScopedSckPhase requested_phase(sck_phase);
    const auto port_text = args.value("--port");
    if (!port_text) return UsageError("program: нужен --port N или --port sim[:ОПЦИИ]");
    if (*port_text == "list") return ListCablePorts();
    const auto port_choice = ParsePortOption(*port_text, "program");
    if (!port_choice) return kExitUsage;
    const bool simulated = port_choice->simulated;
    std::uint16_t port = port_choice->number;
    const std::optional<std::string> port_key = port_choice->key;
    // A trace that could not be written is found out before the device is touched.
    std::optional<config::PendingFile> trace_file;
    if (const auto trace_path = args.value("--trace")) {
        if (!OutputsAreSafe("program", DocumentFileOf(args), {{"--trace", *trace_path}})) {
            return kExitUsage;
        }
        config::FileError error;
        trace_file =
            config::PendingFile::Begin(*trace_path, &error, DocumentFileOf(args).value_or(""));
        if (!trace_file) {
            ReportFileError(error);
            std::cerr << "vertanum-cli: трассу некуда записать; программирование не начато\n";
            return kExitFailed;
        }
    }
    int exit_code = kExitOk;
    auto edited = OpenEditedDocument(args, "program", &exit_code);
    if (!edited) return exit_code;
    Session* session = edited->document.get();
    if (trace_file && !ReserveTraceRoom(*trace_file, *session->model)) return kExitFailed;
    const bool write_stand_in = args.has("--write-stand-in");
    const auto run = [&] {
        return series ? RunSeriesOnTerminal(*edited, port, write_stand_in, *series)
                      : RunOnBoundPort(*session, port, write_stand_in, trace_file);
    };

    if (simulated) {
        std::string error;
        auto setup = ParseSimulator(*port_text, *session->model, error);
        if (!setup) return UsageError("program: " + error);
        WarnOfFaultsNotMet(*port_text, *session->model);
        SetPortFreeWaitDone(true);  // nobody else uses a simulated port
        auto bench = MakeBench(*setup, *session->model);
        const int code = run();
        // Said where the chip holds the link to its timing (a clock given), not on every run.
        // After a series the socket may be empty.
        SimulatedChip* chip = bench->Cable().Chip();
        if (chip && setup->faults.enforce_timing) ReportChipTiming(*chip);
        if (chip && setup->show_state) {
            for (const std::string& line : ChipStateLines(*chip, session->model->FirmwareImage,
                                                          session->model->EepromImage)) {
                std::cout << line << "\n";
            }
        }
        return code;
    }
    if (!LoadPortLibrary(session->messages)) return kExitFailed;
    OpenTVicPort();
    ReleaseCableOnInterrupt();
    if (port_key) {
        port = static_cast<std::uint16_t>(FindPort(*port_key));
        if (port == 0) {
            std::cerr << "vertanum-cli: кабель " << ShownValue(*port_key)
                      << " не найден; есть (vertanum-cli program --port list):\n";
            for (const auto& found : ListPorts()) std::cerr << "  " << found.key << "\n";
            for (const auto& problem : PortProblems()) std::cerr << "  " << problem << "\n";
            UnloadPortLibrary();
            return kExitFailed;
        }
    }
    const int code = run();
    UnloadPortLibrary();
    return code;
}

}  // namespace vertanum::cli
