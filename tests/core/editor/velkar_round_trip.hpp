#pragma once

// What the Velkar maps' tests share: the models, their files, and the round trip every map's
// table is proved by.

#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "editor_fixture.hpp"
#include "round_trip.hpp"
#include "support/temp_folder.hpp"

namespace vertanum::testing {

inline const int kVelkarPosition = PositionOf("Velkar");
inline const int kVelkarPTPosition = PositionOf("VelkarPT");
inline const int kVelkar8APosition = PositionOf("Velkar8A");
inline const int kVelkar8BPosition = PositionOf("Velkar8B");
inline const int kVelkar8CPosition = PositionOf("Velkar8C");
inline const int kVelkar9Position = PositionOf("Velkar9");
inline const int kVelkarIMPPosition = PositionOf("VelkarIMP");
inline const int kZOZVelkarPosition = PositionOf("ZOZVelkar");

// A file of a Velkar model (class name without the leading T) holding these MEMORY keys.
inline std::string VelkarModelFile(const std::string& name, const std::string& memory) {
    return "[DEVICES]\r\nName=" + name + "\r\nType=T" + name + "\r\n[MEMORY]\r\n" + memory;
}

// A row as a file with these MEMORY keys shows it.
struct ShownAfterLoading {
    const char* memory;
    const char* row;
    const char* shown;
};

// Opens a file of the model at `position` (Name `name`) for each case and expects the row to
// show its value.
inline void ExpectShownAfterLoading(int position, const std::string& name,
                                    const std::vector<ShownAfterLoading>& cases) {
    TempFolder dir;
    for (const auto& c : cases) {
        const auto path = dir.Write("v.qcf", VelkarModelFile(name, c.memory));
        OpenEditor open(position, path);
        ASSERT_EQ(open.result, 0) << c.memory;
        EXPECT_EQ(open.RowNamed(c.row).Value(), c.shown) << c.memory;
    }
}

}  // namespace vertanum::testing
