// The file check on any bytes: no crash, no read outside the bytes, no hang; what it hands
// on lies inside the file.
#include "platform/mci/midi_file.h"

#include "fuzz_seeds.h"

#include <cstdint>
#include <cstdlib>
#include <string_view>

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) {
    WriteSeeds(*argc, *argv);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view file(reinterpret_cast<const char*>(data), size);
    std::string_view smf;
    if (MidiFile::Check(file, smf) == MCIERR_NONE) {
        if (smf.data() < file.data() || smf.data() + smf.size() > file.data() + file.size() ||
            smf.substr(0, 4) != "MThd")
            std::abort();
    }
    return 0;
}
