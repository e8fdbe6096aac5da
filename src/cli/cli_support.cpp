#include "cli_support.hpp"

#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <iostream>
#include <streambuf>
#include <utility>

#include "config/file_io.hpp"
#include "framework/document_files.hpp"

namespace vertanum::cli {

namespace {

// Longer than any line of a message of ours, short enough to keep a quoted input in bounds.
constexpr std::size_t kLongestMessageLine = 1000;

}  // namespace

std::string TerminalText(std::string_view text) {
    const std::string lines = MessageLines(text);
    std::string out;
    std::size_t start = 0;
    for (;;) {
        const std::size_t end = lines.find('\n', start);
        out += ShownValue(std::string_view(lines).substr(start, end - start), kLongestMessageLine);
        if (end == std::string::npos) return out;
        out += '\n';
        start = end + 1;
    }
}

MessageAnswer TerminalMessages::Show(const MessageBox& box) {
    const char* prefix = box.icon == MessageIcon::Error     ? "ошибка: "
                         : box.icon == MessageIcon::Warning ? "внимание: "
                                                            : "";
    std::cerr << prefix << TerminalText(box.text) << "\n";
    return box.default_answer;
}

Arguments::Arguments(const std::vector<std::string>& args, const std::set<std::string>& valued,
                     const std::set<std::string>& flags, const std::set<std::string>& repeated) {
    for (std::size_t i = 0; i < args.size(); ++i) {
        const std::string& a = args[i];
        if (repeated.count(a)) {
            if (i + 1 >= args.size()) {
                error_ = "параметру " + a + " нужно значение";
                return;
            }
            repeated_values_[a].push_back(args[++i]);
            present_.insert(a);
        } else if (valued.count(a)) {
            if (i + 1 >= args.size()) {
                error_ = "параметру " + a + " нужно значение";
                return;
            }
            if (present_.count(a)) {
                error_ = "параметр " + a + " указан дважды";
                return;
            }
            values_[a] = args[++i];
            present_.insert(a);
        } else if (flags.count(a)) {
            present_.insert(a);
        } else if (a.size() > 1 && a[0] == '-') {
            error_ = "неизвестный параметр " + ShownValue(a);
            return;
        } else {
            positional_.push_back(a);
        }
    }
}

std::optional<std::string> Arguments::value(const std::string& option) const {
    auto it = values_.find(option);
    if (it == values_.end()) return std::nullopt;
    return it->second;
}

std::vector<std::string> Arguments::values(const std::string& option) const {
    auto it = repeated_values_.find(option);
    return it == repeated_values_.end() ? std::vector<std::string>{} : it->second;
}

int UsageError(const std::string& text) {
    std::cerr << "vertanum-cli: " << TerminalText(text) << "\n";
    return kExitUsage;
}

namespace {

// The standard output's bytes, written to its descriptor when the buffer fills, at each line on
// a terminal, and on a flush; the first failure is kept with its reason.
class DescriptorOutput : public std::streambuf {
  public:
    DescriptorOutput() : line_by_line_(::isatty(STDOUT_FILENO) == 1) { Reset(); }
    int Failure() const { return failure_; }

  protected:
    int_type overflow(int_type c) override {
        if (!Drain()) return traits_type::eof();
        if (traits_type::eq_int_type(c, traits_type::eof())) return traits_type::not_eof(c);
        *pptr() = traits_type::to_char_type(c);
        pbump(1);
        if (line_by_line_ && traits_type::to_char_type(c) == '\n' && !Drain()) {
            return traits_type::eof();
        }
        return c;
    }
    std::streamsize xsputn(const char* text, std::streamsize count) override {
        const std::streamsize put = std::streambuf::xsputn(text, count);
        if (line_by_line_ && std::memchr(text, '\n', static_cast<std::size_t>(put)) != nullptr &&
            !Drain()) {
            return 0;
        }
        return put;
    }
    int sync() override { return Drain() ? 0 : -1; }

  private:
    void Reset() { setp(buffer_, buffer_ + sizeof buffer_); }
    bool Drain() {
        const char* next = pbase();
        while (next < pptr()) {
            const ssize_t n = ::write(STDOUT_FILENO, next, static_cast<std::size_t>(pptr() - next));
            if (n < 0 && errno == EINTR) continue;
            if (n <= 0) {
                if (failure_ == 0) failure_ = n < 0 ? errno : EIO;
                Reset();
                return false;
            }
            next += n;
        }
        Reset();
        return true;
    }

