// The file and "none" outputs render ahead in long blocks, and a command takes back what was
// rendered past its time: in the file the command's sound begins at the frame of the moment it
// was given, and everything before it is there once, as it was rendered.
//
// The source here stands for the synthesiser: its left channel counts its frames (it never
// goes back, as a synthesiser cannot), its right channel says which command it was rendered
// after.
#include "platform/mci/file_output.h"

#include "files.h"

#include <gtest/gtest.h>

#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <csignal>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace {

constexpr int Rate = 44100;
constexpr int Block = FileOutput::BlockFrames;
constexpr int Wrap = 16384; // the counter's period, within 16-bit samples

using Clock = std::chrono::steady_clock;

double Since(Clock::time_point start) {
    return std::chrono::duration<double>(Clock::now() - start).count();
}

struct Source {
    std::mutex Lock;            // the engine's render lock
    int Command = 0;            // the last command given, under Lock
    int RenderedCommand = 0;    // the command the last block was rendered after, under Lock
    std::int64_t Rendered = 0;  // frames rendered, under Lock
    std::int64_t TakenBack = 0; // frames the output took back, under Lock
    std::atomic<int> Blocks{0};
    int BlocksAtCommand = 0; // under Lock
    // The frames rendered ahead of their time when the last command was given; under Lock.
    std::int64_t AheadAtCommand = 0;
    // How many times the output handed over the sound it would take back, and whether it was
    // ever not that of those frames; under Lock.
    int SoundsGiven = 0;
    bool WrongSound = false;
    // When the first block was rendered, and the first after the last command; under Lock.
    Clock::time_point FirstBlockAt, CommandBlockAt;
    // The file written, and its size as the first block after the last command began, with
    // the frames rendered and not taken back then; under Lock.
    std::string Path;
    std::int64_t SizeAtCommandBlock = -1, KeptAtCommandBlock = -1;
    // A block was rendered between the last command and the output's question, carrying the
    // command: nothing is to be taken back then. Under Lock.
    bool Raced = false;

    static int Render(void* data, int len, int, float*[], int nout, float* out[]) {
        auto& self = *static_cast<Source*>(data);
        const std::lock_guard<std::mutex> lock(self.Lock);
        if (self.Blocks.load() == 0)
            self.FirstBlockAt = Clock::now();
        if (self.RenderedCommand != self.Command) {
            self.CommandBlockAt = Clock::now();
            struct stat file {};
            self.SizeAtCommandBlock = !self.Path.empty() && ::stat(self.Path.c_str(), &file) == 0
                                          ? static_cast<std::int64_t>(file.st_size)
                                          : -1;
            self.KeptAtCommandBlock = self.Rendered - self.TakenBack;
        }
        for (int i = 0; i < len; ++i) {
            out[0][i] = static_cast<float>(self.Rendered % Wrap + 1) / 32767.0f;
            if (nout > 1)
                out[1][i] = static_cast<float>(self.Command * 1000) / 32767.0f;
            ++self.Rendered;
        }
        self.RenderedCommand = self.Command;
        self.Blocks.fetch_add(1);
        return 0;
    }

    void Give(int command) {
        const std::lock_guard<std::mutex> lock(Lock);
        Command = command;
        BlocksAtCommand = Blocks.load();
        // The file's frames are due from the first block on, and taking back keeps them so:
        // what was kept beyond the time gone by is ahead; short of it, the output's thread
        // woke late (a busy machine) and has nothing ahead to take back.
        AheadAtCommand = Rendered - TakenBack - std::llround(Since(FirstBlockAt) * Rate);
    }

    // As the engine answers: a block rendered after the last command already carries it.
    FileOutput::TakeBack TakeBack() {
        return [this](std::int64_t frames, const float* left, const float*) {
            const std::lock_guard<std::mutex> lock(Lock);
            Raced = Blocks.load() != BlocksAtCommand;
            // The sound handed over is that of the frames to be taken back, the last rendered.
            if (left != nullptr) {
                ++SoundsGiven;
                const auto count = [&](std::int64_t i) { return std::lround(left[i] * 32767.0f); };
                if (count(0) != (Rendered - frames) % Wrap + 1 ||
                    count(frames - 1) != (Rendered - 1) % Wrap + 1)
                    WrongSound = true;
            }
            if (RenderedCommand == Command)
                return false;
            TakenBack += frames;
            return true;
        };
    }
};

