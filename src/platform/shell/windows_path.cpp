#include "platform/shell/windows_path.h"

#include "platform/shell/file_name.h"
#include "platform/shell/folder_listing.h"
#include "platform/text/display_text.h"

#include <QRegularExpression>
#include <QString>
#include <QStringList>
#include <sys/stat.h>
#include <vector>

namespace {

enum class Kind { Folder, File };

bool IsKind(const std::string& path, Kind kind) {
    struct stat info {};
    if (stat(path.c_str(), &info) != 0)
        return false;
    return kind == Kind::Folder ? S_ISDIR(info.st_mode) : !S_ISDIR(info.st_mode);
}

// The names of a Windows path, without its separators; a drive ("C:") stays a name of its own.
QStringList Names(const QString& path) {
    static const QRegularExpression separators(QStringLiteral("[\\\\/]"));
    QStringList names = path.split(separators, Qt::SkipEmptyParts);
    names.removeAll(QStringLiteral("."));
    return names;
}

bool IsDrive(const QString& name) {
    return name.size() == 2 && name[1] == QLatin1Char(':') && name[0].isLetter();
}

// The entries of folder whose name is name, ignoring case, of the kind wanted: the exact name
// first, then the others of the folder's listing ("MIDI" and "midi" may both be there).
std::vector<std::string> FindEntries(const std::string& folder, const QString& name, Kind kind) {
    std::vector<std::string> found;
    const std::string exactName = PathFromQt(name);
    const std::string exact = folder + "/" + exactName;
    if (IsKind(exact, kind))
        found.push_back(exact);
    FolderListing listing;
    if (!listing.Read(folder))
        return found;
    for (const FolderEntry& entry : listing.Entries()) {
        if (entry.IsDirectory != (kind == Kind::Folder) || entry.Name == exactName)
            continue;
        if (DisplayText(entry.Name).compare(name, Qt::CaseInsensitive) == 0) {
            std::string path = folder + "/" + entry.Name;
            if (IsKind(path, kind))
                found.push_back(std::move(path));
        }
    }
    return found;
}

// Follows names from base down: folders, then the file at the end. Where two folders answer
// to one name, each is tried in turn.
bool WalkFrom(const std::string& base, const QStringList& names, qsizetype at, std::string& found) {
    if (names[at] == QLatin1String(".."))
        return false; // stays inside the folder that stands for the Windows one
    const bool last = at + 1 == names.size();
    for (std::string& next : FindEntries(base, names[at], last ? Kind::File : Kind::Folder)) {
        if (last) {
            found = std::move(next);
            return true;
        }
        if (WalkFrom(next, names, at + 1, found))
            return true;
    }
    return false;
}

bool Walk(std::string base, const QStringList& names, qsizetype from, std::string& found) {
    if (base.empty() || from >= names.size())
        return false;
    while (base.size() > 1 && base.back() == '/')
        base.pop_back();
    return WalkFrom(base, names, from, found);
}

// The number of names of path that the mapping's Windows folder covers; 0 when it is not a
// prefix of the path.
qsizetype MappedNames(const QStringList& names, const FolderMapping& mapping) {
    const QStringList prefix = Names(DisplayText(mapping.Windows));
    if (prefix.isEmpty() || prefix.size() > names.size())
        return 0;
    for (qsizetype i = 0; i < prefix.size(); ++i) {
        if (prefix[i].compare(names[i], Qt::CaseInsensitive) != 0)
            return 0;
    }
    return prefix.size();
}

std::string FolderOf(const std::string& file) {
    const std::size_t slash = file.rfind('/');
    if (slash == std::string::npos)
        return std::string();
    return slash == 0 ? std::string("/") : file.substr(0, slash);
}

} // namespace

std::string LocateSongFile(const std::string& path, const std::string& listFile,
                           const std::vector<FolderMapping>& mappings) {
    if (!LooksLikeWindowsPath(path) || IsKind(path, Kind::File))
        return path;
    const QStringList names = Names(DisplayText(path));
    if (names.isEmpty())
        return path;
    std::string found;
    for (const FolderMapping& mapping : mappings) {
        const qsizetype covered = MappedNames(names, mapping);
        if (covered > 0 && Walk(mapping.Local, names, covered, found))
            return found;
    }
    const std::string listFolder = FolderOf(listFile);
    const qsizetype first = IsDrive(names.front()) ? 1 : 0;
    for (qsizetype from = first; from < names.size(); ++from) {
        if (Walk(listFolder, names, from, found))
            return found;
    }
    return path;
}
