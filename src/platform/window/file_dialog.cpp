/*
 * Runs the open and save dialogs and keeps what lasts between them. GetOpenFileName and
 * GetSaveFileName both go through Run, which copies the record into a request, hands it to the
 * installed handler or else to ShowFileDialog, and writes an accepted path back. Two statics
 * outlive the calls: the handler, and a map of folders by default extension, written after an
 * accepted path and read by StartFolder when a later record names no folder itself.
 */
#include "platform/window/file_dialog.h"

#include "platform/text/display_text.h"
#include "platform/window/file_dialog_view.h"

#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QStandardPaths>
#include <cstring>
#include <map>
#include <utility>

namespace {

FileDialogHandler& CurrentHandler() {
    static FileDialogHandler handler;
    return handler;
}

// Where the last dialog with each default extension was left, as the shell remembers it.
std::map<std::string, std::string>& LastFolders() {
    static std::map<std::string, std::string> folders;
    return folders;
}

// Cuts at the last slash: "/home/u/a.mid" gives "/home/u", "/a.mid" gives "/" rather than nothing,
// and a bare "a.mid" gives an empty string, which the callers take as no folder.
std::string FolderOf(const std::string& path) {
    const std::size_t slash = path.rfind('/');
    if (slash == std::string::npos)
        return std::string();
    return slash == 0 ? std::string("/") : path.substr(0, slash);
}

// The user's music folder, or home when there is none.
std::string DefaultFolder() {
    const QString music = QStandardPaths::writableLocation(QStandardPaths::MusicLocation);
    if (!music.isEmpty() && QFileInfo(music).isDir())
        return PathFromQt(music);
    return PathFromQt(QDir::homePath());
}

// The first source with an answer wins: the folder in FileName, then InitialDir, then the folder
// remembered for DefExt, then the default. Records with an empty DefExt share one remembered
// entry.
std::string StartFolder(const TOpenSaveData& data) {
    const std::string named = FolderOf(data.FileName);
    if (!named.empty())
        return named;
    if (!data.InitialDir.empty())
        return data.InitialDir;
    const auto last = LastFolders().find(data.DefExt);
    if (last != LastFolders().end())
        return last->second;
    return DefaultFolder();
}

bool Run(FileDialogKind kind, QWidget* owner, TOpenSaveData& data) {
    FileDialogRequest request;
    request.Kind = kind;
    request.Owner = owner;
    request.Flags = data.Flags;
    request.Filter = data.Filter;
    request.DefExt = data.DefExt;
    request.FileName = data.FileName;
    request.StartFolder = StartFolder(data);
    const FileDialogHandler& handler = CurrentHandler();
    const std::optional<std::string> chosen = handler ? handler(request) : ShowFileDialog(request);
    // Cleared on every run, so a path from an earlier one does not linger. One byte of the buffer
    // is needed for the terminator, so a path of sizeof FileName bytes is already too long.
    data.TooLongName.clear();
    if (chosen && chosen->size() >= sizeof data.FileName)
        data.TooLongName = *chosen;
    // Each of these refusals leaves FileName and the remembered folder as they were.
    if (!chosen || chosen->empty() || chosen->size() >= sizeof data.FileName)
        return false;
    std::memcpy(data.FileName, chosen->c_str(), chosen->size() + 1);
    if (const std::string folder = FolderOf(*chosen); !folder.empty())
        LastFolders()[data.DefExt] = folder;
    return true;
}

} // namespace

// A null pointer becomes an empty string here, since a std::string must not be built from null.
TOpenSaveData::TOpenSaveData(unsigned flags, const char* filter, const char* defExt,
                             const char* initialDir)
    : Flags(flags), Filter(filter ? filter : ""), DefExt(defExt ? defExt : ""),
      InitialDir(initialDir ? initialDir : "") {}

QStringList NameFilters(const std::string& filter) {
    const QStringList pieces = QString::fromUtf8(filter).split(QLatin1Char('|'));
    QStringList filters;
    // Walks the pieces in pairs. "A (*.a)|*.a|" splits into three, and the empty one after the
    // last bar has no partner, so the loop stops before it.
    for (qsizetype i = 0; i + 1 < pieces.size(); i += 2) {
        QString description = pieces[i];
        QStringList patterns = pieces[i + 1].split(QLatin1Char(';'), Qt::SkipEmptyParts);
        for (QString& pattern : patterns) {
            pattern = pattern.trimmed();
            if (pattern == QLatin1String("*.*"))
                pattern = QStringLiteral("*");
        }
        if (patterns.isEmpty())
            continue;
        // Qt reads the patterns from the parentheses at the end of the text, separated by
        // blanks; the description's own pattern list gives way to that.
        const qsizetype open = description.lastIndexOf(QLatin1Char('('));
        // Only a parenthesis that closes the text is cut, and from the last opening one: "Old (x)
        // (*.a)" keeps "Old (x)".
        if (open >= 0 && description.endsWith(QLatin1Char(')')))
            description.truncate(open);
        description = description.trimmed();
        filters << description + QStringLiteral(" (") + patterns.join(QLatin1Char(' ')) +
                       QLatin1Char(')');
    }
    return filters;
}

std::unique_ptr<QFileDialog> MakeFileDialog(const FileDialogRequest& request) {
    auto dialog = std::make_unique<QFileDialog>(request.Owner);
    const bool save = request.Kind == FileDialogKind::Save;
    dialog->setAcceptMode(save ? QFileDialog::AcceptSave : QFileDialog::AcceptOpen);
    dialog->setFileMode(!save && (request.Flags & OFN_FILEMUSTEXIST) ? QFileDialog::ExistingFile
                                                                     : QFileDialog::AnyFile);
    // Qt's option is the negative of the flag, hence the inversion.
    dialog->setOption(QFileDialog::DontConfirmOverwrite, !(request.Flags & OFN_OVERWRITEPROMPT));
    dialog->setOption(QFileDialog::ReadOnly, false);
    dialog->setNameFilters(NameFilters(request.Filter));
    dialog->setDefaultSuffix(QString::fromUtf8(request.DefExt));
    dialog->setDirectory(PathToQt(request.StartFolder));
    // Only the last part goes into the name field; a folder in FileName has already decided
    // StartFolder in Run.
    const std::string::size_type slash = request.FileName.rfind('/');
    const std::string name =
        slash == std::string::npos ? request.FileName : request.FileName.substr(slash + 1);
    if (!name.empty())
        dialog->selectFile(PathToQt(name));
    SpeakJapanese(*dialog);
    return dialog;
}

std::optional<std::string> ShowFileDialog(const FileDialogRequest& request) {
    // Declared before the dialog because locals are destroyed in reverse order: the old default
    // locale comes back only once the dialog is gone.
    const JapaneseLocale japanese; // the file types' descriptions, while the dialog is up
    const std::unique_ptr<QFileDialog> dialog = MakeFileDialog(request);
    if (dialog->exec() != QDialog::Accepted)
        return std::nullopt;
    const QStringList chosen = dialog->selectedFiles();
    if (chosen.isEmpty())
        return std::nullopt;
    return PathFromQt(chosen.first());
}

bool GetOpenFileName(QWidget* owner, TOpenSaveData& data) {
    return Run(FileDialogKind::Open, owner, data);
}

bool GetSaveFileName(QWidget* owner, TOpenSaveData& data) {
    return Run(FileDialogKind::Save, owner, data);
}

FileDialogHandler SetFileDialogHandler(FileDialogHandler handler) {
    return std::exchange(CurrentHandler(), std::move(handler));
}

void ForgetFileDialogFolders() {
    LastFolders().clear();
}
