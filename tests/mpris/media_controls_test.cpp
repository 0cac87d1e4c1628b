// The media controls against the real player: each property and method as the desktop sees
// it on the bus, the signals of every change, and the calls that a disabled button refuses.
#include "app/song_message_route.h"
#include "media_controls_fixture.h"
#include "settings/t_sound_setting.h"
#include "smf_builder.h"
#include "songs/song_messages.h"

#include <QApplication>
#include <QDialog>
#include <QSlider>
#include <QTabWidget>
#include <QTimer>
#include <QUrl>
#include <algorithm>
#include <string>
#include <tuple>
#include <vector>

namespace {

// Shift-JIS for "夜の歌" (night song), as a list made on Windows holds it.
const std::string NightSongSjis = "\x96\xe9\x82\xcc\x89\xcc";

// These are constants of the program. The one scheme "file" and the list's own MIME type agree
// with OpenUri, which answers an http address, and also a local MIDI song, with an error.
TEST_F(MediaControlsTest, RootPropertiesNameTheProgram) {
    MakeList(1);
    StartWithControls();
    EXPECT_EQ(Get(RootInterface, "Identity").toString(), QStringLiteral("Sonavert"));
    EXPECT_EQ(Get(RootInterface, "DesktopEntry").toString(),
              QStringLiteral("io.github.sonavert.Sonavert"));
    EXPECT_TRUE(Get(RootInterface, "CanQuit").toBool());
    EXPECT_TRUE(Get(RootInterface, "CanRaise").toBool());
    EXPECT_FALSE(Get(RootInterface, "HasTrackList").toBool());
    EXPECT_EQ(Get(RootInterface, "SupportedUriSchemes").toStringList(), QStringList{"file"});
    EXPECT_EQ(Get(RootInterface, "SupportedMimeTypes").toStringList(),
              QStringList{"application/x-sonavert-playlist"});
}

// The second controls get a connection of their own, because a bus name belongs to one connection
// at a time. The name is taken, so Start answers false. Status() calls by that name, so its answer
// shows that the first controls still hold it.
TEST_F(MediaControlsTest, OnlyTheFirstPlayerTakesTheName) {
    MakeList(1);
    StartWithControls();
    QDBusConnection other = Bus.Connect(QStringLiteral("second"));
    MediaControls second(Player());
    EXPECT_FALSE(second.Start(other));
    // The first keeps answering.
    EXPECT_EQ(Status(), QStringLiteral("Stopped"));
}

// The controls are made here and not by StartWithControls, which insists on a Start that succeeds.
// A QDBusConnection of an unknown name is not connected, so Start answers false, and the Play
// button has to work all the same.
TEST_F(MediaControlsTest, WithoutABusThePlayerPlaysAsEver) {
    MakeList(2);
    Start();
    MediaControls controls(Player());
    EXPECT_FALSE(controls.Start(QDBusConnection(QStringLiteral("no such bus"))));
    Press(TSonavertDlgClient::IdPlay);
    EXPECT_EQ(Started(), std::vector<int>{0});
    EXPECT_TRUE(Player().Midi->IsOpen);
}

// NoTrack is the path that MPRIS keeps for "no current track". The metadata still carries an id
// then, but no title, so a desktop does not go on showing an old song.
TEST_F(MediaControlsTest, StoppedPlayerOffersPlayOnly) {
    MakeList(2);
    StartWithControls();
    EXPECT_EQ(Status(), QStringLiteral("Stopped"));
    EXPECT_TRUE(Get(PlayerInterface, "CanPlay").toBool());
    EXPECT_FALSE(Get(PlayerInterface, "CanPause").toBool());
    EXPECT_FALSE(Get(PlayerInterface, "CanSeek").toBool());
    EXPECT_TRUE(Get(PlayerInterface, "CanControl").toBool());
    EXPECT_EQ(Get(PlayerInterface, "LoopStatus").toString(), QStringLiteral("None"));
    EXPECT_EQ(TrackId(Metadata()), QStringLiteral("/org/mpris/MediaPlayer2/TrackList/NoTrack"));
    EXPECT_FALSE(Metadata().contains(QStringLiteral("xesam:title")));
}

// The title comes from the song, the album from the list's title, and the url from the song's
// path.
TEST_F(MediaControlsTest, PlayStartsTheListAndTellsTheSong) {
    MakeList(2);
    StartWithControls();
    EXPECT_EQ(CallPlayer("Play").type(), QDBusMessage::ReplyMessage);
    EXPECT_EQ(Started(), std::vector<int>{0});
    EXPECT_EQ(Status(), QStringLiteral("Playing"));
    EXPECT_TRUE(Get(PlayerInterface, "CanPause").toBool());
    EXPECT_TRUE(Get(PlayerInterface, "CanPlay").toBool()) << "a song playing can be played";
    const QVariantMap metadata = Metadata();
    EXPECT_EQ(metadata.value("xesam:title").toString(), QStringLiteral("Song 0"));
    EXPECT_EQ(metadata.value("xesam:url").toString(),
              QUrl::fromLocalFile(QString::fromStdString(Songs[0])).toString());
    EXPECT_EQ(metadata.value("xesam:album").toString(), QStringLiteral("Rock"));
    EXPECT_TRUE(TrackId(metadata).startsWith("/io/github/sonavert/Sonavert/song/"));
    EXPECT_FALSE(metadata.contains("xesam:asText")) << "a song without words";

    // StartWithControls has cleared the recorded changes, so what is counted here comes from Play
    // alone: one signal for the status and one for the metadata, with no repeats.
    const std::vector<QVariant> told = Told("PlaybackStatus");
    ASSERT_EQ(told.size(), 1u);
    EXPECT_EQ(told[0].toString(), QStringLiteral("Playing"));
    ASSERT_EQ(Told("Metadata").size(), 1u);
    EXPECT_EQ(Map(Told("Metadata")[0]).value("xesam:title").toString(), QStringLiteral("Song 0"));
}

TEST_F(MediaControlsTest, PauseAndPlayPauseTurnAsThePauseButton) {
    MakeList(2);
    StartWithControls();
    CallPlayer("Play");
    // Empties the recorded calls, the song's first start among them, so that Started() below could
    // show only a start made by Play or PlayPause after the pause.
    Service.Take();
    CallPlayer("Pause");
    EXPECT_EQ(Status(), QStringLiteral("Paused"));
    EXPECT_TRUE(Get(PlayerInterface, "CanPlay").toBool());
    CallPlayer("Pause"); // already paused: nothing
    EXPECT_EQ(Status(), QStringLiteral("Paused"));
    CallPlayer("Play");
    EXPECT_EQ(Status(), QStringLiteral("Playing"));
    CallPlayer("PlayPause");
    EXPECT_EQ(Status(), QStringLiteral("Paused"));
    CallPlayer("PlayPause");
    EXPECT_EQ(Status(), QStringLiteral("Playing"));
    EXPECT_TRUE(Started().empty()) << "the song went on, not again";
    std::vector<QString> statuses;
    for (const QVariant& v : Told("PlaybackStatus"))
        statuses.push_back(v.toString());
    // One signal for each real turn. The second Pause in a row changes nothing and so adds no
    // entry.
    EXPECT_EQ(statuses,
              (std::vector<QString>{"Playing", "Paused", "Playing", "Paused", "Playing"}));
}

// The track id belongs to a start and not to a song. That lets a SetPosition meant for an earlier
// start be told apart from one for the song now open, even when both play the same file.
TEST_F(MediaControlsTest, NextAndPreviousChangeTheSongAndItsId) {
    MakeList(3);
    StartWithControls();
    CallPlayer("Play");
    const QString first = TrackId(Metadata());
    CallPlayer("Next");
    EXPECT_EQ(Started(), (std::vector<int>{0, 1}));
    EXPECT_EQ(Metadata().value("xesam:title").toString(), QStringLiteral("Song 1"));
    const QString second = TrackId(Metadata());
    EXPECT_NE(first, second);
    CallPlayer("Previous");
    // Started() gives the starts since it was last asked, so the 0 and 1 seen above are gone and
    // this is the start made by Previous.
    EXPECT_EQ(Started(), std::vector<int>{0});
    EXPECT_NE(TrackId(Metadata()), second);
    EXPECT_NE(TrackId(Metadata()), first) << "a new start is a new id, also of the same song";
}

// A call whose button is disabled is still answered with a normal reply, not an error, and simply
// does nothing. Emptying the record before the second Stop makes any call to the sequencer
// visible.
TEST_F(MediaControlsTest, StopEndsPlaybackAndIsThenRefused) {
    MakeList(2);
    StartWithControls();
    CallPlayer("Play");
    CallPlayer("Stop");
    EXPECT_EQ(Status(), QStringLiteral("Stopped"));
    EXPECT_FALSE(Player().Midi->IsOpen);
    Service.Take();
    EXPECT_EQ(CallPlayer("Stop").type(), QDBusMessage::ReplyMessage);
    EXPECT_TRUE(Service.Take().empty()) << "the Stop button is disabled";
}

// Each call whose button is disabled while nothing plays leaves the sequencer alone.
class RefusedWhileStopped : public MediaControlsTest,
                            public testing::WithParamInterface<const char*> {};

// What the player asked of the sequencer while starting is taken out of the record first, so the
// check after the call sees that call's doing alone.
TEST_P(RefusedWhileStopped, LeavesTheSequencerAlone) {
    MakeList(2);
    StartWithControls();
    Service.Take();
    EXPECT_EQ(CallPlayer(GetParam()).type(), QDBusMessage::ReplyMessage);
    EXPECT_TRUE(Service.Take().empty());
    EXPECT_EQ(Status(), QStringLiteral("Stopped"));
}

// Next is left out, because it is offered while stopped: with a list loaded CanGoNext is true even
// before the first Play.
INSTANTIATE_TEST_SUITE_P(Calls, RefusedWhileStopped, testing::Values("Pause", "Stop", "Previous"));

TEST_F(MediaControlsTest, PlayWhilePlayingIsRefusedAsTheDisabledPlayButton) {
    MakeList(2);
    StartWithControls();
    CallPlayer("Play");
    // Takes the first start out of the record, so that the empty Take below speaks for the second
    // Play.
    EXPECT_EQ(Started(), std::vector<int>{0});
    ASSERT_FALSE(Enabled(TSonavertDlgClient::IdPlay));
    EXPECT_EQ(CallPlayer("Play").type(), QDBusMessage::ReplyMessage);
    EXPECT_TRUE(Service.Take().empty()) << "the song neither started again nor stopped";
    EXPECT_EQ(Status(), QStringLiteral("Playing"));
    EXPECT_TRUE(Enabled(TSonavertDlgClient::IdStop));
    // Desktops and playerctl take a false here for a player with nothing to play.
    EXPECT_TRUE(Get(PlayerInterface, "CanPlay").toBool());
    EXPECT_TRUE(Get(PlayerInterface, "CanPause").toBool());
}

// Times holds the song's length and then its position, in microseconds: 185.25 s and 42.5 s. While
// nothing is open the position has to read 0, although the sequencer would already answer with
// 42.5 s.
TEST_F(MediaControlsTest, LengthAndPositionAreTheSequencers) {
    MakeList(2);
    StartWithControls();
    Service.Times = {185'250'000, 42'500'000};
    EXPECT_EQ(Get(PlayerInterface, "Position").toLongLong(), 0) << "nothing plays";
    EXPECT_FALSE(Metadata().contains(QStringLiteral("mpris:length")));
    CallPlayer("Play");
    const QVariant length = Metadata().value(QStringLiteral("mpris:length"));
    // MPRIS defines the length as a 64-bit signed integer, D-Bus type x, so the type is checked
    // and not just the value.
    EXPECT_EQ(length.typeId(), QMetaType::LongLong) << "an x on the bus";
    EXPECT_EQ(length.toLongLong(), 185'250'000);
    EXPECT_EQ(Get(PlayerInterface, "Position").toLongLong(), 42'500'000);
    ASSERT_EQ(Told("Metadata").size(), 1u);
    EXPECT_EQ(Map(Told("Metadata")[0]).value("mpris:length").toLongLong(), 185'250'000);
    CallPlayer("Pause");
    EXPECT_EQ(Get(PlayerInterface, "Position").toLongLong(), 42'500'000);
    EXPECT_TRUE(Told("Position").empty()) << "the desktop asks for it, it is never told";

    // A song the sequencer cannot time has no length, and stands at its start.
    Service.TimesResult = MCIERR_FAILURE;
    CallPlayer("Next");
    EXPECT_FALSE(Metadata().contains(QStringLiteral("mpris:length")));
    EXPECT_EQ(Get(PlayerInterface, "Position").toLongLong(), 0);
    CallPlayer("Stop");
    // The sequencer can tell times again here, so the 0 that follows comes from the player being
    // stopped and not from the failure set above.
    Service.TimesResult = MCIERR_NONE;
    EXPECT_EQ(Get(PlayerInterface, "Position").toLongLong(), 0) << "stopped";
}

// With two songs in the list the first Notify moves on to Song 1 and the second ends the list.
// Going on changes the metadata but not the status, so PlaybackStatus is told twice in all:
// Playing at the start and Stopped at the end.
TEST_F(MediaControlsTest, ASongsEndTellsTheNextSongAndTheListsEndStopped) {
    MakeList(2);
    StartWithControls();
    CallPlayer("Play");
    const QString first = TrackId(Metadata());
    Notify(); // the song's last note
    // A call's answer comes after every signal sent before it.
    EXPECT_EQ(Status(), QStringLiteral("Playing"));
    EXPECT_EQ(Started(), (std::vector<int>{0, 1}));
    // The first is Song 0's, from Play; the second has to carry the new song's title and a new id.
    ASSERT_EQ(Told("Metadata").size(), 2u);
    const QVariantMap next = Map(Told("Metadata")[1]);
    EXPECT_EQ(next.value("xesam:title").toString(), QStringLiteral("Song 1"));
    EXPECT_NE(TrackId(next), first);
    EXPECT_EQ(Told("PlaybackStatus").size(), 1u) << "playing on is no change of status";
    Notify();
    EXPECT_EQ(Status(), QStringLiteral("Stopped"));
    ASSERT_EQ(Told("PlaybackStatus").size(), 2u);
    EXPECT_EQ(Told("PlaybackStatus")[1].toString(), QStringLiteral("Stopped"));
    EXPECT_EQ(TrackId(Map(Told("Metadata").back())),
              QStringLiteral("/org/mpris/MediaPlayer2/TrackList/NoTrack"));
}

// Previous becomes possible as soon as a song plays, even the first of the list. The property is
// compared with the button itself, so the two cannot drift apart, and the change has to be
// signalled too.
TEST_F(MediaControlsTest, CanGoPreviousFollowsThePrevButton) {
    MakeList(2);
    StartWithControls();
    EXPECT_FALSE(Get(PlayerInterface, "CanGoPrevious").toBool());
    EXPECT_TRUE(Get(PlayerInterface, "CanGoNext").toBool());
    CallPlayer("Play");
    EXPECT_TRUE(Get(PlayerInterface, "CanGoPrevious").toBool());
    EXPECT_EQ(Get(PlayerInterface, "CanGoPrevious").toBool(), Enabled(TSonavertDlgClient::IdPrev));
    EXPECT_FALSE(Told("CanGoPrevious").empty());
}

TEST_F(MediaControlsTest, PlayWithoutAListFileIsRefusedWithTheBox) {
    MakeList(2, false);
    StartWithControls();
    // The answer is queued before the call, since the box comes up while Play is being carried
    // out.
    Boxes.Answers.push_back(IDOK);
    CallPlayer("Play");
    EXPECT_EQ(Boxes.Shown.size(), 1u);
    EXPECT_EQ(Status(), QStringLiteral("Stopped"));
}

// Shuffle and the player's RandomMode are one state with two ways in, the property and the mode
// button. A change from either side is signalled once: one signal after the Set, two after the
// button press.
TEST_F(MediaControlsTest, ShuffleIsTheRandomMode) {
    MakeList(2);
    StartWithControls();
    EXPECT_FALSE(Get(PlayerInterface, "Shuffle").toBool());
    EXPECT_EQ(Set(PlayerInterface, "Shuffle", true).type(), QDBusMessage::ReplyMessage);
    EXPECT_TRUE(Player().RandomMode);
    EXPECT_TRUE(Get(PlayerInterface, "Shuffle").toBool());
    ASSERT_EQ(Told("Shuffle").size(), 1u);
    EXPECT_TRUE(Told("Shuffle")[0].toBool());
    Press(TSonavertDlgClient::IdPlayMode);
    EXPECT_FALSE(Get(PlayerInterface, "Shuffle").toBool());
    EXPECT_EQ(Told("Shuffle").size(), 2u) << "the button's change is told too";
    // A text is refused rather than turned into true or false, and the mode stays as the button
    // left it.
    EXPECT_EQ(Set(PlayerInterface, "Shuffle", QStringLiteral("yes")).type(),
              QDBusMessage::ErrorMessage);
    EXPECT_FALSE(Player().RandomMode);
}

// Writing a property that can only be read, or asking for one that does not exist, has to give an
// error and change nothing: MinimumRate still reads as the sequencer's own bound and the player is
// still stopped.
TEST_F(MediaControlsTest, ReadOnlyAndUnknownPropertiesAreErrors) {
    MakeList(1);
    StartWithControls();
    EXPECT_EQ(Set(PlayerInterface, "PlaybackStatus", QStringLiteral("Playing")).type(),
              QDBusMessage::ErrorMessage);
    EXPECT_EQ(Set(RootInterface, "Identity", QStringLiteral("x")).type(),
              QDBusMessage::ErrorMessage);
    EXPECT_EQ(Set(PlayerInterface, "MinimumRate", 0.25).type(), QDBusMessage::ErrorMessage);
    EXPECT_EQ(Get(PlayerInterface, "MinimumRate").toDouble(), MciService::MinRate);
    const QDBusMessage unknown =
        Call(QStringLiteral("org.freedesktop.DBus.Properties"), QStringLiteral("Get"),
             {PlayerInterface, QStringLiteral("Volume2")});
    EXPECT_EQ(unknown.type(), QDBusMessage::ErrorMessage);
    EXPECT_EQ(Status(), QStringLiteral("Stopped"));
}

// The property is a factor and the synthesiser counts in percent, so 1.55 is 155. Values outside 0
// to 2 are not refused but brought to the nearer end: 3.0 becomes 200 percent and reads back as
// 2.0, and -1.0 becomes 0. The last case leaves the volume at 0, from where the steps with the
// settings sheet go on.
TEST_F(MediaControlsTest, VolumeIsTheSynthesisersAndFollowsTheSettingsSlider) {
    MakeList(1);
    StartWithControls();
    EXPECT_EQ(Get(PlayerInterface, "Volume").toDouble(), 1.0);
    const struct {
        double Asked;
        unsigned Percent;
        double Read;
    } cases[] = {{0.5, 50, 0.5}, {1.55, 155, 1.55}, {3.0, 200, 2.0}, {-1.0, 0, 0.0}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Asked);
        EXPECT_EQ(Set(PlayerInterface, "Volume", c.Asked).type(), QDBusMessage::ReplyMessage);
        EXPECT_EQ(Service.CurrentVolume, c.Percent);
        EXPECT_DOUBLE_EQ(Get(PlayerInterface, "Volume").toDouble(), c.Read);
        EXPECT_TRUE(ToldAtLast("Volume", c.Read));
    }
    EXPECT_EQ(Set(PlayerInterface, "Volume", QStringLiteral("loud")).type(),
              QDBusMessage::ErrorMessage);
    EXPECT_EQ(Service.CurrentVolume, 0u);

