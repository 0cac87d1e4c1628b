#include "platform/shell/windows_path.h"

#include "platform/shell/file_name.h"
#include "platform/shell/folder_listing.h"
#include "platform/text/display_text.h"

#include <QRegularExpression>
#include <QString>
#include <QStringList>
#include <sys/stat.h>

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

// The entry of folder whose name is name, ignoring case, of the kind wanted: the exact name
// first, then the folder's listing.
bool FindEntry(const std::string& folder, const QString& name, Kind kind, std::string& found) {
    const std::string exact = folder + "/" + PathFromQt(name);
    if (IsKind(exact, kind)) {
        found = exact;
        return true;
    }
    FolderListing listing;
    if (!listing.Read(folder))
        return false;
    for (const FolderEntry& entry : listing.Entries()) {
        if (entry.IsDirectory != (kind == Kind::Folder))
            continue;
        if (DisplayText(entry.Name).compare(name, Qt::CaseInsensitive) == 0) {
            found = folder + "/" + entry.Name;
            if (IsKind(found, kind))
                return true;
        }
    }
    return false;
}

// Follows names from base down: folders, then the file at the end.
bool Walk(std::string base, const QStringList& names, qsizetype from, std::string& found) {
    if (base.empty() || from >= names.size())
        return false;
    while (base.size() > 1 && base.back() == '/')
        base.pop_back();
    for (qsizetype i = from; i < names.size(); ++i) {
        if (names[i] == QLatin1String(".."))
            return false; // stays inside the folder that stands for the Windows one
        const Kind kind = i + 1 == names.size() ? Kind::File : Kind::Folder;
        std::string next;
        if (!FindEntry(base, names[i], kind, next))
            return false;
        base = std::move(next);
    }
    found = std::move(base);
    return true;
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
