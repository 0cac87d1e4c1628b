// The file check on any bytes: no crash, no read outside the bytes, no hang; what it hands
// on is itself a file that passes the check unchanged, and has a length in ticks, the same
// as the bytes it came from when they are a Standard MIDI File.
#include "platform/mci/midi_file.h"
#include "platform/mci/smf_check.h"

#include "fuzz_seeds.h"

#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) {
    WriteSeeds(*argc, *argv);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view file(reinterpret_cast<const char*>(data), size);
    std::string smf;
    if (MidiFile::Check(file, smf) == MCIERR_NONE) {
        std::string again;
        if (smf.size() > file.size() || smf.compare(0, 4, "MThd") != 0 ||
            MidiFile::Check(smf, again) != MCIERR_NONE || again != smf)
            std::abort();
        SmfCheck::TempoMap tempo;
        const std::int64_t length = SmfCheck::Length(smf, &tempo);
        if (length < 0 || length > SmfCheck::MaxTrackTicks)
            std::abort();
        // Time only goes forward, and a song's length in time fits its ticks at the slowest
        // tempo a file can hold.
        const std::int64_t end = tempo.Microseconds(length);
        if (tempo.Microseconds(length / 2) > end || end < 0 ||
            end > length * std::int64_t{0xFFFFFF} + 1)
            std::abort();
        if (file.substr(0, 4) == "MThd" && SmfCheck::Length(file) != length)
            std::abort();
    }
    return 0;
}
