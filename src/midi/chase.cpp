#include "midi/chase.h"

#include <algorithm>
#include <unordered_map>
#include <unordered_set>

namespace Midi {
namespace {

constexpr unsigned char TempoStatus = MetaStatus;

// Controllers that leave no state behind: data increment and decrement (not applied), all
// sound off, local control and the channel mode messages that only silence (all notes off,
// omni off and on). Reset All Controllers and mono and poly mode are kept.
bool KeptController(unsigned control) {
    return control != 96 && control != 97 && control != 120 && control != 122 &&
           (control < 123 || control > 125);
}

// Gathers the events that leave state behind, in file order, and puts System Exclusive packets
// together into whole messages.
class Collector : public SmfVisitor {
public:
    Step OnEvent(const SmfEvent& event) {
        if (event.Track != Track || Runs.empty()) {
            Track = event.Track;
            Packet.clear(); // a packet never goes on into another track
            Runs.push_back(Events.size());
            NoteRuns.push_back(Notes.size());
        }
        if (event.IsChannel()) {
            const unsigned kind = event.Status & 0xF0u;
            const auto first = static_cast<unsigned char>(event.Data[0]);
            const unsigned second =
                event.Data.size() > 1 ? static_cast<unsigned char>(event.Data[1]) : 0u;
            if (kind == 0x80 || kind == 0x90)
                Notes.push_back(
                    {event.Tick, {event.Status, first, static_cast<unsigned char>(second)}});
            if (kind < 0xB0 || (kind == 0xB0 && !KeptController(first)))
                return Step::Go;
            Events.push_back({event.Tick, first | (second << 8), event.Status});
        } else if (event.IsMeta()) {
            if (event.Type == MetaType::Tempo && event.Data.size() == 3) {
                const auto* d = reinterpret_cast<const unsigned char*>(event.Data.data());
                const std::uint32_t micros =
                    (std::uint32_t{d[0]} << 16) | (std::uint32_t{d[1]} << 8) | std::uint32_t{d[2]};
                Events.push_back({event.Tick, micros, TempoStatus});
            }
        } else if (event.Status == SysExStatus) {
            Packet = "\xF0";
            Packet += event.Data;
            Close(event.Tick);
        } else if (!Packet.empty()) {
            Packet += event.Data;
            Close(event.Tick);
        } else if (event.Data.size() >= 2 && static_cast<unsigned char>(event.Data[0]) == 0xF0) {
            Packet = event.Data; // an escape that holds a whole message
            Close(event.Tick);
            Packet.clear();
        }
        return Step::Go;
    }

    std::vector<Chase::Event> Events;
    std::vector<Chase::Note> Notes;
    std::vector<std::string> SysEx;
    // Where each track's events and notes begin: each run is in tick order already.
    std::vector<std::size_t> Runs;
    std::vector<std::size_t> NoteRuns;

private:
    void Close(std::int64_t tick) {
        if (static_cast<unsigned char>(Packet.back()) != 0xF7)
            return;
        if (Packet.size() > 2) {
            Events.push_back({tick, static_cast<std::uint32_t>(SysEx.size()), SysExStatus});
            SysEx.push_back(Packet);
        }
        Packet.clear();
    }

