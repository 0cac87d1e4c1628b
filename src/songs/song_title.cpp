#include "songs/song_title.h"

#include "midi/smf_reader.h"
#include "platform/shell/regular_file.h"
#include "platform/text/utf8.h"

#include <cstdio>
#include <cstring>
#include <new>
#include <string_view>

namespace {

constexpr std::size_t MaxTitle = TitleBufferSize - 1;

// Byte-wise reading of the file, buffered; the scan rarely passes the first few dozen bytes.
class ByteSource {
public:
    explicit ByteSource(std::FILE* file) : File(file) {}

    int Next() {
        if (Pos == End) {
            End = std::fread(Buffer, 1, sizeof Buffer, File);
            Pos = 0;
            if (End == 0) {
                Failed = std::ferror(File) != 0;
                return EOF;
            }
        }
        return Buffer[Pos++];
    }

private:
    std::FILE* File;
    unsigned char Buffer[512];
    std::size_t Pos = 0;
    std::size_t End = 0;

public:
    bool Failed = false; // a read error, not the end of the file
};

// The file name part of path without its extension.
const char* FileNameTitle(const char* path, char* titleBuffer) {
    const char* name = std::strrchr(path, '/');
    name = name ? name + 1 : path;
    const char* dot = std::strrchr(name, '.');
    std::size_t length = dot ? static_cast<std::size_t>(dot - name) : std::strlen(name);
    if (length > MaxTitle)
        length = MaxTitle;
    std::memcpy(titleBuffer, name, length);
    titleBuffer[length] = '\0';
    return titleBuffer;
}

// Reads the text of the event whose type byte was just read: its variable-length length,
// then that many bytes. A text longer than MaxTitle is cut between two characters, so that the
// kept part still decodes as the text it was (UTF-8, or Shift-JIS from files made on Windows).
// Answers the bytes stored.
std::size_t ReadEventText(ByteSource& in, char* titleBuffer) {
    std::size_t length = 0;
    for (int i = 0; i < 4; ++i) {
        const int b = in.Next();
        if (b == EOF)
            return 0;
        length = (length << 7) | static_cast<std::size_t>(b & 0x7F);
        if ((b & 0x80) == 0)
            break;
    }
    // A few bytes past the limit tell whether the character at the cut is whole.
    char text[MaxTitle + 4];
    std::size_t read = 0;
    while (read < length && read < sizeof text) {
        const int b = in.Next();
        if (b == EOF)
            break;
        text[read++] = static_cast<char>(b);
    }
    return Utf8::CopyCut(titleBuffer, TitleBufferSize, std::string_view(text, read));
}

// A title of nothing but spaces (ASCII ones, and the ideographic space in UTF-8 or Shift-JIS)
// shows as a blank strip: it is no title.
bool IsBlank(const char* text) {
    for (const char* p = text; *p != '\0';) {
        if (*p == ' ' || (*p >= '\t' && *p <= '\r'))
            ++p;
        else if (std::strncmp(p, "\xE3\x80\x80", 3) == 0)
            p += 3;
        else if (std::strncmp(p, "\x81\x40", 2) == 0)
            p += 2;
        else
            return false;
    }
    return true;
}

// Whether the byte rule below decides anywhere in bytes: an 0xFF in a length, a delta time or
// an event's data, followed by a byte it takes for a meta type.
bool ByteRuleDecides(std::string_view bytes) {
    bool afterFF = false;
    for (char c : bytes) {
        const auto b = static_cast<unsigned char>(c);
        if (afterFF && b >= 0x01 && b != 0x02)
            return true;
        afterFF = !afterFF && b == 0xFF;
    }
    return false;
}

// The title as the event walk finds it: the first text or track-name meta event, unless a meta
// event of type 0x04 or above comes first.
class TitleEvent : public Midi::SmfVisitor {
public:
    Midi::Step OnEvent(const Midi::SmfEvent& event) {
        if (!event.IsMeta() || event.Type == Midi::MetaType::SequenceNumber ||
            event.Type == Midi::MetaType::Copyright)
            return Midi::Step::Go;
        Found = event.Type == Midi::MetaType::Text || event.Type == Midi::MetaType::TrackName;
        Text = event.Data;
        Offset = event.Offset;
        return Midi::Step::Stop;
    }

    bool Found = false;     // a text was found, else the file name stands in
    std::string_view Text;  // the text's bytes
    std::size_t Offset = 0; // where the event that decided begins
};

// The title from the file's first bytes, when the event walk decides there and the byte rule
// would decide the same: false leaves it to the byte rule.
bool WalkedTitle(std::FILE* file, const char* path, char* titleBuffer) {
    char start[4096];
    const std::size_t size = std::fread(start, 1, sizeof start, file);
    const std::string_view bytes(start, size);
    TitleEvent title;
    if (Midi::WalkSmf(bytes, title, Midi::SmfBytes::Start).End != Midi::SmfEnd::Stopped ||
        ByteRuleDecides(bytes.substr(0, title.Offset)))
        return false;
    // A few bytes past the limit tell whether the character at the cut is whole.
    if (!title.Found ||
        Utf8::CopyCut(titleBuffer, TitleBufferSize, title.Text.substr(0, MaxTitle + 4)) == 0 ||
        IsBlank(titleBuffer))
        FileNameTitle(path, titleBuffer); // an empty text: no later event is looked at
    return true;
}

// The rule of where the title reader stops, on the bytes as they come: at the first 0xFF
// followed by a text or track-name type (the title) or by a type of 0x04 or above (no title),
// wherever in the file that pair stands. Files from before the event reader were read this
// way, and a file that is not read as a MIDI file (cut short, broken, an RMID file, or no MIDI
// file at all) still is.
const char* Scan(std::FILE* file, const char* path, char* titleBuffer) {
    ByteSource in(file);
    bool afterFF = false;
    for (int b = in.Next(); b != EOF; b = in.Next()) {
        if (afterFF && (b == 0x01 || b == 0x03)) {
            if (ReadEventText(in, titleBuffer) > 0 && !IsBlank(titleBuffer))
                return titleBuffer;
            break; // no text to see: the file name stands in, no later event is looked at
        }
        if (afterFF && b >= 0x04)
            break;
        // In a run 0xFF 0xFF the second is the type byte, and it ends the scan above.
        afterFF = !afterFF && b == 0xFF;
    }
    if (in.Failed) { // a folder, or a file the system could not read
        titleBuffer[0] = '\0';
        return titleBuffer;
    }
    return FileNameTitle(path, titleBuffer);
}

} // namespace

const char* ReadSongTitle(const char* path, char* titleBuffer) {
    titleBuffer[0] = '\0';
    titleBuffer[1] = '\0';
    if (path == nullptr)
        return titleBuffer;
    // Only a regular file: a pipe or a device named as a song never holds the display up.
    FileDescriptor opened;
    if (OpenRegularFile(path, opened) != RegularFile::Ok)
        return titleBuffer;
    std::FILE* file = ::fdopen(opened.Get(), "rb");
    if (file == nullptr)
        return titleBuffer;
    opened.Release();
    const char* title = titleBuffer;
    try {
        if (!WalkedTitle(file, path, titleBuffer)) {
            std::rewind(file);
            title = Scan(file, path, titleBuffer);
        }
    } catch (const std::bad_alloc&) {
        titleBuffer[0] = '\0';
    }
    std::fclose(file);
    return title;
}
