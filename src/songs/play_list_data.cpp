#include "songs/play_list_data.h"

#include "platform/shell/kept_copy.h"
#include "platform/shell/regular_file.h"
#include "platform/shell/whole_file_write.h"
#include "platform/text/utf8.h"
#include "res/texts.h"
#include "songs/field_reader.h"
#include "songs/song_messages.h"
#include "songs/write_fault_text.h"

#include <cerrno>
#include <cstring>
#include <new>
#include <string>

namespace {

// "Sonavert(仮称) ver0.1 bata" in Shift-JIS: every file starts with these bytes.
constexpr char Header[] = "Sonavert(\x89\xBC\x8F\xCC) ver0.1 bata";
constexpr char Mark[] = "0987873";
constexpr char Terminator = static_cast<char>(FieldReader::Terminator);
constexpr char HeaderBytes[] = "Sonavert(\x89\xBC\x8F\xCC) ver0.1 bata\x02";
// A count is taken up to this; no file holds more songs than that.
constexpr std::uint64_t MaxCount = 1u << 30;

// The song count field: leading white space, an optional sign, then decimal digits up to the
// first other byte. No digits give 0; a negative count gives no songs and a count beyond the
// capacity gives the songs the list can hold, with tooMany set and claimed the count it says.
std::uint32_t ParseCount(const char* field, bool& tooMany, std::uint64_t& claimed) {
    const char* p = field;
    while (*p == ' ' || (*p >= '\t' && *p <= '\r'))
        ++p;
    bool negative = false;
    if (*p == '+' || *p == '-')
        negative = *p++ == '-';
    std::uint64_t count = 0;
    for (; *p >= '0' && *p <= '9'; ++p) {
        count = count * 10 + static_cast<std::uint64_t>(*p - '0');
        if (count > MaxCount)
            count = MaxCount + 1; // stays big; no overflow on long digit runs
    }
    tooMany = !negative && count > PlayListData::Capacity;
    claimed = negative ? 0 : count;
    if (negative)
        return 0;
    return tooMany ? PlayListData::Capacity : static_cast<std::uint32_t>(count);
}

void PutField(std::string& bytes, std::string_view text) {
    bytes += text;
    bytes += Terminator;
}

void ShowSaveFailed(const char* file, const WriteResult& result) {
    const std::string text = WriteFaultText(Texts::DataFileSaveFailed, file, result);
    ShowSongMessage(text.c_str(), Texts::CaptionError, SongMessageIcon::Error);
}

// A file whose last save was cut off: its old bytes are back, or could not be put back.
void TellRestored(const char* file, KeptCopyCheck check) {
    if (check == KeptCopyCheck::Nothing)
        return;
    const bool restored = check == KeptCopyCheck::Restored;
    const std::string text =
        std::string(restored ? Texts::ListRestored : Texts::ListNotRestored) + "\n" + file;
    ShowSongMessage(text.c_str(), Texts::AppName,
                    restored ? SongMessageIcon::Warning : SongMessageIcon::Error);
}

} // namespace

PlayListData::PlayListData() = default;

PlayListData::PlayListData(const char* fileName) {
    if (fileName == nullptr || std::strlen(fileName) > MaxPath)
        return;
    Utf8::CopyCut(FileName, sizeof FileName, fileName);
    Load();
}

PlayListData::~PlayListData() = default;

