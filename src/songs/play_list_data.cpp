#include "songs/play_list_data.h"

#include "platform/text/utf8.h"
#include "res/texts.h"
#include "songs/field_reader.h"
#include "songs/song_messages.h"

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <new>
#include <string>
#include <system_error>

namespace {

// "Sonavert(仮称) ver0.1 bata" in Shift-JIS: every file starts with these bytes.
constexpr char Header[] = "Sonavert(\x89\xBC\x8F\xCC) ver0.1 bata";
constexpr char Mark[] = "0987873";
constexpr char Terminator = static_cast<char>(FieldReader::Terminator);

void CopyText(char* out, const char* text, std::size_t length) {
    std::memcpy(out, text, length);
    out[length] = '\0';
}

// The song count field: leading white space, an optional sign, then decimal digits up to the
// first other byte. No digits give 0; a negative count gives no songs and a count beyond the
// capacity gives the songs the list can hold.
std::uint32_t ParseCount(const char* field) {
    const char* p = field;
    while (*p == ' ' || (*p >= '\t' && *p <= '\r'))
        ++p;
    bool negative = false;
    if (*p == '+' || *p == '-')
        negative = *p++ == '-';
    std::uint64_t count = 0;
    for (; *p >= '0' && *p <= '9'; ++p) {
        count = count * 10 + static_cast<std::uint64_t>(*p - '0');
        if (count > PlayListData::Capacity)
            count = PlayListData::Capacity + 1; // stays big; no overflow on long digit runs
    }
    if (negative)
        return 0;
    return count > PlayListData::Capacity ? PlayListData::Capacity
                                          : static_cast<std::uint32_t>(count);
}

bool PutField(std::FILE* file, const char* text) {
    const std::size_t length = std::strlen(text);
    return std::fwrite(text, 1, length, file) == length && std::fputc(Terminator, file) != EOF;
}

// The new file beside the target. Unless it is committed, it is removed again, whatever
// ended the write.
struct NewFile {
    std::FILE* File = nullptr;
    std::filesystem::path Name;
    bool Committed = false;

    NewFile() = default;
    NewFile(const NewFile&) = delete;
    NewFile& operator=(const NewFile&) = delete;
    ~NewFile() {
        if (File)
            std::fclose(File);
        if (!Committed && !Name.empty()) {
            std::error_code error;
            std::filesystem::remove(Name, error);
        }
    }

    bool Open(const std::string& target) {
        for (int attempt = 0; attempt < 100; ++attempt) {
            const std::string name = target + ".new" + std::to_string(attempt);
            // "x": never take over a file that is already there.
            File = std::fopen(name.c_str(), "wbx");
            if (File) {
                Name = name;
                return true;
            }
            if (errno != EEXIST)
                return false;
        }
        return false;
    }

    // Every byte written and flushed, the file closed.
    bool Finish() {
        bool ok = std::fflush(File) == 0;
        ok = std::ferror(File) == 0 && ok;
        ok = std::fclose(File) == 0 && ok;
        File = nullptr;
        return ok;
    }

    bool CommitTo(const std::filesystem::path& target) {
        std::error_code error;
        std::filesystem::rename(Name, target, error);
        Committed = !error;
        return Committed;
    }
};

void ShowSaveFailed() {
    ShowSongMessage(Texts::DataFileSaveFailed, Texts::CaptionError, SongMessageIcon::Error);
}

} // namespace

PlayListData::PlayListData() = default;

PlayListData::PlayListData(const char* fileName) {
    if (fileName == nullptr || std::strlen(fileName) > MaxPath)
        return;
    CopyText(FileName, fileName, std::strlen(fileName));
    Load();
}

PlayListData::~PlayListData() = default;

bool PlayListData::SetTitle(const char* text) {
    const std::string_view bytes = text ? text : "";
    const std::size_t length = Utf8::CutPoint(bytes, MaxTitle);
    CopyText(Title, bytes.data(), length);
    return true;
}

char* PlayListData::GetPath(int index) {
    static char none[1];
    if (index < 0 || static_cast<std::uint32_t>(index) >= Count || !Songs[index]) {
        none[0] = '\0';
        return none;
    }
    return Songs[index]->Path;
}

