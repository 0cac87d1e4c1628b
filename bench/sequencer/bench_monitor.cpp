// The sound at a sound server's monitor (a PulseAudio server of the bench's own, null sink,
// recorded with parec): Play to first sound, with the output awake and asleep, against
// `fluidsynth -a pulseaudio` starting the same song from its shell (player_start); Pause to
// silence; Next to the song's sound gone and to the next song's first sound; the largest
// sample step at the pause and at the start, against the song's own. Reverb and chorus are
// off on both sides, so that silence is silence. A frame's time is read from how much the
// recorder had written when the command was given: the figures include the recorder's own
// fragment (10 ms) and the null sink's latency, on both sides.
//
//   bench_monitor [TURNS]
#include "bench_service.h"
#include "bench_support.h"
#include "null_output.h"
#include "sound_server.h"

#include "platform/mci/fluid_mci_service.h"
#include "platform/registry/registry_key.h"

#include "notice_recorder.h"

#include <QCoreApplication>
#include <QEventLoop>
#include <QTimer>

#include <cmath>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <sys/wait.h>
#include <unistd.h>

namespace {

constexpr float Audible = 1e-3f;

using Bench::Service;

// The recorder's clock: (time, frames written) every two milliseconds while the bench waits.
SoundServer* Recorder = nullptr;
std::vector<std::pair<double, std::int64_t>> Readings;

void Idle(int ms) {
    QEventLoop loop;
    QTimer sampler;
    if (Recorder != nullptr) {
        sampler.callOnTimeout(
            [] { Readings.emplace_back(Bench::Now(), Recorder->RecordedFrames()); });
        sampler.start(2);
    }
    QTimer::singleShot(ms, &loop, &QEventLoop::quit);
    loop.exec();
}

// The frame the monitor was at, at time t: the recorder writes in fragments, so the line
// through the readings' upper envelope (a fragment just come in) near t is the monitor's
// clock.
std::int64_t FrameAt(double t) {
    double offset = -1e18;
    for (const auto& [time, frames] : Readings) {
        // Near t only: the server's sink may have been suspended, its clock stopped, meanwhile.
        if (std::fabs(time - t) < 0.1)
            offset = std::max(offset, static_cast<double>(frames) - time * SoundServer::Rate);
    }
    return static_cast<std::int64_t>(t * SoundServer::Rate + offset);
}

MciDeviceId Open(const std::string& path) {
    const MciDeviceId id = Bench::Open(path);
    fluid_synth_reverb_on(Service().Engine().Synthesizer(), -1, 0);
    fluid_synth_chorus_on(Service().Engine().Synthesizer(), -1, 0);
    return id;
}

// The first frame from `from` on that is audible; -1 if none.
std::int64_t FirstSound(const std::vector<float>& s, std::int64_t from) {
    for (std::int64_t i = std::max<std::int64_t>(from, 0); i < static_cast<std::int64_t>(s.size());
         ++i) {
        if (std::fabs(s[static_cast<std::size_t>(i)]) > Audible)
            return i;
    }
    return -1;
}

// The last audible frame before `to`, looking back from it; -1 if none.
std::int64_t LastSound(const std::vector<float>& s, std::int64_t to) {
    for (std::int64_t i = std::min<std::int64_t>(to, static_cast<std::int64_t>(s.size())) - 1;
         i >= 0; --i) {
        if (std::fabs(s[static_cast<std::size_t>(i)]) > Audible)
            return i;
    }
    return -1;
}

float LargestStep(const std::vector<float>& s, std::int64_t from, std::int64_t to) {
    float step = 0;
    for (std::int64_t i = std::max<std::int64_t>(from, 1);
         i < std::min<std::int64_t>(to, static_cast<std::int64_t>(s.size())); ++i)
        step = std::max(
            step, std::fabs(s[static_cast<std::size_t>(i)] - s[static_cast<std::size_t>(i - 1)]));
    return step;
}

double Ms(std::int64_t frames) {
    return static_cast<double>(frames) * 1000.0 / SoundServer::Rate;
}

void Settings() {
    RegistryKey key;
    key.Open(SequencerSettingsKeyPath);
    key.WriteText("AudioDriver", "");
    key.WriteText("AudioDevice", "");
    key.WriteText("SoundFont", Bench::SoundFont);
    key.Close();
}

struct Turn {
    double PlayAwake = -1, PlayAsleep = -1, PauseGone = -1, NextGone = -1, NextSound = -1;
    float PauseStep = 0, FadeStep = 0, StartStep = 0, SongStep = 0;
};

Turn OurTurn(SoundServer& server, const std::string& band, const std::string& rest) {
    Turn turn;
    server.StartRecording();
    Readings.clear();
    Idle(300);
    NoticeRecorder window;
    // Play, the output awake (the song just opened).
    MciDeviceId id = Open(band);
    Idle(300);
    double at = Bench::Now();
    Service().Play(id, &window);
    Idle(1500);
    const double playTime = at;
    // Pause.
    at = Bench::Now();
    Service().Pause(id);
    const double pauseTime = at;
    Idle(1000);
    // Play again, then Next to a song that starts after a rest of half a second.
    Service().Play(id, &window);
    Idle(1000);
    at = Bench::Now();
    Service().Close(id);
    id = Open(rest);
    Service().Play(id, &window);
    const double nextTime = at;
    Idle(1500);
    Service().Close(id);
    // Play with the output asleep.
    Service().SetSleepDelay(100);
    id = Open(band);
    Service().Pause(id);
    for (int i = 0; i < 100 && !Service().OutputAsleep(); ++i)
        Idle(50);
    Idle(300);
    at = Bench::Now();
    Service().Play(id, &window);
    const double asleepTime = at;
    Idle(1000);
    Service().Close(id);
    Service().SetSleepDelay(3000);
    const std::vector<float> heard = server.StopRecording();
    const std::int64_t playAt = FrameAt(playTime), pauseAt = FrameAt(pauseTime);
    const std::int64_t nextAt = FrameAt(nextTime), asleepAt = FrameAt(asleepTime);

    const std::int64_t first = FirstSound(heard, playAt);
    if (first >= 0) {
        turn.PlayAwake = Ms(first - playAt);
        turn.StartStep = LargestStep(heard, first, first + 441);
        turn.SongStep = LargestStep(heard, first, pauseAt);
    }
    // Gone: the last sound after the command, before the silence that follows it.
    const std::int64_t pauseGone = LastSound(heard, pauseAt + SoundServer::Rate / 2);
    if (pauseGone >= 0) {
        turn.PauseGone = Ms(pauseGone - pauseAt);
        turn.PauseStep = LargestStep(heard, pauseGone - 441, pauseGone + 441);
        // The fade's own 5 ms and what follows it, without the song just before it.
        turn.FadeStep = LargestStep(heard, pauseGone - 221, pauseGone + 441);
    }
    const std::int64_t nextGone = LastSound(heard, nextAt + SoundServer::Rate / 4);
    if (nextGone >= 0)
        turn.NextGone = Ms(nextGone - nextAt);
    const std::int64_t nextSound = FirstSound(heard, nextGone + 1);
    if (nextSound >= 0)
        turn.NextSound = Ms(nextSound - nextAt) - 500; // the song's own rest
    const std::int64_t woke = FirstSound(heard, asleepAt);
    if (woke >= 0)
        turn.PlayAsleep = Ms(woke - asleepAt);
    return turn;
}

// fluidsynth -a pulseaudio on the same song, started from its shell after a stop; -1 when
// its stop left a sound going.
double PeerPlay(SoundServer& server, const std::string& band) {
    int in[2];
    if (pipe(in) != 0)
        return -1;
    std::fflush(stdout);
    const pid_t pid = fork();
    if (pid == 0) {
        dup2(in[0], 0);
        close(in[1]);
        freopen("/dev/null", "w", stdout);
        freopen("/dev/null", "w", stderr);
        execlp("fluidsynth", "fluidsynth", "-q", "-r", "44100", "-a", "pulseaudio", "-o",
               "synth.reverb.active=0", "-o", "synth.chorus.active=0", Bench::SoundFont,
               band.c_str(), static_cast<char*>(nullptr));
        _exit(127);
    }
    close(in[0]);
    const auto say = [&](const char* command) {
        const ssize_t written = write(in[1], command, std::strlen(command));
        (void)written;
    };
    server.StartRecording();
    Readings.clear();
    Idle(2500);
    say("player_stop\n");
    Idle(3000);
    const double start = Bench::Now();
    say("player_start\nplayer_cont\n");
    Idle(1000);
    say("quit\n");
    close(in[1]);
    int status = 0;
    waitpid(pid, &status, 0);
    const std::vector<float> heard = server.StopRecording();
    const std::int64_t at = FrameAt(start);
    if (LastSound(heard, at) > at - SoundServer::Rate / 5) {
        std::fprintf(stderr, "fluidsynth still sounding %.1f ms before its start\n",
                     Ms(at - LastSound(heard, at)));
        return -1;
    }
    const std::int64_t first = FirstSound(heard, at);
    return first >= 0 ? Ms(first - at) : -1;
}

} // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    const int turns = argc > 1 ? std::atoi(argv[1]) : 9;
    const std::string folder = Bench::SettleOnNullOutput();
    Settings();
    SoundServer server;
    Recorder = &server;
    if (!server.Start()) {
        std::fprintf(stderr, "%s\n", server.Error().c_str());
        return 1;
    }
    const std::string band = folder + "/band.mid";
    Bench::WriteFile(band, Bench::BandSong(60));
    // For the Play to first sound on both sides: piano notes that end, so that FluidSynth's
    // shell can stop the song into silence before it starts it again.
    const std::string piano = folder + "/piano.mid";
    Bench::WriteFile(piano, Smf::Song(120, 1));
    const std::string rest = folder + "/rest.mid";
    Smf::Track track;
    track.Program(0, 0, 0).NoteOn(480, 0, 60, 100).NoteOff(480, 0, 60).End(0);
    Bench::WriteFile(rest, Smf::File({track}));

    std::vector<double> awake, asleep, peer, pause, nextGone, nextSound, ratio;
    std::vector<double> pauseStep, fadeStep, startStep;
    for (int i = 0; i < turns; ++i) {
        const Turn ours = OurTurn(server, piano, rest);
        const double theirs = PeerPlay(server, piano);
        awake.push_back(ours.PlayAwake);
        asleep.push_back(ours.PlayAsleep);
        pause.push_back(ours.PauseGone);
        nextGone.push_back(ours.NextGone);
        nextSound.push_back(ours.NextSound);
        if (ours.SongStep > 0) {
            pauseStep.push_back(ours.PauseStep / ours.SongStep);
            fadeStep.push_back(ours.FadeStep / ours.SongStep);
            startStep.push_back(ours.StartStep / ours.SongStep);
        }
        if (theirs >= 0) {
            peer.push_back(theirs);
            if (ours.PlayAwake > 0)
                ratio.push_back(ours.PlayAwake / theirs);
        }
    }
    std::printf("at the monitor, ms, %d turns: median [quartiles] (min-max)\n", turns);
    std::printf("  Play to first sound, awake: %s\n", Bench::Spread(awake, "%.1f").c_str());
    std::printf("  Play to first sound, asleep: %s\n", Bench::Spread(asleep, "%.1f").c_str());
    std::printf("  fluidsynth -a pulseaudio, player_start to first sound (%zu turns): %s\n",
                peer.size(), Bench::Spread(peer, "%.1f").c_str());
    std::printf("  ours awake / fluidsynth: %s\n", Bench::Spread(ratio, "%.2f").c_str());
    std::printf("  Pause to silence: %s\n", Bench::Spread(pause, "%.1f").c_str());
    std::printf("  Next to the song gone: %s\n", Bench::Spread(nextGone, "%.1f").c_str());
    std::printf("  Next to the next song's first sound: %s\n",
                Bench::Spread(nextSound, "%.1f").c_str());
    std::printf("  largest step at the pause / the song's own: %s\n",
                Bench::Spread(pauseStep, "%.2f").c_str());
    std::printf("  largest step in the fade and after it / the song's own: %s\n",
                Bench::Spread(fadeStep, "%.2f").c_str());
    std::printf("  largest step in the first 10 ms / the song's own: %s\n",
                Bench::Spread(startStep, "%.2f").c_str());
    Service().Shutdown();
    std::system(("rm -rf " + folder).c_str());
    return 0;
}
