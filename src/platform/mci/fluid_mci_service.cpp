#include "platform/mci/fluid_mci_service.h"

#include "platform/mci/fluid_library.h"
#include "platform/mci/mci_error_text.h"
#include "platform/mci/midi_file.h"
#include "platform/mci/smf_check.h"

#include <QCoreApplication>
#include <cstdlib>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>
#include <strings.h>
#include <utility>

namespace {

std::unique_ptr<FluidMciService>& TheInstance() {
    static std::unique_ptr<FluidMciService> instance;
    return instance;
}

// Longer messages than any reset holds are refused rather than handed on.
constexpr std::size_t MaxSysExLength = 1 << 16;

// What a module on a port is given after a message of the reset file before the song begins.
constexpr double ResetSettleSeconds = 0.05;

void ShutdownInstance() {
    TheInstance().reset();
}

} // namespace

FluidMciService::FluidMciService(std::string settingsKeyPath)
    : KeyPath(std::move(settingsKeyPath)), Sound(this) {
    // Trying the outputs in turn must not start a JACK server: a JACK client library with
    // jackd installed starts one when none runs, which takes the sound card from the desktop's
    // sound server (or fails, and kills its client with a broken pipe). A server the user runs
    // is still found. Set here, on the UI thread, before any output thread reads it; a value
    // the user set stands.
    ::setenv("JACK_NO_START_SERVER", "1", 0);
    SleepTimer.setSingleShot(true);
    SleepTimer.callOnTimeout([this] { SleepIfIdle(); });
    // A song's end is told through the relay: the player may not start another.
    Relay.SetDelivered([this] { ArmSleep(); });
    // Told on the sound server's thread; acted on on the UI thread.
    Sound.SetOutputLostHandler([this] { Lost.Post(); });
    PortWatch.setInterval(500);
    PortWatch.callOnTimeout([this] { WatchPort(); });
}

FluidMciService::~FluidMciService() {
    Shutdown();
}

FluidMciService& FluidMciService::Instance() {
    std::unique_ptr<FluidMciService>& instance = TheInstance();
    if (!instance) {
        instance = std::make_unique<FluidMciService>();
        // The audio thread posts to the relay, so both must go before the application does.
        if (QCoreApplication::instance() != nullptr)
            qAddPostRoutine(ShutdownInstance);
    }
    return *instance;
}

void FluidMciService::PrepareOutput() {
    FinishPreparing();
    if (Sound.Started() || Sound.Asleep())
        return;
    // The settings are read here, on the UI thread, as at any start.
    Settings = ReadSettings();
    PreparationDone.Arm();
    Lost.Arm();
    Preparing = std::thread([this, settings = *Settings] {
        std::string detail;
        // What fails is tried again, and told, at the first song.
        Sound.Start(settings, detail);
        PreparationDone.Post();
    });
}

void FluidMciService::FinishPreparing() {
    if (!Preparing.joinable())
        return;
    Preparing.join();
    // Made ready for a song that may never come: the output sleeps again if none does.
    ArmSleep();
}

MciError FluidMciService::StartEngine() {
    FinishPreparing();
    // A server gone since, its notice not yet handled: the output is opened afresh.
    if (Sound.OutputLost())
        LoseOutput();
    if (Sound.Started())
        return OpenPort();
    ErrorDetail.clear();
    Lost.Arm();
    if (!Sound.Asleep())
        Settings = ReadSettings();
    const MciError started = Sound.Start(*Settings, ErrorDetail);
    return started != MCIERR_NONE ? started : OpenPort();
}

std::unique_ptr<SequencerSettings> FluidMciService::ReadSettings() const {
    auto settings = std::make_unique<SequencerSettings>(SequencerSettings::Read(KeyPath));
    if (VolumeSet)
        settings->Volume = *VolumeSet;
    return settings;
}

MciError FluidMciService::ChangeSoundSource(const SequencerSettings& settings) {
    FinishPreparing();
    VolumeSet = std::min(settings.Volume, SequencerSettings::MaxVolume);
    Sound.SetVolume(settings);
    ErrorDetail.clear();
    const MciError error = Sound.ChangeSoundFonts(settings, ErrorDetail);
    if (!Settings)
        return error; // nothing started yet: the first song reads the store
    const bool outputChanged = Settings->AudioDriver != settings.AudioDriver ||
                               Settings->AudioDevice != settings.AudioDevice ||
                               Settings->MidiOut != settings.MidiOut;
    SequencerSettings kept = settings;
    if (error != MCIERR_NONE) {
        kept.SoundFont = Settings->SoundFont;
        kept.SoundFonts = Settings->SoundFonts;
    }
    *Settings = kept;
    if (outputChanged) {
        OutputChanged = true;
        ReleaseChangedOutput();
    }
    return error;
}

