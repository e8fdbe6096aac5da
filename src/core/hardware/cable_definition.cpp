#include "hardware/cable_definition.hpp"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <sstream>

#include "config/file_io.hpp"
#include "text/shown_text.hpp"
#include "text/utf8.hpp"

namespace vertanum::hardware {

namespace {

struct LineFacts {
    CableLine line;
    std::uint8_t pin;
    const char* key;
    bool output;
    unsigned lpt_bit;
};

constexpr LineFacts kLines[kCableLineCount] = {
    {CableLine::LoopDrive1, 2, "DRIVE1", true, 0},
    {CableLine::LoopDrive2, 3, "DRIVE2", true, 1},
    {CableLine::Sck, 6, "SCK", true, 4},
    {CableLine::Mosi, 7, "MOSI", true, 5},
    {CableLine::Reset, 9, "RESET", true, 7},
    {CableLine::Miso, 10, "MISO", false, 6},
    {CableLine::LoopSense1, 11, "SENSE1", false, 2},
    {CableLine::LoopSense2, 12, "SENSE2", false, 3},
};

const LineFacts& Facts(CableLine line) {
    return kLines[static_cast<std::size_t>(line)];
}

std::string Trim(std::string_view text) {
    const auto begin = text.find_first_not_of(" \t\r");
    if (begin == std::string_view::npos) return {};
    const auto end = text.find_last_not_of(" \t\r");
    return std::string(text.substr(begin, end - begin + 1));
}

std::string Upper(std::string text) {
    for (char& c : text) {
        if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
    }
    return text;
}

std::optional<unsigned> Number(const std::string& text) {
    if (text.empty() || text.size() > 6) return std::nullopt;
    unsigned value = 0;
    for (char c : text) {
        if (c < '0' || c > '9') return std::nullopt;
        value = value * 10 + static_cast<unsigned>(c - '0');
    }
    return value;
}

// "7", "7 inverted", "none".
std::optional<LineWiring> ParseWiring(const std::string& value) {
    std::istringstream in(value);
    std::string first, second, rest;
    in >> first >> second >> rest;
    if (!rest.empty()) return std::nullopt;
    if (first == "none" && second.empty()) return LineWiring{};
    const auto number = Number(first);
    if (!number) return std::nullopt;
    if (second.empty()) return LineWiring{*number, false};
    if (second == "inverted") return LineWiring{*number, true};
    return std::nullopt;
}

// Every wired line once, the four the link needs present; an FTDI chip has eight bit-bang
// pins. `key_lines` holds the file's line of each key (0 where the key was not given).
std::optional<std::pair<int, std::string>> CheckWiring(
    const CableEntry& entry, const std::array<int, kCableLineCount>& key_lines, int section_line) {
    std::vector<std::pair<unsigned, int>> used;
    for (const auto& facts : kLines) {
        const auto& line = entry.wiring.Of(facts.line).line;
        const int at = key_lines[static_cast<std::size_t>(facts.line)];
        if (!line) continue;
        if (entry.kind == CableEntry::Kind::Ftdi && *line > 7) {
            return std::pair(at != 0 ? at : section_line,
                             std::string("у FTDI только линии 0–7, а ") + facts.key + " = " +
                                 std::to_string(*line));
        }
        for (const auto& [other, other_at] : used) {
            if (other == *line) {
                return std::pair(
                    std::max(at, other_at) != 0 ? std::max(at, other_at) : section_line,
                    "линия " + std::to_string(*line) + " назначена дважды");
            }
        }
        used.emplace_back(*line, at);
    }
    for (const CableLine needed :
         {CableLine::Sck, CableLine::Mosi, CableLine::Miso, CableLine::Reset}) {
        if (!entry.wiring.Of(needed).line) {
            return std::pair(section_line, std::string("не указана линия ") + KeyOfLine(needed) +
                                               " (например, " + KeyOfLine(needed) +
                                               " = 11 или preset = …)");
        }
    }
    if (entry.kind == CableEntry::Kind::Gpio && entry.chip.empty()) {
        return std::pair(section_line, std::string("не указан chip (например, chip = gpiochip0)"));
    }
    return std::nullopt;
}

// Why a name the file gives (a cable's, a chip's) cannot be taken: the names go into keys,
// listings and messages, so they are printable and short. Nothing for a good name.
std::optional<std::string> NameProblem(const std::string& name) {
    std::size_t characters = 0;
    for (std::size_t pos = 0; pos < name.size(); ++characters) {
        const auto code_point = vertanum::text::NextCodePoint(name, pos);
        if (!code_point || *code_point < 0x20 || (*code_point >= 0x7F && *code_point < 0xA0)) {
            return "«" + vertanum::text::ShownValue(name) + "» содержит непечатаемые символы";
        }
    }
    if (characters > kMaxCableNameCharacters) {
        return "«" + vertanum::text::ShownValue(name) + "» длиннее " +
               std::to_string(kMaxCableNameCharacters) + " символов";
    }
    return std::nullopt;
}

}  // namespace

std::uint8_t PinOfLine(CableLine line) {
    return Facts(line).pin;
}

std::optional<CableLine> LineOfPin(std::uint8_t pin) {
    for (const auto& facts : kLines) {
        if (facts.pin == pin) return facts.line;
    }
    return std::nullopt;
}

const char* KeyOfLine(CableLine line) {
    return Facts(line).key;
}

bool IsOutputLine(CableLine line) {
    return Facts(line).output;
}

CableDefinition CableDefinition::LptWiring() {
    CableDefinition definition;
    for (const auto& facts : kLines) definition.Of(facts.line) = {facts.lpt_bit, false};
    return definition;
}

std::vector<CableEntry> CableFile::Gpio() const {
    std::vector<CableEntry> found;
    for (const auto& entry : entries) {
        if (entry.kind == CableEntry::Kind::Gpio) found.push_back(entry);
    }
    return found;
}

CableDefinition CableDefinition::MpsseWiring() {
    CableDefinition definition;
    definition.Of(CableLine::Sck) = {0, false};
    definition.Of(CableLine::Mosi) = {1, false};
    definition.Of(CableLine::Miso) = {2, false};
    definition.Of(CableLine::Reset) = {3, false};
    return definition;
}

CableDefinition CableDefinition::Ft232rIspWiring() {
    return FindCablePreset("ft232r-isp")->wiring;
}

namespace {

CableDefinition FourLines(unsigned sck, unsigned mosi, unsigned miso, unsigned reset) {
    CableDefinition definition;
    definition.Of(CableLine::Sck) = {sck, false};
    definition.Of(CableLine::Mosi) = {mosi, false};
    definition.Of(CableLine::Miso) = {miso, false};
    definition.Of(CableLine::Reset) = {reset, false};
    return definition;
}

}  // namespace

const std::vector<CablePreset>& CablePresets() {
    static const std::vector<CablePreset> presets = {
        {"ft232r-isp", "FT232R ISP (TXD SCK, RXD MISO, RTS MOSI, DTR RESET)", true,
         FourLines(0, 2, 1, 4), nullptr},
        {"arduino-ft232r", "Arduino FT232RL, колодка X3 (CTS MISO, DSR SCK, DCD MOSI, RI RESET)",
         true, FourLines(5, 6, 3, 7), nullptr},
        {"ft232h", "FT232H/FT2232H/FT4232H (ADBUS0 SCK, ADBUS1 MOSI, ADBUS2 MISO, ADBUS3 RESET)",
         true, CableDefinition::MpsseWiring(), nullptr},
        {"lpt", "разводка LPT-кабеля с петлей (D0–D7)", true, CableDefinition::LptWiring(),
         nullptr},
        {"raspberry-pi",
         "Raspberry Pi (GPIO11 SCK, GPIO10 MOSI, GPIO9 MISO, GPIO25 RESET; контакты 23, 19, 21, "
         "22)",
         false, FourLines(11, 10, 9, 25), "gpiochip0"},
    };
    return presets;
}

const CablePreset* FindCablePreset(std::string_view name) {
    for (const CablePreset& preset : CablePresets()) {
        if (name == preset.name) return &preset;
    }
    return nullptr;
}

CableDefinition CableFile::FtdiWiring(const std::string& serial, bool mpsse) const {
    const CableEntry* general = nullptr;
    for (const auto& entry : entries) {
        if (entry.kind != CableEntry::Kind::Ftdi) continue;
        if (!serial.empty() && entry.name == serial) return entry.wiring;
        if (entry.name.empty() && general == nullptr) general = &entry;
    }
    if (general != nullptr) return general->wiring;
    return mpsse ? CableDefinition::MpsseWiring() : CableDefinition::Ft232rIspWiring();
}

CableFile ParseCableFile(std::string_view text, const std::string& source) {
    CableFile file;
    std::optional<CableEntry> section;
    bool section_broken = false;
    int section_line = 0;
    std::array<int, kCableLineCount> key_lines{};
    const std::string shown_source = vertanum::text::ShownPath(source);
    std::size_t unlisted = 0;
    auto problem = [&](int number, const std::string& what) {
        if (file.problems.size() == kMaxCableProblemsListed) {
            ++unlisted;
            return;
        }
        file.problems.push_back(shown_source + ", строка " + std::to_string(number) + ": " + what +
                                ".");
    };
    auto close_section = [&] {
        if (section && !section_broken) {
            if (auto wrong = CheckWiring(*section, key_lines, section_line)) {
                problem(wrong->first, wrong->second + "; раздел пропущен");
            } else {
                file.entries.push_back(*section);
            }
        }
        section.reset();
        section_broken = false;
        key_lines.fill(0);
    };
    // A byte-order mark is what some editors put first: not part of the text.
    if (text.starts_with("\xEF\xBB\xBF")) text.remove_prefix(3);

    int number = 0;
    std::size_t start = 0;
    while (start <= text.size()) {
        const std::size_t end = std::min(text.find('\n', start), text.size());
        ++number;
        std::string line = Trim(text.substr(start, end - start));
        start = end + 1;
        if (const auto hash = line.find('#'); hash != std::string::npos) {
            line = Trim(line.substr(0, hash));
        }
        if (line.empty()) continue;
        if (line.front() == '[') {
            close_section();
            section_line = number;
            if (line.back() != ']') {
                problem(number, "раздел не закрыт «]»");
                section_broken = true;
                section.emplace();
                continue;
            }
            const std::string inside = Trim(line.substr(1, line.size() - 2));
            const auto space = inside.find_first_of(" \t");
            const std::string kind = inside.substr(0, space);
            const std::string name = space == std::string::npos ? "" : Trim(inside.substr(space));
            section.emplace();
            if (const auto wrong = NameProblem(name)) {
                problem(number, "имя раздела " + *wrong);
                section_broken = true;
            } else if (kind == "gpio") {
                // Only the lines the file names are the cable's: a board's other pins are
                // somebody else's.
                section->kind = CableEntry::Kind::Gpio;
                section->name = name.empty() ? "GPIO" : name;
                section->wiring = {};
            } else if (kind == "ftdi") {
                section->kind = CableEntry::Kind::Ftdi;
                section->name = name;
            } else {
                problem(number, "неизвестный раздел «" + vertanum::text::ShownValue(inside) +
                                    "» (ожидается gpio или ftdi)");
                section_broken = true;
            }
            continue;
        }
        const auto equals = line.find('=');
        if (equals == std::string::npos) {
            problem(number, "ожидается КЛЮЧ = ЗНАЧЕНИЕ");
            if (section) section_broken = true;
            continue;
        }
        if (!section) {
            problem(number, "строка вне раздела [gpio …] или [ftdi …]");
            continue;
        }
        const std::string key = Upper(Trim(line.substr(0, equals)));
        const std::string value = Trim(line.substr(equals + 1));
        if (key == "CHIP" && section->kind == CableEntry::Kind::Gpio) {
            if (const auto wrong = NameProblem(value)) {
                problem(number, "имя микросхемы " + *wrong);
                section_broken = true;
                continue;
            }
            section->chip = value;
            continue;
        }
        if (key == "PRESET") {
            const CablePreset* preset = FindCablePreset(value);
            if (preset == nullptr || preset->ftdi != (section->kind == CableEntry::Kind::Ftdi)) {
                std::string known;
                for (const CablePreset& p : CablePresets()) {
                    if (p.ftdi != (section->kind == CableEntry::Kind::Ftdi)) continue;
                    known += (known.empty() ? "" : ", ") + std::string(p.name);
                }
                problem(number, "неизвестная разводка «" + vertanum::text::ShownValue(value) +
                                    "» (есть: " + known + ")");
                section_broken = true;
                continue;
            }
            section->wiring = preset->wiring;
            if (preset->chip != nullptr && section->chip.empty()) section->chip = preset->chip;
            continue;
        }
        const auto facts = std::find_if(std::begin(kLines), std::end(kLines),
                                        [&](const LineFacts& f) { return key == f.key; });
        if (facts == std::end(kLines)) {
            problem(number, "неизвестный ключ «" + vertanum::text::ShownValue(key) + "»");
            section_broken = true;
            continue;
        }
        const auto wiring = ParseWiring(value);
        if (!wiring) {
            problem(number, "ожидается номер линии, «номер inverted» или «none», а не «" +
                                vertanum::text::ShownValue(value) + "»");
            section_broken = true;
            continue;
        }
        int& given_at = key_lines[static_cast<std::size_t>(facts->line)];
        if (given_at != 0) {
            problem(number, "ключ " + key + " уже указан в строке " + std::to_string(given_at));
            section_broken = true;
            continue;
        }
        given_at = number;
        section->wiring.Of(facts->line) = *wiring;
    }
    close_section();
    if (unlisted > 0) {
        file.problems.push_back(shown_source + ": ещё ошибок: " + std::to_string(unlisted) +
                                " (не показаны; исправьте показанные и проверьте снова).");
    }
    return file;
}

CableFile LoadCableFile(const std::string& path) {
    config::FileError error;
    const int fd = config::OpenRegularFile(path, kMaxCableFileSize, &error);
    if (fd < 0 && error.error_number == ENOENT) return {};
    std::string text;
    if (fd >= 0) {
        // Read no further than a cable file may reach, whatever the file grew to meanwhile.
        char buffer[64 * 1024];
        for (;;) {
            const ssize_t n = ::read(fd, buffer, sizeof buffer);
            if (n < 0 && errno == EINTR) continue;
            if (n < 0) {
                error.reason = config::DescribeErrno(errno);
                break;
            }
            if (n == 0) break;
            text.append(buffer, static_cast<std::size_t>(n));
            if (text.size() > kMaxCableFileSize) {
                error.reason = config::TooLargeReason(kMaxCableFileSize);
                break;
            }
        }
        ::close(fd);
    }
    if (fd < 0 || !error.reason.empty()) {
        CableFile file;
        std::string hint;
        if (error.error_number == EACCES || error.error_number == EPERM) {
            hint = ": проверьте права на файл (chmod u+r)";
        }
        file.problems.push_back(vertanum::text::ShownPath(path) + ": файл кабелей не читается (" +
                                error.reason + ")" + hint + ".");
        return file;
    }
    return ParseCableFile(text, path);
}

std::string DefaultCableFilePath() {
    if (const char* config = std::getenv("XDG_CONFIG_HOME"); config != nullptr && *config != 0) {
        return std::string(config) + "/vertanum/cables.conf";
    }
    const char* home = std::getenv("HOME");
    return std::string(home != nullptr ? home : ".") + "/.config/vertanum/cables.conf";
}

}  // namespace vertanum::hardware
