// The words of the sequencer service: device ids, error codes, the completion notice's
// codes and the message that carries it, in the shape the player's classes expect of a
// media-control layer.
#pragma once

#include <cstdint>

// Names one open device. Never 0, and not handed out twice in one run.
using MciDeviceId = std::uint32_t;
// Names one open MIDI output.
using MidiOutHandle = std::uint32_t;

// A song's length and the point it has played to, in microseconds from its start.
struct MciSongTimes {
    std::int64_t Length = 0;
    std::int64_t Position = 0;
};

// Error codes; 0 is success. The texts are the service's own (MciService::GetErrorText).
using MciError = std::uint32_t;
inline constexpr MciError MCIERR_NONE = 0;
inline constexpr MciError MCIERR_BASE = 256;
inline constexpr MciError MCIERR_FILE_NOT_FOUND = MCIERR_BASE + 1;
inline constexpr MciError MCIERR_FILE_UNREADABLE = MCIERR_BASE + 2;
inline constexpr MciError MCIERR_NOT_MIDI_FILE = MCIERR_BASE + 3;
inline constexpr MciError MCIERR_UNSUPPORTED_MIDI_FILE = MCIERR_BASE + 4;
inline constexpr MciError MCIERR_PATH_TOO_LONG = MCIERR_BASE + 5;
inline constexpr MciError MCIERR_NO_SOUNDFONT = MCIERR_BASE + 6;
inline constexpr MciError MCIERR_NO_AUDIO_OUTPUT = MCIERR_BASE + 7;
inline constexpr MciError MCIERR_UNKNOWN_DEVICE_TYPE = MCIERR_BASE + 8;
inline constexpr MciError MCIERR_INVALID_DEVICE_ID = MCIERR_BASE + 9;
inline constexpr MciError MCIERR_FAILURE = MCIERR_BASE + 10;
inline constexpr MciError MCIERR_BAD_SOUNDFONT = MCIERR_BASE + 11;
// The sound server that the song played through went away while it played.
inline constexpr MciError MCIERR_OUTPUT_LOST = MCIERR_BASE + 12;
// The MIDI port the settings name cannot be opened, or went away while a song played; the
// text says which and names the port.
inline constexpr MciError MCIERR_MIDI_PORT = MCIERR_BASE + 13;

// The longest error text, in bytes with its terminating NUL, that callers ask for.
inline constexpr unsigned MciErrorTextLength = 255;

// The message id of the completion notice, for a window layer that dispatches by number.
inline constexpr unsigned MM_MCINOTIFY = 0x3B9;

// Completion notice codes: exactly one per play.
inline constexpr unsigned MCI_NOTIFY_SUCCESSFUL = 1; // the song reached its last event
inline constexpr unsigned MCI_NOTIFY_SUPERSEDED = 2; // another play replaced this one
inline constexpr unsigned MCI_NOTIFY_ABORTED = 4;    // paused or closed before the end
inline constexpr unsigned MCI_NOTIFY_FAILURE = 8;    // playback failed