    // The settings sheet's slider is told as it moves, and Cancel's return to what was.
    const std::size_t before = Told("Volume").size();
    // Press(IdSetting) does not return until the modal sheet is closed, so the steps inside it are
    // queued beforehand and run in the sheet's own event loop. Without the reject() at their end
    // the press would not come back.
    QTimer::singleShot(0, [&] {
        auto* sheet = qobject_cast<QDialog*>(QApplication::activeModalWidget());
        ASSERT_NE(sheet, nullptr);
        sheet->findChild<QTabWidget*>()->setCurrentIndex(2);
        auto* slider = sheet->findChild<QSlider*>(QString::number(TSoundSetting::IdVolume));
        ASSERT_NE(slider, nullptr);
        slider->setValue(120);
        // The slider takes effect while it moves, before the sheet is confirmed: 120 already reads
        // as 1.2.
        EXPECT_DOUBLE_EQ(Get(PlayerInterface, "Volume").toDouble(), 1.2);
        EXPECT_TRUE(ToldAtLast("Volume", 1.2));
        EXPECT_EQ(Told("Volume").size(), before + 1);
        sheet->reject();
    });
    Press(TSonavertDlgClient::IdSetting);
    // Cancel has put back the 0 from before the sheet was opened, and this return is a signal of
    // its own, hence before + 2.
    EXPECT_DOUBLE_EQ(Get(PlayerInterface, "Volume").toDouble(), 0.0);
    EXPECT_TRUE(ToldAtLast("Volume", 0.0));
    EXPECT_EQ(Told("Volume").size(), before + 2);