unsigned FluidMciService::Volume() const {
    if (VolumeSet)
        return *VolumeSet;
    return Settings ? Settings->Volume : SequencerSettings::Read(KeyPath).Volume;
}

void FluidMciService::SetVolume(unsigned percent) {
    FinishPreparing();
    VolumeSet = std::min<unsigned>(percent, SequencerSettings::MaxVolume);
    if (Settings)
        Settings->Volume = *VolumeSet;
    SequencerSettings settings;
    settings.Volume = *VolumeSet;
    Sound.SetVolume(settings);
}

void FluidMciService::ReleaseChangedOutput() {
    if (!OutputChanged)
        return;
    {
        const auto lock = Sound.LockRender();
        for (const auto& entry : Songs) {
            if (entry.second->PendingSerial.load() != 0)
                return; // between songs, then
        }
    }
    OutputChanged = false;
    SleepTimer.stop();
    LetPortGo();
    Sound.ReleaseOutput();
}

void FluidMciService::ArmSleep() {
    ReleaseChangedOutput();
    if (Sound.Started())
        SleepTimer.start(SleepDelay);
}

void FluidMciService::SleepIfIdle() {
    if (!Sound.Started())
        return;
    {
        const auto lock = Sound.LockRender();
        // A play still pending is a song playing: its end, pause or close sets the timer
        // again. A song past its last event counts as ended, whatever its player's state.
        for (const auto& entry : Songs) {
            if (entry.second->PendingSerial.load() != 0)
                return;
        }
        // The port's last messages (a silencing) still on their way.
        if (Port && Port->Waiting() > 0) {
            SleepTimer.start(std::max(SleepDelay / 4, 1));
            return;
        }
    }
    // A note's release or the reverb's tail still sounding is let fade first.
    if (Sound.QuietFrames() < static_cast<std::int64_t>(Sound.SampleRate() / 2)) {
        SleepTimer.start(std::max(SleepDelay / 4, 1));
        return;
    }
    Sound.Sleep();
}

void FluidMciService::FailPendingPlays(MciError why) {
    for (auto& entry : Songs) {
        Song& song = *entry.second;
        if (song.PendingSerial.load() == 0)
            continue;
        song.Failure = why;
        EndPendingPlay(song, MCI_NOTIFY_FAILURE);
        Silence(song);
    }
}

void FluidMciService::LoseOutput() {
    if (!Sound.OutputLost())
        return;
    {
        const auto lock = Sound.LockRender();
        FailPendingPlays(MCIERR_OUTPUT_LOST);
    }
    SleepTimer.stop();
    Sound.LoseOutput();
}

MciError FluidMciService::PlayError(MciDeviceId deviceId) {
    const Song* song = Find(deviceId);
    return song != nullptr ? song->Failure : MCIERR_INVALID_DEVICE_ID;
}

FluidMciService::Song* FluidMciService::Find(MciDeviceId deviceId) const {
    const auto found = Songs.find(deviceId);
    return found == Songs.end() ? nullptr : found->second.get();
}

MciError FluidMciService::Open(const char* deviceType, const char* element, MciDeviceId& deviceId) {
    if (deviceType == nullptr || ::strcasecmp(deviceType, "sequencer") != 0)
        return MCIERR_UNKNOWN_DEVICE_TYPE;
    std::string smf;
    const MciError checked = MidiFile::Load(element, smf);
    if (checked != MCIERR_NONE) {
        // What the output was sent for this song is not for whichever song comes next.
        Prepared = false;
        return checked;
    }
    return OpenUnchecked(smf, deviceId);
}

