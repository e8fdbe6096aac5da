// Any bytes as a cable file: reading must neither crash nor hang, every problem is one short line
// of printable text, at most twenty are listed and the rest counted, and every cable taken has a
// printable, short name and the four lines the link needs, each once.
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "hardware/cable_definition.hpp"

using namespace vertanum::hardware;

namespace {

bool Printable(std::string_view text) {
    for (const char c : text) {
        if (static_cast<unsigned char>(c) < 0x20 || c == 0x7F) return false;
    }
    return true;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    const CableFile file = ParseCableFile(text, "cables.conf");
    if (file.problems.size() > kMaxCableProblemsListed + 1) std::abort();
    for (const std::string& problem : file.problems) {
        if (problem.size() > 1000 || !Printable(problem)) std::abort();
    }
    for (const CableEntry& entry : file.entries) {
        if (entry.name.size() > 4 * kMaxCableNameCharacters || !Printable(entry.name)) std::abort();
        if (entry.chip.size() > 4 * kMaxCableNameCharacters || !Printable(entry.chip)) std::abort();
        for (const CableLine needed :
             {CableLine::Sck, CableLine::Mosi, CableLine::Miso, CableLine::Reset}) {
            if (!entry.wiring.Of(needed).line) std::abort();
        }
        for (std::size_t a = 0; a < kCableLineCount; ++a) {
            for (std::size_t b = a + 1; b < kCableLineCount; ++b) {
                const auto& first = entry.wiring.lines[a].line;
                if (first && first == entry.wiring.lines[b].line) std::abort();
            }
        }
    }
    (void)file.FtdiWiring("A50285BI");
    (void)file.FtdiWiring("", true);
    return 0;
}
