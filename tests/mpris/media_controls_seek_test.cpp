// The media controls' seek and tempo: Seek by an offset, SetPosition to a point of the song
// its track id names, CanSeek while a song is open with times, the Seeked signal, and Rate
// written from half to twice the song's tempo (0 pauses).
#include "media_controls_fixture.h"

#include <QDBusObjectPath>

namespace {

class MediaControlsSeekTest : public MediaControlsTest {
protected:
    // The seeks and rates the player asked of the sequencer since the last look.
    std::vector<std::string> Moves() {
        std::vector<std::string> moves;
        for (const std::string& call : Service.Take()) {
            if (call.rfind("seek ", 0) == 0 || call.rfind("rate ", 0) == 0)
                moves.push_back(call);
        }
        return moves;
    }

    QDBusMessage SetPosition(const QString& track, qint64 position) {
        return Call(PlayerInterface, QStringLiteral("SetPosition"),
                    {QVariant::fromValue(QDBusObjectPath(track)), QVariant::fromValue(position)});
    }
};

TEST_F(MediaControlsSeekTest, SeekAndSetPositionMoveTheSongAndTellWhere) {
    MakeList(2);
    StartWithControls();
    Service.Times = {60'000'000, 30'000'000};
    EXPECT_EQ(Get(PlayerInterface, "CanSeek").toBool(), false) << "no song open";
    Call(PlayerInterface, QStringLiteral("Seek"), {QVariant::fromValue(qint64{5'000'000})});
    EXPECT_TRUE(Moves().empty());
    CallPlayer("Play");
    ASSERT_EQ(Status(), QStringLiteral("Playing"));
    EXPECT_EQ(Get(PlayerInterface, "CanSeek").toBool(), true);
    EXPECT_EQ(Told("CanSeek"), std::vector<QVariant>{true});
    const std::string id = std::to_string(Player().Midi->DeviceId);
    const QString track = TrackId(Metadata());
    Service.Take();
    Recorder.Seeks.clear();

    struct Case {
        const char* Name;
        bool Absolute;
        qint64 Amount;
        std::vector<std::string> Moves;
    };
    const Case cases[] = {
        {"on by 5 s", false, 5'000'000, {"seek " + id + " 35000000"}},
        {"back by 5 s", false, -5'000'000, {"seek " + id + " 25000000"}},
        {"back past the start: the start", false, -40'000'000, {"seek " + id + " 0"}},
        {"on past the end: its end", false, 40'000'000, {"seek " + id + " 70000000"}},
        {"to 12 s", true, 12'000'000, {"seek " + id + " 12000000"}},
        {"to the end", true, 60'000'000, {"seek " + id + " 60000000"}},
        {"before the start: passed over", true, -1, {}},
        {"after the end: passed over", true, 60'000'001, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        const QDBusMessage reply = c.Absolute ? SetPosition(track, c.Amount)
                                              : Call(PlayerInterface, QStringLiteral("Seek"),
                                                     {QVariant::fromValue(c.Amount)});
        EXPECT_EQ(reply.type(), QDBusMessage::ReplyMessage) << reply.errorMessage().toStdString();
        EXPECT_EQ(Moves(), c.Moves);
        // Told where the song is now, as the sequencer counts it. The signal goes out after
        // the call's answer, and the bus daemon may pass it on a while later.
        if (!c.Moves.empty())
            WaitFor([this] { return !Recorder.Seeks.empty(); });
        EXPECT_EQ(Recorder.Seeks,
                  c.Moves.empty() ? std::vector<qlonglong>{} : std::vector<qlonglong>{30'000'000});
        Recorder.Seeks.clear();
    }
    // A position meant for another song, or without a position, is passed over.
    SetPosition(QStringLiteral("/io/github/sonavert/Sonavert/song/999"), 1'000'000);
    EXPECT_TRUE(Moves().empty());
    const QDBusMessage wrong =
        Call(PlayerInterface, QStringLiteral("Seek"), {QVariant::fromValue(QStringLiteral("5"))});
    EXPECT_EQ(wrong.type(), QDBusMessage::ErrorMessage);
    EXPECT_TRUE(Moves().empty());
    // Paused, the song moves and stays paused.
    CallPlayer("Pause");
    ASSERT_EQ(Status(), QStringLiteral("Paused"));
    EXPECT_EQ(Get(PlayerInterface, "CanSeek").toBool(), true);
    SetPosition(track, 3'000'000);
    EXPECT_EQ(Moves(), std::vector<std::string>{"seek " + id + " 3000000"});
    EXPECT_EQ(Status(), QStringLiteral("Paused"));
    // A song the sequencer cannot time cannot be moved.
    Service.TimesResult = MCIERR_FAILURE;
    EXPECT_EQ(Get(PlayerInterface, "CanSeek").toBool(), false);
    Call(PlayerInterface, QStringLiteral("Seek"), {QVariant::fromValue(qint64{1'000'000})});
    EXPECT_TRUE(Moves().empty());
}

TEST_F(MediaControlsSeekTest, RateIsWrittenWithinItsBoundsAndZeroPauses) {
    MakeList(2);
    StartWithControls();
    EXPECT_EQ(Get(PlayerInterface, "Rate").toDouble(), 1.0);
    EXPECT_EQ(Get(PlayerInterface, "MinimumRate").toDouble(), 0.5);
    EXPECT_EQ(Get(PlayerInterface, "MaximumRate").toDouble(), 2.0);
    CallPlayer("Play");
    const std::string id = std::to_string(Player().Midi->DeviceId);
    Service.Take();
    EXPECT_EQ(Set(PlayerInterface, "Rate", 1.5).type(), QDBusMessage::ReplyMessage);
    EXPECT_EQ(Moves(), std::vector<std::string>{"rate " + id + " 1.5"});
    EXPECT_EQ(Get(PlayerInterface, "Rate").toDouble(), 1.5);
    EXPECT_EQ(Told("Rate"), std::vector<QVariant>{1.5});
    for (const QVariant& wrong : {QVariant(0.4), QVariant(2.5), QVariant(-1.0),
                                  QVariant(QStringLiteral("fast")), QVariant(true)}) {
        const QDBusMessage reply = Set(PlayerInterface, "Rate", wrong);
        EXPECT_EQ(reply.type(), QDBusMessage::ErrorMessage) << wrong.toString().toStdString();
        EXPECT_EQ(reply.errorName(), QStringLiteral("org.freedesktop.DBus.Error.InvalidArgs"));
    }
    EXPECT_TRUE(Moves().empty());
    EXPECT_EQ(Get(PlayerInterface, "Rate").toDouble(), 1.5);
    // 0 is no rate: it pauses, as MPRIS asks, and leaves the rate.
    EXPECT_EQ(Set(PlayerInterface, "Rate", 0.0).type(), QDBusMessage::ReplyMessage);
    EXPECT_EQ(Status(), QStringLiteral("Paused"));
    EXPECT_EQ(Get(PlayerInterface, "Rate").toDouble(), 1.5);
    // The next song starts at its own tempo.
    CallPlayer("Next");
    EXPECT_EQ(Get(PlayerInterface, "Rate").toDouble(), 1.0);
}

} // namespace
