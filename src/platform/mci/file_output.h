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
// While it clocks a MIDI port (PortClock), it renders in the synthesiser's own short blocks, so
// that the player's events keep their time to a block, but it need not wake for every block:
// while a song plays it renders a few dozen milliseconds ahead at a time and tells the block
// being rendered the time it is due at (the port sends each event then), and wakes in between
// only when its client has something due. A song about to start is clocked block by block as
// each comes due, so that it starts at once; with nothing playing it renders what is due now
// and then, as the silent output does.
#pragma once

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <cstdio>
#include <memory>
#include <mutex>
#include <string>
#include <thread>

class FileOutput {
public:
    // The engine's block renderer, in the shape of FluidSynth's audio callback.
    using RenderFunction = int (*)(void* data, int len, int nfx, float* fx[], int nout,
                                   float* out[]);

    // Frames rendered and written at a time: 23 ms at 44.1 kHz, which is as long as a command
    // waits to be heard, and 43 wake-ups a second.
    static constexpr int BlockFrames = 1024;

    // Creates path (a WAV file when the name ends in ".wav", else raw 16-bit little-endian
    // stereo) and starts rendering into it; null when the file cannot be made.
    static std::unique_ptr<FileOutput> Open(const std::string& path, int sampleRate, int periodSize,
                                            RenderFunction render, void* data);
    // The silent output: renders at real-time pace and writes nothing.
    static std::unique_ptr<FileOutput> Silent(int sampleRate, int periodSize, RenderFunction render,
                                              void* data);
    // The time a silent output renders back to back after a late wake, at most.
    static constexpr double SilentCatchUpSeconds = 0.2;

    using Clock = std::chrono::steady_clock;
    // How the clock goes on, as its client asks at each wake.
    enum class Pace {
        Idle,    // nothing plays: what is due is rendered every BlockFrames
        Waiting, // a song is to start: every block as it comes due
        Playing, // ahead of time, between AheadFrames and AheadFrames + BlockFrames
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
    FileOutput(const FileOutput&) = delete;
    FileOutput& operator=(const FileOutput&) = delete;

private:
    FileOutput(std::FILE* file, bool wav, int sampleRate, int periodSize, RenderFunction render,
               void* data, ClockFunction clock = nullptr);
    void Run();
    void RunClock();
    Clock::time_point FrameDue(Clock::time_point start, std::uint64_t frames) const;
    void WriteHeader(std::uint32_t dataBytes);

    std::FILE* File; // null for the silent output
    bool Wav;
    int SampleRate;
    int PeriodSize;
    RenderFunction Render;
    ClockFunction Client; // the MIDI port's clock; null for the file and the silent output
    void* Data;
    Clock::time_point Due; // of the block being rendered, on the clock's thread
    bool Behind = false;   // and the next is due already
    std::mutex WakeLock;
    std::condition_variable Wake;
    bool Poked = false;       // under WakeLock
    std::uint64_t Frames = 0; // written by the thread, read while it is stopped
    std::atomic<bool> Stopping{false};
    std::thread Thread;
};
