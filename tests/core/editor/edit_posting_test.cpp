#include "framework/editor/edit_posting.hpp"

#include <gtest/gtest.h>

#include <map>
#include <new>
#include <stdexcept>

#include "editor_fixture.hpp"
#include "framework/conversion_error.hpp"

using namespace vertanum;
using namespace vertanum::testing;

namespace {

class TwoImageModel : public TDevices {
  public:
    TwoImageModel() : TDevices(DeviceContext{}) {}
    std::string ClassName() const override { return "TTwoImages"; }
    std::int32_t LoadFactoryImage() override {
        FirmwareImage.assign(8, 0x11);
        EepromImage.assign(4, 0x22);
        return 0;
    }
    std::int32_t LoadConfig() override { return 0; }
    std::int32_t SaveConfig() override { return 0; }
};

// A map whose rows write into both images and then end the way the row's Name says: some after
// a partial write, as a broken map or a value half encoded would. The values it accepted are kept
// beside the images and read back from there.
class PartialWriteEditor : public TInsDevices {
  public:
    PartialWriteEditor() : TInsDevices("PARTIAL") {}

  protected:
    void BuildRows(RowModel& rows, TDevices&, ProgressDisplay&) override {
        Row& head = rows.AddCategory("Head", "Заголовок");
        for (const char* name :
             {"Refuses", "Converts", "Logic", "OutOfRange", "NoMemory", "Throws42", "Fine"}) {
            rows.AddText(name, name, Stored(name, ""), &head);
        }
        rows.AddCheck("Toggle", "Флажок", Stored("Toggle", "0") == "1", &head);
        rows.AddCheck("ToggleFails", "Флажок", false, &head);
        rows.AddEditablePick("Word", "Слово", MakeItems({"ПОЖАР", "ТРЕВОГА"}),
                             Stored("Word", "ПОЖАР"), 5, &head);
        rows.AddCategory("Head", "Второй заголовок с тем же именем");
    }
    void ApplyValue(const std::string& name, const std::string& text, std::string& error,
                    TDevices& model) override {
        model.FirmwareImage[0] = 0xAA;
        model.EepromImage[3] = 0xBB;
        if (name == "Refuses") error = kCheckInputText;
        if (name == "Converts") StrToInt(text);
        if (name == "Logic") throw std::logic_error("broken");
        if (name == "OutOfRange") static_cast<void>(model.FirmwareImage.at(100));
        if (name == "NoMemory") throw std::bad_alloc();
        if (name == "Throws42") throw 42;
        if (name == "ToggleFails") throw std::runtime_error("broken toggle");
        if (name == "Word") model.FirmwareImage[1] = static_cast<std::uint8_t>(text.size());
        if (error.empty()) stored_[name] = text;
    }

  private:
    std::string Stored(const std::string& name, const std::string& otherwise) const {
        auto it = stored_.find(name);
        return it == stored_.end() ? otherwise : it->second;
    }
    std::map<std::string, std::string> stored_;
};

// Rows "A" and "B" show the same byte, "C" a byte of its own; a value is stored as its number.
class SharedByteEditor : public TInsDevices {
  public:
    SharedByteEditor() : TInsDevices("SHARED") {}

  protected:
    void BuildRows(RowModel& rows, TDevices& model, ProgressDisplay&) override {
        rows.AddText("A", "A", std::to_string(model.FirmwareImage[2]));
        rows.AddText("B", "B", std::to_string(model.FirmwareImage[2]));
        rows.AddText("C", "C", std::to_string(model.FirmwareImage[3]));
    }
    void ApplyValue(const std::string& name, const std::string& text, std::string&,
                    TDevices& model) override {
        model.FirmwareImage[name == "C" ? 3 : 2] = static_cast<std::uint8_t>(StrToInt(text));
    }
};

struct Document {
    Document() { EXPECT_EQ(editor.BuildEditor(host, model), 0); }
    TwoImageModel model;
    PartialWriteEditor editor;
    RecordingHost host;
};

}  // namespace

TEST(EditAllOrNothing, AnyFailureInsideTheMapLeavesBothImagesAsTheyWere) {
    struct Case {
        const char* row;
        const char* text;
        std::string message;
    };
    const Case cases[] = {
        {"Refuses", "1", kCheckInputText},  {"Converts", "abc", "'abc' - неверное целое значение"},
        {"Logic", "1", kEditFailedText},    {"OutOfRange", "1", kEditFailedText},
        {"NoMemory", "1", kEditFailedText}, {"Throws42", "1", kEditFailedText},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.row);
        Document d;
        const auto firmware = d.model.FirmwareImage;
        const auto eeprom = d.model.EepromImage;
        d.model.Modified = false;

        std::string error;
        EXPECT_NO_THROW(d.editor.ApplyEditor(c.row, c.text, error, d.model));
        EXPECT_EQ(error, c.message);
        EXPECT_EQ(d.model.FirmwareImage, firmware);
        EXPECT_EQ(d.model.EepromImage, eeprom);

        const EditOutcome posted = PostRowValue(d.editor, d.model, c.row, c.text);
        EXPECT_FALSE(posted.accepted);
        EXPECT_EQ(posted.message, c.message);
        EXPECT_EQ(d.editor.Rows()->Find(c.row)->Value(), "");
        EXPECT_FALSE(d.model.Modified);
        EXPECT_EQ(d.model.FirmwareImage, firmware);
    }
}

