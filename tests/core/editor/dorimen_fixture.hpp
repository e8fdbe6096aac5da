#pragma once

// Documents of the three Dorimen panels with their editors built, the dependency timer they arm,
// and the checks that all three maps share: the outline of the rows and the round trip of every
// value through the images and the file.
#include <gtest/gtest.h>

#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "devices/dorimen/dorimen_rows.hpp"
#include "editor_fixture.hpp"
#include "framework/editor/dependency_timer.hpp"
#include "support/temp_folder.hpp"

namespace vertanum::testing {

inline const int kDorimenPosition = PositionOf("DORIMEN");
inline const int kDorimen34Position = PositionOf("DORIMEN34");
inline const int kDorimenTechPosition = PositionOf("DORIMENTECH");

inline const char* const kCheckInput = "Проверьте правильность ввода поля.";

// One open Dorimen document whose editor arms a timer that the test fires itself.
struct DorimenDocument {
    explicit DorimenDocument(int at, const std::string& file = "") : position(at) {
        if (!file.empty()) Model().FileName = file;
        result = Editor().BuildEditor(host, Model());
    }
    TDevices& Model() { return models.At(position); }
    TInsDevices& Editor() { return *editors.At(position); }
    RowModel& Rows() { return *Editor().Rows(); }
    Row& RowNamed(const std::string& name) {
        Row* row = Rows().Find(name);
        if (!row) throw std::runtime_error("no row " + name);
        return *row;
    }
    std::string Value(const std::string& name) { return RowNamed(name).Value(); }
    // Whether a row is switched off (or is a heading).
    bool Off(const std::string& name) { return RowNamed(name).Category(); }
    std::string Apply(const std::string& name, const std::string& text) {
        std::string error;
        Editor().ApplyEditor(name, text, error, Model());
        return error;
    }
    EditOutcome Post(const std::string& name, const std::string& text) {
        return PostRowValue(Editor(), Model(), name, text);
    }
    // The wait of an armed timer has elapsed.
    void RunRules() { timer.Fire(Editor().Rows()); }
    std::uint8_t& Byte(std::size_t offset) { return Model().FirmwareImage.at(offset); }
    std::string SaveTo(const std::string& path) {
        Model().FileName = path;
        EXPECT_EQ(Model().SaveConfig(), 0);
        return path;
    }

