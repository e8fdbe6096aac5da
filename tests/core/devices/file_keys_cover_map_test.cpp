#include <gtest/gtest.h>

#include <optional>
#include <regex>
#include <string>
#include <vector>

#include "framework/editor/editor_list.hpp"
#include "framework/editor/ins_devices.hpp"
#include "framework/editor/row_map.hpp"
#include "support/model_fixture.hpp"
#include "support/temp_folder.hpp"

using namespace vertanum;
using vertanum::testing::Models;
using vertanum::testing::TempFolder;

namespace {

// The image offsets a saved file keeps: "$XXXX" names the byte at XXXX, "$XXXX*2" the low byte of
// program word XXXX.
std::vector<std::size_t> StoredOffsets(const std::string& text) {
    std::vector<std::size_t> offsets;
    const auto at = text.find("[MEMORY]");
    if (at == std::string::npos) return offsets;
    static const std::regex key(R"(\$([0-9A-F]{4})(\*2)?=)");
    const std::string rest = text.substr(at);
    for (std::sregex_iterator it(rest.begin(), rest.end(), key), end; it != end; ++it) {
        const std::size_t address = std::stoul((*it)[1], nullptr, 16);
        offsets.push_back((*it)[2].matched ? 2 * address : address);
    }
    return offsets;
}

}  // namespace

// Every value a row of a map stores lives in a byte the model's file keeps, so nothing the user
// set is lost on saving and reopening; a key list that forgets a row's byte fails here by the
// row's Name. Walks the whole registry, so a model added later is covered too.
TEST(FileKeysCoverMap, EveryValueRowOfEveryModelLivesInAByteItsFileKeeps) {
    TempFolder dir;
    Models models;
    const EditorList editors;
    ASSERT_EQ(editors.Count(), models.registry.Count());
    for (int position = 0; position < models.registry.Count(); ++position) {
        TDevices& model = models.New(position);
        const rowmap::Map* map = editors.At(position)->Table();
        ASSERT_NE(map, nullptr) << model.ClassName();
        model.FileName = dir.Path(model.ClassName() + ".qcf");
        ASSERT_EQ(model.SaveConfig(), 0) << model.ClassName();
        const std::vector<std::size_t> stored = StoredOffsets(dir.Read(model.ClassName() + ".qcf"));
        // A map keeps its parameters in one memory (the EEPROM for KRV, the program image for
        // every other), the one its file's keys name.
        std::optional<rowmap::Memory> memory;
        for (const rowmap::Node* row : map->ValueRows()) {
            if (!row->codec->has_place) continue;
            if (!memory) memory = row->place.memory;
            EXPECT_EQ(row->place.memory, *memory) << row->name;
        }
        if (!memory) continue;  // nothing to keep
        EXPECT_EQ(rowmap::RowsOutside(*map, *memory, stored), std::vector<std::string>{})
            << model.ClassName();
    }
}
