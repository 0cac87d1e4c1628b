/*
 * Turns an error code into text in two steps: a lookup gives the fixed words, then the writer
 * appends the detail for the codes that use it and cuts the result to the caller's buffer.
 */
#include "platform/mci/mci_error_text.h"

#include "platform/text/utf8.h"
#include "res/mci_texts.h"

#include <cstring>
#include <string>

namespace {

const char* TextOf(MciError error) {
    switch (error) {
    case MCIERR_FILE_NOT_FOUND:
        return MciTexts::FileNotFound;
    case MCIERR_FILE_UNREADABLE:
        return MciTexts::FileUnreadable;
    case MCIERR_NOT_MIDI_FILE:
        return MciTexts::NotMidiFile;
    case MCIERR_UNSUPPORTED_MIDI_FILE:
        return MciTexts::UnsupportedMidiFile;
    case MCIERR_PATH_TOO_LONG:
        return MciTexts::PathTooLong;
    case MCIERR_NO_SOUNDFONT:
        return MciTexts::NoSoundFont;
    case MCIERR_BAD_SOUNDFONT:
        return MciTexts::SoundFontUnloadable;
    case MCIERR_NO_AUDIO_OUTPUT:
        return MciTexts::NoAudioOutput;
    case MCIERR_OUTPUT_LOST:
        return MciTexts::OutputLost;
    case MCIERR_MIDI_PORT:
        return ""; // the port's own text, in the detail
    case MCIERR_UNKNOWN_DEVICE_TYPE:
        return MciTexts::UnknownDeviceType;
    case MCIERR_INVALID_DEVICE_ID:
        return MciTexts::InvalidDeviceId;
    case MCIERR_FAILURE:
        return MciTexts::Failure;
    default:
        // Null, unlike the empty text of MCIERR_MIDI_PORT, marks a code as unknown; MCIERR_NONE
        // (0) ends here too.
        return nullptr;
    }
}

} // namespace

bool WriteMciErrorText(MciError error, std::string_view detail, char* text, unsigned length) {
    const char* known = TextOf(error);
    std::string full = known ? known : MciTexts::UnknownError;
    // Any other code drops detail, so text left over from an earlier failure does not show up in
    // it.
    if (error == MCIERR_NO_SOUNDFONT || error == MCIERR_BAD_SOUNDFONT || error == MCIERR_MIDI_PORT)
        full.append(detail);
    // Without a buffer nothing is written, but the result still tells whether the code is known.
    if (text != nullptr && length > 0)
        Utf8::CopyCut(text, length, full);
    return known != nullptr;
}