struct Frame {
    int Count;   // the source's frame counter, 1 to Wrap
    int Command; // the command it was rendered after
};

std::vector<Frame> ReadFrames(const std::string& bytes, std::size_t from) {
    std::vector<Frame> frames;
    for (std::size_t at = from; at + 4 <= bytes.size(); at += 4) {
        const auto left = static_cast<std::int16_t>(static_cast<unsigned char>(bytes[at]) |
                                                    static_cast<unsigned char>(bytes[at + 1]) << 8);
        const auto right =
            static_cast<std::int16_t>(static_cast<unsigned char>(bytes[at + 2]) |
                                      static_cast<unsigned char>(bytes[at + 3]) << 8);
        frames.push_back({left, static_cast<int>(std::lround(right / 1000.0))});
    }
    return frames;
}

std::uint32_t Little32(const std::string& bytes, std::size_t at) {
    std::uint32_t value = 0;
    for (int i = 3; i >= 0; --i)
        value = (value << 8) | static_cast<unsigned char>(bytes[at + static_cast<std::size_t>(i)]);
    return value;
}

void WaitUntil(Clock::time_point start, double seconds) {
    std::this_thread::sleep_until(start + std::chrono::duration_cast<Clock::duration>(
                                              std::chrono::duration<double>(seconds)));
}