    int position;
    Models models;
    DependencyTimer timer;
    EditorList editors{&timer};
    RecordingHost host;
    std::int32_t result = 0;
};

// The rows as text, one line per row in display order, indented by depth:
// "Name | kind | caption" and for value rows the items (a list of more than eight as first,
// second … last [count]), the drop-down lines when not 5, and "read-only".
inline std::string Outline(const RowModel& rows) {
    std::ostringstream out;
    rows.ForEach([&](const Row& row, int depth) {
        out << std::string(2 * static_cast<std::size_t>(depth), ' ') << row.Name() << " | ";
        if (row.Category()) {
            out << "heading | " << row.Caption() << "\n";
            return;
        }
        out << RowKindName(row.Kind()) << " | " << row.Caption();
        if (row.Kind() == RowKind::Pick) {
            const auto& items = row.Items();
            out << " | ";
            if (items.size() > 8) {
                out << items[0] << " / " << items[1] << " … " << items.back() << " ["
                    << items.size() << "]";
            } else {
                for (std::size_t i = 0; i < items.size(); ++i) out << (i ? " / " : "") << items[i];
            }
            if (row.DropDownLines() != 5) out << " | " << row.DropDownLines() << " lines";
            if (!row.ListOnly()) out << " | free text";
        }
        if (row.ReadOnly()) out << " | read-only";
        out << "\n";
    });
    return out.str();
}

// Outline lines of a group's members: one per number, under an indent.
inline std::string Members(const std::string& indent, const std::string& stem,
                           const std::string& caption, const std::string& rest,
                           std::initializer_list<int> numbers) {
    std::string lines;
    for (int n : numbers) {
        lines +=
            indent + stem + std::to_string(n) + " | " + caption + std::to_string(n) + rest + "\n";
    }
    return lines;
}

// Outline lines of an event group: a heading per output with a check row per loop.
inline std::string EventLines(const std::string& stem, const std::string& caption,
                              std::initializer_list<int> outputs,
                              std::initializer_list<int> loops) {
    std::string lines = "  " + stem + " | heading | " + caption + "\n";
    for (int n : outputs) {
        const std::string output = stem + std::to_string(n);
        lines += "    " + output + " | heading | Выход №" + std::to_string(n) + "\n";
        lines += Members("      ", output + "_sl", "check | Шлейф №", "", loops);
    }
    return lines;
}

// Rows whose chosen value does not come back from the images, and why.
enum class NotStored {
    NoByte,    // a single fixed item: taken, stores nothing, always shows its item
    ReadOnly,  // not editable: the edit is refused, the row shows what the image holds
};

// Every value row of the map at `position` through every one of its items (both states of a
// check row): each step chooses one item for every row at once and posts them; then rows made
// afresh from the images must show what was chosen. The first two steps and the last also save
// the document and open the file again, so that every row's byte travels through the file too.
// Rows in `exceptions` are checked for their own behaviour instead.
inline void ExpectEveryValueComesBack(int position, const dorimen::Map& map,
                                      const std::map<std::string, NotStored>& exceptions) {
    TempFolder dir;
    const std::string path = dir.Path("round_trip.qcf");
    DorimenDocument doc(position);
    ASSERT_EQ(doc.result, 0);

    std::vector<const Row*> rows;
    std::size_t steps = 2;
    doc.Rows().ForEach([&](const Row& row, int) {
        if (row.Category()) return;
        rows.push_back(&row);
        if (row.Kind() == RowKind::Pick) steps = std::max(steps, row.Items().size());
    });
    std::size_t seen_exceptions = 0;
    for (const Row* row : rows) seen_exceptions += exceptions.count(row->Name());
    ASSERT_EQ(seen_exceptions, exceptions.size()) << "every listed exception is a row of the map";

    DorimenDocument reopened(position);
    for (std::size_t step = 0; step < steps; ++step) {
        std::map<std::string, std::string> chosen;
        for (const Row* row : rows) {
            const std::string text = row->Kind() == RowKind::Check
                                         ? (step % 2 ? "1" : "0")
                                         : row->Items()[step % row->Items().size()];
            const auto exception = exceptions.find(row->Name());
            const auto before = doc.Model().FirmwareImage;
            const EditOutcome outcome = doc.Post(row->Name(), text);
            if (exception == exceptions.end()) {
                ASSERT_TRUE(outcome.accepted) << row->Name() << " = " << text;
                chosen[row->Name()] = text;
            } else if (exception->second == NotStored::NoByte) {
                ASSERT_TRUE(outcome.accepted) << row->Name();
                EXPECT_EQ(doc.Model().FirmwareImage, before) << row->Name() << " stores nothing";
                chosen[row->Name()] = row->Items().front();
            } else {
                EXPECT_FALSE(outcome.accepted) << row->Name() << " is read-only";
                EXPECT_EQ(doc.Model().FirmwareImage, before) << row->Name();
            }
        }
        const auto expect_shown = [&](const RowModel& shown, const char* how) {
            for (const Row* row : rows) {
                const Row* again = shown.Find(row->Name());
                ASSERT_NE(again, nullptr) << row->Name();
                const auto it = chosen.find(row->Name());
                // A read-only row shows what the image holds, as the first document does.
                const std::string& expected = it == chosen.end() ? row->Value() : it->second;
                EXPECT_EQ(again->Value(), expected) << row->Name() << ", step " << step << how;
            }
        };

        RowModel rebuilt;
        RecordingHost progress;
        map.Build(rebuilt, doc.Model(), progress);
        expect_shown(rebuilt, " (images)");

        if (step < 2 || step + 1 == steps) {
            doc.SaveTo(path);
            reopened.Model().FileName = path;
            ASSERT_EQ(reopened.Editor().BuildEditor(reopened.host, reopened.Model()), 0);
            expect_shown(reopened.Rows(), " (file)");
        }
        if (::testing::Test::HasFailure()) return;
    }
}

}  // namespace vertanum::testing
