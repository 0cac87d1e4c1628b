// Writes two reset files of our own, raw System Exclusive files to choose as the reset file on
// the play settings page, into the folder given on the command line:
//
//     make_reset_files FOLDER      writes FOLDER/gs-reset.syx and FOLDER/gm-system-on.syx
//
// gs-reset.syx holds the GS Reset message (to device 16, with its checksum); gm-system-on.syx
// holds the GM System On message (to every device). Either puts the synthesiser in that mode
// at power-on before each song; a file may hold more messages after the first, back to back.
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

namespace {

// A GS message (DT1, device 16): the address, the data, and the checksum of both.
std::vector<unsigned char> GsMessage(std::vector<unsigned char> addressAndData) {
    unsigned sum = 0;
    for (unsigned char byte : addressAndData)
        sum += byte;
    std::vector<unsigned char> message = {0xF0, 0x41, 0x10, 0x42, 0x12};
    message.insert(message.end(), addressAndData.begin(), addressAndData.end());
    message.push_back(static_cast<unsigned char>((0x80 - (sum & 0x7F)) & 0x7F));
    message.push_back(0xF7);
    return message;
}

bool Write(const std::filesystem::path& path, const std::vector<unsigned char>& bytes) {
    std::FILE* out = std::fopen(path.string().c_str(), "wb");
    if (!out)
        return false;
    const bool ok = std::fwrite(bytes.data(), 1, bytes.size(), out) == bytes.size();
    return std::fclose(out) == 0 && ok;
}

} // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: make_reset_files FOLDER\n");
        return 2;
    }
    std::error_code error;
    const std::filesystem::path folder = std::filesystem::absolute(argv[1], error);
    std::filesystem::create_directories(folder, error);
    const struct {
        const char* Name;
        std::vector<unsigned char> Bytes;
    } files[] = {
        {"gs-reset.syx", GsMessage({0x40, 0x00, 0x7F, 0x00})},
        {"gm-system-on.syx", {0xF0, 0x7E, 0x7F, 0x09, 0x01, 0xF7}},
    };
    for (const auto& file : files) {
        const std::filesystem::path path = folder / file.Name;
        if (!Write(path, file.Bytes)) {
            std::fprintf(stderr, "make_reset_files: cannot write %s\n", path.string().c_str());
            return 1;
        }
        std::printf("%s\n", path.string().c_str());
    }
    return 0;
}