TEST(FileOutputAhead, ACommandIsInTheFileAtTheFrameOfItsTimeAndNothingBeforeItIsLostOrDoubled) {
    struct Command {
        double At;    // seconds after the output opened
        bool Settled; // given after the output has rendered a block carrying it already
    };
    // Apart; two within one block (the second takes back what followed the first); one the
    // output had rendered before it was asked to take anything back.
    const std::vector<Command> commands = {
        {0.25, false}, {0.55, false}, {0.58, false}, {0.80, true}, {1.10, false}};
    for (const char* name : {"out.wav", "out.raw"}) {
        SCOPED_TRACE(name);
        TempDir dir;
        const std::string path = dir.File(name);
        const bool wav = std::string(name) == "out.wav";
        const std::size_t header = wav ? 44 : 0;
        Source source;
        source.Path = path;
        // When each command was given, and the earliest and latest it may show, from then: to
        // 30 ms after; or, where the output had rendered a block carrying it before it was
        // asked to take anything back, where that block was due (before it was rendered when
        // it came late, as on a busy machine, by up to a block) up to 30 ms after it was
        // rendered. Nothing before it is lost all the same: the count shows that.
        std::vector<Clock::time_point> given;
        std::vector<double> earliest, latest;
        std::vector<std::int64_t> takenBack, ahead;
        std::vector<bool> raced;
        Clock::time_point first;
        {
            const Clock::time_point opened = Clock::now();
            auto output = FileOutput::Open(path, Rate, Block, &Source::Render, &source);
            ASSERT_TRUE(output);
            for (std::size_t i = 0; i < commands.size(); ++i) {
                WaitUntil(opened, commands[i].At);
                const int blocks = source.Blocks.load();
                given.push_back(Clock::now());
                source.Give(static_cast<int>(i) + 1);
                if (commands[i].Settled) {
                    while (source.Blocks.load() == blocks)
                        std::this_thread::sleep_for(std::chrono::microseconds(200));
                }
                takenBack.push_back(output->DropAhead(source.TakeBack()));
                {
                    // Never holding the source's lock while asking the output: the output's
                    // thread takes the two the other way round.
                    const std::lock_guard<std::mutex> lock(source.Lock);
                    raced.push_back(source.Raced);
                    ahead.push_back(source.AheadAtCommand);
                    const bool carried = commands[i].Settled || source.Raced;
                    // An output that woke late puts the command where its file had come to.
                    const double late =
                        static_cast<double>(std::max<std::int64_t>(-source.AheadAtCommand, 0)) /
                        Rate;
                    earliest.push_back(carried ? -static_cast<double>(Block) / Rate
                                               : -0.005 - late);
                    latest.push_back(carried ? std::chrono::duration<double>(source.CommandBlockAt -
                                                                             given.back())
                                                       .count() +
                                                   0.030
                                             : 0.030);
                }
                // The file is cut back at once: as the next block begins, its size is what
                // was kept.
                if (takenBack.back() > 0) {
                    for (bool seen = false; !seen;) {
                        std::this_thread::sleep_for(std::chrono::microseconds(200));
                        const std::lock_guard<std::mutex> lock(source.Lock);
                        seen = source.RenderedCommand == static_cast<int>(i) + 1;
                        if (seen) {
                            EXPECT_EQ(source.SizeAtCommandBlock, static_cast<std::int64_t>(header) +
                                                                     source.KeptAtCommandBlock * 4);
                        }
                    }
                }
            }
            WaitUntil(opened, 1.4);
        }
        {
            // The file's first frame was due as the first block was rendered.
            const std::lock_guard<std::mutex> lock(source.Lock);
            first = source.FirstBlockAt;
        }
        for (std::size_t i = 0; i < commands.size(); ++i) {
            SCOPED_TRACE(i);
            if (commands[i].Settled || raced[i]) {
                EXPECT_EQ(takenBack[i], 0) << "what carries the command stays";
            } else if (ahead[i] > 64) {
                EXPECT_GT(takenBack[i], 0) << "a block renders ahead";
            } else if (ahead[i] < -64) {
                EXPECT_EQ(takenBack[i], 0) << "late, the output had nothing ahead";
            }
            EXPECT_LE(takenBack[i], Block);
        }
        const std::string bytes = ReadBytes(path);
        if (wav) {
            EXPECT_EQ(bytes.substr(0, 4), "RIFF");
            EXPECT_EQ(Little32(bytes, 4), bytes.size() - 8);
            EXPECT_EQ(Little32(bytes, 40), bytes.size() - 44);
        }
        const std::vector<Frame> frames = ReadFrames(bytes, header);
        ASSERT_GT(frames.size(), static_cast<std::size_t>(Rate * 1.2));
        // Each command begins where its time was, within 30 ms, after a gap in the count no
        // longer than what was taken back; between two, the count goes on frame by frame.
        std::size_t at = 0;
        std::int64_t skipped = 0;
        for (std::size_t i = 0; i <= commands.size(); ++i) {
            SCOPED_TRACE(i);
            const auto command = static_cast<int>(i);
            std::size_t end = at;
            while (end < frames.size() && frames[end].Command == command)
                ++end;
            ASSERT_GT(end, at) << "every command is in the file";
            for (std::size_t f = at + 1; f < end; ++f)
                ASSERT_EQ(frames[f].Count, frames[f - 1].Count % Wrap + 1) << "at frame " << f;
            if (i > 0) {
                const double heard = static_cast<double>(at) / Rate;
                const double time = std::chrono::duration<double>(given[i - 1] - first).count();
                EXPECT_GE(heard, time + earliest[i - 1]) << "nothing before the command is lost";
                EXPECT_LE(heard, time + latest[i - 1]) << "the command is heard at once";
                const int step = (frames[at].Count - frames[at - 1].Count + Wrap) % Wrap;
                skipped += step - 1;
                EXPECT_EQ(step - 1, takenBack[i - 1]) << "only what was taken back is missing";
            }
            if (i == commands.size()) {
                EXPECT_EQ(end, frames.size()) << "no other sound";
            }
            at = end;
        }
        const std::lock_guard<std::mutex> lock(source.Lock);
        EXPECT_GT(source.SoundsGiven, 0) << "the sound taken back is handed over";
        EXPECT_FALSE(source.WrongSound) << "and it is that of the frames taken back";
        EXPECT_EQ(source.TakenBack, skipped);
        EXPECT_EQ(source.Rendered - source.TakenBack, static_cast<std::int64_t>(frames.size()))
            << "every frame rendered and not taken back is in the file, once";
    }
}

