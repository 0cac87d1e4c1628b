// The open and save dialogs, given a settings record in the shape the program's classes keep:
// flags, a filter of description and pattern pieces each followed by "|", a default
// extension, a start folder and a MAX_PATH-byte file-name buffer that carries the name in and the
// chosen path out. Every dialog goes through one replaceable function, so a test can answer
// it and see what was asked.
#pragma once

#include "platform/text/max_path.h"

#include <QStringList>
#include <functional>
#include <memory>
#include <optional>
#include <string>

class QFileDialog;
class QWidget;

// Flags of the dialogs.
inline constexpr unsigned OFN_OVERWRITEPROMPT = 0x00000002; // ask before replacing a file
inline constexpr unsigned OFN_HIDEREADONLY = 0x00000004;    // no read-only check box
inline constexpr unsigned OFN_FILEMUSTEXIST = 0x00001000;   // open: existing files only
inline constexpr unsigned OFN_EXPLORER = 0x00080000;        // the dialog of today's shell

struct TOpenSaveData {
    TOpenSaveData(unsigned flags, const char* filter, const char* defExt = nullptr,
                  const char* initialDir = nullptr);

    unsigned Flags;
    std::string Filter;
    std::string DefExt;
    std::string InitialDir; // empty: where the last dialog of this kind was left
    char FileName[MAX_PATH] = {};
    // The path chosen last when it did not fit FileName (the dialog then answered false, as
    // for Cancel, rather than cut it into another path); empty otherwise.
    std::string TooLongName;
};

enum class FileDialogKind { Open, Save };

// What one dialog shows. Paths are bytes.
struct FileDialogRequest {
    FileDialogKind Kind = FileDialogKind::Open;
    QWidget* Owner = nullptr;
    unsigned Flags = 0;
    std::string Filter;
    std::string DefExt;
    std::string FileName;    // offered in the name field; may hold a folder too
    std::string StartFolder; // where the dialog opens
};

// The chosen path, or nothing for Cancel.
using FileDialogHandler = std::function<std::optional<std::string>(const FileDialogRequest&)>;

// Run the dialog owned by owner on data; true on OK, with the chosen path in data.FileName.
// A chosen path that does not fit the buffer counts as Cancel rather than being cut short.
bool GetOpenFileName(QWidget* owner, TOpenSaveData& data);
bool GetSaveFileName(QWidget* owner, TOpenSaveData& data);

// Replaces the function that shows the dialogs; an empty handler restores the real one.
// Answers the handler that was in place.
FileDialogHandler SetFileDialogHandler(FileDialogHandler handler);

// The real dialog, and the widget it runs (for tests of its settings).
std::optional<std::string> ShowFileDialog(const FileDialogRequest& request);
std::unique_ptr<QFileDialog> MakeFileDialog(const FileDialogRequest& request);

// The filter record as Qt's name filters: "MIDIファイル (*.mid;*.rmi)|*.mid;*.rmi|" becomes
// "MIDIファイル (*.mid *.rmi)", and "*.*" (every file, as the shell matches it) becomes "*".
QStringList NameFilters(const std::string& filter);

// Forgets where the dialogs were left (for tests).
void ForgetFileDialogFolders();
