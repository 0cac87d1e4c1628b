// The current play list: a title, the .mdd file it belongs to and up to 512 songs in play
// order, with the reader and writer of the .mdd file.
//
// The file is a row of fields, each followed by the byte 0x02: a fixed header, two marks,
// the title, the song count in decimal, then one path per song. Texts are stored as the bytes
// they hold, with no conversion.
#pragma once

#include "platform/text/max_path.h"
#include "songs/song_data.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

// Why a path cannot be a song of a list.
enum class PathFault {
    None,
    TooLong,     // over PlayListData::MaxPath bytes: cut short it would name another file
    ControlByte, // a byte 0x01 to 0x1F: 0x02 ends a field of the file, and none is a name's
};

class PlayListData {
public:
    static constexpr std::uint32_t Capacity = 512;
    static constexpr std::size_t MaxTitle = 254;
    static constexpr std::size_t MaxPath = MAX_PATH - 1;
    // The biggest file read as a list: 512 songs of the longest path fill about 133 KiB, so
    // anything this big is something else (or a list of another program's, padded).
    static constexpr std::size_t MaxFileSize = 1u << 20;

    // An empty list with no file.
    PlayListData();
    // Takes the file name and loads the list from it; an unreadable file leaves the list
    // empty with FileName set. A name longer than MaxPath is refused: the list stays empty
    // with no file, rather than naming some other file; so is a file that is not a play list
    // (Load), which a later save would otherwise write over.
    explicit PlayListData(const char* fileName);
    ~PlayListData();
    PlayListData(const PlayListData&) = delete;
    PlayListData& operator=(const PlayListData&) = delete;

    const char* GetTitle() const { return Title; }
    // Copies text into Title, cut at MaxTitle bytes without splitting a UTF-8 character.
    bool SetTitle(const char* text);
    // The path of song index, which must be below Count.
    char* GetPath(int index);
    // Whether path can be a song; such a path is stored and read back byte for byte.
    static PathFault CheckPath(std::string_view path);
    // Appends a song. False, with nothing changed, when the list is full or CheckPath finds a
    // fault in the path.
    bool Add(const char* path);
    // Removes song index; false when index is not below Count.
    bool Remove(unsigned index);
    // Exchanges songs i and j, both below Count.
    bool Swap(int i, int j);

    // Whether bytes, the start of a file, are the start of a play list: its fixed header field.
    static bool IsListHeader(std::string_view bytes);
    // That header field, as every list file begins.
    static std::string_view HeaderField();

    // Reads the file named by FileName; false, with nothing changed, when it cannot be opened.
    // Only a regular file of at most MaxFileSize bytes is read: a folder, a pipe, a device or
    // a bigger file is refused, and the user told so, with the file's name. A file that does
    // not begin as a list is refused with a message, and FileName emptied. A file whose last
    // save was cut off is first given its old bytes back (kept_copy.h), and the user told. A
    // count over Capacity loads Capacity songs and tells the user once that the rest were not
    // loaded; SongsNotLoaded says how many there were.
    bool Load();
    // Writes the list to FileName, which keeps its owner, mode and hard links, and is never
    // left half-written: on any failure it stays as it was, the user is told (the file and the
    // reason), and the answer is false. A file the user may not write is not replaced, nor a
    // file that is not a play list. A save that worked sets SongsNotLoaded to 0.
    bool Write();
    // False when the list has no file; otherwise Write.
    bool Save();
    // The whole file as Write puts it on disk.
    std::string FileBytes() const;

    char Title[MaxTitle + 1] = {};
    char FileName[MaxPath + 1] = {};
    std::uint32_t Count = 0;
    std::array<std::unique_ptr<SongData>, Capacity> Songs;
    // True once Load has read the file.
    bool Loaded = false;
    // The songs of the file past Capacity, which the list does not hold: saved to the same
    // file, they would be lost from it.
    std::uint32_t SongsNotLoaded = 0;

private:
    bool LoadFrom(std::string_view bytes);
};
