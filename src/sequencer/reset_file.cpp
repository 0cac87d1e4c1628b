#include "sequencer/reset_file.h"

#include "platform/mci/midi_file.h"
#include "platform/shell/regular_file.h"
#include "res/reset_file_texts.h"

#include <cstdint>

namespace {

constexpr unsigned char SysExStart = 0xF0;
constexpr unsigned char SysExEnd = 0xF7;

unsigned Byte(std::string_view bytes, std::size_t at) {
    return static_cast<unsigned char>(bytes[at]);
}

std::uint32_t Big32(std::string_view bytes, std::size_t at) {
    return (std::uint32_t{Byte(bytes, at)} << 24) | (std::uint32_t{Byte(bytes, at + 1)} << 16) |
           (std::uint32_t{Byte(bytes, at + 2)} << 8) | std::uint32_t{Byte(bytes, at + 3)};
}

// A whole message, F0 ... F7, with only data bytes between; an empty one says nothing and
// is passed over (true, nothing added).
bool TakeMessage(std::string_view message, std::vector<std::string>& messages) {
    if (message.size() < 2 || Byte(message, 0) != SysExStart ||
        Byte(message, message.size() - 1) != SysExEnd)
        return false;
    for (std::size_t i = 1; i + 1 < message.size(); ++i) {
        if (Byte(message, i) >= 0x80)
            return false;
    }
    if (message.size() > 2)
        messages.emplace_back(message);
    return true;
}

// Raw SysEx: F0 ... F7 messages back to back, nothing between or after them.
bool ParseRaw(std::string_view bytes, std::vector<std::string>& messages) {
    std::size_t pos = 0;
    while (pos < bytes.size()) {
        const std::size_t end = bytes.find(static_cast<char>(SysExEnd), pos);
        if (end == std::string_view::npos)
            return false; // cut short
        if (!TakeMessage(bytes.substr(pos, end + 1 - pos), messages))
            return false;
        pos = end + 1;
    }
    return true;
}

// One track chunk's events; only the System Exclusive ones are kept.
class TrackReader {
public:
    TrackReader(std::string_view track, std::vector<std::string>& messages)
        : Track(track), Messages(messages) {}

    bool Read() {
        int runningStatus = -1;
        while (Pos < Track.size()) {
            std::uint32_t delta = 0;
            unsigned status = 0;
            if (!Number(delta) || !Next(status))
                return false;
            if (status < 0x80) {
                if (runningStatus < 0)
                    return false; // a data byte with no status to repeat
                --Pos;
                status = static_cast<unsigned>(runningStatus);
            }
            if (status < 0xF0) {
                runningStatus = static_cast<int>(status);
                const unsigned kind = status & 0xF0;
                if (!SkipData(kind == 0xC0 || kind == 0xD0 ? 1 : 2))
                    return false;
                continue;
            }
            runningStatus = -1;
            std::string_view data;
            if (status == 0xFF) {
                unsigned type = 0;
                if (!Next(type) || !Counted(data))
                    return false;
                if (type == 0x2F)
                    break; // end of track: the rest of the chunk is not read
            } else if (status == SysExStart) {
                if (!Counted(data) || !Start(data))
                    return false;
            } else if (status == SysExEnd) {
                if (!Counted(data) || !Continue(data))
                    return false;
            } else {
                return false; // real-time and common messages have no place in a file
            }
        }
        return !Open; // a message begun and never ended is a broken file
    }

private:
    bool Next(unsigned& value) {
        if (Pos >= Track.size())
            return false;
        value = Byte(Track, Pos++);
        return true;
    }

    // A variable-length number: at most four bytes.
    bool Number(std::uint32_t& value) {
        value = 0;
        for (int i = 0; i < 4; ++i) {
            unsigned byte = 0;
            if (!Next(byte))
                return false;
            value = (value << 7) | (byte & 0x7F);
            if ((byte & 0x80) == 0)
                return true;
        }
        return false;
    }

    bool SkipData(int count) {
        for (int i = 0; i < count; ++i) {
            unsigned data = 0;
            if (!Next(data) || data >= 0x80)
                return false;
        }
        return true;
    }

    // A length and that many bytes, inside the chunk.
    bool Counted(std::string_view& data) {
        std::uint32_t length = 0;
        if (!Number(length) || length > Track.size() - Pos)
            return false;
        data = Track.substr(Pos, length);
        Pos += length;
        return true;
    }

    // F0 and its bytes: a whole message when they end in F7, else the first packet of one
    // that F7 events go on with.
    bool Start(std::string_view data) {
        if (Open)
            return false; // the message before was never ended
        Pending.assign(1, static_cast<char>(SysExStart));
        Pending.append(data);
        return Close();
    }

