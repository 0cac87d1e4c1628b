// The sequencer device: plays one MIDI file at a time on the sequencer service, with a
// completion notice to NotifyWindow, and resets the MIDI output between songs. It keeps the
// state of its one device (open, paused) and tells of device errors in warnings owned by
// NotifyWindow, captioned with the file's path, that never hold the music up (SongNotices).
//
// All calls come from the UI thread; the notice arrives there too, as an MciNotifyEvent.
#pragma once

#include "platform/mci/mci.h"
#include "platform/mci/mci_service.h"
#include "platform/text/max_path.h"
#include "sequencer/song_notices.h"

#include <cstddef>
#include <cstdint>
#include <memory>

class QWidget;

class TMIDI {
public:
    static constexpr std::size_t PathBufferSize = MAX_PATH;

    // Plays on the service that service answers (made at the first song that needs it).
    TMIDI(QWidget* notifyWindow, MciServiceMaker service);
    // Closes the device. Virtual so that a derived device is closed and freed whole.
    virtual ~TMIDI();
    TMIDI(const TMIDI&) = delete;
    TMIDI& operator=(const TMIDI&) = delete;

    // Opens file on the sequencer and starts playback with a notice to window. Answers the
    // error code, 0 for success. IsOpen is left alone.
    virtual MciError OpenAndPlay(QWidget* window, const char* file);
    // Plays on from the current position, with a notice to NotifyWindow.
    virtual bool Resume();
    // Opens and plays FileName unless a song is open; true when it plays.
    virtual bool Play();
    // Copies file into FileName (also when Play then refuses) and answers Play. A path that
    // does not fit FileName is refused with a warning, never cut into another path.
    virtual bool PlayFile(const char* file);
    // Closes an open device; nothing when none is open.
    virtual void Close();
    // Pauses, or resumes when paused; answers the new IsPaused. IsOpen is not tested.
    virtual bool Pause();
    // An open song from its beginning again.
    virtual void Restart();
    // Turns off every note on the MIDI output. Independent of the device and of all fields.
    virtual void ResetOutput();
    // Sends the System Exclusive messages of the reset file at path on the MIDI output, in
    // file order; after ResetOutput, before the song. The file is read anew each time (the
    // user may change it between songs). One that cannot be used sends nothing and is told
    // in a warning box, once in the life of this device (so once a run), never once a song.
    virtual void SendResetFile(const char* path);

    // The warnings of a run of starts wait until ShowNotices, which shows them in one box:
    // the player holds them while it passes over songs that cannot be played, and shows
    // them once the song that plays has started.
    void HoldNotices() { Notices.Hold(); }
    void ShowNotices() { Notices.Show(); }

    // Has the service make ready what the first song needs, on a thread of its own.
    void PrepareOutput();

    // After a failure notice, while the song is open: why its play failed.
    MciError PlayError() const;
    // That reason's text in a warning box captioned with the song's path.
    void ShowPlayError(MciError error);

    // The open song's length and how far it has played, in microseconds (the point holds
    // while paused). False, times left alone, with no song open or none the service can time.
    bool GetTimes(MciSongTimes& times) const;
    // Moves the open song to position (microseconds, as GetTimes counts them); a playing song
    // plays on from there, a paused one stays paused there, and a position past the end ends
    // it with its completion notice. False with no song open or one the service cannot move.
    bool Seek(std::int64_t position);
    // The open song's tempo as a multiple of its own (MciService::MinRate to MaxRate); false
    // with no song open or a rate out of that range. Every song starts at 1.
    bool SetRate(double rate);
    double Rate() const;
    // The open song's words (midi/song_words.h), null with no song open or one without
    // words; and the last syllable its play has reached, -1 before the first.
    const Midi::SongWords* SongWords() const;
    int CurrentSyllable() const;

    // The song's title (or file name) read from path into TitleBuffer; empty when the file
    // cannot be read. Valid until the next call.
    const char* GetSongTitle(const char* path);

    QWidget* const NotifyWindow;
    bool IsOpen = false;   // from a successful start of playback until Close
    bool IsPaused = false; // flipped by every Pause, cleared by Close
    MciDeviceId DeviceId = 0;
    const std::unique_ptr<char[]> FileName;    // PathBufferSize bytes, NUL-terminated
    const std::unique_ptr<char[]> TitleBuffer; // PathBufferSize bytes, NUL-terminated
    bool ResetFileWarned = false;              // the reset file's warning has been shown
    SongNotices Notices;
    const MciServiceMaker ServiceMaker;

private:
    MciService& Service() const { return CurrentMciService(ServiceMaker); }
    // The service's text for error, in a warning box captioned caption.
    void ShowError(MciError error, const char* caption);
};