    // A Set while the sheet is open moves the slider, and the sheet's Cancel keeps it.
    QTimer::singleShot(0, [&] {
        auto* sheet = qobject_cast<QDialog*>(QApplication::activeModalWidget());
        ASSERT_NE(sheet, nullptr);
        sheet->findChild<QTabWidget*>()->setCurrentIndex(2);
        auto* slider = sheet->findChild<QSlider*>(QString::number(TSoundSetting::IdVolume));
        ASSERT_NE(slider, nullptr);
        slider->setValue(30);
        EXPECT_EQ(Set(PlayerInterface, "Volume", 0.7).type(), QDBusMessage::ReplyMessage);
        EXPECT_EQ(slider->value(), 70);
        sheet->reject();
    });
    Press(TSonavertDlgClient::IdSetting);
    EXPECT_EQ(Service.CurrentVolume, 70u);
    EXPECT_TRUE(ToldAtLast("Volume", 0.7));
}

// GetAll answers with one map from name to value. The loop asks that the names listed are there;
// further entries in the map do not fail the test.
TEST_F(MediaControlsTest, GetAllAnswersEveryProperty) {
    MakeList(1);
    StartWithControls();
    const QDBusMessage reply = Call(QStringLiteral("org.freedesktop.DBus.Properties"),
                                    QStringLiteral("GetAll"), {PlayerInterface});
    ASSERT_EQ(reply.type(), QDBusMessage::ReplyMessage);
    const QVariantMap all = Map(reply.arguments().value(0));
    for (const char* name :
         {"PlaybackStatus", "LoopStatus", "Rate", "Volume", "Shuffle", "Metadata", "CanGoNext",
          "CanGoPrevious", "CanPlay", "CanPause", "CanSeek", "CanControl"})
        EXPECT_TRUE(all.contains(QLatin1String(name))) << name;
}

