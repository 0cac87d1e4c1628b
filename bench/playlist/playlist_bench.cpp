// Dropping a folder tree on the play-list editor against `find` on the same tree, in the same
// run: 20,000 files in 2,000 folders, 512 of them MIDI files (the list takes them all). The
// drop goes through the real dialog (offscreen): the scan, the list and the list box; the scan
// alone is timed too. Times are wall-clock, since find's time is spent in a process of its own.
// The three run in turns, and the ratios are taken within each turn.
#include "app/t_sonavert_app.h"
#include "bench_support.h"
#include "platform/window/fonts.h"
#include "platform/window/message_box.h"
#include "playlist/folder_scan.h"
#include "playlist/t_play_list_dialog.h"

#include <QApplication>
#include <QDropEvent>
#include <QMimeData>
#include <QUrl>
#include <chrono>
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

double Ms(std::chrono::steady_clock::time_point from) {
    return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - from)
        .count();
}

// The drop of the tree on an editor with an empty list; negative when not every song came.
double DropTree(TSonavertApp& app, TPlayListDialog& dialog, const QMimeData& mime) {
    app.CurrentList = std::make_unique<PlayListData>();
    dialog.ShowList();
    const auto start = std::chrono::steady_clock::now();
    QDropEvent drop(QPointF(10, 10), Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
    dialog.HandleEvent(&drop);
    const double ms = Ms(start);
    return app.CurrentList->Count == 512 ? ms : -1;
}

double ScanTreeOnly() {
    const auto start = std::chrono::steady_clock::now();
    int count = 0;
    FolderScan scan(
        [&count](const char*) {
            ++count;
            return AddResult::Added;
        },
        [](const char*) {});
    scan.Scan(Tree);
    return count == 512 ? Ms(start) : -1;
}

double FindTree() {
    const char* argv[] = {"find", Tree.c_str(), "-iname", "*.mid",
                          "-o",   "-iname",     "*.rmi",  nullptr};
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    const auto start = std::chrono::steady_clock::now();
    pid_t pid = 0;
    double ms = -1;
    if (posix_spawnp(&pid, "find", &actions, nullptr, const_cast<char**>(argv), environ) == 0) {
        int status = 0;
        waitpid(pid, &status, 0);
        ms = Ms(start);
    }
    posix_spawn_file_actions_destroy(&actions);
    return ms;
}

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
    int status = 0;
    {
        TSonavertApp app;
        TPlayListDialog dialog(nullptr);
        dialog.Create();
        QMimeData mime;
        mime.setUrls({QUrl::fromLocalFile(QString::fromStdString(Tree))});
        std::vector<double> drops, scans, finds, dropRatios, scanRatios;
        // One of each first, unmeasured, so that all meet the tree in the cache.
        DropTree(app, dialog, mime);
        ScanTreeOnly();
        FindTree();
        for (int turn = 0; turn < 15; ++turn) {
            const double drop = DropTree(app, dialog, mime);
            const double scan = ScanTreeOnly();
            const double find = FindTree();
            if (drop < 0 || scan < 0 || find <= 0) {
                std::fprintf(stderr, "playlist_bench: a run failed (%.1f %.1f %.1f)\n", drop, scan,
                             find);
                status = 1;
                break;
            }
            drops.push_back(drop);
            scans.push_back(scan);
            finds.push_back(find);
            dropRatios.push_back(drop / find);
            scanRatios.push_back(scan / find);
        }
        dialog.Destroy();
        std::printf("folder tree of 20,000 files, 512 songs; 15 turns; ms as median [quartiles] "
                    "(min-max)\n  drop on the editor  %s\n  scan alone          %s\n"
                    "  find                %s\n  ratio drop/find     %s\n"
                    "  ratio scan/find     %s\n",
                    Bench::Spread(drops, "%.1f").c_str(), Bench::Spread(scans, "%.1f").c_str(),
                    Bench::Spread(finds, "%.1f").c_str(), Bench::Spread(dropRatios, "%.2f").c_str(),
                    Bench::Spread(scanRatios, "%.2f").c_str());
    }
    std::filesystem::remove_all(Home);
    return status;
}
