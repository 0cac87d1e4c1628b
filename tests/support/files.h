// Small helpers for tests that make and inspect files.
#pragma once

#include <string>
#include <string_view>

// A folder of its own for one test, removed with the object.
class TempDir {
public:
    TempDir();
    ~TempDir();
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;

    const std::string& Path() const { return Folder; }
    // The path of name inside the folder.
    std::string File(std::string_view name) const;

private:
    std::string Folder;
};

void WriteBytes(const std::string& path, std::string_view bytes);
// Makes an empty file at name inside dir, with the folders on its way; answers its path.
std::string TouchFile(const TempDir& dir, std::string_view name);
std::string ReadBytes(const std::string& path);
bool Exists(const std::string& path);

// Lowers the largest file this process may write to limit bytes while it lives, so a test can
// meet a full disk; writes past it fail (SIGXFSZ is ignored meanwhile).
class FileSizeLimit {
public:
    explicit FileSizeLimit(unsigned long limit);
    ~FileSizeLimit();
    FileSizeLimit(const FileSizeLimit&) = delete;
    FileSizeLimit& operator=(const FileSizeLimit&) = delete;

private:
    unsigned long long OldSoft;
    void (*OldHandler)(int);
};
