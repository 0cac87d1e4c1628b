// The sequencer service on FluidSynth: each open device is a FluidSynth player on the one
// synthesiser of the process (FluidEngine).
//
// The end of a song is seen by the player's tick callback on the audio thread, the moment
// the current tick reaches the song's total: the player's own end state comes seconds
// later, and never for a song that ends on a held note. Each play carries a serial number
// that is taken exactly once (atomically) by whoever ends it first: the audio thread at
// the song's end, or the UI thread on a pause, close or new play (EndPendingPlay). The one
// that took it posts the play's one notice through the NoticeRelay.
//
// The audio output runs only while there is something to hear. Whenever playing may have
// ended (a pause, a close, a notice), a timer is set; when it runs out with nothing playing
// and the output quiet, the audio driver is stopped, which leaves the CPU and the sound
// device alone. The next open or play starts it again, on a synthesiser that kept its state.
//
// When the settings name a MIDI port, the songs play there (fluid_mci_service_port.cpp): the
// player still times the song, clocked by the silent output, and hands its events to us
// instead of to the synthesiser, which sounds nothing. Who calls the service never knows.
#pragma once

#include "midi/chase.h"
#include "platform/mci/fluid_engine.h"
#include "platform/mci/mci_service.h"
#include "platform/mci/notice_relay.h"
#include "platform/mci/player_events.h"
#include "platform/mci/port_output.h"
#include "platform/mci/sequencer_settings.h"
#include "platform/mci/smf_check.h"
#include "platform/mci/syllable_clock.h"
#include "platform/mci/ui_wake.h"

#include <QTimer>

#include <atomic>
#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <span>
#include <string>
#include <thread>
#include <vector>

class FluidMciService final : public MciService, private FluidEngine::RenderClient {
public:
    explicit FluidMciService(std::string settingsKeyPath = SequencerSettingsKeyPath);
    ~FluidMciService() override;
    FluidMciService(const FluidMciService&) = delete;
    FluidMciService& operator=(const FluidMciService&) = delete;

    // The process's service, made on first use on the UI thread. When the Qt application
    // object goes away it takes the service down with it (players, audio thread, synth).
    static FluidMciService& Instance();

    MciError Open(const char* deviceType, const char* element, MciDeviceId& deviceId) override;
    MciError Play(MciDeviceId deviceId, QObject* notify) override;
    MciError Pause(MciDeviceId deviceId) override;
    MciError Close(MciDeviceId deviceId) override;
    MciError GetTimes(MciDeviceId deviceId, MciSongTimes& times) override;
    MciError Seek(MciDeviceId deviceId, std::int64_t position) override;
    MciError SetRate(MciDeviceId deviceId, double rate) override;
    double Rate(MciDeviceId deviceId) const override;
    const Midi::SongWords* SongWords(MciDeviceId deviceId) const override;
    int CurrentSyllable(MciDeviceId deviceId) const override;
    bool GetErrorText(MciError error, char* text, unsigned length) override;
    MciError PlayError(MciDeviceId deviceId) override;
    void PrepareOutput() override;
    MciError OpenMidiOutput(MidiOutHandle& handle) override;
    MciError ResetMidiOutput(MidiOutHandle handle) override;
    MciError SendMidiOutputSysEx(MidiOutHandle handle, const char* message,
                                 std::size_t length) override;
    MciError CloseMidiOutput(MidiOutHandle handle) override;
    MciError ChangeSoundSource(const SequencerSettings& settings) override;
    unsigned Volume() const override;
    void SetVolume(unsigned percent) override;