// With nothing written, taking back is beginning the pace again at now: the next block comes
// at once, and the frames kept stay those of the time gone by.
TEST(FileOutputAhead, TheQuietOutputTakesBackAndRendersOnAtOnce) {
    Source source;
    std::vector<double> waited; // from each command to the next block
    std::vector<double> held;   // what the output had rendered ahead then, in seconds
    std::int64_t kept = 0;
    double elapsed = 0;
    {
        const Clock::time_point opened = Clock::now();
        auto output = FileOutput::Quiet(Rate, Block, &Source::Render, &source);
        ASSERT_TRUE(output);
        int command = 0;
        // Each some 70 ms before the block rendered last runs out.
        for (const double at : {0.3, 0.6, 0.9}) {
            WaitUntil(opened, at);
            source.Give(++command);
            const Clock::time_point asked = Clock::now();
            const std::int64_t takenBack = output->DropAhead(source.TakeBack());
            {
                const std::lock_guard<std::mutex> lock(source.Lock);
                EXPECT_TRUE(takenBack > 0 || source.Raced || source.AheadAtCommand < 64)
                    << "a block renders ahead";
                held.push_back(static_cast<double>(takenBack) / Rate);
            }
            for (bool seen = false; !seen && Since(asked) < 5;) {
                std::this_thread::sleep_for(std::chrono::microseconds(200));
                const std::lock_guard<std::mutex> lock(source.Lock);
                seen = source.RenderedCommand == command;
                if (seen)
                    waited.push_back(
                        std::chrono::duration<double>(source.CommandBlockAt - asked).count());
            }
            ASSERT_EQ(waited.size(), static_cast<std::size_t>(command)) << "a block after it";
        }
        WaitUntil(opened, 1.0);
        {
            const std::lock_guard<std::mutex> lock(source.Lock);
            kept = source.Rendered - source.TakenBack;
            elapsed = Since(source.FirstBlockAt);
        }
        EXPECT_EQ(output->WrittenFrames(), 0u);
    }
    // The next block comes at once, not when what was taken back would have run out: on an
    // idle machine within a millisecond; a busy one may keep the output's thread from it for
    // a while (under ThreadSanitizer and a whole suite beside it, up to 50 ms were seen).
    for (std::size_t i = 0; i < waited.size(); ++i) {
        if (held[i] > 0.040) {
            EXPECT_LT(waited[i], held[i]) << i;
        }
    }
    // At most a block ahead of the time gone by, and not behind it by more than a busy
    // machine's late wake.
    EXPECT_LE(static_cast<double>(kept) / Rate, elapsed + static_cast<double>(Block) / Rate);
    EXPECT_GE(static_cast<double>(kept) / Rate, elapsed - 0.100);
}

// A full disk (here a limit on the file's size, in a child process) ends the recording, not
// the output: it renders on at its pace, so the song plays on to its end, and the file keeps
// the blocks it took, its WAV header saying so at the close.
TEST(FileOutputAhead, AFullDiskEndsTheRecordingNotThePlay) {
    const TempDir dir;
    const std::string path = dir.File("full.wav");
    constexpr int Fits = 3; // blocks the limit lets in, after the header
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        std::signal(SIGXFSZ, SIG_IGN); // a write past the limit fails instead of ending us
        const rlimit limit{44 + Fits * Block * 4, 44 + Fits * Block * 4};
        if (setrlimit(RLIMIT_FSIZE, &limit) != 0)
            _exit(10);
        Source source;
        auto output = FileOutput::Open(path, Rate, Block, &Source::Render, &source);
        if (!output)
            _exit(11);
        // Twice the blocks that fit, at real-time pace.
        const auto start = Clock::now();
        while (source.Blocks.load() < 2 * Fits + 2 && Since(start) < 10)
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        const bool renderedOn = source.Blocks.load() >= 2 * Fits + 2;
        output->DropAhead(source.TakeBack()); // a command after it: the file stays as it is
        output.reset();
        _exit(renderedOn ? 0 : 12);
    }
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status)) << status;
    ASSERT_EQ(WEXITSTATUS(status), 0) << "10: no limit, 11: no file, 12: it stopped rendering";
    const std::string bytes = ReadBytes(path);
    ASSERT_EQ(bytes.size(), 44u + static_cast<std::size_t>(Fits) * Block * 4);
    EXPECT_EQ(bytes.substr(0, 4), "RIFF");
    const auto little32 = [&bytes](std::size_t at) {
        return static_cast<std::uint32_t>(static_cast<unsigned char>(bytes[at])) |
               static_cast<std::uint32_t>(static_cast<unsigned char>(bytes[at + 1])) << 8 |
               static_cast<std::uint32_t>(static_cast<unsigned char>(bytes[at + 2])) << 16 |
               static_cast<std::uint32_t>(static_cast<unsigned char>(bytes[at + 3])) << 24;
    };
    EXPECT_EQ(little32(40), bytes.size() - 44);
    // The blocks it took, in order, each once.
    const std::vector<Frame> frames = ReadFrames(bytes, 44);
    ASSERT_EQ(frames.size(), static_cast<std::size_t>(Fits) * Block);
    for (std::size_t i = 0; i < frames.size(); ++i)
        ASSERT_EQ(frames[i].Count, static_cast<int>(i % Wrap + 1)) << i;
}

} // namespace