    char buffer_[64 * 1024];
    bool line_by_line_;
    int failure_ = 0;
};

// Lives as long as the program: std::cout flushes it once more as the program ends.
DescriptorOutput* standard_output = nullptr;

}  // namespace

void SendStandardOutputDirectly() {
    if (standard_output != nullptr) return;
    standard_output = new DescriptorOutput;
    std::cout.rdbuf(standard_output);
}

bool FlushStandardOutput() {
    // Said once: a stream that failed stays failed.
    static bool said = false;
    if (std::cout.flush() && (standard_output == nullptr || standard_output->Failure() == 0)) {
        return true;
    }
    if (std::exchange(said, true)) return false;
    const int e = standard_output != nullptr ? standard_output->Failure() : 0;
    std::cerr << "ошибка: не удалось вывести результат"
              << (e != 0 ? ": " + config::DescribeErrno(e) : std::string()) << "\n";
    return false;
}

std::unique_ptr<Session> OpenDocument(const std::optional<std::string>& file,
                                      const std::optional<std::string>& new_model, int* exit_code) {
    if (exit_code) *exit_code = kExitFailed;
    auto session = std::make_unique<Session>();
    session->registry.BuildDeviceRegistry();
    if (new_model) {
        session->position = session->registry.Find(*new_model);
        if (session->position < 0) {
            const int code = UsageError("нет такой модели: " + ShownValue(*new_model) +
                                        " (список: vertanum-cli models)");
            if (exit_code) *exit_code = code;
            return nullptr;
        }
    } else {
        if (!config::FileExists(*file)) {
            std::cerr << "vertanum-cli: файл " << ShownPath(*file) << " не найден\n";
            return nullptr;
        }
        // A file that cannot be read at all is refused with its own reason, not taken for a
        // file of no model.
        config::FileError error;
        if (!config::CheckReadableFile(*file, config::kMaxConfigFileSize, &error)) {
            session->messages.Error(error.message);
            return nullptr;
        }
        session->position = session->registry.GetTypeDevicesOfFile(*file);
        if (session->position < 0) {
            std::cerr << "vertanum-cli: файл " << ShownPath(*file)
                      << " не относится ни к одной модели устройства (ключ Type)\n";
            return nullptr;
        }
    }
    session->model = session->registry.At(session->position);
    if (file) session->model->FileName = *file;
    std::int32_t result = session->model->LoadFactoryImage();
    if (result >= 0 && session->model->HasFile()) result = session->model->LoadConfig();
    if (result < 0) {
        session->messages.Error("Файл " + session->model->FileName + " поврежден.\r" +
                                "Загрузка невозможна.");
        return nullptr;
    }
    return session;
}

bool SaveDocument(Session& session, const std::string& target) {
    TDevices& model = *session.model;
    config::FileError error;
    if (!config::CheckSaveTarget(target, &error)) {
        session.messages.Error(error.message + ".\rФайл на диске не изменён.");
        return false;
    }
    const bool over_own_file = model.HasFile() && config::NameSameFile(target, model.FileName);
    // The old version is kept as the .BAK, by the save itself: a save that fails keeps the file
    // and the older .BAK, and one whose backup cannot be made replaces nothing.
    BackupPlan backup;
    if (config::FileExists(target)) {
        backup = PlanBackup(target, model.HasFile() ? model.FileName : "");
        if (backup.refusal) {
            session.messages.Error(std::string(kBackupFailed) + "\r" + *backup.refusal +
                                   "\rФайл на диске не изменён.");
            return false;
        }
        if (backup.note) session.messages.Error(std::string(kBackupFailed) + "\r" + *backup.note);
    }
    const std::string previous = model.FileName;
    // Over its own file the document keeps the name it was loaded by, so the save can tell
    // whether another program has changed the file since.
    if (!over_own_file) model.FileName = target;
    model.SaveAsNewFile = !over_own_file;
    model.KeepPreviousAs = backup.backup;
    const bool saved = model.SaveConfig() >= 0;
    model.SaveAsNewFile = false;
    model.KeepPreviousAs.clear();
    if (!saved) {
        model.FileName = previous;
        return false;
    }
    model.Modified = false;
    return true;
}

std::optional<config::FileLock> LockForUpdate(const std::string& path) {
    config::FileError error;
    auto lock = config::FileLock::Acquire(path, config::kLockPatience, &error);
    if (!lock) std::cerr << "ошибка: " << TerminalText(error.message) << "; ничего не сохранено\n";
    return lock;
}

bool OutputsAreSafe(const std::string& command, const std::optional<std::string>& document,
                    const std::vector<Output>& outputs) {
    for (std::size_t i = 0; i < outputs.size(); ++i) {
        const Output& out = outputs[i];
        if (document && config::NameSameFile(out.path, *document)) {
            UsageError(command + ": " + out.option + " " + ShownPath(out.path) +
                       " — это читаемый документ; он не заменяется, ничего не сделано");
            return false;
        }
        for (std::size_t j = 0; j < i; ++j) {
            if (config::NameSameFile(out.path, outputs[j].path)) {
                UsageError(command + ": " + outputs[j].option + " и " + out.option +
                           " указывают один файл " + ShownPath(out.path) + "; ничего не сделано");
                return false;
            }
        }
    }
    return true;
}

void ReportFileError(const config::FileError& error) {
    std::cerr << "ошибка: " << TerminalText(error.message) << "\n";
}

std::optional<PortChoice> ParsePortOption(const std::string& text, const std::string& command) {
    PortChoice choice;
    if (text == "sim" || text.starts_with("sim:")) {
        choice.simulated = true;
        return choice;
    }
    if (text.starts_with("lpt:") || text.starts_with("gpio:") || text.starts_with("ftdi:")) {
        choice.key = text;
        return choice;
    }
    const auto number = ParseAddress(text);
    if (!number || *number < 1 || *number > 255) {
        UsageError(command +
                   ": порт — число от 1 до 255, ключ кабеля (lpt:…, gpio:…, ftdi:…) или sim "
                   "(список: vertanum-cli program --port list): " +
                   ShownValue(text));
        return std::nullopt;
    }
    choice.number = static_cast<std::uint16_t>(*number);
    return choice;
}

std::optional<unsigned long> ParseAddress(const std::string& text) {
    if (text.empty()) return std::nullopt;
    std::size_t used = 0;
    try {
        const bool hex = text.size() > 2 && text[0] == '0' && (text[1] == 'x' || text[1] == 'X');
        if (text[0] == '-' || text[0] == '+') return std::nullopt;
        unsigned long v = std::stoul(hex ? text.substr(2) : text, &used, hex ? 16 : 10);
        if (used != (hex ? text.size() - 2 : text.size())) return std::nullopt;
        return v;
    } catch (const std::exception&) {
        return std::nullopt;
    }
}

}  // namespace vertanum::cli
