// The play list's failures reach the user as message boxes with no owner.
#include "app/song_message_route.h"
#include "files.h"
#include "recorded_boxes.h"
#include "songs/play_list_data.h"

#include <cstring>
#include <gtest/gtest.h>

namespace {

TEST(SongMessageRoute, AFailedWriteShowsAWarningBox) {
    RecordedBoxes boxes;
    RouteSongMessages();
    TempDir dir;
    PlayListData list;
    // The folder is missing, not just the file: opening for write could create a missing file, but
    // not its parent folder, so Save must fail.
    std::strcpy(list.FileName, dir.File("missing/folder/list.mdd").c_str());
    EXPECT_FALSE(list.Save());
    // ASSERT ends the test here on a wrong count, so Shown[0] below is never read from an empty
    // list.
    ASSERT_EQ(boxes.Shown.size(), 1u);
    EXPECT_EQ(boxes.Shown[0].Owner, nullptr);
    EXPECT_EQ(boxes.Shown[0].Text, "データファイルが開けません\n" +
                                       dir.File("missing/folder/list.mdd") +
                                       "\n理由: フォルダーがありません");
    EXPECT_EQ(boxes.Shown[0].Caption, "File error");
    EXPECT_EQ(boxes.Shown[0].Style, MB_OK | MB_ICONWARNING);
}

} // namespace
