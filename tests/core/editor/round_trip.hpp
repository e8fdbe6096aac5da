#pragma once

// The round trip that proves a map's table: every value row takes every one of its values (a
// check row both states, a pick row every item and the texts the plan types into it, a row
// without items the texts the plan gives it),
// the document is saved and reopened, and each row must show what was chosen. Rows get different
// values in the same pass, so two rows that wrongly share a bit or a byte overwrite each other
// and show it.

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "editor_fixture.hpp"
#include "framework/editor/row_map.hpp"
#include "support/temp_folder.hpp"

namespace vertanum::testing {

struct RoundTripPlan {
    // Rows whose shown value is not what was chosen, as their map documents.
    std::set<std::string> excepted;
    // Rows applied before all others in each pass (their edits also set other rows).
    std::vector<std::string> first;
    // The values of a row without items (a mask or a text row), in the order they are taken.
    std::function<std::vector<std::string>(const Row&)> free_values;
    // The texts typed into a pick row that takes more than its items, taken after its items.
    std::function<std::vector<std::string>(const Row&)> typed_values;
    // What a row shows once `chosen` is stored, where that is not `chosen` itself (a text the
    // device keeps in characters of its own).
    std::function<std::string(const Row&, const std::string& chosen)> shown_as;
    // Every other pass applies the rows (after the `first` ones) in reverse order, so that of two
    // rows whose places overlap each is written last in some pass.
    bool both_directions = false;
    // Rows that take their one item and store nothing: applying it leaves both images as they were.
    std::set<std::string> stores_nothing;
    // Rows shown but not editable: the grid refuses each of their values and changes nothing, and
    // after every pass they show what they showed when the document was opened.
    std::set<std::string> read_only;
    // The model keeps some values outside its images (a field of its own): every pass edits the
    // document itself and goes through saving and reopening the file.
    bool values_outside_images = false;
};

// The values a row can take: both states of a check row, the items of a pick row.
inline std::vector<std::string> ValuesOf(const Row& row) {
    return row.Kind() == RowKind::Check ? std::vector<std::string>{"0", "1"} : row.Items();
}

struct ValueRow {
    std::string name;
    std::vector<std::string> items;
    std::size_t order = 0;  // decides the item of a pass
};

// Rows that show the same bit as another row, as the map's table declares them: they take that
// row's item in every pass.
inline std::map<std::string, std::string> SameBitAs(const rowmap::Map* map) {
    std::map<std::string, std::string> same;
    if (!map) return same;
    for (const rowmap::Node* row : map->ValueRows()) {
        if (!row->same_bit_as.empty()) same[row->name] = row->same_bit_as;
    }
    return same;
}

inline std::vector<ValueRow> ValueRowsOf(const RowModel& rows, const RoundTripPlan& plan,
                                         const std::map<std::string, std::string>& same_bit_as) {
    std::vector<ValueRow> out;
    std::map<std::string, std::size_t> order;
    rows.ForEach([&](const Row& row, int) {
        if (row.Kind() == RowKind::Text && row.Category()) return;  // headings
        if (plan.excepted.count(row.Name()) || plan.read_only.count(row.Name())) return;
        ValueRow v{row.Name(), {}, out.size()};
        v.items = ValuesOf(row);
        if (row.Kind() == RowKind::Pick && !row.ListOnly() && plan.typed_values) {
            for (std::string& typed : plan.typed_values(row)) v.items.push_back(std::move(typed));
        }
        if (v.items.empty() && plan.free_values) v.items = plan.free_values(row);
        if (v.items.empty()) {
            ADD_FAILURE() << "no values for the row " << row.Name();
            return;
        }
        order[v.name] = v.order;
        out.push_back(std::move(v));
    });
    for (ValueRow& v : out) {
        auto it = same_bit_as.find(v.name);
        if (it != same_bit_as.end()) v.order = order.at(it->second);
    }
    std::stable_partition(out.begin(), out.end(), [&](const ValueRow& v) {
        return std::find(plan.first.begin(), plan.first.end(), v.name) != plan.first.end();
    });
    return out;
}

// A document whose image stays as the edits left it when the editor is built over it again, so
// that most passes decode what was encoded without a file in between.
class KeptImage : public TDevices {
  public:
    explicit KeptImage(const TDevices& model) : TDevices(model.Context()) {
        Name = model.Name;
        FirmwareImage = model.FirmwareImage;
        EepromImage = model.EepromImage;
    }
    std::string ClassName() const override { return "KeptImage"; }
    std::int32_t LoadFactoryImage() override { return 0; }
};

// The read-only rows of the plan, each refusing every value it could take through the grid without
// changing the document; gives what each shows.
inline std::map<std::string, std::string> ExpectReadOnly(OpenEditor& open,
                                                         const RoundTripPlan& plan) {
    std::map<std::string, std::string> shown;
    for (const std::string& name : plan.read_only) {
        const Row* row = open.Rows().Find(name);
        if (!row) {
            ADD_FAILURE() << "the plan's read-only row " << name << " is no row of the map";
            continue;
        }
        EXPECT_TRUE(row->ReadOnly()) << name;
        shown[name] = row->Value();
        for (const std::string& text : ValuesOf(*row)) {
            const auto firmware = open.Model().FirmwareImage;
            const auto eeprom = open.Model().EepromImage;
            EXPECT_FALSE(open.Post(name, text).accepted) << name << "=" << text;
            EXPECT_EQ(open.Model().FirmwareImage, firmware) << name << "=" << text;
            EXPECT_EQ(open.Model().EepromImage, eeprom) << name << "=" << text;
        }
    }
    for (const std::string& name : plan.stores_nothing) {
        if (!open.Rows().Find(name)) {
            ADD_FAILURE() << "the plan's row " << name
                          << " that stores nothing is no row of the map";
        }
    }
    return shown;
}

// Runs the round trip on the map at `position` and reports every row that does not show its
// choice. Passes with check rows, every 64th pass and the passes that set rows apart go through
// saving and reopening the file; the others rebuild the editor from the image. Returns the number
// of value rows walked.
inline std::size_t RoundTrip(int position, const RoundTripPlan& plan) {
    TempFolder dir;
    const std::string path = dir.Path("round.qcf");
    OpenEditor open(position);
    EXPECT_EQ(open.result, 0);
    KeptImage kept(open.Model());
    // Where the edits go: the image kept between passes, or the document itself.
    TDevices& edited = plan.values_outside_images ? open.Model() : kept;
    const std::map<std::string, std::string> read_only = ExpectReadOnly(open, plan);
    const std::vector<ValueRow> rows =
        ValueRowsOf(open.Rows(), plan, SameBitAs(open.Editor().Table()));
    const auto firsts =
        static_cast<std::size_t>(std::count_if(rows.begin(), rows.end(), [&](const ValueRow& v) {
            return std::find(plan.first.begin(), plan.first.end(), v.name) != plan.first.end();
        }));
    std::size_t longest = 0;
    for (const ValueRow& v : rows) longest = std::max(longest, v.items.size());

    // Passes 0 .. longest-1 walk every item of every row (row k starts at item k); then one pass
    // per bit of the row's order, choosing item 0 or 1, sets apart any two rows.
    std::size_t order_bits = 1;
    while ((std::size_t{1} << order_bits) < rows.size()) ++order_bits;
    const std::size_t passes = longest + order_bits;
    for (std::size_t pass = 0; pass < passes; ++pass) {
        std::map<std::string, std::string> chosen;
        const bool backwards = plan.both_directions && pass % 2 == 1;
        for (std::size_t step = 0; step < rows.size(); ++step) {
            const ValueRow& v =
                backwards && step >= firsts ? rows[rows.size() - 1 - (step - firsts)] : rows[step];
            std::size_t item = 0;
            if (pass < longest) {
                if (pass >= v.items.size()) continue;
                item = (pass + v.order) % v.items.size();
            } else {
                // A row of a single item keeps it.
                item = ((v.order >> (pass - longest)) & 1u) % v.items.size();
            }
            const std::string& text = v.items[item];
            std::string error;
            const auto firmware = edited.FirmwareImage;
            const auto eeprom = edited.EepromImage;
            open.Editor().ApplyEditor(v.name, text, error, edited);
            EXPECT_EQ(error, "") << v.name << "=" << text;
            if (plan.stores_nothing.count(v.name)) {
                EXPECT_EQ(edited.FirmwareImage, firmware) << v.name << " stores nothing";
                EXPECT_EQ(edited.EepromImage, eeprom) << v.name << " stores nothing";
            }
            chosen[v.name] = text;
        }
        const bool through_file =
            plan.values_outside_images || pass < 2 || pass % 64 == 0 || pass >= longest;
        if (through_file) {
            if (!plan.values_outside_images) {
                open.Model().FirmwareImage = kept.FirmwareImage;
                open.Model().EepromImage = kept.EepromImage;
            }
            open.Model().FileName = path;
            EXPECT_EQ(open.Model().SaveConfig(), 0);
            EXPECT_EQ(open.Editor().BuildEditor(open.host, open.Model()), 0);
            kept.FirmwareImage = open.Model().FirmwareImage;
            kept.EepromImage = open.Model().EepromImage;
        } else {
            EXPECT_EQ(open.Editor().BuildEditor(open.host, kept), 0);
        }
        for (const auto& [name, text] : chosen) {
            const Row* row = open.Rows().Find(name);
            if (!row) {
                ADD_FAILURE() << "no row " << name << " after pass " << pass;
                continue;
            }
            EXPECT_EQ(row->Value(), plan.shown_as ? plan.shown_as(*row, text) : text)
                << name << " in pass " << pass;
        }
        for (const auto& [name, text] : read_only) {
            const Row* row = open.Rows().Find(name);
            if (!row) {
                ADD_FAILURE() << "no row " << name << " after pass " << pass;
                continue;
            }
            EXPECT_EQ(row->Value(), text) << name << " (read-only) in pass " << pass;
        }
        if (::testing::Test::HasFailure()) break;
    }
    return rows.size();
}

}  // namespace vertanum::testing
