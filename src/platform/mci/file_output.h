// The "file" audio output: the synthesiser's sound written to a file at real-time pace, as a
// sound card would take it. FluidSynth's own file driver cannot call back into us for each
// block, and every block must be rendered our way (FluidEngine::Render, under its lock).
//
// Without a file it is the silent output: the same paced thread, its sound dropped. It plays
// the synthesiser in real time on a machine with no sound (ALSA's null device takes blocks as
// fast as they come, so a song would race past), and clocks the player while a MIDI port
// plays. A silent output that wakes late catches up the blocks it owes (what it clocks keeps
// the song's time; a MIDI port's queue spreads the burst), but not more than a fifth of a
// second of them: after a longer stall (a machine suspended) it goes on from where it is.
//
// The file and the "none" output render ahead in long blocks (few wake-ups, and the
// synthesiser's data warm in the caches for a long run) and take back, at a command, what was
// rendered past the frame due at that moment: the file is cut back there and the output
// renders on from there at once, so a command is in the file at the frame of its time.
//
// While it clocks a MIDI port (PortClock), it renders in the synthesiser's own short blocks, so
// that the player's events keep their time to a block, but it need not wake for every block:
// while a song plays it renders a few dozen milliseconds ahead at a time and tells the block
// being rendered the time it is due at (the port sends each event then), and wakes in between
// only when its client has something due. A song about to start is clocked block by block as
// each comes due, so that it starts at once; with nothing playing it renders what is due now
// and then, every ClockIdleFrames. What the clock rendered is never taken back.
#pragma once

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <cstdio>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

class FileOutput {
public:
    // The engine's block renderer, in the shape of FluidSynth's audio callback.
    using RenderFunction = int (*)(void* data, int len, int nfx, float* fx[], int nout,
                                   float* out[]);

    // Frames the file and the "none" output render and write at a time: 93 ms at 44.1 kHz,
    // 11 wake-ups a second. A command does not wait behind them (DropAhead).
    static constexpr int BlockFrames = 4096;

    // Creates path (a WAV file when the name ends in ".wav", else raw 16-bit little-endian
    // stereo) and starts rendering into it, blocks of periodSize ahead; null when the file
    // cannot be made.
    static std::unique_ptr<FileOutput> Open(const std::string& path, int sampleRate, int periodSize,
                                            RenderFunction render, void* data);
    // The "none" output: renders ahead at real-time pace as Open does, and writes nothing.
    static std::unique_ptr<FileOutput> Quiet(int sampleRate, int periodSize, RenderFunction render,
                                             void* data);
    // The time a silent output renders back to back after a late wake, at most.
    static constexpr double SilentCatchUpSeconds = 0.2;

    using Clock = std::chrono::steady_clock;
    // How the clock goes on, as its client asks at each wake.
    enum class Pace {
        Idle,    // nothing plays: what is due is rendered every ClockIdleFrames
        Waiting, // a song is to start: every block as it comes due
        Playing, // ahead of time, between AheadFrames and AheadFrames + ClockIdleFrames
    };
    struct ClockPlan {
        Clock::time_point Next = Clock::time_point::max(); // the client's next wake
        Pace Pacing = Pace::Idle;
    };
    // The clock's client, on the clock's thread: sends what is due by now, and answers.
    using ClockFunction = ClockPlan (*)(void* data, Clock::time_point now);
    // The frames rendered ahead of their time while a song plays, at the least: what a late
    // wake of the clock may take before an event would leave late.
    static constexpr int AheadFrames = 256;
    // How often the clock renders with nothing playing, and how far beyond AheadFrames it
    // renders ahead while a song plays: 23 ms at 44.1 kHz.
    static constexpr int ClockIdleFrames = 1024;
    // A silent output that clocks a MIDI port in blocks of blockFrames (see above).
    static std::unique_ptr<FileOutput> PortClock(int sampleRate, int blockFrames,
                                                 RenderFunction render, ClockFunction clock,
                                                 void* data);
    // Inside a render on the clock's thread: the time the block being rendered is due at, and
    // whether the clock is catching up (the next block is due already).
    Clock::time_point BlockDue() const { return Due; }
    bool CatchingUp() const { return Behind; }
    // Wakes the clock now, to see its client (something was sent that is due at once).
    void Poke();
    // Stops rendering, completes the WAV header and closes the file.
    ~FileOutput();
    // Stops rendering and keeps the file open; Resume goes on writing where it stopped, so a
    // pause in the sound leaves no silence behind in the file.
    void Suspend();
    void Resume();
    // Told how many frames would be taken back and, when the last block holds them all, their
    // sound from the first on (else null): whether to take them back.
    using TakeBack =
        std::function<bool(std::int64_t frames, const float* left, const float* right)>;
    // Of an output that renders ahead (Open, Quiet), while it runs: takes back the frames
    // rendered past the one due now (the file cut back to it) and renders on from there at
    // once, if takeBack agrees. takeBack is called on the caller's thread while the output's
    // thread waits between two blocks; it may take the render lock. Answers the frames taken
    // back.
    // asked is when the command was given: the frames from then on are taken back, so that
    // the time the command waited (for the block being rendered, or the render lock) does
    // not make it late; if it waited longer than LateCommandSeconds, it counts from then.
    std::int64_t DropAhead(const TakeBack& takeBack, std::chrono::steady_clock::time_point asked);
    std::int64_t DropAhead(const TakeBack& takeBack) {
        return DropAhead(takeBack, std::chrono::steady_clock::now());
    }
    static constexpr double LateCommandSeconds = 0.2;
    // Frames written to the file so far.
    std::uint64_t WrittenFrames();
    FileOutput(const FileOutput&) = delete;
    FileOutput& operator=(const FileOutput&) = delete;

private:
    FileOutput(std::FILE* file, bool wav, bool ahead, int sampleRate, int periodSize,
               RenderFunction render, void* data, ClockFunction clock = nullptr);
    void RunAhead();
    void RunClock();
    Clock::time_point FrameDue(Clock::time_point start, std::uint64_t frames) const;
    // Holding Lock: the block in out as 16-bit samples, bytes its room; false on a full disk.
    bool Write(float* const out[2], std::vector<unsigned char>& bytes);
    void WriteHeader(std::uint32_t dataBytes);

    std::FILE* File; // null for the silent output
    bool Wav;
    bool Ahead; // renders ahead and takes it back at a command (the file, "none")
    int SampleRate;
    int PeriodSize;
    RenderFunction Render;
    ClockFunction Client; // the MIDI port's clock; null for the file and the "none" output
    void* Data;
    std::atomic<bool> Stopping{false};
    std::thread Thread;
    // The output's thread holds Lock while it renders and writes a block, and waits on Wake
    // for the next one's time. Under Lock: what was written, and the pace (the frames due
    // at a time are Start's and Paced's).
    std::mutex Lock;
    std::condition_variable Wake;
    std::uint64_t Frames = 0;
    std::vector<float> BlockLeft, BlockRight; // the last block rendered ahead
    std::chrono::steady_clock::time_point Start;
    std::uint64_t Paced = 0;
    bool Dropped = false; // the pace began again: render at once
    bool Full = false;    // a write failed (a full disk): nothing more is written
    // The MIDI port's clock, on its thread: the block being rendered is due at Due, and the
    // next is due already (Behind); it waits on ClockWake, which Poke ends (under ClockLock).
    Clock::time_point Due;
    bool Behind = false;
    std::mutex ClockLock;
    std::condition_variable ClockWake;
    bool Poked = false;
};
