#pragma once

namespace vertanum::app {

// What the enabling rules of the commands look at.
struct EnablingState {
    bool document_open = false;
    bool document_modified = false;
    // The port driver is open and reports this many parallel ports.
    bool port_driver_opened = false;
    int port_count = 0;
    // The open document's history has an edit to undo, or one to redo.
    bool can_undo = false;
    bool can_redo = false;
    // The open document was read from or saved to a file.
    bool document_has_file = false;
};

// Which of the commands that depend on the document and the port are enabled; every other
// command is always enabled.
struct CommandEnabling {
    bool close = false;          // mnuClose, btnClose
    bool save_as = false;        // mnuSaveAs
    bool save = false;           // mnuSave, btnSave
    bool start = false;          // mnuStart, btnStart, mnuProbe, mnuSeries: a document and a cable
    bool report = false;         // mnuReport, btnReport: a document, cable or not
    bool compare = false;        // mnuCompareFile: a document
    bool compare_saved = false;  // mnuCompareSaved: a document with its file
    bool undo = false;           // mnuUndo
    bool redo = false;           // mnuRedo
};

CommandEnabling EnablingFor(const EnablingState& state);

// Why Start is unavailable, in the user's words; empty when it is available. The whole reason
// (what to do about it included) for a tooltip, and its short form that fits the status bar.
const char* StartUnavailableReason(const EnablingState& state);
const char* StartUnavailableShort(const EnablingState& state);
// Why «Сравнить с сохранённым» is unavailable: no document, or one never saved.
const char* CompareSavedUnavailableReason(const EnablingState& state);
// Why the Report is unavailable: only without a document.
const char* ReportUnavailableReason(const EnablingState& state);

}  // namespace vertanum::app
