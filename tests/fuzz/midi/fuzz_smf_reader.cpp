// The event reader on any bytes: no crash, no read outside the bytes, no hang. Every event it
// hands on lies inside the bytes, in its track, in file order, with its ticks never going
// back; a walk that is stopped sees exactly the events before the stop; and the file's start
// (any prefix, read as a start) gives the first events of the whole, the same ones.
#include "midi/smf_reader.h"

#include "fuzz_seeds.h"

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <string_view>
#include <vector>

namespace {

struct Seen {
    unsigned Track;
    std::int64_t Tick;
    std::size_t Offset;
    std::size_t Size;
    bool operator==(const Seen&) const = default;
};

class Checks : public Midi::SmfVisitor {
public:
    Checks(std::string_view bytes, std::size_t stopAfter) : Bytes(bytes), StopAfter(stopAfter) {}

    Midi::Step OnHeader(const Midi::SmfHeader& header) {
        Tracks = header.Tracks;
        return Midi::Step::Go;
    }

    Midi::Step OnEvent(const Midi::SmfEvent& event) {
        const char* begin = Bytes.data();
        const char* end = begin + Bytes.size();
        if (event.Bytes.empty() || event.Bytes.data() < begin ||
            event.Bytes.data() + event.Bytes.size() > end ||
            event.Bytes.data() != begin + event.Offset || event.Data.data() < event.Bytes.data() ||
            event.Data.data() + event.Data.size() != event.Bytes.data() + event.Bytes.size())
            std::abort();
        if (event.Track >= Tracks || event.Tick < 0)
            std::abort();
        if (!Events.empty() &&
            (event.Offset <= Events.back().Offset ||
             (event.Track == Events.back().Track && event.Tick < Events.back().Tick) ||
             event.Track < Events.back().Track))
            std::abort();
        if (event.IsChannel()) {
            const unsigned kind = event.Status & 0xF0u;
            if (event.Status < 0x80 ||
                event.Data.size() != (kind == 0xC0 || kind == 0xD0 ? 1u : 2u))
                std::abort();
            for (char c : event.Data) {
                if (static_cast<unsigned char>(c) >= 0x80)
                    std::abort();
            }
            if (event.Running != (static_cast<unsigned char>(event.Bytes[0]) < 0x80))
                std::abort();
        } else if (!event.IsMeta() && !event.IsSysEx()) {
            std::abort();
        }
        Events.push_back({event.Track, event.Tick, event.Offset, event.Bytes.size()});
        return Events.size() == StopAfter ? Midi::Step::Stop : Midi::Step::Go;
    }

    std::string_view Bytes;
    std::size_t StopAfter;
    unsigned Tracks = 0;
    std::vector<Seen> Events;
};

} // namespace

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) {
    WriteSeeds(*argc, *argv);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view bytes(reinterpret_cast<const char*>(data), size);
    Checks whole(bytes, 0);
    const Midi::SmfWalk walk = Midi::WalkSmf(bytes, whole);
    if (walk.End == Midi::SmfEnd::Stopped)
        std::abort();

    // Read as a start, the whole bytes give the same events while the chunks fit.
    Checks start(bytes, 0);
    Midi::WalkSmf(bytes, start, Midi::SmfBytes::Start);
    if (start.Events.size() < whole.Events.size() ||
        !std::equal(whole.Events.begin(), whole.Events.end(), start.Events.begin()))
        std::abort();

    // A prefix, read as a start, gives the first events of the whole.
    const std::size_t cut = size == 0 ? 0 : data[0] % (size + 1);
    Checks prefix(bytes.substr(0, cut), 0);
    Midi::WalkSmf(bytes.substr(0, cut), prefix, Midi::SmfBytes::Start);
    if (prefix.Events.size() > start.Events.size() ||
        !std::equal(prefix.Events.begin(), prefix.Events.end(), start.Events.begin()))
        std::abort();

    // Stopped after some events, the walk saw exactly those.
    if (!start.Events.empty()) {
        const std::size_t stopAfter = 1 + size % start.Events.size();
        Checks stopped(bytes, stopAfter);
        if (Midi::WalkSmf(bytes, stopped, Midi::SmfBytes::Start).End != Midi::SmfEnd::Stopped ||
            stopped.Events.size() != stopAfter)
            std::abort();
    }
    return 0;
}
