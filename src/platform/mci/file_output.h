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
#pragma once

#include <atomic>
#include <cstdint>
#include <cstdio>
#include <memory>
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
               void* data);
    void Run();
    void WriteHeader(std::uint32_t dataBytes);

    std::FILE* File; // null for the silent output
    bool Wav;
    int SampleRate;
    int PeriodSize;
    RenderFunction Render;
    void* Data;
    std::uint64_t Frames = 0; // written by the thread, read while it is stopped
    std::atomic<bool> Stopping{false};
    std::thread Thread;
};
