// The seek and the tempo of the FluidSynth sequencer service.
//
// FluidSynth's own seek replays every event before the target except the notes, one by one and
// on whatever the synthesiser holds: a controller that nothing before the target sets keeps
// the value a later event gave it, and a ramp is sent message by message. So the service sets
// the state itself (the clean start, then the song's state at the target as the chase gives it,
// one message per value) and holds the player's replay back: while the player carries out the
// seek, nothing it sends passes, and once it is there the service strikes the target tick's
// own notes (the player drops the earlier ones, and sends those). The target tick's other
// events are in the chased state (ChaseTick::Through), since they are held back with the
// replay; the player's tempo it keeps itself, as it walks the events to the target.
#include "platform/mci/fluid_mci_service.h"

#include "platform/mci/fluid_library.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <limits>

bool FluidMciService::MakePlayer(Song& song) {
    song.Player = Fluid().new_player(Sound.Synthesizer());
    if (song.Player == nullptr)
        return false;
    Fluid().player_set_tick_callback(song.Player, &FluidMciService::OnTick, &song);
    Fluid().player_set_playback_callback(song.Player, &FluidMciService::OnEvent, &song);
    if (Fluid().player_add_mem(song.Player, song.Bytes.data(), song.Bytes.size()) != FLUID_OK) {
        Fluid().delete_player(song.Player);
        song.Player = nullptr;
        return false;
    }
    if (song.Rate != 1.0)
        Fluid().player_set_tempo(song.Player, FLUID_PLAYER_TEMPO_INTERNAL, song.Rate);
    // A new player calls back at its first tick whatever it is.
    song.PlayerTick.store(-1);
    return true;
}

int FluidMciService::OnEvent(void* data, fluid_midi_event_t* event) {
    // Audio thread, inside the render of a block, holding RenderLock.
    Song& song = *static_cast<Song*>(data);
    // Through a port, as its bytes; not once we stopped the player: what it sends then is its
    // own silencing, which the port has had from us already.
    if (song.Events && song.Service->Port) {
        if (!song.Stopped)
            song.Service->SendToCurrentOutput(song.Events->Bytes(event));
        return FLUID_OK;
    }
    return Fluid().synth_handle_midi_event(song.Service->Sound.Synthesizer(), event);
}

void FluidMciService::HoldReplay(Song& song, int strikeTick) {
    // The player hands every event before the target on as it walks there (the notes
    // excepted): on a long song, hundreds of thousands in the block that carries the seek
    // out. They are dropped by a callback that looks at none of them, and the notes the
    // player would strike at the target are struck from the chase's list once it is there.
    song.HoldBack = true;
    song.HoldTick = strikeTick;
    Fluid().player_set_playback_callback(
        song.Player, [](void*, fluid_midi_event_t*) { return static_cast<int>(FLUID_OK); },
        nullptr);
}

void FluidMciService::EndHold(Song& song) {
    // Audio thread, inside the render of a block, holding RenderLock.
    if (!song.HoldBack)
        return;
    song.HoldBack = false;
    Fluid().player_set_playback_callback(song.Player, &FluidMciService::OnEvent, &song);
    if (song.HoldTick < 0 || !song.Chase || (song.Events && Port && song.Stopped))
        return;
    for (const Midi::Chase::Note& note : song.Chase->NotesAt(song.HoldTick))
        SendToCurrentOutput(note.Bytes);
}

MciError FluidMciService::Seek(MciDeviceId deviceId, std::int64_t position) {
    Song* song = Find(deviceId);
    if (song == nullptr)
        return MCIERR_INVALID_DEVICE_ID;
    // Bytes opened unchecked have no length we know, nor a player that could be trusted to
    // take any tick.
    if (song->TotalTicks == std::numeric_limits<int>::max() || !song->Chase)
        return MCIERR_FAILURE;
    SeekSongTime(*song, static_cast<double>(std::max<std::int64_t>(position, 0)) * song->Rate);
    return MCIERR_NONE;
}

void FluidMciService::SeekSongTime(Song& song, double songTime) {
    song.ResumeAt = -1;
    const std::int64_t target = song.Tempo.TickAt(static_cast<std::int64_t>(songTime));
    if (target >= song.TotalTicks) {
        SeekToEnd(song);
        return;
    }
    const int tick = static_cast<int>(target);
    // Worked out before the audio thread is held: only sending them is done under the lock.
    const std::vector<std::string> messages =
        Midi::ChaseMessages(song.Chase->At(tick, Midi::ChaseTick::Through));
    const bool playing = song.PendingSerial.load() != 0;
    {
        const auto lock = Sound.LockRender();
        const auto held = std::chrono::steady_clock::now();
        // A port's notes sounding now are ended first: its clean start does not end them.
        if (Port)
            Port->AllOff();
        CleanStart();
        ApplyMessages(messages);
        // The notes at the tick are struck where the move lands on their very time; moved
        // into the tick, they were struck before the target and are sounding there.
        MovePlayer(song, tick, song.Tempo.Microseconds(tick) >= std::llround(songTime));
        // The song's own SysEx up to the tick is in the state sent; the player's next is after.
        if (song.Events)
            song.Events->MoveTo(tick);
        song.LastTick.store(tick);
        song.Syllables.Seek(tick);
        SeekHeld = std::chrono::duration<double>(std::chrono::steady_clock::now() - held).count();
    }
    // The song before the seek, rendered but not yet heard, is not what the user asked for.
    if (playing)
        Sound.DropAhead();
}

