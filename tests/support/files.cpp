/*
 * Gives tests scratch folders, whole-file reads and writes, and a temporary cap on file size. The
 * folder and the cap are tied to object lifetime: constructors change the file system or process
 * state, and destructors undo it. Setup failures in making a folder or opening a file for writing
 * throw, so a test stops there.
 */
#include "files.h"

#include "test_environment.h"

#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <stdexcept>
#include <sys/resource.h>
#include <system_error>

TempDir::TempDir() {
    std::string pattern = PrepareTestEnvironment() + "/files-XXXXXX";
    // mkdtemp replaces the X characters in place, so pattern holds the real path afterwards.
    if (mkdtemp(pattern.data()) == nullptr)
        throw std::runtime_error("cannot make a temporary folder");
    Folder = pattern;
}

TempDir::~TempDir() {
    std::error_code error;
    // The error code keeps a failed removal from throwing out of the destructor.
    std::filesystem::remove_all(Folder, error);
}

std::string TempDir::File(std::string_view name) const {
    return Folder + "/" + std::string(name);
}

void WriteBytes(const std::string& path, std::string_view bytes) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    if (!out)
        throw std::runtime_error("cannot write " + path);
}

std::string TouchFile(const TempDir& dir, std::string_view name) {
    const std::string path = dir.File(name);
    std::filesystem::create_directories(std::filesystem::path(path).parent_path());
    WriteBytes(path, "");
    return path;
}

std::string ReadBytes(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    // A file that cannot be opened reads as empty.
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

bool Exists(const std::string& path) {
    std::error_code error;
    // Looks at the link itself, so a dangling symbolic link counts as existing.
    return std::filesystem::exists(std::filesystem::symlink_status(path, error));
}

FileSizeLimit::FileSizeLimit(unsigned long limit) {
    rlimit current{};
    getrlimit(RLIMIT_FSIZE, &current);
    OldSoft = current.rlim_cur;
    OldHandler = std::signal(SIGXFSZ, SIG_IGN);
    // Only the soft limit changes, so an unprivileged process can raise it again.
    current.rlim_cur = limit;
    setrlimit(RLIMIT_FSIZE, &current);
}

FileSizeLimit::~FileSizeLimit() {
    rlimit current{};
    getrlimit(RLIMIT_FSIZE, &current);
    current.rlim_cur = OldSoft;
    setrlimit(RLIMIT_FSIZE, &current);
    std::signal(SIGXFSZ, OldHandler);
}