MciError FluidMciService::OpenUnchecked(const std::string& smf, MciDeviceId& deviceId) {
    const MciError started = StartEngine();
    if (started != MCIERR_NONE)
        return started;
    auto song = std::make_unique<Song>();
    song->Service = this;
    song->Id = NextId;
    const std::int64_t length = SmfCheck::Length(smf, &song->Tempo);
    // A song the check would refuse has no length we can trust: its end is the player's.
    song->TotalTicks = length >= 0 && length <= std::numeric_limits<int>::max()
                           ? static_cast<int>(length)
                           : std::numeric_limits<int>::max();
    ReadWords(*song, smf);
    // Read whole once here, never under RenderLock: a seek then costs a search.
    song->Chase = std::make_unique<Midi::Chase>(smf);
    song->Bytes = smf;
    // Through a port the player's events go out as bytes (the song's own SysEx read here).
    if (Port)
        song->Events = std::make_unique<MidiOut::PlayerEvents>(smf);
    {
        const auto lock = Sound.LockRender();
        if (!Prepared && CleanStarts)
            CleanStart();
        Prepared = false;
        if (!MakePlayer(*song))
            return MCIERR_FAILURE;
        Songs.emplace(NextId, std::move(song));
    }
    deviceId = NextId++;
    ArmSleep(); // in case it is never played
    return MCIERR_NONE;
}

MciError FluidMciService::Play(MciDeviceId deviceId, QObject* notify) {
    Song* song = Find(deviceId);
    if (song == nullptr)
        return MCIERR_INVALID_DEVICE_ID;
    // A paused song, or one opened a while ago, may find the output asleep.
    const MciError started = StartEngine();
    if (started != MCIERR_NONE)
        return started;
    // After a pause that dropped what was rendered ahead, from where the sound stopped.
    if (song->ResumeAt >= 0)
        SeekSongTime(*song, static_cast<double>(song->ResumeAt));
    const std::uint64_t serial = NextSerial++;
    Relay.Expect(serial, deviceId, notify);
    {
        const auto lock = Sound.LockRender();
        EndPendingPlay(*song, MCI_NOTIFY_SUPERSEDED);
        // Through a port, the song starts once what the port was sent before has left, and
        // the module has settled after a reset (PortBlock).
        if (Port)
            song->StartWaiting = true;
        else
            Fluid().player_play(song->Player);
        SleepTimer.stop();
        song->Failure = MCIERR_FAILURE;
        song->PendingSerial.store(serial);
    }
    if (Port) {
        Sound.WakeClock();
        PortWatch.start();
    }
    // Heard at once, unless what waits to be heard is still the song before's last sound.
    if (Sound.AheadIsQuiet())
        Sound.DropAhead();
    return MCIERR_NONE;
}

MciError FluidMciService::Pause(MciDeviceId deviceId) {
    Song* song = Find(deviceId);
    if (song == nullptr)
        return MCIERR_INVALID_DEVICE_ID;
    // Through the synthesiser, the output may hold some of the song rendered and not heard.
    const bool playing = song->PendingSerial.load() != 0 && !Port;
    std::int64_t rendered = 0;
    {
        const auto lock = Sound.LockRender();
        rendered = Sound.RenderedFrames();
        EndPendingPlay(*song, MCI_NOTIFY_ABORTED);
        Silence(*song, true);
    }
    const std::int64_t heard = Sound.FadeAhead();
    if (playing)
        KeepHeardPlace(*song, rendered - heard);
    ArmSleep();
    return MCIERR_NONE;
}

MciError FluidMciService::Close(MciDeviceId deviceId) {
    const auto found = Songs.find(deviceId);
    if (found == Songs.end())
        return MCIERR_INVALID_DEVICE_ID;
    std::unique_ptr<Song> song;
    // Stopped while it played (Stop, Next): heard at once. A song that ended keeps its last
    // sound's tail.
    const bool playing = found->second->PendingSerial.load() != 0;
    std::int64_t cutAt = -1;
    {
        const auto lock = Sound.LockRender();
        cutAt = Sound.RenderedFrames();
        EndPendingPlay(*found->second, MCI_NOTIFY_ABORTED);
        Silence(*found->second);
        // A player may only be freed while the synthesiser is not rendering.
        Fluid().delete_player(found->second->Player);
        song = std::move(found->second);
        Songs.erase(found);
    }
    if (playing)
        Sound.FadeAhead(cutAt);
    ArmSleep();
    return MCIERR_NONE;
}

MciError FluidMciService::GetTimes(MciDeviceId deviceId, MciSongTimes& times) {
    const Song* song = Find(deviceId);
    if (song == nullptr)
        return MCIERR_INVALID_DEVICE_ID;
    // Bytes opened unchecked have no length we know.
    if (song->TotalTicks == std::numeric_limits<int>::max())
        return MCIERR_FAILURE;
    // Counted at the song's rate: at twice its tempo it lasts half as long.
    const auto atRate = [song](std::int64_t microseconds) {
        return static_cast<std::int64_t>(
            std::llround(static_cast<double>(microseconds) / song->Rate));
    };
    times.Length = atRate(song->Tempo.Microseconds(song->TotalTicks));
    const int tick = std::clamp(song->LastTick.load(), 0, song->TotalTicks);
    times.Position = atRate(song->Tempo.Microseconds(tick));
    return MCIERR_NONE;
}

