#include "platform/mci/midi_event_bytes.h"

namespace MidiOut {

namespace {

constexpr unsigned char EndOfExclusive = 0xF7;

void Append(std::vector<unsigned char>& out, std::string_view bytes) {
    out.insert(out.end(), bytes.begin(), bytes.end());
}

bool EndsWithEox(std::string_view bytes) {
    return !bytes.empty() && static_cast<unsigned char>(bytes.back()) == EndOfExclusive;
}

} // namespace

int ChannelDataBytes(unsigned char status) {
    const unsigned kind = status & 0xF0u;
    return kind == 0xC0 || kind == 0xD0 ? 1 : 2;
}

std::vector<unsigned char> ChannelMessage(unsigned char status, unsigned char data1,
                                          unsigned char data2) {
    if (ChannelDataBytes(status) == 1)
        return {status, data1};
    return {status, data1, data2};
}

std::span<const unsigned char> EventBytes::Take(const Midi::SmfEvent& event) {
    if (event.IsMeta())
        return {};
    if (event.IsChannel()) {
        // Held packets stay held: the channel message goes out before the System Exclusive
        // message it interrupted in the file, which a port could not take split.
        Channel.clear();
        Channel.push_back(event.Status);
        Append(Channel, event.Data);
        return Channel;
    }
    if (event.Status == Midi::SysExStatus) {
        // A new message begins: one that never ended is dropped rather than sent unfinished.
        Message.assign(1, Midi::SysExStatus);
        Append(Message, event.Data);
        Open = !EndsWithEox(event.Data);
        if (Open)
            return {};
        return Message;
    }
    // F7: the next packet of an open message, or an escape.
    if (Open) {
        Append(Message, event.Data);
        if (!EndsWithEox(event.Data))
            return {};
        Open = false;
        return Message;
    }
    if (event.Data.empty())
        return {};
    Escape.assign(event.Data.begin(), event.Data.end());
    return Escape;
}

void EventBytes::Reset() {
    Message.clear();
    Open = false;
}

} // namespace MidiOut
