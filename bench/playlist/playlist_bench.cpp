// Dropping a folder tree on the play-list editor against `find` on the same tree, in the same
// run: 20,000 files in 2,000 folders, 512 of them MIDI files (the list takes them all). The
// drop goes through the real dialog (offscreen): the scan, the list and the list box. Times
// are wall-clock, since find's time is spent in a process of its own.
#include "app/t_sonavert_app.h"
#include "platform/window/fonts.h"
#include "platform/window/message_box.h"
#include "playlist/folder_scan.h"
#include "playlist/t_play_list_dialog.h"

#include <QApplication>
#include <QDropEvent>
#include <QMimeData>
#include <QUrl>
#include <benchmark/benchmark.h>
#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <filesystem>
#include <spawn.h>
#include <string>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

namespace {

std::string Home;
std::string Tree;

// 20 folders of 99 folders below the root: 2,000 folders, each with 10 files. Every 39th file
// is a song, in the letter cases people give them; the rest are other files.
void MakeTree() {
    Tree = Home + "/tree";
    int file = 0, songs = 0, folders = 0;
    const char* songNames[] = {".mid", ".MID", ".rmi", ".Mid"};
    auto fill = [&](const std::string& folder) {
        std::filesystem::create_directories(folder);
        ++folders;
        for (int i = 0; i < 10; ++i, ++file) {
            std::string name = folder + "/track" + std::to_string(i);
            if (file % 39 == 0 && songs < 512)
                name += songNames[songs++ % 4];
            else
                name += i % 2 ? ".txt" : ".wav";
            std::FILE* out = std::fopen(name.c_str(), "wb");
            std::fclose(out);
        }
    };
    for (int a = 0; a < 20; ++a) {
        const std::string artist = Tree + "/artist" + std::to_string(a);
        fill(artist);
        for (int b = 0; b < 99; ++b)
            fill(artist + "/album" + std::to_string(b));
    }
    std::fprintf(stderr, "tree: %d files in %d folders, %d songs\n", file, folders, songs);
}

void DropTree(benchmark::State& state) {
    TSonavertApp app;
    TPlayListDialog dialog(nullptr);
    dialog.Create();
    QMimeData mime;
    mime.setUrls({QUrl::fromLocalFile(QString::fromStdString(Tree))});
    for (auto _ : state) {
        state.PauseTiming();
        app.CurrentList = std::make_unique<PlayListData>();
        dialog.ShowList();
        state.ResumeTiming();
        QDropEvent drop(QPointF(10, 10), Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
        dialog.HandleEvent(&drop);
        if (app.CurrentList->Count != 512)
            state.SkipWithError("not every song was added");
    }
    dialog.Destroy();
}

void ScanTreeOnly(benchmark::State& state) {
    for (auto _ : state) {
        int count = 0;
        FolderScan scan(
            [&count](const char*) {
                ++count;
                return AddResult::Added;
            },
            [](const char*) {});
        scan.Scan(Tree);
        benchmark::DoNotOptimize(count);
    }
}

void FindTree(benchmark::State& state) {
    const char* argv[] = {"find", Tree.c_str(), "-iname", "*.mid",
                          "-o",   "-iname",     "*.rmi",  nullptr};
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    for (auto _ : state) {
        pid_t pid = 0;
        if (posix_spawnp(&pid, "find", &actions, nullptr, const_cast<char**>(argv), environ) != 0) {
            state.SkipWithError("find cannot be started");
            break;
        }
        int status = 0;
        waitpid(pid, &status, 0);
    }
    posix_spawn_file_actions_destroy(&actions);
}

BENCHMARK(DropTree)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->Repetitions(15)
    ->ReportAggregatesOnly(true);
BENCHMARK(FindTree)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->Repetitions(15)
    ->ReportAggregatesOnly(true);
BENCHMARK(ScanTreeOnly)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->Repetitions(15)
    ->ReportAggregatesOnly(true);

} // namespace

int main(int argc, char** argv) {
    char pattern[] = "/tmp/sonavert-playlist-bench-XXXXXX";
    Home = mkdtemp(pattern);
    setenv("XDG_CONFIG_HOME", (Home + "/config").c_str(), 1);
    setenv("XDG_RUNTIME_DIR", Home.c_str(), 1);
    setenv("QT_QPA_PLATFORM", "offscreen", 1);
    QApplication qt(argc, argv);
    InstallFontSubstitutions();
    SetMessageBoxHandler([](const MessageBoxRequest& request) {
        std::fprintf(stderr, "playlist_bench: %s\n", request.Text.c_str());
        return IDOK;
    });
    MakeTree();
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    std::filesystem::remove_all(Home);
    return 0;
}
