#include "sequencer/reset_file.h"

#include "midi/smf_reader.h"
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

// The System Exclusive events of a Standard MIDI File, in file order; all others are left
// alone.
class SysExEvents : public Midi::SmfVisitor {
public:
    explicit SysExEvents(std::vector<std::string>& messages) : Messages(messages) {}

    Midi::Step OnEvent(const Midi::SmfEvent& event) {
        bool taken = true;
        if (event.Status == Midi::SysExStatus)
            taken = Start(event.Data);
        else if (event.Status == Midi::SysExPacketStatus)
            taken = Continue(event.Data);
        return taken ? Midi::Step::Go : Refuse();
    }

    // A message begun and never ended in its track is a broken file.
    Midi::Step OnTrackEnd(unsigned, std::int64_t) {
        if (Open)
            return Refuse();
        Pending.clear();
        return Midi::Step::Go;
    }

    bool Broken = false;

private:
    Midi::Step Refuse() {
        Broken = true;
        return Midi::Step::Stop;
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

    std::vector<std::string>& Messages;
    std::string Pending;
    bool Open = false;
};

bool ParseSmf(std::string_view smf, std::vector<std::string>& messages) {
    SysExEvents events(messages);
    return Midi::WalkSmf(smf, events).End == Midi::SmfEnd::Done && !events.Broken;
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