    // F7 and its bytes: the next packet of an open message, or else an escape, bytes to
    // send as they are; an escape that holds whole messages counts as those messages, any
    // other (a real-time byte, say) is no System Exclusive and is left alone.
    bool Continue(std::string_view data) {
        if (Open) {
            Pending.append(data);
            return Close();
        }
        if (!data.empty() && Byte(data, 0) == SysExStart) {
            std::vector<std::string> escaped;
            if (!ParseRaw(data, escaped))
                return false;
            Messages.insert(Messages.end(), escaped.begin(), escaped.end());
        }
        return true;
    }

    bool Close() {
        Open = Pending.size() < 2 || Byte(Pending, Pending.size() - 1) != SysExEnd;
        return Open || TakeMessage(Pending, Messages);
    }

    std::string_view Track;
    std::vector<std::string>& Messages;
    std::size_t Pos = 0;
    std::string Pending;
    bool Open = false;
};

bool ParseSmf(std::string_view smf, std::vector<std::string>& messages) {
    if (smf.size() < 14 || smf.substr(0, 4) != "MThd")
        return false;
    const std::uint32_t headerLength = Big32(smf, 4);
    if (headerLength < 6 || headerLength > smf.size() - 8)
        return false;
    const unsigned tracks = (Byte(smf, 10) << 8) | Byte(smf, 11);
    std::size_t pos = 8 + headerLength;
    unsigned found = 0;
    while (found < tracks) {
        if (smf.size() - pos < 8)
            return false; // fewer tracks than the header promised
        const std::string_view id = smf.substr(pos, 4);
        const std::uint32_t length = Big32(smf, pos + 4);
        pos += 8;
        if (length > smf.size() - pos)
            return false;
        if (id == "MTrk") {
            if (!TrackReader(smf.substr(pos, length), messages).Read())
                return false;
            ++found;
        }
        pos += length;
    }
    return true;
}

} // namespace

ResetFileContents ParseResetFile(std::string_view bytes) {
    ResetFileContents contents;
    contents.Status = ResetFileStatus::NotResetFile;
    if (bytes.size() > MaxResetFileSize) {
        contents.Status = ResetFileStatus::TooLarge;
        return contents;
    }
    bool parsed = false;
    std::string_view smf = bytes;
    if (MidiFile::IsRmid(bytes))
        parsed = MidiFile::RmidData(bytes, smf) && ParseSmf(smf, contents.Messages);
    else if (bytes.substr(0, 4) == "MThd")
        parsed = ParseSmf(bytes, contents.Messages);
    else if (!bytes.empty() && Byte(bytes, 0) == SysExStart)
        parsed = ParseRaw(bytes, contents.Messages);
    if (!parsed) {
        contents.Messages.clear();
        return contents;
    }
    contents.Status = contents.Messages.empty() ? ResetFileStatus::NoSysEx : ResetFileStatus::Ok;
    return contents;
}

ResetFileContents ReadResetFile(const char* path) {
    ResetFileContents contents;
    if (path == nullptr || *path == '\0')
        return contents;
    // Only a regular file: a named pipe must not hold the player up, nor a device feed it for
    // ever.
    std::string bytes;
    switch (ReadWholeFile(path, MaxResetFileSize, bytes)) {
    case RegularFile::Ok:
        return ParseResetFile(bytes);
    case RegularFile::Missing:
        contents.Status = ResetFileStatus::Missing;
        break;
    case RegularFile::TooLarge:
        contents.Status = ResetFileStatus::TooLarge;
        break;
    case RegularFile::NotRegular:
    case RegularFile::Unreadable:
        contents.Status = ResetFileStatus::Unreadable;
        break;
    }
    return contents;
}

std::string DescribeResetFile(const ResetFileContents& contents) {
    switch (contents.Status) {
    case ResetFileStatus::Ok:
        return ResetFileTexts::CountBefore + std::to_string(contents.Messages.size()) +
               ResetFileTexts::CountAfter;
    case ResetFileStatus::Missing:
        return ResetFileTexts::Missing;
    case ResetFileStatus::Unreadable:
        return ResetFileTexts::Unreadable;
    case ResetFileStatus::TooLarge:
        return ResetFileTexts::TooLarge;
    case ResetFileStatus::NotResetFile:
        return ResetFileTexts::NotResetFile;
    case ResetFileStatus::NoSysEx:
        return ResetFileTexts::NoSysEx;
    }
    return ResetFileTexts::Unreadable;
}