TEST_F(MediaControlsTest, TitleOfAWindowsSongIsDecoded) {
    Song("night.mid", NightSongSjis);
    PlayListData list;
    list.SetTitle(NightSongSjis.c_str());
    list.Add(Dir.File("night.mid").c_str());
    ListPath = Dir.File("night.mdd");
    // Save() takes no path and writes to FileName, so the name has to be set first. StartListName
    // has to be set before the player starts, as that is the list it opens.
    std::strcpy(list.FileName, ListPath.c_str());
    ASSERT_TRUE(list.Save());
    std::strcpy(StartListName, ListPath.c_str());
    StartWithControls();
    CallPlayer("Play");
    const QVariantMap metadata = Metadata();
    // Song and list hold their titles as Shift-JIS bytes, while a D-Bus string has to be UTF-8.
    // Both paths are checked: the song's own title and the list's title, told as the album.
    EXPECT_EQ(metadata.value("xesam:title").toString(), QString::fromUtf8("夜の歌"));
    EXPECT_EQ(metadata.value("xesam:album").toString(), QString::fromUtf8("夜の歌"));
}

// The player starts without a list, as MakeList's false leaves it, so the list and the song can
// come only from OpenUri. No Play follows: opening the list starts its first song.
TEST_F(MediaControlsTest, OpenUriPlaysAListAsADrop) {
    MakeList(2, false);
    StartWithControls();
    const QString url = QUrl::fromLocalFile(QString::fromStdString(ListPath)).toString();
    EXPECT_EQ(Call(PlayerInterface, "OpenUri", {url}).type(), QDBusMessage::ReplyMessage);
    EXPECT_EQ(Started(), std::vector<int>{0});
    EXPECT_STREQ(App->CurrentList->FileName, ListPath.c_str());
    EXPECT_EQ(Status(), QStringLiteral("Playing"));
}

