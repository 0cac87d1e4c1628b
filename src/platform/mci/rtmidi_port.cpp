#include "platform/mci/rtmidi_port.h"

#include <RtMidi.h>
#include <jack/jack.h>

#include <algorithm>
#include <cctype>
#include <cstring>
#include <string_view>
#include <utility>

namespace MidiOut {

namespace {

void OnRtMidiError(RtMidiError::Type type, const std::string& /*text*/, void* data) {
    // Warnings (a port list that changed under us, a JACK server not running at a listing)
    // are not failures of the open port; everything else is.
    const bool warning = type == RtMidiError::WARNING || type == RtMidiError::DEBUG_WARNING;
    static_cast<RtMidiPort*>(data)->Fault(!warning);
}

// The name without an ALSA sequencer address at its end (" 128:0").
std::string_view WithoutAddress(std::string_view name) {
    std::size_t end = name.size();
    std::size_t i = end;
    auto digits = [&] {
        const std::size_t from = i;
        while (i > 0 && std::isdigit(static_cast<unsigned char>(name[i - 1])))
            --i;
        return i < from;
    };
    if (!digits() || i == 0 || name[i - 1] != ':')
        return name;
    --i;
    if (!digits() || i == 0 || name[i - 1] != ' ')
        return name;
    return name.substr(0, i - 1);
}

} // namespace

bool SamePortName(const std::string& listed, const std::string& wanted) {
    if (listed == wanted)
        return true;
    return !wanted.empty() && WithoutAddress(listed) == WithoutAddress(wanted);
}

RtMidiPort::RtMidiPort(Backend backend, std::string clientName)
    : Api(backend), ClientName(std::move(clientName)) {}

RtMidiPort::~RtMidiPort() {
    Close();
}

bool RtMidiPort::Connect() {
    if (Out)
        return true;
    try {
        Out = std::make_unique<RtMidiOut>(
            Api == Backend::Alsa ? RtMidi::LINUX_ALSA : RtMidi::UNIX_JACK, ClientName);
    } catch (const RtMidiError&) {
        return false;
    }
    Out->setErrorCallback(OnRtMidiError, this);
    return true;
}

void RtMidiPort::Fault(bool driverError) {
    Warned = true;
    if (driverError)
        Failed = true;
    // Whatever RtMidi says while it is handed a message, the message did not go.
    if (Sending)
        ++DroppedCount;
}

std::vector<std::string> RtMidiPort::Ports() {
    std::vector<std::string> names;
    if (!Connect())
        return names;
    const unsigned count = Out->getPortCount();
    for (unsigned i = 0; i < count; ++i) {
        std::string name = Out->getPortName(i);
        if (!name.empty())
            names.push_back(std::move(name));
    }
    return names;
}

PortResult RtMidiPort::Open(const std::string& name) {
    Close();
    if (!Connect())
        return {PortStatus::NoSystem, name};
    Warned = false;
    const unsigned count = Out->getPortCount();
    for (unsigned i = 0; i < count; ++i) {
        std::string listed = Out->getPortName(i);
        if (!SamePortName(listed, name))
            continue;
        Failed = false;
        Out->openPort(i, ClientName);
        if (Failed || !Out->isPortOpen()) {
            Close();
            return {PortStatus::NoSystem, name};
        }
        if (Api == Backend::Jack) {
            jack_status_t status{};
            Clock = jack_client_open((ClientName + " clock").c_str(), JackNoStartServer, &status);
            if (!Clock) {
                Close();
                return {PortStatus::NoSystem, name};
            }
            CycleFrame = jack_last_frame_time(Clock);
            CycleBytes = 0;
        }
        Name = name;
        Listed = std::move(listed);
        return {PortStatus::Ok, name};
    }
    // JACK answers no ports when its server is not running: say which it is.
    if (count == 0 && Warned)
        return {PortStatus::NoSystem, name};
    return {PortStatus::NotFound, name};
}

PortResult RtMidiPort::Send(std::span<const unsigned char> message) {
    if (!IsOpen())
        return {PortStatus::NotOpen, Name};
    if (Clock) {
        const std::uint32_t cycle = jack_last_frame_time(Clock);
        if (cycle != CycleFrame) {
            CycleFrame = cycle;
            CycleBytes = 0;
        }
        const std::size_t cost = message.size() + JackEventBytes;
        if (CycleBytes > 0 && CycleBytes + cost > JackCycleBytes)
            return {PortStatus::Busy, Name};
        CycleBytes += cost;
    }
    Sending = true;
    Out->sendMessage(message.data(), message.size());
    Sending = false;
    if (Failed)
        return {PortStatus::Gone, Name};
    return {PortStatus::Ok, Name};
}

void RtMidiPort::Close() {
    if (Clock) {
        jack_client_close(Clock);
        Clock = nullptr;
    }
    if (Out && Out->isPortOpen())
        Out->closePort();
    // The client stays for the next open, unless it failed: a client whose server went away
    // cannot be used again, and a fresh one finds the server if it came back.
    if (Failed)
        Out.reset();
    Listed.clear();
    Failed = false;
    Warned = false;
    DroppedCount = 0;
}

bool RtMidiPort::IsOpen() const {
    return Out && Out->isPortOpen();
}

bool RtMidiPort::Gone() {
    if (!IsOpen())
        return false;
    if (Failed)
        return true;
    if (Clock)
        return JackGone();
    // The open client's own list is no witness under JACK: a client whose server died goes on
    // listing the ports it knew and taking messages for nobody. A client made for the look
    // asks the server as it is now.
    bool listed = false;
    try {
        RtMidiOut probe(Api == Backend::Alsa ? RtMidi::LINUX_ALSA : RtMidi::UNIX_JACK,
                        ClientName + " check");
        bool unreachable = false;
        probe.setErrorCallback([](RtMidiError::Type, const std::string&,
                                  void* data) { *static_cast<bool*>(data) = true; },
                               &unreachable);
        const unsigned count = probe.getPortCount();
        for (unsigned i = 0; i < count && !listed; ++i)
            listed = probe.getPortName(i) == Listed;
    } catch (const RtMidiError&) {
        listed = false;
    }
    if (!listed)
        Failed = true;
    return !listed;
}

namespace {

// Whether the server lists the port now. The library keeps every port it was once asked for
// by name (jack_port_by_name answers it still after the port has gone), so the list is asked
// afresh, by a pattern that matches the name and nothing else.
bool JackListed(jack_client_t* client, const std::string& name) {
    std::string pattern = "^";
    for (const char c : name) {
        if (std::strchr(".[]{}()\\*+?|^$", c) != nullptr)
            pattern += '\\';
        pattern += c;
    }
    pattern += '$';
    const char** ports = jack_get_ports(client, pattern.c_str(), nullptr, 0);
    bool listed = false;
    for (const char** port = ports; port != nullptr && *port != nullptr && !listed; ++port)
        listed = name == *port;
    jack_free(ports);
    return listed;
}

} // namespace

bool RtMidiPort::JackGone() {
    // A new client for each look fails now and then while the last one is still leaving the
    // server, so the port's clock client looks. Its view of the server is the server's shared
    // memory, which stays behind when the server dies: the port may still be listed there,
    // but the frame time of the cycle under way stands still, while the frame time now, which
    // the library reckons from the clock, goes on. A running server begins a cycle every
    // period; one whose last cycle began two seconds ago is gone. (A server without real-time
    // priority on a machine loaded beyond its cores was seen to hold its cycles back for more
    // than a tenth of a second; a song is not stopped for that.)
    const std::uint32_t now = jack_frame_time(Clock);
    const std::uint32_t cycle = jack_last_frame_time(Clock);
    const std::uint32_t rate = jack_get_sample_rate(Clock);
    const std::uint32_t period = jack_get_buffer_size(Clock);
    const std::uint32_t limit = std::max(2 * rate, 4 * period);
    bool gone = static_cast<std::int32_t>(now - cycle) > static_cast<std::int32_t>(limit) ||
                !JackListed(Clock, Listed);
    if (gone)
        Failed = true;
    return gone;
}

} // namespace MidiOut
