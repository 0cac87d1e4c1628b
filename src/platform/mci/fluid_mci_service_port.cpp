// The sequencer service's MIDI port: the songs' events to the port instead of the synthesiser.
#include "platform/mci/fluid_engine.h"
#include "platform/mci/fluid_library.h"
#include "platform/mci/fluid_mci_service.h"

MciError FluidMciService::OpenPort() {
    if (!Settings || Settings->MidiOut.empty())
        return MCIERR_NONE;
    if (Port && Port->IsOpen())
        return MCIERR_NONE;
    // Opened holding RenderLock: the audio thread drains the port after every block. Nothing
    // plays through it meanwhile, so the pause in the clock costs nothing.
    const auto lock = Sound.LockRender();
    if (!Port) {
        Port = std::make_unique<MidiOut::PortOutput>(PortOpener);
        // The synthesiser only clocks the player now and sounds nothing: its reverb and chorus
        // would still be worked out for every block. A synthesiser made for the built-in
        // output (after the next shutdown) has them again.
        Fluid().synth_reverb_on(Sound.Synthesizer(), -1, 0);
        Fluid().synth_chorus_on(Sound.Synthesizer(), -1, 0);
    }
    const MidiOut::PortResult opened = Port->Open(Settings->MidiOut);
    if (!opened.Ok()) {
        ErrorDetail = MidiOut::PortErrorText(opened);
        return MCIERR_MIDI_PORT;
    }
    PortLost.Arm();
    return MCIERR_NONE;
}

std::size_t FluidMciService::PortWaiting() {
    const auto lock = Sound.LockRender();
    return Port ? Port->Waiting() : 0;
}

void FluidMciService::SendToCurrentOutput(std::span<const unsigned char> message) {
    if (message.empty())
        return;
    if (Port) {
        // The player's events leave at the time of the block they came in; a command's at once.
        Port->Send(message, Sound.BlockDue());
        if (!Sound.Rendering())
            Sound.WakeClock();
        return;
    }
    fluid_synth_t* synth = Sound.Synthesizer();
    const unsigned char status = message[0];
    if (status == 0xF0) {
        // FluidSynth takes the bytes between F0 and F7; what it does not know it passes over.
        if (message.size() >= 2 && message.back() == 0xF7)
            Fluid().synth_sysex(synth, reinterpret_cast<const char*>(message.data() + 1),
                                static_cast<int>(message.size() - 2), nullptr, nullptr, nullptr, 0);
        return;
    }
    if (status < 0x80 || status >= 0xF0)
        return;
    const int channel = status & 0x0F;
    const int data1 = message.size() > 1 ? message[1] & 0x7F : 0;
    const int data2 = message.size() > 2 ? message[2] & 0x7F : 0;
    switch (status & 0xF0) {
    case 0x80:
        Fluid().synth_noteoff(synth, channel, data1);
        break;
    case 0x90:
        Fluid().synth_noteon(synth, channel, data1, data2); // velocity 0 is a note-off
        break;
    case 0xA0:
        Fluid().synth_key_pressure(synth, channel, data1, data2);
        break;
    case 0xB0:
        Fluid().synth_cc(synth, channel, data1, data2);
        break;
    case 0xC0:
        Fluid().synth_program_change(synth, channel, data1);
        break;
    case 0xD0:
        Fluid().synth_channel_pressure(synth, channel, data1);
        break;
    case 0xE0:
        Fluid().synth_pitch_bend(synth, channel, data1 | (data2 << 7));
        break;
    default:
        break;
    }
}

void FluidMciService::PortBlock() {
    // The silencing due at a song's end goes after that song's last events.
    const auto due = Sound.BlockDue();
    for (auto& entry : Songs) {
        Song& song = *entry.second;
        if (!song.AllOffDue)
            continue;
        song.AllOffDue = false;
        Port->AllOffAt(due);
    }
    // Not in a block the clock catches up on after a late wake (but the last): the song's first
    // events would leave at once, all together, and late.
    if (!Port->IsOpen() || !Port->Ready() || Sound.CatchingUp())
        return;
    for (auto& entry : Songs) {
        Song& song = *entry.second;
        if (!song.StartWaiting)
            continue;
        song.StartWaiting = false;
        song.Stopped = false;
        Fluid().player_play(song.Player);
    }
}

FileOutput::ClockPlan FluidMciService::Clocked(FileOutput::Clock::time_point now) {
    FileOutput::ClockPlan plan;
    if (!Port || !Port->IsOpen())
        return plan;
    // One block's time between two drains: the pace the queue is bounded for.
    const auto block = std::chrono::duration_cast<FileOutput::Clock::duration>(
        std::chrono::duration<double>(FluidEngine::PortBlockFrames / Sound.SampleRate()));
    const MidiOut::PortResult sent = Port->Block(now, block);
    if (!sent.Ok() && sent.Status != MidiOut::PortStatus::Busy) {
        PortLost.Post();
        return plan;
    }
    const auto next = Port->NextDue();
    plan.Next = next > now ? next : now + block;
    for (const auto& entry : Songs) {
        const Song& song = *entry.second;
        if (song.StartWaiting)
            plan.Pacing = FileOutput::Pace::Waiting;
        else if (plan.Pacing == FileOutput::Pace::Idle && song.PendingSerial.load() != 0 &&
                 !song.Stopped)
            plan.Pacing = FileOutput::Pace::Playing;
    }
    return plan;
}

void FluidMciService::WatchPort() {
    bool playing = false;
    for (const auto& entry : Songs)
        playing = playing || entry.second->PendingSerial.load() != 0;
    if (!playing) {
        PortWatch.stop();
        return;
    }
    // Asked without RenderLock: a look at the system may take a while, and the songs go on.
    if (Port && Port->IsOpen() && Port->Gone())
        LosePort();
}

void FluidMciService::LosePort() {
    if (!Port || !Port->IsOpen())
        return;
    {
        const auto lock = Sound.LockRender();
        FailPendingPlays(MCIERR_MIDI_PORT);
        ErrorDetail = MidiOut::PortErrorText({MidiOut::PortStatus::Gone, Port->Name()});
        // What waits is for a port that is not there; the next play opens it afresh.
        Port->Close();
    }
    PortWatch.stop();
    ArmSleep();
}

void FluidMciService::LetPortGo() {
    if (!Port)
        return;
    PortWatch.stop();
    const auto lock = Sound.LockRender();
    Port->Close();
    if (Settings && !Settings->MidiOut.empty())
        return; // another port: the next play opens it
    // The synthesiser sounds the songs again, with its reverb and chorus.
    Port.reset();
    if (fluid_synth_t* synth = Sound.Synthesizer()) {
        Fluid().synth_reverb_on(synth, -1, 1);
        Fluid().synth_chorus_on(synth, -1, 1);
    }
}