TEST_F(MediaControlsTest, OpenUriRefusesWhatIsNotALocalList) {
    MakeList(2);
    StartWithControls();
    const QString song = QUrl::fromLocalFile(QString::fromStdString(Songs[0])).toString();
    // Three ways to be wrong: a local file that is a song and not a list, a list that is not
    // local, and an empty address. None of them may start a song or replace the list.
    for (const QString& uri : {song, QStringLiteral("http://example.com/a.mdd"), QString()}) {
        EXPECT_EQ(Call(PlayerInterface, "OpenUri", {uri}).type(), QDBusMessage::ErrorMessage)
            << uri.toStdString();
    }
    EXPECT_TRUE(Started().empty());
    EXPECT_STREQ(App->CurrentList->FileName, ListPath.c_str());
}

// Through the media controls as through a drop: a missing list, or a file that is not one, is
// told and the list playing plays on; the missing one is an error to the caller too.
TEST_F(MediaControlsTest, OpenUriOfAMissingListOrANonListIsToldAndKeepsTheList) {
    RouteSongMessages();
    MakeList(2);
    StartWithControls();
    CallPlayer("Play");
    EXPECT_EQ(Started(), std::vector<int>{0});
    const std::string gone = Dir.File("gone.mdd"), song = Dir.File("song.mdd");
    // A MIDI song under a list's extension. Its name passes as a list and the file exists, so the
    // call is answered normally and the box tells of the contents; the missing file is already an
    // error in the answer.
    WriteBytes(song, ReadBytes(Songs[0]));
    for (const auto& [path, reply, text] :
         {std::tuple{gone, QDBusMessage::ErrorMessage, "ファイルが見つかりません。"},
          std::tuple{song, QDBusMessage::ReplyMessage,
                     "このファイルは演奏リストファイル(MDDファイル)ではありません"}}) {
        SCOPED_TRACE(path);
        Boxes.Shown.clear();
        const QString url = QUrl::fromLocalFile(QString::fromStdString(path)).toString();
        EXPECT_EQ(Call(PlayerInterface, "OpenUri", {url}).type(), reply);
        // The box may come up after the call has been answered, so it is waited for before it is
        // counted.
        EXPECT_TRUE(WaitFor([this] { return !Boxes.Shown.empty(); }));
        ASSERT_EQ(Boxes.Shown.size(), 1u);
        EXPECT_EQ(Boxes.Shown[0].Text, text);
        EXPECT_EQ(Boxes.Shown[0].Caption, path);
        EXPECT_TRUE(Started().empty()) << "the song plays on";
        EXPECT_STREQ(App->CurrentList->FileName, ListPath.c_str());
        EXPECT_EQ(Status(), QStringLiteral("Playing"));
    }
    SetSongMessageHandler(nullptr);
    // CanClose writes the settings as on closing. The list kept there has to be the one that
    // played on, not one of the two that failed to open.
    App->CanClose();
    MReg reg(SettingsKeyPath);
    EXPECT_EQ(reg.ReadText("List"), ListPath);
}