TEST(EditAllOrNothing, AnAcceptedEditKeepsEverythingTheMapWrote) {
    Document d;
    d.model.Modified = false;
    const EditOutcome posted = PostRowValue(d.editor, d.model, "Fine", "7");
    EXPECT_TRUE(posted.accepted) << posted.message;
    EXPECT_EQ(d.model.FirmwareImage[0], 0xAA);
    EXPECT_EQ(d.model.EepromImage[3], 0xBB);
    EXPECT_EQ(d.editor.Rows()->Find("Fine")->Value(), "7");
    EXPECT_TRUE(d.model.Modified);
}

TEST(EditAllOrNothing, AToggleTheMapFailsOnKeepsItsStateAndTheImages) {
    Document d;
    const auto firmware = d.model.FirmwareImage;
    EXPECT_FALSE(PostRowValue(d.editor, d.model, "ToggleFails", "1").accepted);
    EXPECT_EQ(d.editor.Rows()->Find("ToggleFails")->Value(), "0");
    EXPECT_EQ(d.model.FirmwareImage, firmware);

    EXPECT_TRUE(PostRowValue(d.editor, d.model, "Toggle", "1").accepted);
    EXPECT_TRUE(d.editor.Rows()->Find("Toggle")->Checked());
}

// An editable pick takes its items and free text up to its length, counted in characters.
TEST(EditablePick, HoldsFreeTextToItsLengthAndAlwaysTakesItsItems) {
    struct Case {
        const char* text;
        bool accepted;
    };
    const Case cases[] = {
        {"ПОЖАР", true},    // an item
        {"ТРЕВОГА", true},  // an item longer than the free-text limit
        {"ДЫМ", true},      // free text
        {"АБВГД", true},    // five Cyrillic letters: ten bytes, five characters
        {"", true},        {"АБВГДЕ", false}, {"ABCDEF", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        Document d;
        const EditOutcome posted = PostRowValue(d.editor, d.model, "Word", c.text);
        EXPECT_EQ(posted.accepted, c.accepted) << posted.message;
        EXPECT_EQ(d.editor.Rows()->Find("Word")->Value(), c.accepted ? c.text : "ПОЖАР");
        if (!c.accepted) {
            EXPECT_EQ(posted.message, "Значение параметра «Слово» длиннее 5 символов.");
        }
    }
    Document d;
    const Row& word = *d.editor.Rows()->Find("Word");
    EXPECT_FALSE(word.ListOnly());
    EXPECT_EQ(word.MaxLength(), 5);
}

// The grid posts the very row it edits; a row of another document is refused.
TEST(EditPosting, ARowHeldByTheCallerIsPostedOnlyWhenItIsTheEditorsOwn) {
    Document d;
    const Row& fine = *d.editor.Rows()->Find("Fine");
    EXPECT_TRUE(PostRowValue(d.editor, d.model, fine, "3").accepted);
    EXPECT_EQ(fine.Value(), "3");

    Document other;
    const Row& foreign = *other.editor.Rows()->Find("Fine");
    const EditOutcome posted = PostRowValue(d.editor, d.model, foreign, "4");
    EXPECT_FALSE(posted.accepted);
    EXPECT_EQ(foreign.Value(), "");

    // By Name, a repeated heading is found first, and a heading takes no value.
    EXPECT_FALSE(PostRowValue(d.editor, d.model, "Head", "1").accepted);
}

// After an edit every row the edit changed shows what it now reads, the edited row among them;
// a row the edit left alone keeps what it shows, even a value a rule put there.
TEST(EditPosting, RowsTheEditChangedShowWhatTheyReadBack) {
    struct Case {
        const char* row;
        const char* text;
        const char* a;
        const char* b;
        const char* c;
    };
    const Case cases[] = {
        {"A", "5", "5", "5", "rule"},
        {"B", "7", "7", "7", "rule"},
        {"A", "09", "9", "9", "rule"},
        {"A", "17", "17", "17", "rule"},  // the same as before the edit: nothing moves
        {"C", "3", "17", "17", "3"},
    };
    TwoImageModel model;
    SharedByteEditor editor;
    RecordingHost host;
    ASSERT_EQ(editor.BuildEditor(host, model), 0);
    RowModel& rows = *editor.Rows();
    ASSERT_EQ(rows.Find("A")->Value(), "17");
    rows.Find("C")->SetValue("rule");
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.row) + "=" + c.text);
        EXPECT_TRUE(PostRowValue(editor, model, c.row, c.text).accepted);
        EXPECT_EQ(rows.Find("A")->Value(), c.a);
        EXPECT_EQ(rows.Find("B")->Value(), c.b);
        EXPECT_EQ(rows.Find("C")->Value(), c.c);
    }
}