void FluidMciService::ReadWords(Song& song, const std::string& smf) {
    song.Words = Midi::ReadSongWords(smf);
    song.Syllables.Start(song.Words);
}

const Midi::SongWords* FluidMciService::SongWords(MciDeviceId deviceId) const {
    const Song* song = Find(deviceId);
    return song == nullptr || song->Words.Syllables.empty() ? nullptr : &song->Words;
}

int FluidMciService::CurrentSyllable(MciDeviceId deviceId) const {
    const Song* song = Find(deviceId);
    return song == nullptr ? -1 : song->Syllables.Current();
}

void FluidMciService::Silence(Song& song, bool fade) {
    song.StartWaiting = false;
    song.Stopped = true;
    // Every voice stops now, held and sustained ones too, not after its release. At a pause
    // the synthesiser renders them fading over a few milliseconds first (the player goes on
    // through the fade). A close does not: the next song's clean start, right after it, would
    // find the reverb fed by the fade, and FluidSynth's reset then leaves a trace of it; a
    // sound server's stream fades what it holds all the same (FadeAhead). A port is sent its
    // note-offs at once: the synthesiser sounds nothing then, and a module fades by itself.
    if (Port) {
        Port->AllOff();
        Sound.WakeClock();
    }
    if (!fade || Port) {
        Fluid().player_stop(song.Player);
        Fluid().synth_all_sounds_off(Sound.Synthesizer(), -1);
        return;
    }
    Sound.FadeOut([&song] { Fluid().player_stop(song.Player); });
}

void FluidMciService::CleanStart() {
    if (Port) {
        Port->CleanStart();
        Sound.WakeClock();
        return;
    }
    fluid_synth_t* synth = Sound.Synthesizer();
    // The GS mode set (GS Reset) to our device, 16: FluidSynth's system reset keeps the bank
    // style that a GM or XG System On chose, and this message alone also brings back its
    // default, GS. With it comes the system reset itself: reverb and chorus emptied (no tail
    // of the song before), and on every channel the program and bank, all controllers, RPN
    // and NRPN values (bend range, tuning), pitch bend, pressure, tuning and the drum-channel
    // assignment as at power-on.
    static constexpr char GsReset[] = {0x41, 0x10, 0x42, 0x12, 0x40, 0x00, 0x7F, 0x00, 0x41};
    if (Fluid().synth_sysex(synth, GsReset, sizeof GsReset, nullptr, nullptr, nullptr, 0) !=
        FLUID_OK)
        Fluid().synth_system_reset(synth);
    // Then every voice off at once. The reset turns them off too, but a voice that was let go
    // in the block just before (a song closed in its last note's release) comes back from it
    // and sounds on into the next song.
    Fluid().synth_all_sounds_off(synth, -1);
}

bool FluidMciService::GetErrorText(MciError error, char* text, unsigned length) {
    return WriteMciErrorText(error, ErrorDetail, text, length);
}

MciError FluidMciService::OpenMidiOutput(MidiOutHandle& handle) {
    const MciError started = StartEngine();
    if (started != MCIERR_NONE)
        return started;
    handle = NextOutput++;
    Outputs.insert(handle);
    ArmSleep();
    return MCIERR_NONE;
}

MciError FluidMciService::ResetMidiOutput(MidiOutHandle handle) {
    FinishPreparing();
    if (Outputs.count(handle) == 0 || !Sound.Started())
        return MCIERR_INVALID_DEVICE_ID;
    const auto lock = Sound.LockRender();
    fluid_synth_t* synth = Sound.Synthesizer();
    // A song still open keeps its state; between songs the clean start comes first, so
    // that what the output is sent next (a reset file) is what the next song starts from.
    // It leaves no note sounding and no pedal down, and a notes-off right after it, in the
    // same block, is worse than nothing: FluidSynth then cuts the next song's first notes
    // short (the voices it would reach are still being turned off).
    if (!Prepared && Songs.empty() && CleanStarts) {
        CleanStart();
        Prepared = true;
        return MCIERR_NONE;
    }
    if (Port) {
        Port->AllOff();
        Sound.WakeClock();
        return MCIERR_NONE;
    }
    const int channels = Fluid().synth_count_midi_channels(synth);
    for (int channel = 0; channel < channels; ++channel) {
        // Pedals up first, or the notes would go on sounding after their note-off.
        Fluid().synth_cc(synth, channel, 64, 0);
        Fluid().synth_cc(synth, channel, 66, 0);
        Fluid().synth_all_notes_off(synth, channel);
    }
    return MCIERR_NONE;
}