    unsigned Track = 0;
    std::string Packet;
};

// Puts the runs of items (each run a track's, in tick order) in the order the player sends
// them: by tick, and at the same tick by track. The runs are merged two by two, the earlier
// track's items first at the same tick.
template <typename Item> void MergeTracks(std::vector<Item>& items, std::vector<std::size_t> runs) {
    runs.push_back(items.size());
    const auto byTick = [](const Item& a, const Item& b) { return a.Tick < b.Tick; };
    while (runs.size() > 2) {
        std::vector<std::size_t> merged;
        for (std::size_t i = 0; i + 1 < runs.size(); i += 2) {
            merged.push_back(runs[i]);
            if (i + 2 < runs.size()) {
                const auto at = [&](std::size_t k) {
                    return items.begin() + static_cast<std::ptrdiff_t>(runs[k]);
                };
                std::inplace_merge(at(i), at(i + 1), at(i + 2), byTick);
            }
        }
        merged.push_back(items.size());
        runs = std::move(merged);
    }
}

unsigned Byte(const std::string& m, std::size_t at) {
    return at < m.size() ? static_cast<unsigned char>(m[at]) : 0x100u;
}

bool IsGsWrite(const std::string& m) {
    return m.size() >= 10 && Byte(m, 1) == 0x41 && Byte(m, 3) == 0x42 && Byte(m, 4) == 0x12;
}

// A GS write's checksum: its address, data and checksum bytes add up to a multiple of 128. A
// synthesiser ignores a write whose sum is wrong, so the chase takes no meaning from it.
bool GsSumHolds(const std::string& m) {
    unsigned sum = 0;
    for (std::size_t i = 5; i + 1 < m.size(); ++i)
        sum += Byte(m, i);
    return sum % 128 == 0;
}

bool IsXgWrite(const std::string& m) {
    return m.size() >= 8 && Byte(m, 1) == 0x43 && (Byte(m, 2) & 0xF0) == 0x10 && Byte(m, 3) == 0x4C;
}

bool IsReset(const std::string& m) {
    // GM System On, GM System Off, GM2 System On.
    if (m.size() == 6 && Byte(m, 1) == 0x7E && Byte(m, 3) == 0x09 &&
        (Byte(m, 4) == 1 || Byte(m, 4) == 2 || Byte(m, 4) == 3))
        return true;
    // GS Reset (40 00 7F) and the GS mode set (00 00 7F).
    if (IsGsWrite(m) && m.size() == 11 && (Byte(m, 5) == 0x40 || Byte(m, 5) == 0x00) &&
        Byte(m, 6) == 0x00 && Byte(m, 7) == 0x7F && GsSumHolds(m))
        return true;
    // XG System On.
    return m.size() == 9 && IsXgWrite(m) && Byte(m, 4) == 0 && Byte(m, 5) == 0 &&
           Byte(m, 6) == 0x7E && Byte(m, 7) == 0;
}

// A later write to the same device and address, of the same length, takes an earlier one's
// place; other messages only replace the same message.
std::string KeyOf(const std::string& m) {
    const auto length = static_cast<char>(m.size() & 0x7F);
    if (IsGsWrite(m))
        return m.substr(1, 7) + length;
    if (IsXgWrite(m))
        return m.substr(1, 6) + length;
    if (m.size() >= 6 && Byte(m, 1) == 0x7F && Byte(m, 3) == 0x04) // device control
        return m.substr(1, 4);
    return m;
}

void ResetControllers(ChannelState& channel) {
    for (unsigned control : {1u, 11u, 64u, 65u, 66u, 67u, 98u, 99u, 100u, 101u})
        channel.Controls[control] = -1;
    channel.NrpnSelected = false;
    channel.Bend = -1;
    channel.Pressure = -1;
}

int Selection(std::int8_t value) {
    return value < 0 ? 127 : value;
}

void DataEntry(ChannelState& channel, unsigned control, std::int8_t value) {
    const bool nrpn = channel.NrpnSelected;
    const int msb = Selection(channel.Controls[nrpn ? 99 : 101]);
    const int lsb = Selection(channel.Controls[nrpn ? 98 : 100]);
    if (msb == 127 && lsb == 127)
        return; // the null selection: data entry goes nowhere
    const auto number = static_cast<std::uint16_t>(msb << 7 | lsb);
    auto found =
        std::find_if(channel.Parameters.begin(), channel.Parameters.end(),
                     [&](const ParameterValue& p) { return p.Nrpn == nrpn && p.Number == number; });
    if (found == channel.Parameters.end()) {
        channel.Parameters.push_back({nrpn, number, -1, -1});
        found = channel.Parameters.end() - 1;
    }
    (control == 6 ? found->Msb : found->Lsb) = value;
}

} // namespace

Chase::Chase(std::string_view smf, std::size_t checkpointEvery)
    : Every(std::max<std::size_t>(checkpointEvery, 1)) {
    Collector collector;
    Walk_ = WalkSmf(smf, collector);
    Events_ = std::move(collector.Events);
    MergeTracks(Events_, std::move(collector.Runs));
    Notes_ = std::move(collector.Notes);
    MergeTracks(Notes_, std::move(collector.NoteRuns));
    // The messages in the order they are applied, each with its key as a number.
    std::unordered_map<std::string, std::uint32_t> keys;
    for (Event& event : Events_) {
        if (event.Status != SysExStatus)
            continue;
        std::string& bytes = collector.SysEx[event.Value];
        event.Value = static_cast<std::uint32_t>(Messages_.size());
        Message message;
        message.Key =
            keys.try_emplace(KeyOf(bytes), static_cast<std::uint32_t>(keys.size())).first->second;
        message.Reset = IsReset(bytes);
        // GS "use for rhythm part" (40 1p 15): part 10 is channel 10, parts 1-9 channels 1-9,
        // parts 11-16 the channels of the same numbers.
        if (IsGsWrite(bytes) && bytes.size() == 11 && Byte(bytes, 5) == 0x40 &&
            (Byte(bytes, 6) & 0xF0) == 0x10 && Byte(bytes, 7) == 0x15 && GsSumHolds(bytes)) {
            const unsigned part = Byte(bytes, 6) & 0x0F;
            message.RhythmChannel = static_cast<std::int8_t>(part == 0   ? 9
                                                             : part <= 9 ? part - 1
                                                                         : part);
            message.Rhythm = Byte(bytes, 8) != 0;
        }
        message.Bytes = std::move(bytes);
        Messages_.push_back(std::move(message));
    }
    Snapshot state;
    Checkpoints_.push_back(state);
    for (std::size_t i = 0; i < Events_.size(); ++i) {
        Apply(state, Events_[i]);
        if ((i + 1) % Every == 0)
            Checkpoints_.push_back(state);
        if (Events_[i].Status == TempoStatus)
            Tempi_.emplace_back(Events_[i].Tick, Events_[i].Value);
    }
}

void Chase::Apply(Snapshot& state, const Event& event) const {
    if (event.Status == TempoStatus) {
        state.Tempo = event.Value;
        return;
    }
    if (event.Status == SysExStatus) {
        const Message& message = Messages_[event.Value];
        if (message.Reset) {
            state.Channels = Snapshot().Channels;
            state.SysExFrom = event.Value;
        }
        state.SysExCount = event.Value + 1;
        if (message.RhythmChannel >= 0)
            state.Channels[static_cast<std::size_t>(message.RhythmChannel)].Drums = message.Rhythm;
        return;
    }
    ChannelState& channel = state.Channels[event.Status & 0x0Fu];
    const unsigned first = event.Value & 0xFF;
    const auto value = static_cast<std::int8_t>(first);
    switch (event.Status & 0xF0u) {
    case 0xB0: {
        const auto setting = static_cast<std::int8_t>(event.Value >> 8);
        channel.Controls[first] = setting;
        if (first == 121) {
            channel.Controls[121] = -1;
            ResetControllers(channel);
        } else if (first == 126 || first == 127) {
            channel.Controls[first == 126 ? 127 : 126] = -1; // mono and poly exclude each other
        } else if (first == 98 || first == 99) {
            channel.NrpnSelected = true;
        } else if (first == 100 || first == 101) {
            channel.NrpnSelected = false;
        } else if (first == 6 || first == 38) {
            DataEntry(channel, first, setting);
        }
        break;
    }
    case 0xC0:
        channel.Program = value;
        channel.ProgramBankMsb = channel.Controls[0];
        channel.ProgramBankLsb = channel.Controls[32];
        break;
    case 0xD0:
        channel.Pressure = value;
        break;
    case 0xE0:
        channel.Bend = static_cast<std::int16_t>(first | ((event.Value >> 8) << 7));
        break;
    default:
        break;
    }
}

ChaseState Chase::At(std::int64_t tick, ChaseTick at) const {
    const auto byTick = [](const Event& e, std::int64_t t) { return e.Tick < t; };
    const auto end =
        at == ChaseTick::Before
            ? std::lower_bound(Events_.begin(), Events_.end(), tick, byTick)
            : std::upper_bound(Events_.begin(), Events_.end(), tick,
                               [](std::int64_t t, const Event& e) { return t < e.Tick; });
    const auto count = static_cast<std::size_t>(end - Events_.begin());
    const std::size_t checkpoint = std::min(count / Every, Checkpoints_.size() - 1);
    Snapshot state = Checkpoints_[checkpoint];
    for (std::size_t i = checkpoint * Every; i < count; ++i)
        Apply(state, Events_[i]);
    ChaseState out;
    out.Channels = std::move(state.Channels);
    out.Tempo = state.Tempo;
    // The last message of each key since the reset, in the order they came.
    std::unordered_set<std::uint32_t> seen;
    for (std::uint32_t i = state.SysExCount; i > state.SysExFrom; --i) {
        const Message& message = Messages_[i - 1];
        if (seen.insert(message.Key).second)
            out.SysEx.push_back(message.Bytes);
    }
    std::reverse(out.SysEx.begin(), out.SysEx.end());
    return out;
}

std::span<const Chase::Note> Chase::NotesAt(std::int64_t tick) const {
    const auto [first, last] =
        std::equal_range(Notes_.begin(), Notes_.end(), Note{tick, {}},
                         [](const Note& a, const Note& b) { return a.Tick < b.Tick; });
    return {first, last};
}

std::uint32_t Chase::TempoAt(std::int64_t tick) const {
    const auto after =
        std::upper_bound(Tempi_.begin(), Tempi_.end(), tick,
                         [](std::int64_t t, const auto& change) { return t < change.first; });
    return after == Tempi_.begin() ? DefaultTempo : std::prev(after)->second;
}

} // namespace Midi
