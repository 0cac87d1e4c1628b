#include "platform/mci/port_output.h"

#include "platform/mci/port_clean_start.h"
#include "platform/mci/rtmidi_port.h"

#include <algorithm>
#include <csignal>
#include <utility>

namespace MidiOut {

namespace {

// JACK's client library writes to its server's socket: once the server is gone, a write
// raises SIGPIPE, whose default ends the player in the middle of a song. Ignored, the write
// fails and the port is found gone. A handler the program set stands.
void IgnoreBrokenPipe() {
    struct sigaction current {};
    if (sigaction(SIGPIPE, nullptr, &current) == 0 && current.sa_handler == SIG_DFL) {
        struct sigaction ignore {};
        ignore.sa_handler = SIG_IGN;
        sigemptyset(&ignore.sa_mask);
        sigaction(SIGPIPE, &ignore, nullptr);
    }
}

constexpr char ClientName[] = "Sonavert";

} // namespace

std::unique_ptr<MidiPort> OpenSystemPort(const std::string& name, PortResult& result) {
    IgnoreBrokenPipe();
    // The ALSA sequencer first: a module on a USB interface is there. A software synth may
    // listen on JACK.
    PortResult worst{PortStatus::NoSystem, name};
    for (const Backend backend : {Backend::Alsa, Backend::Jack}) {
        auto port = std::make_unique<RtMidiPort>(backend, ClientName);
        result = port->Open(name);
        if (result.Ok())
            return port;
        // Not there is the truer answer when one of the systems could be asked.
        if (result.Status == PortStatus::NotFound)
            worst = result;
    }
    result = worst;
    return nullptr;
}

PortOutput::PortOutput(PortOpener opener) : Opener(std::move(opener)) {}

PortResult PortOutput::Open(const std::string& name) {
    Close();
    PortResult result{PortStatus::NotFound, name};
    std::unique_ptr<MidiPort> port = Opener(name, result);
    if (!port || !result.Ok())
        return result.Ok() ? PortResult{PortStatus::NoSystem, name} : result;
    Port = std::move(port);
    PortName = name;
    return result;
}

void PortOutput::Close() {
    if (Port)
        Port->Close();
    Port.reset();
    Queue.Clear();
    Notes.Clear();
    SettleTime = {};
    SettleStarted = false;
    DrainAllowed = {};
}

bool PortOutput::Gone() {
    return Port && Port->Gone();
}

void PortOutput::Send(std::span<const unsigned char> message, Clock::time_point due) {
    if (!Port || message.empty())
        return;
    Queue.Push(message, due);
}

void PortOutput::Send(const std::vector<std::vector<unsigned char>>& messages) {
    for (const auto& message : messages)
        Send(message);
}

void PortOutput::AllOff() {
    if (!Port)
        return;
    Queue.Hurry(Clock::now());
    Queue.PushSilence();
}

void PortOutput::AllOffAt(Clock::time_point due) {
    if (Port)
        Queue.PushSilence(due);
}

void PortOutput::CleanStart() {
    Send(PortCleanStart());
}

void PortOutput::Settle(std::chrono::steady_clock::duration time) {
    SettleTime = std::max(SettleTime, time);
    SettleStarted = false;
}

PortResult PortOutput::Block(Clock::time_point now, Clock::duration pace) {
    if (!Port)
        return {PortStatus::NotOpen, PortName};
    if (Queue.Waiting() == 0 || now < DrainAllowed || Queue.NextDue() > now)
        return {PortStatus::Ok, PortName};
    DrainAllowed = now + pace;
    const PortResult sent = Queue.Drain(*Port, now, &Notes);
    if (Queue.Waiting() == 0 && SettleTime.count() > 0 && !SettleStarted) {
        SettleFrom = std::chrono::steady_clock::now();
        SettleStarted = true;
    }
    return sent;
}

PortOutput::Clock::time_point PortOutput::NextDue() const {
    const Clock::time_point due = Queue.NextDue();
    return due == Clock::time_point::max() ? due : std::max(due, DrainAllowed);
}

bool PortOutput::Ready() const {
    if (Queue.Waiting() > 0)
        return false;
    if (SettleTime.count() <= 0)
        return true;
    return SettleStarted && std::chrono::steady_clock::now() - SettleFrom >= SettleTime;
}

} // namespace MidiOut