    // For tests and measures.
    FluidEngine& Engine() { return Sound; }
    // Opens the bytes of a song as they are, without the file check, to see how the service
    // meets a song that the player cannot read.
    MciError OpenUnchecked(const std::string& smf, MciDeviceId& deviceId);
    // The device's tick as the audio thread last saw it; -1 before the first, or no device.
    int CurrentTick(MciDeviceId deviceId) const;
    // Closes every device and stops the engine; the next open starts it again.
    void Shutdown();
    // For measures: false opens songs as before there was a clean start, on whatever the
    // song before left.
    void SetCleanStarts(bool on) { CleanStarts = on; }
    // How long the output goes on after playing ended before it is stopped, in milliseconds.
    void SetSleepDelay(int milliseconds) { SleepDelay = milliseconds; }
    // For measures: how long the last seek held RenderLock, in seconds.
    double LastSeekHeld() const { return SeekHeld; }
    // The audio output is stopped for want of anything to play, the SoundFont still loaded.
    bool OutputAsleep() const { return Sound.Asleep(); }
    // How the MIDI port the settings name is opened; the system's by default.
    void SetPortOpener(MidiOut::PortOpener opener) { PortOpener = std::move(opener); }
    // Messages waiting for the MIDI port; 0 without one.
    std::size_t PortWaiting();

private:
    struct Song {
        FluidMciService* Service = nullptr;
        MciDeviceId Id = 0;
        fluid_player_t* Player = nullptr;
        std::atomic<std::uint64_t> PendingSerial{0}; // the play awaiting its notice, or 0
        std::atomic<int> LastTick{-1};
        // The song's last tick, from its bytes at open: the player's own count walks every
        // event of the song, too slow for the tick callback.
        int TotalTicks = 0;
        SmfCheck::TempoMap Tempo;          // from the bytes at open, for the song's times
        MciError Failure = MCIERR_FAILURE; // why the last failure notice was sent
        Midi::SongWords Words;             // from the bytes at open
        SyllableClock Syllables;           // which of the words the player has reached
        // For the seek: the song's state at any tick, made at open; the bytes, for a player
        // made anew; the tick of the player's own last tick callback (it calls back only when
        // its tick changes); while a seek is carried out, the player's replay of the events
        // before the target is held back, and the tick whose notes are then struck, or -1
        // (holding RenderLock); the tempo multiplier.
        std::unique_ptr<Midi::Chase> Chase;
        std::string Bytes;
        std::atomic<int> PlayerTick{-1};
        bool HoldBack = false;
        int HoldTick = 0;
        double Rate = 1.0;
        // Paused while the output held some of the song rendered but not yet heard: where the
        // sound stopped, in microseconds of the song, for the next play to go on from; -1 when
        // the player is there itself. UI thread.
        std::int64_t ResumeAt = -1;
        // While a MIDI port plays: the song's events as the port's bytes, and, under
        // RenderLock, a play that waits for the port to be ready, and the silencing due at the
        // song's end.
        std::unique_ptr<MidiOut::PlayerEvents> Events;
        bool StartWaiting = false;
        bool AllOffDue = false;
        // Not started, or stopped by us: what the player sends then is its own silencing
        // as it stops, which the port has had from us already.
        bool Stopped = true;
    };

    MciError StartEngine();
    // UI thread: waits for the preparation's thread, if one runs, and takes the engine back.
    void FinishPreparing();
    Song* Find(MciDeviceId deviceId) const;
    // Ends the song's pending play, if any, with code; called holding RenderLock.
    void EndPendingPlay(Song& song, unsigned code);
    // Stops the player and silences every channel at once, with fade after a fade of a few
    // milliseconds; called holding RenderLock.
    void Silence(Song& song, bool fade = false);
    // Puts the synthesiser back in its power-on state, the SoundFont kept; holding RenderLock.
    void CleanStart();
    void Rendered() override;
    static int OnTick(void* data, int tick);
    // Audio thread: every event the player sends, on to the synthesiser or the port.
    static int OnEvent(void* data, fluid_midi_event_t* event);
    // Holding RenderLock: the player's replay of what comes before its target is held back
    // while it carries out its seek (every event it sends is dropped), and ended once it has
    // (OnTick), with the notes at strikeTick struck then (none for -1).
    void HoldReplay(Song& song, int strikeTick);
    void EndHold(Song& song);
    // Makes the song's player, with our callbacks and the song's tempo multiplier; holding
    // RenderLock. False when FluidSynth cannot.
    bool MakePlayer(Song& song);
    // The seek's steps, holding RenderLock: the song's state sent as messages, and the player
    // moved to tick with its own replay of what comes before held back; with strike, the
    // notes at the tick are struck once it is there.
    void ApplyMessages(const std::vector<std::string>& messages);
    void MovePlayer(Song& song, int tick, bool strike);
    // UI thread: the song moved to songTime, in microseconds of the song (its own tempo),
    // playing or not as it was; past its end it ends.
    void SeekSongTime(Song& song, double songTime);
    void SeekToEnd(Song& song);
    // UI thread, after a pause that left unheard frames rendered: the song's place (its
    // position, its words) is put back where the sound stopped, and the next play goes on
    // from there.
    void KeepHeardPlace(Song& song, std::int64_t unheard);
    // At open: the song's words, and the clock the tick callback moves on through them.
    static void ReadWords(Song& song, const std::string& smf);
    // UI thread: the output may have nothing left to play; it is looked at after SleepDelay.
    void ArmSleep();
    void SleepIfIdle();
    // Holding RenderLock: every song playing stops where it was with a failure notice, why
    // being what PlayError then answers.
    void FailPendingPlays(MciError why);
    // UI thread: the sound server went away. Every song playing stops where it was, with a
    // failure notice, and the output is let go; the next play opens it again.
    void LoseOutput();
    // UI thread: an output the settings changed is let go once nothing plays, so that the
    // next song opens the new one.
    void ReleaseChangedOutput();
    // The settings from the store, with the volume set since in place of the stored one.
    std::unique_ptr<SequencerSettings> ReadSettings() const;

