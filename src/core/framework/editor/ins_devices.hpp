#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "framework/devices.hpp"
#include "framework/editor/editor_host.hpp"
#include "framework/editor/row_model.hpp"

namespace vertanum {

class DependencyTimer;
namespace rowmap {
class Map;
struct Node;
}  // namespace rowmap

// The result of BuildEditor when the rows could not be made from the images (a value the map
// cannot decode, a broken map). The shell reports it as a damaged file, like a failed load.
inline constexpr std::int32_t kEditorBuildFailed = -20;

// The texts of the common build sequence.
inline constexpr const char* kLoadingParametersStatus = "Загрузка параметров";
inline constexpr const char* kStatusAfterLoading = "   ";

// The common refusal text of the maps.
inline constexpr const char* kCheckInputText = "Проверьте правильность ввода поля.";

// The refusal of an edit that the map failed to encode (a broken map, not the user's input).
inline constexpr const char* kEditFailedText =
    "Значение не принято: его не удалось записать в параметры прибора.\r"
    "Параметры остались прежними.";

// A parameter editor: knows one model's parameter map. BuildEditor decodes the model's images
// into rows; ApplyEditor validates one edited value and encodes it into the images at once.
// The rows of the open document live here from BuildEditor to CloseEditor; everything else
// lives in the model.
class TInsDevices {
  public:
    explicit TInsDevices(std::string name) : Name(std::move(name)) {}
    virtual ~TInsDevices();
    TInsDevices(const TInsDevices&) = delete;
    TInsDevices& operator=(const TInsDevices&) = delete;

    std::string Name;

    // Loads the factory images and the file over them, then builds the rows with the host
    // disabled, and shows them. The host is enabled again whatever happens. 0, the negative
    // result of loading (nothing built, the host untouched), or kEditorBuildFailed when the rows
    // could not be made (nothing left built; BuildFailure says why).
    virtual std::int32_t BuildEditor(EditorHost& host, TDevices& model);

    // Validates `text` as the new value of the row `row_name` and, when valid, encodes it into
    // the model's images at once and leaves `error_text` empty; otherwise leaves the images
    // exactly as they were and puts the message to show in `error_text`. A text that had to be
    // an integer and is not one is refused with "'text' - неверное целое значение"; any other
    // failure inside the map is refused with kEditFailedText and never escapes. A row name the
    // map does not handle is accepted without change. Does not touch the rows or Modified; see
    // PostRowValue for the whole edit.
    void ApplyEditor(const std::string& row_name, const std::string& text, std::string& error_text,
                     TDevices& model);

    // After an accepted edit of `edited`: reads the rows again from the images and shows the value
    // of every row whose stored value the edit changed, the edited row's own among them, and of
    // the rows the map asked to show again (ShowAgainAfterEdit), so that the grid shows what the
    // device will get. Rows the edit left alone keep what they show (a rule may have set it).
    void ShowStoredValues(TDevices& model, const Row& edited);

    // Asks that the row `row_name` show its stored value after this edit even where the edit did
    // not change it: a row whose shown value a rule set and the edit makes untrue.
    void ShowAgainAfterEdit(std::string row_name) { shown_again_.push_back(std::move(row_name)); }

    // After the images were put back as they stood at another moment (an undo, a redo): every row
    // shows its stored value again, and the map's rules run again over them, so that what a rule
    // shows follows the images too.
    void ShowRestoredImages(TDevices& model);

    // Removes the rows of the open document (the host lets go of them first) and forgets a
    // pending run of the dependency rules.
    void CloseEditor();

    // The rows of the open document; nullptr while none is built.
    RowModel* Rows() const { return rows_.get(); }

    // Why the last BuildEditor gave kEditorBuildFailed.
    const std::string& BuildFailure() const { return build_failure_; }

    // The map's table, every row as data; nullptr for an editor without one.
    virtual const rowmap::Map* Table() const { return nullptr; }

    // The rule set an accepted edit of `row` arms, as its entry says; 0 when it arms none.
    int RuleSetArmedBy(const rowmap::Node& row) const;

    // The dependency timer that the rules of this map are armed on (the main window's).
    void AttachTimer(DependencyTimer* timer) { timer_ = timer; }
    DependencyTimer* Timer() const { return timer_; }

  protected:
    // Step 5 of the build: the map's rows in display order, decoded from the images, advancing
    // the progress display as groups of rows are done. May throw; nothing built is kept then.
    virtual void BuildRows(RowModel& rows, TDevices& model, ProgressDisplay& progress) = 0;

    // The map's validation and encoding of one row. May throw ConversionError.
    virtual void ApplyValue(const std::string& row_name, const std::string& text,
                            std::string& error_text, TDevices& model) = 0;

    // The rule set armed once the rows are shown; 0 for a map without rules.
    virtual int RuleSetAfterBuild() const { return 0; }

    // Arms the dependency timer with a rule-set number (nothing without a timer).
    void ArmDependencyTimer(int rule_set);

    // After the map stored `text` in `row`: what the row's entry says its edit sets off. The rows
    // it fixes take their text and are locked while it is checked (the lock lives only in the
    // rows, so a rebuilt editor leaves them free), the rows it names show their stored value
    // again, and its rules are armed.
    void FollowEntry(const rowmap::Node& row, const std::string& text, TDevices& model);

  private:
    // Reads the rows again from the images; shows the value of every row for which `show` says
    // so, given the row, its stored value before and now. False when the map did not make the
    // same rows again.
    template <typename Show>
    bool ShowStoredValuesWhere(TDevices& model, Show show);

    std::unique_ptr<RowModel> rows_;
    EditorHost* host_ = nullptr;
    DependencyTimer* timer_ = nullptr;
    std::string build_failure_;
    // The values the rows read from the images at the last build or edit, in display order.
    std::vector<std::string> stored_values_;
    std::vector<std::string> shown_again_;
};

}  // namespace vertanum
