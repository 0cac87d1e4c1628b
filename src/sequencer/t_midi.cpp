/*
 * Plays one song at a time by turning calls into requests to the service that ServiceMaker yields,
 * naming the song by DeviceId. A start runs from PlayFile, which fills FileName, through Play,
 * which refuses while IsOpen is set, to OpenAndPlay, which opens the device and starts it. The
 * calls for times, position, tempo and words test IsOpen first and answer a neutral value without
 * a song. Device errors also go to Notices as text, so nothing here waits for the user to answer a
 * box.
 */
#include "sequencer/t_midi.h"

#include "platform/mci/mci_service.h"
#include "res/reset_file_texts.h"
#include "res/texts.h"
#include "sequencer/reset_file.h"
#include "songs/song_title.h"

#include <QWidget>

#include <cstring>
#include <string>

// ReadSongTitle gets only a pointer, with no size, so the two constants must agree or it could
// write past the buffer's end.
static_assert(TMIDI::PathBufferSize == TitleBufferSize, "the title reader fills TitleBuffer");

TMIDI::TMIDI(QWidget* notifyWindow, MciServiceMaker service)
    : NotifyWindow(notifyWindow), FileName(new char[PathBufferSize]()),
      TitleBuffer(new char[PathBufferSize]()), Notices(notifyWindow), ServiceMaker(service) {}

TMIDI::~TMIDI() {
    // A virtual call from a destructor stays in this class: this runs TMIDI's Close, even where a
    // derived class overrides it.
    Close();
}

void TMIDI::ShowError(MciError error, const char* caption) {
    char text[MciErrorTextLength] = {};
    Service().GetErrorText(error, text, MciErrorTextLength);
    // True marks the entry as a song's, so among several it is counted and its caption, the path,
    // is listed in the details.
    Notices.Add(text, caption ? caption : "", true);
}

void TMIDI::PrepareOutput() {
    Service().PrepareOutput();
}

MciError TMIDI::PlayError() const {
    return Service().PlayError(DeviceId);
}

void TMIDI::ShowPlayError(MciError error) {
    ShowError(error, FileName.get());
}

MciError TMIDI::OpenAndPlay(QWidget* window, const char* file) {
    MciService& service = Service();
    MciDeviceId opened = 0;
    const MciError openError = service.Open("sequencer", file, opened);
    if (openError != MCIERR_NONE) {
        ShowError(openError, file);
        return openError;
    }
    DeviceId = opened;
    const MciError playError = service.Play(DeviceId, window);
    // The device is open here but IsOpen is still false, so Close would pass over it; it has to be
    // closed directly.
    if (playError != MCIERR_NONE) {
        ShowError(playError, file);
        service.Close(DeviceId);
        return playError;
    }
    return MCIERR_NONE;
}

bool TMIDI::Resume() {
    MciService& service = Service();
    const MciError error = service.Play(DeviceId, NotifyWindow);
    if (error == MCIERR_NONE)
        return true;
    ShowError(error, FileName.get());
    service.Close(DeviceId);
    return false;
}

bool TMIDI::Play() {
    if (IsOpen)
        return false;
    if (OpenAndPlay(NotifyWindow, FileName.get()) != MCIERR_NONE)
        return false;
    IsOpen = true;
    return true;
}

bool TMIDI::PlayFile(const char* file) {
    const char* path = file ? file : "";
    const std::size_t length = std::strlen(path);
    // The longest path that fits has PathBufferSize - 1 bytes, since the NUL needs the last one.
    if (length >= PathBufferSize) {
        // Cut short, the path would name some other file, which might even exist.
        std::memcpy(FileName.get(), path, PathBufferSize - 1);
        FileName[PathBufferSize - 1] = '\0';
        // With a song open the refusal is silent, just as Play's is.
        if (IsOpen)
            return false;
        ShowError(MCIERR_PATH_TOO_LONG, path);
        return false;
    }
    std::memcpy(FileName.get(), path, length + 1);
    return Play();
}

void TMIDI::Close() {
    if (!IsOpen)
        return;
    IsOpen = false;
    IsPaused = false;
    Service().Close(DeviceId);
}

bool TMIDI::GetTimes(MciSongTimes& times) const {
    if (!IsOpen)
        return false;
    // Filled apart from times, so a failed query leaves the caller's values as they were.
    MciSongTimes asked;
    if (Service().GetTimes(DeviceId, asked) != MCIERR_NONE)
        return false;
    times = asked;
    return true;
}

bool TMIDI::Seek(std::int64_t position) {
    return IsOpen && Service().Seek(DeviceId, position) == MCIERR_NONE;
}

bool TMIDI::SetRate(double rate) {
    return IsOpen && Service().SetRate(DeviceId, rate) == MCIERR_NONE;
}

double TMIDI::Rate() const {
    return IsOpen ? Service().Rate(DeviceId) : 1.0;
}

const Midi::SongWords* TMIDI::SongWords() const {
    return IsOpen ? Service().SongWords(DeviceId) : nullptr;
}

int TMIDI::CurrentSyllable() const {
    return IsOpen ? Service().CurrentSyllable(DeviceId) : -1;
}

bool TMIDI::Pause() {
    const bool wasPaused = IsPaused;
    if (wasPaused)
        Resume();
    else
        Service().Pause(DeviceId);
    IsPaused = !wasPaused;
    return IsPaused;
}

void TMIDI::Restart() {
    if (!IsOpen)
        return;
    // Close must come first, as Play refuses while IsOpen is set. FileName survives it and names
    // the song to open again; IsPaused is cleared, so a paused song restarts playing.
    Close();
    Play();
}

void TMIDI::ResetOutput() {
    MciService& service = Service();
    MidiOutHandle output = 0;
    if (service.OpenMidiOutput(output) != MCIERR_NONE)
        return;
    service.ResetMidiOutput(output);
    service.CloseMidiOutput(output);
}

void TMIDI::SendResetFile(const char* path) {
    const ResetFileContents contents = ReadResetFile(path);
    if (contents.Status != ResetFileStatus::Ok) {
        if (!ResetFileWarned) {
            ResetFileWarned = true;
            const std::string text = std::string(ResetFileTexts::CannotUse) +
                                     ResetFileTexts::ReasonBefore + DescribeResetFile(contents) +
                                     ResetFileTexts::ReasonAfter + "\n" + (path ? path : "") +
                                     "\n" + ResetFileTexts::Playing;
            // False keeps this text whole when it shares a box with songs, which are only counted
            // there.
            Notices.Add(text, Texts::AppName, false);
        }
        // Leaves before the output is opened, on later failures too, when no warning is added.
        return;
    }
    MciService& service = Service();
    MidiOutHandle output = 0;
    if (service.OpenMidiOutput(output) != MCIERR_NONE)
        return;
    for (const std::string& message : contents.Messages)
        service.SendMidiOutputSysEx(output, message.data(), message.size());
    service.CloseMidiOutput(output);
}

const char* TMIDI::GetSongTitle(const char* path) {
    return ReadSongTitle(path, TitleBuffer.get());
}