bool PlayListData::Add(const char* path) {
    if (Count >= Capacity || path == nullptr)
        return false;
    const std::size_t length = std::strlen(path);
    if (length > MaxPath)
        return false;
    try {
        auto song = std::make_unique<SongData>();
        CopyText(song->Path, path, length);
        Songs[Count++] = std::move(song);
    } catch (const std::bad_alloc&) {
        return false;
    }
    return true;
}

bool PlayListData::Remove(unsigned index) {
    if (index >= Count)
        return false;
    // The texts move forward; the song objects stay in their slots.
    for (std::uint32_t i = index; i + 1 < Count; ++i)
        std::memcpy(Songs[i]->Path, Songs[i + 1]->Path, sizeof Songs[i]->Path);
    Songs[--Count].reset();
    return true;
}

bool PlayListData::Swap(int i, int j) {
    if (i >= 0 && j >= 0 && static_cast<std::uint32_t>(i) < Count &&
        static_cast<std::uint32_t>(j) < Count)
        std::swap(Songs[i], Songs[j]);
    return true;
}

bool PlayListData::Load() {
    std::FILE* file = std::fopen(FileName, "rb");
    if (file == nullptr)
        return false;
    const bool loaded = LoadFrom(file);
    std::fclose(file);
    return loaded;
}

bool PlayListData::LoadFrom(std::FILE* file) {
    try {
        auto reader = std::make_unique<FieldReader>(file);
        char field[FieldReader::MaxField + 1];
        // The header and the two marks are not checked: files with other texts there load
        // the same way.
        for (int i = 0; i < 3; ++i)
            reader->Next(field);
        reader->Next(field);
        SetTitle(field);
        reader->Next(field);
        const std::uint32_t wanted = ParseCount(field);
        for (std::uint32_t i = 0; i < wanted; ++i) {
            auto song = std::make_unique<SongData>();
            reader->Next(song->Path);
            Songs[i] = std::move(song);
            Count = i + 1;
        }
        // A folder opens like a file but cannot be read: that is a file we could not open.
        if (reader->Failed())
            return false;
    } catch (const std::bad_alloc&) {
        // Count already agrees with the songs that were read.
        ShowSongMessage(Texts::DataReadFailed, Texts::CaptionError, SongMessageIcon::Error);
        return false;
    }
    return true;
}

bool PlayListData::WriteTo(std::FILE* file) const {
    bool ok = PutField(file, Header) && PutField(file, Mark) && PutField(file, Mark) &&
              PutField(file, Title) && PutField(file, std::to_string(Count).c_str());
    for (std::uint32_t i = 0; ok && i < Count; ++i)
        ok = PutField(file, Songs[i] ? Songs[i]->Path : "");
    return ok;
}

bool PlayListData::Write() {
    namespace fs = std::filesystem;
    try {
        std::error_code error;
        // Through a symbolic link to the list it names, so the link stays a link.
        fs::path target = FileName;
        if (fs::is_symlink(target, error)) {
            fs::path resolved = fs::weakly_canonical(target, error);
            if (!error)
                target = std::move(resolved);
        }
        const fs::file_status status = fs::status(target, error);
        if (fs::exists(status) && !fs::is_regular_file(status)) {
            ShowSongMessage(Texts::DataFileOpenFailed, Texts::CaptionFileError,
                            SongMessageIcon::Warning);
            return false;
        }
        NewFile temp;
        if (!temp.Open(target.string())) {
            ShowSongMessage(Texts::DataFileOpenFailed, Texts::CaptionFileError,
                            SongMessageIcon::Warning);
            return false;
        }
        bool ok = WriteTo(temp.File) && temp.Finish();
        if (ok && fs::exists(status))
            fs::permissions(temp.Name, status.permissions(), error);
        ok = ok && temp.CommitTo(target);
        if (!ok)
            ShowSaveFailed();
        return ok;
    } catch (const std::bad_alloc&) {
        ShowSaveFailed();
        return false;
    }
}

bool PlayListData::Save() {
    if (FileName[0] == '\0')
        return false;
    return Write();
}
