// Only regular files are read or written, and none beyond its cap; nothing at a hostile path
// is waited on (a test that blocked would hang here, on the open of a pipe or the read of
// /dev/zero).
#include "files.h"
#include "hostile_paths.h"
#include "ordinary_user.h"
#include "platform/shell/regular_file.h"

#include <gtest/gtest.h>
#include <string>
#include <sys/stat.h>

namespace {

// The limit is inclusive: a file of exactly 4096 bytes is read whole, while the same file under a
// limit of 4095 is too large.
constexpr std::size_t Cap = 4096;

TEST(RegularFileRead, TakesARegularFileWholeAndUpToItsCap) {
    TempDir dir;
    const std::string path = dir.File("曲.mid");
    const std::string bytes(Cap, '\x5C');
    WriteBytes(path, bytes);
    std::string read;
    EXPECT_EQ(ReadWholeFile(path.c_str(), Cap, read), RegularFile::Ok);
    EXPECT_EQ(read, bytes);
    // The string still holds the 4096 bytes of the read before, so this also shows that a refused
    // read empties it and leaves no old content behind.
    EXPECT_EQ(ReadWholeFile(path.c_str(), Cap - 1, read), RegularFile::TooLarge);
    EXPECT_TRUE(read.empty());

    const std::string empty = dir.File("empty.mdd");
    WriteBytes(empty, "");
    EXPECT_EQ(ReadWholeFile(empty.c_str(), Cap, read), RegularFile::Ok);
    EXPECT_TRUE(read.empty());
}

TEST(RegularFileRead, TellsAMissingFileFromAnUnreadableOne) {
    TempDir dir;
    std::string read;
    EXPECT_EQ(ReadWholeFile(dir.File("none.mid").c_str(), Cap, read), RegularFile::Missing);
    // A missing parent folder, an empty path and a null path all count as a missing file, not as
    // an unreadable one.
    EXPECT_EQ(ReadWholeFile(dir.File("none/x.mid").c_str(), Cap, read), RegularFile::Missing);
    EXPECT_EQ(ReadWholeFile("", Cap, read), RegularFile::Missing);
    EXPECT_EQ(ReadWholeFile(nullptr, Cap, read), RegularFile::Missing);
    // Permission bits do not hold back root, so the check runs as an ordinary user. The function
    // answers with an empty string when all is well, and otherwise with the text that the
    // comparison below prints.
    const std::string answer = RunAsOrdinaryUser([](const std::string& folder) -> std::string {
        const std::string path = folder + "/closed.mid";
        WriteBytes(path, "MThd");
        ::chmod(path.c_str(), 0);
        std::string bytes;
        return ReadWholeFile(path.c_str(), Cap, bytes) == RegularFile::Unreadable
                   ? ""
                   : "a file closed to its user was not called unreadable";
    });
    EXPECT_EQ(answer, "");
}

TEST(RegularFileRead, RefusesEveryHostilePathAtOnce) {
    TempDir dir;
    // The LL keeps the shift in 64 bits, as 40 places are too many for a 32-bit int.
    const auto paths = MakeHostilePaths(dir, ".mid", 1LL << 40);
    // Without this count, an empty or shortened list would let the loop below pass having checked
    // little or nothing.
    ASSERT_EQ(paths.size(), 6u);
    for (const HostilePath& hostile : paths) {
        SCOPED_TRACE(hostile.Kind);
        std::string read;
        const RegularFile answer = ReadWholeFile(hostile.Path.c_str(), Cap, read);
        const std::string kind = hostile.Kind;
        // The oversized file is refused for its size alone. A link loop never resolves to a file
        // whose type could be looked at, so it is unreadable and not "not regular".
        if (kind == "oversized file")
            EXPECT_EQ(answer, RegularFile::TooLarge);
        else if (kind == "symbolic-link loop")
            EXPECT_EQ(answer, RegularFile::Unreadable);
        else
            EXPECT_EQ(answer, RegularFile::NotRegular);
        EXPECT_TRUE(read.empty());
        EXPECT_EQ(IsRegularFile(hostile.Path.c_str()), kind == "oversized file");
        FileDescriptor file;
        // Opening takes no cap, so the oversized file opens here although the read above refused
        // it.
        EXPECT_EQ(OpenRegularFile(hostile.Path.c_str(), file) == RegularFile::Ok,
                  kind == "oversized file");
        EXPECT_EQ(file.IsOpen(), kind == "oversized file");
    }
}

TEST(RegularFileWrite, MakesOrEmptiesARegularFileAndRefusesTheRest) {
    TempDir dir;
    const std::string fresh = dir.File("out.wav");
    FileDescriptor file;
    EXPECT_EQ(CreateRegularFile(fresh.c_str(), file), RegularFile::Ok);
    EXPECT_TRUE(file.IsOpen());
    EXPECT_TRUE(file.Close());
    EXPECT_TRUE(Exists(fresh));

    const std::string old = dir.File("old.wav");
    WriteBytes(old, "old bytes");
    EXPECT_EQ(CreateRegularFile(old.c_str(), file), RegularFile::Ok);
    file.Close();
    EXPECT_EQ(ReadBytes(old), "");

    EXPECT_EQ(CreateRegularFile(dir.File("none/out.wav").c_str(), file), RegularFile::Missing);
    // The oversized file is accepted this time: creating has no cap, and a regular file of
    // whatever size is simply emptied.
    for (const HostilePath& hostile : MakeHostilePaths(dir, ".wav", 1 << 20)) {
        SCOPED_TRACE(hostile.Kind);
        const std::string kind = hostile.Kind;
        const RegularFile answer = CreateRegularFile(hostile.Path.c_str(), file);
        if (kind == "oversized file")
            EXPECT_EQ(answer, RegularFile::Ok);
        else if (kind == "symbolic-link loop")
            EXPECT_EQ(answer, RegularFile::Unreadable);
        else
            EXPECT_EQ(answer, RegularFile::NotRegular);
        // One descriptor serves every turn, so it is closed before the next path, also after a
        // refusal that left nothing to close.
        file.Close();
    }
}

TEST(FileDescriptorOwner, ClosesOnceAndHandsItsDescriptorOn) {
    TempDir dir;
    const std::string path = dir.File("a.mdd");
    WriteBytes(path, "x");
    FileDescriptor first;
    ASSERT_EQ(OpenRegularFile(path.c_str(), first), RegularFile::Ok);
    // Noted before the move, to show that the very same descriptor is passed on and not a
    // duplicate.
    const int fd = first.Get();
    FileDescriptor second(std::move(first));
    EXPECT_FALSE(first.IsOpen());
    EXPECT_EQ(second.Get(), fd);
    const int released = second.Release();
    EXPECT_FALSE(second.IsOpen());
    // Release gives up the descriptor without closing it, so another owner must take the number or
    // it would stay open.
    FileDescriptor third(released);
    EXPECT_TRUE(third.Close());
    EXPECT_TRUE(third.Close()); // nothing left to close
}

} // namespace