    // The MIDI port (fluid_mci_service_port.cpp).
    // UI thread, the engine started: opens the port the settings name, if it is not open.
    MciError OpenPort();
    // Every message for whatever plays the songs goes through here, holding RenderLock: to
    // the MIDI port's queue and its table of sounding notes, or to the synthesiser.
    void SendToCurrentOutput(std::span<const unsigned char> message);
    // UI thread, between songs: the settings chose another output. The port is closed, and
    // with no port chosen the synthesiser plays again.
    void LetPortGo();
    // After each block, holding RenderLock: a song's end silenced after its last events, and
    // the songs waiting to start.
    void PortBlock();
    // At each wake of the port's clock, holding RenderLock: what is due leaves, and the clock
    // is told how to go on.
    FileOutput::ClockPlan Clocked(FileOutput::Clock::time_point now) override;
    // UI thread: the port went away. Every song playing stops with a failure notice naming
    // it; the next play opens it again or says it is not there.
    void LosePort();
    void WatchPort();

    std::string KeyPath;
    FluidEngine Sound;
    NoticeRelay Relay;
    std::map<MciDeviceId, std::unique_ptr<Song>> Songs; // changed holding RenderLock
    MciDeviceId NextId = 1;
    std::uint64_t NextSerial = 1;
    std::string ErrorDetail;
    // The synthesiser is as the next song should find it: just after a clean start, and then
    // sent what the MIDI output was sent since. A song's open takes it, and an open that
    // fails drops it: what was sent for that song is not for the next one.
    bool Prepared = false;
    bool CleanStarts = true;
    std::set<MidiOutHandle> Outputs;
    MidiOutHandle NextOutput = 1;
    // The settings read at the first start, kept for waking the output: the store is not
    // read again between two songs.
    std::unique_ptr<SequencerSettings> Settings;
    // The settings sheet changed the output while a song played.
    bool OutputChanged = false;
    // Set by SetVolume or the sheet, ahead of the store until the sheet writes it.
    std::optional<unsigned> VolumeSet;
    int SleepDelay = 3000;
    double SeekHeld = 0;
    QTimer SleepTimer;
    // Starts the engine for PrepareOutput; while it runs nothing else touches Sound.
    std::thread Preparing;
    UiWake PreparationDone{[this] { FinishPreparing(); }};
    // Armed before every start of the engine: the sound server's thread tells a loss by it.
    UiWake Lost{[this] { LoseOutput(); }};
    // The MIDI port the songs play through while the settings name one.
    std::unique_ptr<MidiOut::PortOutput> Port;
    MidiOut::PortOpener PortOpener = MidiOut::OpenSystemPort;
    // Looks, while a song plays through the port, whether the port is still there.
    QTimer PortWatch;
    UiWake PortLost{[this] { LosePort(); }};
};