bool PlayListData::SetTitle(const char* text) {
    const std::string_view bytes = text ? text : "";
    Utf8::CopyCut(Title, sizeof Title, bytes);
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

PathFault PlayListData::CheckPath(std::string_view path) {
    if (path.size() > MaxPath)
        return PathFault::TooLong;
    for (const char c : path) {
        if (c >= '\x01' && c <= '\x1F')
            return PathFault::ControlByte;
    }
    return PathFault::None;
}

bool PlayListData::Add(const char* path) {
    if (Count >= Capacity || path == nullptr)
        return false;
    const std::size_t length = std::strlen(path);
    if (CheckPath(std::string_view(path, length)) != PathFault::None)
        return false;
    try {
        auto song = std::make_unique<SongData>();
        Utf8::CopyCut(song->Path, sizeof song->Path, std::string_view(path, length));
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

bool PlayListData::IsListHeader(std::string_view bytes) {
    return bytes.substr(0, HeaderField().size()) == HeaderField();
}

std::string_view PlayListData::HeaderField() {
    return {HeaderBytes, sizeof HeaderBytes - 1};
}

bool PlayListData::Load() {
    TellRestored(FileName, RestoreInterruptedWrite(FileName));
    std::string bytes;
    RegularFile read = RegularFile::Unreadable;
    try {
        read = ReadWholeFile(FileName, MaxFileSize, bytes);
    } catch (const std::bad_alloc&) {
        ShowSongMessage(Texts::DataReadFailed, Texts::CaptionError, SongMessageIcon::Error);
        return false;
    }
    switch (read) {
    case RegularFile::Ok:
        break;
    case RegularFile::NotRegular:
        ShowSongMessage(Texts::ListNotRegularFile, FileName, SongMessageIcon::Warning);
        return false;
    case RegularFile::TooLarge:
        ShowSongMessage(Texts::ListFileTooLarge, FileName, SongMessageIcon::Warning);
        return false;
    case RegularFile::Missing:
    case RegularFile::Unreadable:
        return false;
    }
    // Not a list, or nothing at all: refused, and not kept as the list's file, so that no
    // save writes over it.
    if (!IsListHeader(bytes)) {
        const std::string caption = FileName;
        FileName[0] = '\0';
        ShowSongMessage(Texts::NotAPlayList, caption.c_str(), SongMessageIcon::Warning);
        return false;
    }
    const bool loaded = LoadFrom(bytes);
    Loaded = loaded;
    return loaded;
}

bool PlayListData::LoadFrom(std::string_view bytes) {
    try {
        auto reader = std::make_unique<FieldReader>(bytes);
        char field[FieldReader::MaxField + 1];
        // The header was checked by Load; the two marks are not: files with other texts there
        // load the same way.
        for (int i = 0; i < 3; ++i)
            reader->Next(field);
        reader->Next(field);
        SetTitle(field);
        reader->Next(field);
        bool tooMany = false;
        std::uint64_t claimed = 0;
        const std::uint32_t wanted = ParseCount(field, tooMany, claimed);
        for (std::uint32_t i = 0; i < wanted; ++i) {
            auto song = std::make_unique<SongData>();
            reader->Next(song->Path);
            Songs[i] = std::move(song);
            Count = i + 1;
        }
        // The songs past the capacity are not in the list, and the next save would drop
        // them: the user hears of it now, and the save asks first. Those the file really
        // holds are counted, not what its count says.
        for (std::uint64_t i = wanted; tooMany && i < claimed && !reader->AtEndOfFile(); ++i) {
            reader->Next(field);
            ++SongsNotLoaded;
        }
        if (tooMany)
            ShowSongMessage(Texts::ListTooLong, Texts::AppName, SongMessageIcon::Warning);
    } catch (const std::bad_alloc&) {
        // Count already agrees with the songs that were read.
        ShowSongMessage(Texts::DataReadFailed, Texts::CaptionError, SongMessageIcon::Error);
        return false;
    }
    return true;
}

std::string PlayListData::FileBytes() const {
    std::string bytes;
    bytes.reserve(64 + std::strlen(Title) + Count * 64);
    PutField(bytes, Header);
    PutField(bytes, Mark);
    PutField(bytes, Mark);
    PutField(bytes, Title);
    PutField(bytes, std::to_string(Count));
    for (std::uint32_t i = 0; i < Count; ++i)
        PutField(bytes, Songs[i] ? Songs[i]->Path : "");
    return bytes;
}

bool PlayListData::Write() {
    try {
        const WriteResult result = WriteWholeFile(FileName, FileBytes(), HeaderField());
        switch (result.Outcome) {
        case WholeFileWrite::Written:
            SongsNotLoaded = 0;
            return true;
        case WholeFileWrite::CannotOpen: {
            const std::string text = WriteFaultText(Texts::DataFileOpenFailed, FileName, result);
            ShowSongMessage(text.c_str(), Texts::CaptionFileError, SongMessageIcon::Warning);
            return false;
        }
        case WholeFileWrite::NotReplaced: {
            const std::string text = std::string(Texts::NotAPlayListNotSaved) + "\n" + FileName;
            ShowSongMessage(text.c_str(), Texts::CaptionFileError, SongMessageIcon::Warning);
            return false;
        }
        case WholeFileWrite::Failed:
            ShowSaveFailed(FileName, result);
            return false;
        }
    } catch (const std::bad_alloc&) {
    }
    ShowSaveFailed(FileName, WriteResult{WholeFileWrite::Failed, WriteFault::System, ENOMEM});
    return false;
}

bool PlayListData::Save() {
    if (FileName[0] == '\0')
        return false;
    return Write();
}
