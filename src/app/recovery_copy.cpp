/*
 * Saves a play list's unsaved edits as a new file and leaves a note for the next start.
 * WriteRecoveryCopy puts the copy in RecoveryFolder and then stores its path in the notice file;
 * TakeRecoveryNotice reads that path back and removes the note. There is one notice file for all
 * copies, so it names the newest one.
 */
#include "app/recovery_copy.h"

#include "platform/shell/regular_file.h"
#include "platform/shell/whole_file_write.h"
#include "songs/play_list_data.h"

#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <string_view>
#include <system_error>
#include <unistd.h>

namespace {

// Beside the copies: the path of the newest one, until a start has told of it.
constexpr char NoticeName[] = "unsaved-list";

std::string NoticeFile() {
    const std::string folder = RecoveryFolder();
    return folder.empty() ? std::string() : folder + "/" + NoticeName;
}

// The copy's name: the list's own file name (or "list") and the time, so no copy replaces
// another.
std::string CopyName(const PlayListData& list) {
    std::string_view base = list.FileName;
    // "/music/set.mdd" becomes "set.mdd" here and "set" below; the suffix test is case-sensitive,
    // so "SET.MDD" stays whole. An unnamed list ends up as "list".
    if (const std::size_t slash = base.rfind('/'); slash != std::string_view::npos)
        base.remove_prefix(slash + 1);
    if (base.size() >= 4 && base.substr(base.size() - 4) == ".mdd")
        base.remove_suffix(4);
    std::string name(base.empty() ? std::string_view("list") : base);
    char stamp[32];
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    std::strftime(stamp, sizeof stamp, "%Y%m%d-%H%M%S", &local);
    return name + " (unsaved " + stamp + ").mdd";
}

} // namespace

std::string RecoveryFolder() {
    // Only an absolute path is taken; a relative or empty value falls through to HOME.
    if (const char* state = std::getenv("XDG_STATE_HOME"); state && *state == '/')
        return std::string(state) + "/sonavert";
    if (const char* home = std::getenv("HOME"); home && *home == '/')
        return std::string(home) + "/.local/state/sonavert";
    return {};
}

std::string WriteRecoveryCopy(const PlayListData& list, const char* title) {
    const std::string folder = RecoveryFolder();
    if (folder.empty())
        return {};
    std::error_code error;
    std::filesystem::create_directories(folder, error);
    if (error)
        return {};
    // Applied on every copy, so a folder that already existed is narrowed to its owner too.
    std::filesystem::permissions(folder, std::filesystem::perms::owner_all, error);
    PlayListData copy;
    copy.SetTitle(title);
    // Songs are cloned, leaving the caller's list untouched, and an empty slot becomes a default
    // SongData so that no entry below Count is null.
    for (std::uint32_t i = 0; i < list.Count; ++i)
        copy.Songs[i] = list.Songs[i] ? std::make_unique<SongData>(*list.Songs[i])
                                      : std::make_unique<SongData>();
    copy.Count = list.Count;
    std::string path = folder + "/" + CopyName(list);
    // The stamp counts whole seconds, so a second copy within one second would get the same name;
    // it is prefixed "2 ", the next "3 ".
    for (int n = 2; std::filesystem::exists(path, error); ++n)
        path = folder + "/" + std::to_string(n) + " " + CopyName(list);
    if (WriteWholeFile(path, copy.FileBytes()).Outcome != WholeFileWrite::Written)
        return {};
    // Noted only once the copy is written, so the note never names a copy that failed.
    WriteWholeFile(NoticeFile(), path);
    return path;
}

std::string TakeRecoveryNotice() {
    const std::string notice = NoticeFile();
    if (notice.empty())
        return {};
    std::string path;
    // The note is deleted only after its path has been read; a failed read leaves it in place.
    if (ReadWholeFile(notice.c_str(), 4096, path) != RegularFile::Ok)
        return {};
    ::unlink(notice.c_str());
    return path;
}