TEST_F(MediaControlsTest, OpenUriOfAListWhoseNameIsNotUtf8OpensIt) {
    MakeList(2, false);
    const std::string named = Dir.File("n\xff\xfe\x81.mdd");
    WriteBytes(named, ReadBytes(ListPath));
    StartWithControls();
    // The address is built from the name's raw bytes, giving "n%FF%FE%81.mdd" at its end. Going
    // through a QString and fromLocalFile, as the other tests do, would lose bytes that are not
    // UTF-8. The slashes are left as they are, to keep the path's parts.
    const QString url = QStringLiteral("file://") +
                        QString::fromLatin1(QByteArray(named.c_str()).toPercentEncoding("/"));
    EXPECT_EQ(Call(PlayerInterface, "OpenUri", {url}).type(), QDBusMessage::ReplyMessage);
    EXPECT_EQ(Started(), std::vector<int>{0});
    EXPECT_STREQ(App->CurrentList->FileName, named.c_str());
}

// Shuffle is switched on first to have a setting that differs from the start: Mode reads 1
// afterwards only if closing over the bus wrote the settings.
TEST_F(MediaControlsTest, QuitClosesAsTheCloseBoxAndWritesTheSettings) {
    MakeList(2);
    StartWithControls();
    Set(PlayerInterface, "Shuffle", true);
    EXPECT_EQ(Call(RootInterface, "Quit").type(), QDBusMessage::ReplyMessage);
    // The window may be destroyed or just hidden by the time it is looked at; both count as
    // closed.
    EXPECT_TRUE(
        WaitFor([this] { return !Frame().GetHandle() || !Frame().GetHandle()->isVisible(); }));
    MReg reg(SettingsKeyPath);
    EXPECT_EQ(reg.ReadNumber("Mode"), 1u);
}

