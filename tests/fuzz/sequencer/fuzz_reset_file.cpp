// The reset file's reader on any bytes: no crash, no read outside the bytes, no hang; what it
// takes are whole System Exclusive messages made of the file's own bytes, and a file it
// refuses gives nothing.
#include "sequencer/reset_file.h"

#include "fuzz_seeds.h"
#include "reset_files.h"

#include <cstdint>
#include <cstdlib>
#include <string_view>

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) {
    using namespace ResetFiles;
    WriteSeeds(*argc, *argv,
               {Raw({GsReset(), RhythmOnChannel1()}), Smf0({GmSystemOn(), XgSystemOn()}),
                Smf::Rmid(Smf0({GsReset()})), GsReset().substr(0, 6)});
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view file(reinterpret_cast<const char*>(data), size);
    const ResetFileContents contents = ParseResetFile(file);
    if (contents.Status != ResetFileStatus::Ok) {
        if (!contents.Messages.empty())
            std::abort();
        return 0;
    }
    std::size_t total = 0;
    for (const std::string& message : contents.Messages) {
        if (message.size() < 3 || static_cast<unsigned char>(message.front()) != 0xF0 ||
            static_cast<unsigned char>(message.back()) != 0xF7)
            std::abort();
        for (std::size_t i = 1; i + 1 < message.size(); ++i) {
            if (static_cast<unsigned char>(message[i]) >= 0x80)
                std::abort();
        }
        total += message.size();
    }
    if (contents.Messages.empty() || total > size)
        std::abort();
    return 0;
}
