// What the player asks of the sequencer service: open a MIDI file on the "sequencer" device,
// play it with a completion notice to a window, pause, close, the text of an error code, and
// the MIDI output that is reset between songs. The service in use is process-wide and can be
// replaced, so a test can put a recording stand-in in its place.
//
// Every operation is called on the UI thread. None throws.
#pragma once

#include "platform/mci/mci.h"
#include "platform/mci/sequencer_settings.h"

#include <cstddef>
#include <cstdint>

class QObject;
namespace Midi {
struct SongWords;
}

class MciService {
public:
    virtual ~MciService() = default;

    // Opens element (a file path) on the device of the given type ("sequencer"). Answers 0 and
    // sets deviceId, or an error code with deviceId left alone. The file is checked here:
    // a file that cannot be played is refused now, never later. Every song starts from the
    // synthesiser's power-on state, with whatever the MIDI output was sent since the last
    // reset: nothing of the song before it is left (programs, controllers, modes, voices).
    virtual MciError Open(const char* deviceType, const char* element, MciDeviceId& deviceId) = 0;
    // Plays from the current position (the start right after Open). Answers 0, and later
    // exactly one MciNotifyEvent reaches notify on the UI thread: successful at the song's last
    // event, aborted when paused or closed first, superseded when another Play replaces this
    // one, failure when playback fails. Nothing reaches a notify object destroyed meanwhile.
    virtual MciError Play(MciDeviceId deviceId, QObject* notify) = 0;
    // Stops the output at once, every channel silent, and keeps the position.
    virtual MciError Pause(MciDeviceId deviceId) = 0;
    // Stops, silences and releases the device; its id is not used again.
    virtual MciError Close(MciDeviceId deviceId) = 0;
    // The open song's length and the point it has played to, in microseconds from its
    // start, by its tempo map. The point stays where a pause left it, and is the length once
    // the song has ended.
    virtual MciError GetTimes(MciDeviceId deviceId, MciSongTimes& times) = 0;
    // Moves the open song to position, in microseconds as GetTimes counts them, and it sounds
    // from there as it would had it played from its start to there: programs, controllers,
    // modes and tempo as the song set them, none of its earlier notes. A playing song plays on
    // from there with its pending notice; a paused one stays paused there. A position at or
    // past the length ends the song as its last event would: a pending play gets its
    // successful notice. Negative positions are the start.
    virtual MciError Seek(MciDeviceId /*deviceId*/, std::int64_t /*position*/) {
        return MCIERR_FAILURE;
    }
    // The open song's tempo as a multiple of its own, from MinRate to MaxRate; every song
    // starts at 1. GetTimes counts the song's time at that rate (at 2, half as long).
    static constexpr double MinRate = 0.5;
    static constexpr double MaxRate = 2.0;
    virtual MciError SetRate(MciDeviceId /*deviceId*/, double /*rate*/) { return MCIERR_FAILURE; }
    virtual double Rate(MciDeviceId /*deviceId*/) const { return 1.0; }
    // The open song's words (read at open, in the song's own code; midi/song_words.h), or null
    // for a song without any; they live as long as the device.
    virtual const Midi::SongWords* SongWords(MciDeviceId /*deviceId*/) const { return nullptr; }
    // The last of those words that its play has reached, -1 before the first. A pause keeps it.
    virtual int CurrentSyllable(MciDeviceId /*deviceId*/) const { return -1; }
    // Writes the error's text, NUL-terminated, into text: at most length bytes with the NUL,
    // cut between characters. False, with a general text, for a code the service does not know.
    virtual bool GetErrorText(MciError error, char* text, unsigned length) = 0;

    // Makes ready, without keeping the caller waiting, what the first song needs (the
    // synthesiser, its SoundFont, the audio output), so that the first Play is as quick as
    // every later one. A call that needs them meanwhile waits for them.
    virtual void PrepareOutput() {}

    // Why the device's last play ended with a failure notice: MCIERR_OUTPUT_LOST when the
    // sound server went away, MCIERR_FAILURE for anything else.
    virtual MciError PlayError(MciDeviceId) { return MCIERR_FAILURE; }

    // Takes the sound source the settings sheet chose, before it is stored: the SoundFonts at
    // once (a song playing goes on, through the new ones once they are read), the volume at
    // once, the audio output between songs. On an error the SoundFonts stay as they were and
    // GetErrorText tells why; the rest is taken all the same.
    virtual MciError ChangeSoundSource(const SequencerSettings& /*settings*/) {
        return MCIERR_NONE;
    }
    // The built-in synthesiser's volume, in percent of its own gain (0 to MaxVolume); set at
    // once, not stored.
    virtual unsigned Volume() const { return SequencerSettings::DefaultVolume; }
    virtual void SetVolume(unsigned /*percent*/) {}

    // The MIDI output that stands for the system's MIDI mapper.
    virtual MciError OpenMidiOutput(MidiOutHandle& handle) = 0;
    // Turns off every note on all 16 channels and releases the sustain pedal. With no song
    // open, the synthesiser is first back in its power-on state (as a song's open leaves it),
    // so that what is sent on the output next is what the next song starts from.
    virtual MciError ResetMidiOutput(MidiOutHandle handle) = 0;
    // Sends one System Exclusive message, whole from its F0 to its F7, on the output.
    virtual MciError SendMidiOutputSysEx(MidiOutHandle handle, const char* message,
                                         std::size_t length) = 0;
    virtual MciError CloseMidiOutput(MidiOutHandle handle) = 0;
};

// Answers the sequencer service to play on, made on its first call. The program chooses it
// (src/program/main.cpp: the FluidSynth service) and hands it down with the player it makes,
// to the device; nothing below the program picks one of its own.
using MciServiceMaker = MciService& (*)();

// The service in use: the one a test gave to SetMciService, or else the one maker answers.
MciService& CurrentMciService(MciServiceMaker maker);

// Puts service in place of every maker's (the caller keeps it alive while it is in place);
// null restores the makers' services. Answers the service that was set before, null for none.
MciService* SetMciService(MciService* service);