MciError FluidMciService::SendMidiOutputSysEx(MidiOutHandle handle, const char* message,
                                              std::size_t length) {
    FinishPreparing();
    if (Outputs.count(handle) == 0 || !Sound.Started())
        return MCIERR_INVALID_DEVICE_ID;
    if (message == nullptr || length < 3 || length > MaxSysExLength ||
        static_cast<unsigned char>(message[0]) != 0xF0 ||
        static_cast<unsigned char>(message[length - 1]) != 0xF7)
        return MCIERR_FAILURE;
    const auto lock = Sound.LockRender();
    SendToCurrentOutput({reinterpret_cast<const unsigned char*>(message), length});
    // A module takes its time over a reset (a GS Reset asks for 50 ms) before the song may
    // begin.
    if (Port)
        Port->Settle(std::chrono::duration_cast<std::chrono::steady_clock::duration>(
            std::chrono::duration<double>(ResetSettleSeconds)));
    return MCIERR_NONE;
}

MciError FluidMciService::CloseMidiOutput(MidiOutHandle handle) {
    return Outputs.erase(handle) != 0 ? MCIERR_NONE : MCIERR_INVALID_DEVICE_ID;
}

int FluidMciService::CurrentTick(MciDeviceId deviceId) const {
    const Song* song = Find(deviceId);
    return song ? song->LastTick.load() : -1;
}

void FluidMciService::EndPendingPlay(Song& song, unsigned code) {
    const std::uint64_t serial = song.PendingSerial.exchange(0);
    if (serial != 0)
        Relay.Post(serial, code);
}

int FluidMciService::OnTick(void* data, int tick) {
    // Audio thread, inside the render of a block.
    Song& song = *static_cast<Song*>(data);
    // Called after the player has carried out a seek, in the same call: what it sends from
    // now on is the song playing on.
    song.Service->EndHold(song);
    song.PlayerTick.store(tick);
    song.LastTick.store(tick);
    song.Syllables.Reach(tick);
    if (song.Events)
        song.Events->Tick(tick);
    if (tick >= song.TotalTicks && song.PendingSerial.load() != 0) {
        song.Service->EndPendingPlay(song, MCI_NOTIFY_SUCCESSFUL);
        // After this tick's events, at the end of the block.
        song.AllOffDue = song.Events != nullptr;
    }
    return FLUID_OK;
}

void FluidMciService::Rendered() {
    // Audio thread, holding RenderLock. A player that stopped by itself with its play still
    // pending either ended between two ticks or could not read the song: either way the
    // play must have its notice.
    for (auto& entry : Songs) {
        Song& song = *entry.second;
        // A song waiting to start through a port is stopped as its player sees it.
        if (song.PendingSerial.load() == 0 || song.StartWaiting ||
            Fluid().player_get_status(song.Player) != FLUID_PLAYER_DONE)
            continue;
        const bool ended = song.LastTick.load() >= Fluid().player_get_total_ticks(song.Player) &&
                           song.LastTick.load() >= 0;
        EndPendingPlay(song, ended ? MCI_NOTIFY_SUCCESSFUL : MCI_NOTIFY_FAILURE);
        song.AllOffDue = song.Events != nullptr;
    }
    if (Port)
        PortBlock();
}

void FluidMciService::Shutdown() {
    FinishPreparing();
    {
        const auto lock = Sound.LockRender();
        for (auto& entry : Songs) {
            Fluid().player_stop(entry.second->Player);
            Fluid().delete_player(entry.second->Player);
        }
        Songs.clear();
    }
    SleepTimer.stop();
    PortWatch.stop();
    Sound.Shutdown();
    // The audio thread is gone: nothing sends any more.
    Port.reset();
    Settings.reset();
    OutputChanged = false;
    VolumeSet.reset();
    Relay.Forget();
    Outputs.clear();
    Prepared = false; // a new synthesiser gets its clean start too, as every song does
}
