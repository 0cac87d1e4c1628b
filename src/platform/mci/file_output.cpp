#include "platform/mci/file_output.h"

#include "platform/shell/regular_file.h"

#include <algorithm>
#include <cctype>
#include <chrono>
#include <cmath>
#include <vector>

#include <pthread.h>
#include <sched.h>
#include <unistd.h>

namespace {

constexpr int RealTimePriority = 60;

void Put16(std::string& out, unsigned value) {
    out.push_back(static_cast<char>(value & 0xFF));
    out.push_back(static_cast<char>((value >> 8) & 0xFF));
}

void Put32(std::string& out, std::uint32_t value) {
    Put16(out, value & 0xFFFF);
    Put16(out, value >> 16);
}

bool EndsWithWav(const std::string& path) {
    if (path.size() < 4)
        return false;
    std::string end = path.substr(path.size() - 4);
    std::transform(end.begin(), end.end(), end.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return end == ".wav";
}

} // namespace

std::unique_ptr<FileOutput> FileOutput::Open(const std::string& path, int sampleRate,
                                             int periodSize, RenderFunction render, void* data) {
    if (path.empty() || sampleRate <= 0 || periodSize <= 0)
        return nullptr;
    // A named pipe there would hold the open up until a reader came, and a device would take
    // the sound for ever: only a regular file, or a new one, is written.
    FileDescriptor created;
    if (CreateRegularFile(path.c_str(), created) != RegularFile::Ok)
        return nullptr;
    std::FILE* file = ::fdopen(created.Get(), "wb");
    if (file == nullptr)
        return nullptr;
    created.Release();
    return std::unique_ptr<FileOutput>(
        new FileOutput(file, EndsWithWav(path), true, sampleRate, periodSize, render, data));
}

std::unique_ptr<FileOutput> FileOutput::Quiet(int sampleRate, int periodSize, RenderFunction render,
                                              void* data) {
    if (sampleRate <= 0 || periodSize <= 0)
        return nullptr;
    return std::unique_ptr<FileOutput>(
        new FileOutput(nullptr, false, true, sampleRate, periodSize, render, data));
}

std::unique_ptr<FileOutput> FileOutput::PortClock(int sampleRate, int blockFrames,
                                                  RenderFunction render, ClockFunction clock,
                                                  void* data) {
    if (sampleRate <= 0 || blockFrames <= 0 || clock == nullptr)
        return nullptr;
    return std::unique_ptr<FileOutput>(
        new FileOutput(nullptr, false, false, sampleRate, blockFrames, render, data, clock));
}

FileOutput::FileOutput(std::FILE* file, bool wav, bool ahead, int sampleRate, int periodSize,
                       RenderFunction render, void* data, ClockFunction clock)
    : File(file), Wav(wav), Ahead(ahead), SampleRate(sampleRate), PeriodSize(periodSize),
      Render(render), Client(clock), Data(data) {
    if (Wav)
        WriteHeader(0);
    Resume();
}

void FileOutput::Suspend() {
    if (!Thread.joinable())
        return;
    {
        const std::lock_guard<std::mutex> lock(Lock);
        Stopping.store(true);
    }
    Wake.notify_all();
    Poke();
    Thread.join();
}

void FileOutput::Poke() {
    {
        const std::lock_guard<std::mutex> lock(ClockLock);
        Poked = true;
    }
    ClockWake.notify_one();
}

void FileOutput::Resume() {
    if (Thread.joinable())
        return;
    Stopping.store(false);
    Thread = std::thread([this] { Client != nullptr ? RunClock() : RunAhead(); });
}

std::uint64_t FileOutput::WrittenFrames() {
    const std::lock_guard<std::mutex> lock(Lock);
    return Frames;
}

FileOutput::~FileOutput() {
    Suspend();
    if (File == nullptr)
        return;
    if (Wav) {
        std::fseek(File, 0, SEEK_SET);
        WriteHeader(static_cast<std::uint32_t>(std::min<std::uint64_t>(Frames * 4, 0xFFFFFFF0u)));
    }
    std::fclose(File);
}

void FileOutput::WriteHeader(std::uint32_t dataBytes) {
    std::string header = "RIFF";
    Put32(header, 36 + dataBytes);
    header += "WAVEfmt ";
    Put32(header, 16);
    Put16(header, 1); // integer samples
    Put16(header, 2); // stereo
    Put32(header, static_cast<std::uint32_t>(SampleRate));
    Put32(header, static_cast<std::uint32_t>(SampleRate) * 4);
    Put16(header, 4);
    Put16(header, 16);
    header += "data";
    Put32(header, dataBytes);
    std::fwrite(header.data(), 1, header.size(), File);
}

void FileOutput::RunAhead() {
    std::unique_lock<std::mutex> lock(Lock);
    BlockLeft.assign(static_cast<std::size_t>(PeriodSize), 0.0f);
    BlockRight.assign(BlockLeft.size(), 0.0f);
    std::vector<unsigned char> bytes(File != nullptr ? BlockLeft.size() * 4 : 0);
    Start = std::chrono::steady_clock::now();
    Paced = 0;
    while (!Stopping.load()) {
        float* out[2] = {BlockLeft.data(), BlockRight.data()};
        Render(Data, PeriodSize, 0, nullptr, 2, out);
        // A full disk ends the recording, not the song: it plays on unheard to its end, and
        // the file keeps the frames it took.
        if (File != nullptr && !Full && !Write(out, bytes))
            Full = true;
        Paced += static_cast<std::uint64_t>(PeriodSize);
        auto due =
            Start + std::chrono::duration_cast<std::chrono::steady_clock::duration>(
                        std::chrono::duration<double>(static_cast<double>(Paced) / SampleRate));
        const auto now = std::chrono::steady_clock::now();
        if (File == nullptr && now - due > std::chrono::duration<double>(SilentCatchUpSeconds)) {
            // Stalled for long: the time lost is not rendered again in a rush. A file takes
            // every frame of the song, late or not.
            Start = now;
            Paced = 0;
            due = now;
        }
        Wake.wait_until(lock, due, [this] { return Stopping.load() || Dropped; });
        Dropped = false;
    }
}

bool FileOutput::Write(float* const out[2], std::vector<unsigned char>& bytes) {
    for (std::size_t i = 0; i < static_cast<std::size_t>(PeriodSize); ++i) {
        for (int c = 0; c < 2; ++c) {
            const float sample = std::clamp(out[c][i], -1.0f, 1.0f);
            const auto value = static_cast<std::int16_t>(std::lrint(sample * 32767.0f));
            bytes[i * 4 + c * 2] = static_cast<unsigned char>(value & 0xFF);
            bytes[i * 4 + c * 2 + 1] = static_cast<unsigned char>((value >> 8) & 0xFF);
        }
    }
    if (std::fwrite(bytes.data(), 1, bytes.size(), File) != bytes.size())
        return false;
    Frames += static_cast<std::uint64_t>(PeriodSize);
    return true;
}

std::int64_t FileOutput::DropAhead(const TakeBack& takeBack,
                                   std::chrono::steady_clock::time_point asked) {
    if (!Ahead || !Thread.joinable())
        return 0;
    const std::lock_guard<std::mutex> lock(Lock);
    // The frames due are counted from when the command was given, not from after the wait
    // for the block being rendered; never from before this pace began.
    const auto now = std::max({asked,
                               std::chrono::steady_clock::now() -
                                   std::chrono::duration_cast<std::chrono::steady_clock::duration>(
                                       std::chrono::duration<double>(LateCommandSeconds)),
                               Start});
    const auto heard =
        static_cast<std::int64_t>(std::chrono::duration<double>(now - Start).count() * SampleRate);
    const auto paced = static_cast<std::int64_t>(Paced);
    const std::int64_t ahead = std::clamp<std::int64_t>(paced - heard, 0, paced);
    // The frames taken back end the last block rendered (it ends at the pace's end).
    const bool held = ahead <= std::min<std::int64_t>(PeriodSize, paced) &&
                      BlockLeft.size() == static_cast<std::size_t>(PeriodSize);
    const std::size_t first = static_cast<std::size_t>(PeriodSize - (held ? ahead : 0));
    if (ahead == 0 || !takeBack(ahead, held ? BlockLeft.data() + first : nullptr,
                                held ? BlockRight.data() + first : nullptr))
        return 0;
    // A file that took no more after a full disk keeps what it has: what was taken back was
    // never written.
    if (File != nullptr && !Full) {
        // A regular file of our own (Open made sure): cut back to the frame due now.
        const auto end = static_cast<off_t>((Wav ? 44 : 0) + (Frames - ahead) * 4);
        if (std::fflush(File) != 0 || ::ftruncate(::fileno(File), end) != 0) {
            // Where the file cannot be cut back, the frames stay, and what comes next follows
            // them: a command heard late, nothing of the song lost.
            std::fseek(File, 0, SEEK_END);
            return 0;
        }
        Frames -= static_cast<std::uint64_t>(ahead);
        std::fseek(File, 0, SEEK_END);
    }
    // The pace begins again at now, and the next block is rendered at once.
    Start = now;
    Paced = 0;
    Dropped = true;
    Wake.notify_all();
    return ahead;
}

FileOutput::Clock::time_point FileOutput::FrameDue(Clock::time_point start,
                                                   std::uint64_t frames) const {
    return start + std::chrono::duration_cast<Clock::duration>(
                       std::chrono::duration<double>(static_cast<double>(frames) / SampleRate));
}

void FileOutput::RunClock() {
    std::vector<float> left(static_cast<std::size_t>(PeriodSize));
    std::vector<float> right(left.size());
    // A clock for the player, as a sound card's thread is: at the real-time priority
    // FluidSynth gives its audio threads, where the system allows it (else as it is), so that
    // a busy machine does not make a MIDI port's events late.
    sched_param priority{};
    priority.sched_priority = RealTimePriority;
    pthread_setschedparam(pthread_self(), SCHED_FIFO, &priority);
    const auto catchUp = std::chrono::duration_cast<Clock::duration>(
        std::chrono::duration<double>(SilentCatchUpSeconds));
    const auto frames = [this](int count) {
        return std::chrono::duration_cast<Clock::duration>(
            std::chrono::duration<double>(static_cast<double>(count) / SampleRate));
    };
    auto start = Clock::now();
    std::uint64_t paced = 0; // frames rendered since start
    while (!Stopping.load()) {
        auto now = Clock::now();
        ClockPlan plan = Client(Data, now);
        if (now - FrameDue(start, paced) > catchUp) {
            // Stalled for long: the time lost is not rendered again in a rush.
            start = now;
            paced = 0;
        }
        // A song's events are worked out ahead and leave at their time; one about to start
        // takes one block at a time, so that the client sees each before the next.
        const auto ahead = plan.Pacing == Pace::Playing ? frames(AheadFrames + ClockIdleFrames)
                                                        : Clock::duration{};
        bool rendered = false;
        while (!Stopping.load() && FrameDue(start, paced) <= now + ahead) {
            Due = FrameDue(start, paced);
            Behind = FrameDue(start, paced + static_cast<std::uint64_t>(PeriodSize)) <= now;
            float* out[2] = {left.data(), right.data()};
            Render(Data, PeriodSize, 0, nullptr, 2, out);
            paced += static_cast<std::uint64_t>(PeriodSize);
            rendered = true;
            if (plan.Pacing == Pace::Waiting)
                break;
        }
        // What those blocks made due by now leaves now.
        if (rendered)
            plan = Client(Data, Clock::now());
        Clock::time_point render = FrameDue(start, paced);
        if (plan.Pacing == Pace::Playing)
            render -= frames(AheadFrames);
        else if (plan.Pacing == Pace::Idle)
            render =
                FrameDue(start, paced + static_cast<std::uint64_t>(ClockIdleFrames - PeriodSize));
        std::unique_lock<std::mutex> lock(ClockLock);
        ClockWake.wait_until(lock, std::min(render, plan.Next),
                             [this] { return Poked || Stopping.load(); });
        Poked = false;
    }
}