TEST_F(MediaControlsTest, RaiseShowsTheWindow) {
    MakeList(1);
    StartWithControls();
    // Raise has to do more than bring the window forward: from the minimized state it has to
    // restore it.
    Frame().ShowWindow(SW_MINIMIZE);
    EXPECT_EQ(Call(RootInterface, "Raise").type(), QDBusMessage::ReplyMessage);
    EXPECT_FALSE(Frame().IsIconic());
}

// A burst of Next calls is carried out as one: the song reached is the one 1,000 presses of the
// Next button reach (list order wraps through a stop at the list's end), but only a few songs
// are opened on the way, and a property read after the burst is answered with that song.
TEST_F(MediaControlsTest, ABurstOfNextCallsCoalescesAndReachesTheButtonsSong) {
    MakeList(7);
    StartWithControls();
    CallPlayer("Play");
    Started();
    constexpr int Burst = 1000;
    // One message is sent 1,000 times without waiting for answers, so that the calls pile up at
    // the player. The fixture's Call() waits for each answer and settles after it, which would
    // leave nothing to run together.
    QDBusMessage next = QDBusMessage::createMethodCall(
        QString::fromLatin1(MediaControls::BusName), QString::fromLatin1(MediaControls::ObjectPath),
        PlayerInterface, QStringLiteral("Next"));
    std::vector<QDBusPendingCall> calls;
    for (int i = 0; i < Burst; ++i)
        calls.push_back(Client.asyncCall(next));
    const QString status = Status(); // the read waits behind the burst
    EXPECT_TRUE(WaitFor([&calls] {
        return std::all_of(calls.begin(), calls.end(),
                           [](const QDBusPendingCall& call) { return call.isFinished(); });
    }));
    Settle();
    // The burst may also end on the stop behind the last song, where no path counts, so that state
    // gets a word of its own and can be compared like a path.
    const std::string reached = Player().Midi->IsOpen ? Player().CurrentPath : "stopped";
    const std::vector<int> opened = Started();
    EXPECT_LT(opened.size(), 100u) << "the burst ran as one, not call by call";
    EXPECT_EQ(status, Status()) << "the read after the burst saw where it ended";

    // The buttons, pressed as often from the same start.
    Press(TSonavertDlgClient::IdStop);
    // With the history emptied and the first song started anew, the button presses set out from
    // where the burst did.
    Player().History->Clear();
    Press(TSonavertDlgClient::IdPlay);
    for (int i = 0; i < Burst; ++i)
        Press(TSonavertDlgClient::IdNext);
    EXPECT_EQ(Player().Midi->IsOpen ? Player().CurrentPath : "stopped", reached);
    // 1,000 presses from the first of 7 songs and the stop after them: 1000 % 8 = 0.
    EXPECT_EQ(reached, Songs[0]);
}

