// What the clean start and the reset file cost, each against its peer in the same run, taken
// in turns (A B A B) so that a busier moment of the machine falls on both:
//   song change    close, open and play the next song while a band plays: with the clean
//                  start against without it (the song change as it was), with the reset
//                  between songs off and on (then also the reset file sent);
//   reset file     reading a reset file of a few messages (raw SysEx and SMF) against a
//                  plain read of the same bytes.
// Prints medians, the spread (lowest and highest quarter) and the differences of the medians.
#include "bench_service.h"
#include "bench_support.h"
#include "null_output.h"
#include "reset_files.h"

#include "platform/mci/fluid_mci_service.h"
#include "platform/registry/registry_key.h"
#include "sequencer/reset_file.h"

#include "notice_recorder.h"

#include <QCoreApplication>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <thread>

namespace {

using Bench::Median;
using Bench::Now;
using Bench::Open;
using Bench::Service;

std::string Folder;

// The value a quarter of the way in, and three quarters.
std::pair<double, double> Quartiles(std::vector<double> values) {
    if (values.empty())
        return {0, 0};
    std::sort(values.begin(), values.end());
    return {values[values.size() / 4], values[values.size() * 3 / 4]};
}

void Print(const char* name, const std::vector<double>& values) {
    const auto [low, high] = Quartiles(values);
    std::printf("  %-34s median %.4f ms   quartiles %.4f .. %.4f ms\n", name, Median(values), low,
                high);
}

// One song change as the player does it: the song playing is closed, with the reset on the
// output is reset and the reset file sent, then the next song opens and plays. Answers the
// milliseconds the calls took.
double Change(MciDeviceId& id, const std::string& next, NoticeRecorder& window,
              const std::string* resetFile) {
    const double start = Now();
    Service().Close(id);
    if (resetFile != nullptr) {
        MidiOutHandle output = 0;
        Service().OpenMidiOutput(output);
        Service().ResetMidiOutput(output);
        Service().CloseMidiOutput(output);
        const ResetFileContents contents = ReadResetFile(resetFile->c_str());
        Service().OpenMidiOutput(output);
        for (const std::string& message : contents.Messages)
            Service().SendMidiOutputSysEx(output, message.data(), message.size());
        Service().CloseMidiOutput(output);
    }
    id = Open(next);
    Service().Play(id, &window);
    return (Now() - start) * 1000.0;
}

void SongChange(const std::string& a, const std::string& b, const std::string& resetFile) {
    std::printf("song change: close, open and play while a band plays (61 changes each, in "
                "turns)\n");
    for (bool reset : {false, true}) {
        std::vector<double> clean, before, differences;
        NoticeRecorder window;
        MciDeviceId id = Open(a);
        Service().Play(id, &window);
        for (int rep = 0; rep < 122; ++rep) {
            // Let the song play a moment, so the change meets voices, pedals and effects.
            window.Linger(15);
            const bool cleanStart = rep % 2 == 0;
            Service().SetCleanStarts(cleanStart);
            const double ms = Change(id, rep % 4 < 2 ? b : a, window, reset ? &resetFile : nullptr);
            (cleanStart ? clean : before).push_back(ms);
        }
        Service().SetCleanStarts(true);
        Service().Close(id);
        std::printf(" the reset between songs %s\n", reset ? "on (with a 2-message file)" : "off");
        Print("with the clean start", clean);
        Print("without it (as before)", before);
        std::printf("  %-34s %+.4f ms (ratio of medians %.3f)\n", "added by the clean start",
                    Median(clean) - Median(before),
                    Median(before) > 0 ? Median(clean) / Median(before) : 0.0);
    }
}

std::string PlainRead(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

void ReadingResetFiles() {
    std::printf("reading a reset file (1001 reads each, in turns)\n");
    const std::string syx = Folder + "/gs-reset.syx";
    const std::string mid = Folder + "/gs-reset.mid";
    const std::vector<std::string> messages = {
        ResetFiles::GsReset(), ResetFiles::RhythmOnChannel1(), ResetFiles::GmSystemOn()};
    Bench::WriteFile(syx, ResetFiles::Raw(messages));
    Bench::WriteFile(mid, ResetFiles::Smf0(messages));
    for (const std::string& path : {syx, mid}) {
        std::vector<double> ours, plain;
        std::size_t seen = 0;
        for (int rep = 0; rep < 2002; ++rep) {
            const double start = Now();
            if (rep % 2 == 0)
                seen += ReadResetFile(path.c_str()).Messages.size();
            else
                seen += PlainRead(path).size();
            (rep % 2 == 0 ? ours : plain).push_back((Now() - start) * 1000.0);
        }
        std::printf(" %s (%zu bytes, %zu messages)\n", path.substr(Folder.size() + 1).c_str(),
                    static_cast<std::size_t>(Bench::FileSize(path)),
                    ReadResetFile(path.c_str()).Messages.size());
        Print("read and parse", ours);
        Print("plain read of the bytes (peer)", plain);
        if (seen == 0)
            std::printf("  (nothing read)\n");
    }
}

} // namespace

int main(int argc, char** argv) {
    Folder = Bench::SettleOnNullOutput();
    QCoreApplication app(argc, argv);
    const std::string a = Folder + "/band.mid";
    const std::string b = Folder + "/other.mid";
    const std::string resetFile = Folder + "/reset.syx";
    Bench::WriteFile(a, Bench::BandSong(60));
    Bench::WriteFile(b, Bench::BandSong(20, true));
    Bench::WriteFile(resetFile,
                     ResetFiles::Raw({ResetFiles::GsReset(), ResetFiles::RhythmOnChannel1()}));
    Service().Close(Open(b)); // starts the engine, loads the SoundFont
    std::printf("clean start and reset file, %s, 44100 Hz, %u cores\n", Bench::SoundFont,
                std::thread::hardware_concurrency());
    SongChange(a, b, resetFile);
    ReadingResetFiles();
    Service().Shutdown();
    std::system(("rm -rf " + Folder).c_str());
    return 0;
}
