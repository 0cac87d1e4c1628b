// The chase on any bytes: no crash, no read outside the bytes, no hang. The state at a tick
// does not depend on where the checkpoints fall; the state past the song's last event is the
// last state; every message of the compact form is a whole message; and those messages,
// played from power-on, give the same messages again.
#include "midi/chase.h"

#include "fuzz_seeds.h"

#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

namespace {

void CheckMessage(const std::string& m) {
    if (m.empty())
        std::abort();
    const auto status = static_cast<unsigned char>(m[0]);
    if (status == 0xF0) {
        if (m.size() < 3 || static_cast<unsigned char>(m.back()) != 0xF7)
            std::abort();
        return;
    }
    const unsigned kind = status & 0xF0u;
    if (kind < 0xB0 || kind == 0xF0 || m.size() != (kind == 0xC0 || kind == 0xD0 ? 2u : 3u))
        std::abort();
    for (std::size_t i = 1; i < m.size(); ++i) {
        if (static_cast<unsigned char>(m[i]) >= 0x80)
            std::abort();
    }
}

// The messages as a one-track song, all at tick 0.
std::string Replay(const std::vector<std::string>& messages) {
    Smf::Track track;
    for (const std::string& m : messages) {
        if (m[0] == '\xF0')
            track.Event(0, "\xF0" + Smf::Number(static_cast<std::uint32_t>(m.size() - 1)) +
                               m.substr(1));
        else
            track.Event(0, m);
    }
    track.End(1);
    return Smf::File({track});
}

// The sequencer's seeds, and a song of what the chase keeps: mode System Exclusive in both
// forms, a GS rhythm part, bank and program, parameters, running status, bend and pressure.
std::vector<std::string> Seeds() {
    std::vector<std::string> seeds = SequencerSeeds();
    Smf::Track track;
    track.Event(0, Smf::Bytes({0xF0, 0x05, 0x7E, 0x7F, 0x09, 0x01, 0xF7}))
        .Event(0, Smf::Bytes({0xF0, 0x05, 0x41, 0x10, 0x42, 0x12, 0x40}))
        .Event(5, Smf::Bytes({0xF7, 0x05, 0x11, 0x15, 0x02, 0x18, 0xF7}))
        .Control(0, 0, 0, 8)
        .Control(0, 0, 32, 1)
        .Program(0, 0, 24)
        .Control(10, 1, 101, 0)
        .Event(0, Smf::Bytes({100, 0}))
        .Event(0, Smf::Bytes({6, 12}))
        .Control(0, 1, 99, 1)
        .Control(0, 1, 98, 8)
        .Control(0, 1, 38, 64)
        .Control(0, 1, 121, 0)
        .Event(0, Smf::Bytes({0xE2, 0x10, 0x50}))
        .Event(0, Smf::Bytes({0xD2, 0x30}))
        .Tempo(10, 400000)
        .End(10);
    seeds.push_back(Smf::File({track}));
    return seeds;
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) {
    WriteSeeds(*argc, *argv, Seeds());
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view bytes(reinterpret_cast<const char*>(data), size);
    const Midi::Chase chase(bytes);
    const Midi::Chase everyEvent(bytes, 1);
    const Midi::Chase everyThird(bytes, 3);
    if (chase.Events() != everyEvent.Events())
        std::abort();

    std::vector<std::int64_t> ticks = {0, 1, std::int64_t{1} << 40};
    for (std::size_t i = 0; i + 1 < size && ticks.size() < 8; i += 1 + size / 8)
        ticks.push_back((std::int64_t{data[i]} << 8 | data[i + 1]) * (1 + data[i] % 7));
    for (std::int64_t tick : ticks) {
        for (Midi::ChaseTick at : {Midi::ChaseTick::Before, Midi::ChaseTick::Through}) {
            const Midi::ChaseState state = chase.At(tick, at);
            if (!(state == everyEvent.At(tick, at)) || !(state == everyThird.At(tick, at)))
                std::abort();
            const std::vector<std::string> messages = Midi::ChaseMessages(state);
            for (const std::string& m : messages)
                CheckMessage(m);
            const Midi::Chase replayed(Replay(messages));
            if (Midi::ChaseMessages(replayed.At(1)) != messages)
                std::abort();
        }
    }
    if (!(chase.At(std::int64_t{1} << 40) == chase.At(std::int64_t{1} << 41)))
        std::abort();
    return 0;
}
