// A dropped folder adds its songs in the order a file manager shows them: without regard to
// case, numbers by their value, letters by the locale's collation; subfolders first, depth
// first, each level in that same order.
#include "editor_fixture.h"

#include <QLocale>
#include <filesystem>

namespace {

class DropOrder : public EditorTest, public testing::WithParamInterface<const char*> {
protected:
    void SetUp() override {
        EditorTest::SetUp();
        Before = QLocale();
        QLocale::setDefault(QLocale(QString::fromLatin1(GetParam())));
        MakeList("", {});
    }
    void TearDown() override {
        QLocale::setDefault(Before);
        EditorTest::TearDown();
    }

    // Made in an order of their own, so the file system's order is none of the above.
    std::vector<std::string> Make(const std::string& folder,
                                  const std::vector<std::string>& names) {
        std::vector<std::string> paths;
        for (const std::string& name : names)
            paths.push_back(TouchFile(Dir, folder + "/" + name));
        return paths;
    }

    QLocale Before;
};

TEST_P(DropOrder, NamesComeAsAPersonReadsThem) {
    Make("tree", {"B.mid", "10.mid", "a.mid", "ä.mid", "2.mid", "1.mid"});
    Run([&] { Drop({Dir.File("tree")}); });
    const std::string t = Dir.File("tree/");
    EXPECT_EQ(Songs(), (std::vector<std::string>{t + "1.mid", t + "2.mid", t + "10.mid",
                                                 t + "a.mid", t + "ä.mid", t + "B.mid"}));
}

TEST_P(DropOrder, AnAlbumPlaysInTrackOrder) {
    std::vector<std::string> names, expected;
    for (int track : {8, 10, 6, 2, 3, 1, 5, 9, 7, 11, 4, 12}) {
        const std::string number = (track < 10 ? "0" : "") + std::to_string(track);
        names.push_back(number + " track.mid");
    }
    Make("album", names);
    for (int track = 1; track <= 12; ++track)
        expected.push_back(Dir.File("album/") + (track < 10 ? "0" : "") + std::to_string(track) +
                           " track.mid");
    Run([&] { Drop({Dir.File("album")}); });
    EXPECT_EQ(Songs(), expected);
}

TEST_P(DropOrder, SubfoldersComeFirstInTheSameOrderThenTheSongsMidAndRmiTogether) {
    Make("disc/CD10", {"x.mid"});
    Make("disc/cd2", {"x.mid"});
    Make("disc/cd1/Side 10", {"x.RMI"});
    Make("disc/cd1/side 9", {"x.mid"});
    Make("disc", {"b.rmi", "A.rmi", "c.mid", "B.MID"});
    Run([&] { Drop({Dir.File("disc")}); });
    const std::string d = Dir.File("disc/");
    EXPECT_EQ(Songs(), (std::vector<std::string>{d + "cd1/side 9/x.mid", d + "cd1/Side 10/x.RMI",
                                                 d + "cd2/x.mid", d + "CD10/x.mid", d + "A.rmi",
                                                 d + "B.MID", d + "b.rmi", d + "c.mid"}));
}

// The songs of one folder, in the order made and in the order they come in.
struct SongOrder {
    const char* Name;
    std::vector<std::string> Made;
    std::vector<std::string> Added;
};

TEST_P(DropOrder, MidAndRmiFilesComeInOneOrder) {
    const std::vector<SongOrder> table = {
        {"Letters",
         {"e.MID", "D.RMI", "c.mid", "b.rmi", "a.mid"},
         {"a.mid", "b.rmi", "c.mid", "D.RMI", "e.MID"}},
        {"Numbers",
         {"10.mid", "2.rmi", "1.mid", "3.RMI", "20.rmi"},
         {"1.mid", "2.rmi", "3.RMI", "10.mid", "20.rmi"}},
        {"Tracks",
         {"02 b.rmi", "01 a.mid", "10 j.mid", "09 i.rmi"},
         {"01 a.mid", "02 b.rmi", "09 i.rmi", "10 j.mid"}},
        {"SameNameBothKinds",
         {"song.rmi", "Song.mid", "intro.rmi"},
         {"intro.rmi", "Song.mid", "song.rmi"}},
    };
    for (const SongOrder& row : table) {
        SCOPED_TRACE(row.Name);
        MakeList("", {});
        Make(row.Name, row.Made);
        Run([&] { Drop({Dir.File(row.Name)}); });
        std::vector<std::string> expected;
        for (const std::string& name : row.Added)
            expected.push_back(Dir.File(row.Name) + "/" + name);
        EXPECT_EQ(Songs(), expected);
    }
}

INSTANTIATE_TEST_SUITE_P(Locales, DropOrder, testing::Values("C", "en_US", "de_DE", "ja_JP"));

} // namespace