void FluidMciService::KeepHeardPlace(Song& song, std::int64_t unheard) {
    // Where the player was as the last block ended (or where a move put it, before it has
    // rendered a block there).
    const int tick = song.LastTick.load();
    if (unheard <= 0 || tick < 0 || song.TotalTicks == std::numeric_limits<int>::max() ||
        !song.Chase)
        return;
    // The player's tick is that of its last block's start, and the unheard frames are counted
    // back from the block's end: a block more goes back, so that a note struck just before
    // the sound stopped is struck again rather than never heard.
    const double seconds =
        (static_cast<double>(unheard) + static_cast<double>(FluidEngine::SynthBlockFrames)) /
        Sound.SampleRate();
    const std::int64_t at =
        std::max<std::int64_t>(song.Tempo.Microseconds(std::min(tick, song.TotalTicks)) -
                                   std::llround(seconds * 1e6 * song.Rate),
                               0);
    const int heard = static_cast<int>(std::min<std::int64_t>(song.Tempo.TickAt(at), tick));
    song.ResumeAt = at;
    const auto lock = Sound.LockRender();
    song.LastTick.store(heard);
    song.Syllables.Seek(heard);
}

void FluidMciService::SeekToEnd(Song& song) {
    song.ResumeAt = -1;
    {
        const auto lock = Sound.LockRender();
        EndPendingPlay(song, MCI_NOTIFY_SUCCESSFUL);
        Silence(song);
        // A later play starts at the end, and so ends at once with its own notice.
        if (song.TotalTicks != song.PlayerTick.load())
            HoldReplay(song, -1);
        Fluid().player_seek(song.Player, song.TotalTicks);
        song.LastTick.store(song.TotalTicks);
        song.Syllables.Seek(song.TotalTicks);
    }
    Sound.DropAhead();
    ArmSleep();
}

void FluidMciService::ApplyMessages(const std::vector<std::string>& messages) {
    for (const std::string& message : messages)
        SendToCurrentOutput(
            {reinterpret_cast<const unsigned char*>(message.data()), message.size()});
}

void FluidMciService::MovePlayer(Song& song, int tick, bool strike) {
    // At the tick it last called back at, the player has sent every event up to it and its
    // own seek replays nothing; nor would it call back to end a hold.
    if (tick != song.PlayerTick.load())
        HoldReplay(song, strike ? tick : -1);
    if (Fluid().player_seek(song.Player, tick) == FLUID_OK)
        return;
    const bool playing = Fluid().player_get_status(song.Player) == FLUID_PLAYER_PLAYING;
    if (playing) {
        // A seek it has not carried out yet (two within one block): stopped, it takes any.
        Fluid().player_stop(song.Player);
        if (Fluid().player_seek(song.Player, tick) == FLUID_OK) {
            Fluid().player_play(song.Player);
            return;
        }
    }
    // It has not read the song yet (a player reads it in its first block), so it knows no
    // length to seek within: a new one, which has not read it either, takes any tick before
    // it starts, and carries the seek out once it has read the song.
    fluid_player_t* const old = song.Player;
    if (!MakePlayer(song)) {
        // Kept as it was, rather than left without one: the song plays on unmoved.
        song.Player = old;
        return;
    }
    Fluid().delete_player(old);
    HoldReplay(song, strike ? tick : -1);
    Fluid().player_seek(song.Player, tick);
    if (playing)
        Fluid().player_play(song.Player);
}

MciError FluidMciService::SetRate(MciDeviceId deviceId, double rate) {
    Song* song = Find(deviceId);
    if (song == nullptr)
        return MCIERR_INVALID_DEVICE_ID;
    if (!(rate >= MinRate && rate <= MaxRate)) // NaN too
        return MCIERR_FAILURE;
    const auto lock = Sound.LockRender();
    if (Fluid().player_set_tempo(song->Player, FLUID_PLAYER_TEMPO_INTERNAL, rate) != FLUID_OK)
        return MCIERR_FAILURE;
    song->Rate = rate;
    return MCIERR_NONE;
}

double FluidMciService::Rate(MciDeviceId deviceId) const {
    const Song* song = Find(deviceId);
    return song == nullptr ? 1.0 : song->Rate;
}