TEST_F(MediaControlsTest, TheMetadataHoldsTheSongsWordsAsItBreaksThem) {
    // A karaoke file's words in Shift-JIS: 「あい」, a new line 「うた」, a new paragraph 「ね」.
    Smf::Track header;
    header.Meta(0, 0x01, "@KMIDI KARAOKE FILE").End();
    Smf::Track words;
    words.Meta(0, 0x01, "@LJPN").Meta(0, 0x01, "\x82\xA0").Meta(10, 0x01, "\x82\xA2");
    words.Meta(10, 0x01, "/\x82\xA4").Meta(10, 0x01, "\x82\xBD").Meta(10, 0x01, "\\\x82\xCB");
    words.End();
    // The words are read from a karaoke file built here and handed to the recording sequencer, as
    // the player asks it for them. The first track holds nothing but the header, because a karaoke
    // file's words are looked for in the tracks after the first.
    Service.Words = Midi::ReadSongWords(Smf::File({header, words}));
    MakeList(1);
    StartWithControls();
    EXPECT_EQ(CallPlayer("Play").type(), QDBusMessage::ReplyMessage);
    // The slash has become one line end and the backslash two, "@LJPN" is left out, and the
    // Shift-JIS bytes arrive as Unicode text.
    EXPECT_EQ(Metadata().value("xesam:asText").toString(), QString::fromUtf8("あい\nうた\n\nね"));
    EXPECT_EQ(Metadata().value("xesam:title").toString(), QStringLiteral("Song 0"));
}

} // namespace
