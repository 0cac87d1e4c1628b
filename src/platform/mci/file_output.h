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
// The MIDI port's clock (Silent) never renders ahead.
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
    // The silent output: renders at real-time pace and writes nothing.
    static std::unique_ptr<FileOutput> Silent(int sampleRate, int periodSize, RenderFunction render,
                                              void* data);
    // The time a silent output renders back to back after a late wake, at most.
    static constexpr double SilentCatchUpSeconds = 0.2;
    // Stops rendering, completes the WAV header and closes the file.
    ~FileOutput();
    // Stops rendering and keeps the file open; Resume goes on writing where it stopped, so a
    // pause in the sound leaves no silence behind in the file.
    void Suspend();
    void Resume();
    // Of an output that renders ahead (Open, Quiet), while it runs: takes back the frames
    // rendered past the one due now (the file cut back to it) and renders on from there at
    // once, if takeBack, told how many they are, agrees. takeBack is called on the caller's
    // thread while the output's thread waits between two blocks; it may take the render
    // lock. Answers the frames taken back.
    // asked is when the command was given: the frames from then on are taken back, so that
    // the time the command waited (for the block being rendered, or the render lock) does
    // not make it late; if it waited longer than LateCommandSeconds, it counts from then.
    std::int64_t DropAhead(const std::function<bool(std::int64_t frames)>& takeBack,
                           std::chrono::steady_clock::time_point asked);
    std::int64_t DropAhead(const std::function<bool(std::int64_t frames)>& takeBack) {
        return DropAhead(takeBack, std::chrono::steady_clock::now());
    }
    static constexpr double LateCommandSeconds = 0.2;
    // Frames written to the file so far.
    std::uint64_t WrittenFrames();
    FileOutput(const FileOutput&) = delete;
    FileOutput& operator=(const FileOutput&) = delete;

private:
    FileOutput(std::FILE* file, bool wav, bool ahead, int sampleRate, int periodSize,
               RenderFunction render, void* data);
    void Run();
    void RunAhead();
    // Holding Lock: the block in out as 16-bit samples, bytes its room; false on a full disk.
    bool Write(float* const out[2], std::vector<unsigned char>& bytes);
    void WriteHeader(std::uint32_t dataBytes);

    std::FILE* File; // null for the silent output
    bool Wav;
    bool Ahead; // renders ahead and takes it back at a command (the file, "none")
    int SampleRate;
    int PeriodSize;
    RenderFunction Render;
    void* Data;
    std::atomic<bool> Stopping{false};
    std::thread Thread;
    // The output's thread holds Lock while it renders and writes a block, and waits on Wake
    // for the next one's time. Under Lock: what was written, and the pace (the frames due
    // at a time are Start's and Paced's).
    std::mutex Lock;
    std::condition_variable Wake;
    std::uint64_t Frames = 0;
    std::chrono::steady_clock::time_point Start;
    std::uint64_t Paced = 0;
    bool Dropped = false; // the pace began again: render at once
};
