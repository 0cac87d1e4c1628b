// The syllable a song's play has reached, as the service's audio thread records it, through
// the real synthesiser: each syllable is reached in the block of sound its time falls in, a
// pause keeps the one reached, and a song without words has none.
#include "midi/song_words.h"
#include "platform/mci/smf_check.h"
#include "service_fixture.h"
#include "wait_until.h"

#include <mutex>
#include <string>
#include <vector>

namespace {

using Smf::Track;

// "あ", "い", "う", "え", "お" in Shift-JIS, sung at these ticks (480 a quarter note), across
// a change of tempo at tick 960.
const std::vector<std::uint32_t> SungAt = {240, 480, 720, 1200, 1500};

std::string SungSong() {
    Track tempo;
    tempo.Tempo(0, 500000).Tempo(960, 300000).End(1040);
    Track words;
    std::uint32_t last = 0;
    for (std::size_t i = 0; i < SungAt.size(); ++i) {
        words.Meta(SungAt[i] - last, 0x05, std::string{'\x82', static_cast<char>(0xA0 + 2 * i)});
        last = SungAt[i];
    }
    words.End(2000 - last);
    Track notes;
    notes.NoteOn(0, 0, 60).NoteOff(1900, 0, 60).End();
    return Smf::File({tempo, words, notes});
}

// What the audio thread shows after each block it renders: where the block began (frames
// since the observer was set), its length, and the service's tick and syllable.
struct Block {
    std::int64_t First;
    int Frames;
    int Tick;
    int Syllable;
};

class BlockLog {
public:
    BlockLog(FluidEngine& engine, FluidMciService& service, MciDeviceId id) : Engine(engine) {
        Blocks.reserve(100000);
        Engine.SetRenderObserver([this, &service, id](const float*, const float*, int frames) {
            std::lock_guard<std::mutex> lock(Lock);
            Blocks.push_back(
                {Rendered, frames, service.CurrentTick(id), service.CurrentSyllable(id)});
            Rendered += frames;
        });
    }
    ~BlockLog() { Engine.SetRenderObserver({}); }

    std::vector<Block> Copy() {
        std::lock_guard<std::mutex> lock(Lock);
        return Blocks;
    }

private:
    FluidEngine& Engine;
    std::mutex Lock;
    std::vector<Block> Blocks;
    std::int64_t Rendered = 0;
};

class SyllableClockTest : public ServiceTest {};

TEST_F(SyllableClockTest, ReachesEachSyllableInTheBlockItsTimeFallsIn) {
    const std::string smf = SungSong();
    SmfCheck::TempoMap tempo;
    ASSERT_GT(SmfCheck::Length(smf, &tempo), 0);
    const MciDeviceId id = OpenSong("うた.mid", smf);
    const Midi::SongWords* words = Service().SongWords(id);
    ASSERT_NE(words, nullptr);
    ASSERT_EQ(words->Syllables.size(), SungAt.size());
    EXPECT_EQ(words->Syllables[4].Text, "\x82\xA8");
    EXPECT_EQ(Service().CurrentSyllable(id), -1) << "nothing sung before the play";

    NoticeRecorder window;
    std::vector<Block> blocks;
    {
        BlockLog log(Service().Engine(), Service(), id);
        ASSERT_EQ(Service().Play(id, &window), MCIERR_NONE);
        ASSERT_TRUE(WaitUntil([&] { return !window.Notices.empty(); }, 60000));
        blocks = log.Copy();
    }
    EXPECT_EQ(window.Notices.back().Code, MCI_NOTIFY_SUCCESSFUL);
    EXPECT_EQ(Service().CurrentSyllable(id), static_cast<int>(SungAt.size()) - 1)
        << "the last syllable stays reached at the end";

    // The song's time begins with the first block the player ticked in.
    std::size_t start = 0;
    while (start < blocks.size() && blocks[start].Tick < 0)
        ++start;
    ASSERT_LT(start, blocks.size()) << "the player never ticked";
    const std::int64_t origin = blocks[start].First;
    int seen = -1;
    for (std::size_t b = start; b < blocks.size(); ++b) {
        const Block& block = blocks[b];
        // The output asks for blocks of its own size (ALSA's periods here); the synthesiser
        // ticks the player every 64 frames inside them, and a block's end is where the strip
        // can first see what was reached.
        EXPECT_GT(block.Frames, 0);
        ASSERT_GE(block.Syllable, seen) << "syllables are only ever reached, in order";
        ASSERT_LE(block.Syllable, seen + 1) << "no syllable is passed over";
        if (block.Syllable == seen)
            continue;
        seen = block.Syllable;
        const std::uint32_t tick = SungAt[static_cast<std::size_t>(seen)];
        SCOPED_TRACE(seen);
        // Reached in the block where the player reaches the syllable's tick, the block in
        // which it plays the notes of that tick.
        EXPECT_GE(block.Tick, static_cast<int>(tick));
        EXPECT_LT(blocks[b - 1].Tick, static_cast<int>(tick));
        // And on the song's clock: within one block of the tempo map's time (the block the
        // output asked for, and the 64 frames the synthesiser ticks the player by), before the
        // change of tempo; the player takes a change up in the block it falls in, so after it
        // within the few milliseconds its own clock drifts.
        const std::int64_t due = tempo.Microseconds(tick);
        const std::int64_t reached = (block.First - origin) * 1000000 / SampleRate;
        const double oneBlock = (block.Frames + 64.0) * 1000000 / SampleRate;
        EXPECT_NEAR(static_cast<double>(reached), static_cast<double>(due),
                    tick < 960 ? oneBlock : 4000.0 + oneBlock);
    }
    EXPECT_EQ(seen, static_cast<int>(SungAt.size()) - 1);
    ASSERT_EQ(Service().Close(id), MCIERR_NONE);
    EXPECT_EQ(Service().SongWords(id), nullptr);
    EXPECT_EQ(Service().CurrentSyllable(id), -1);
}

TEST_F(SyllableClockTest, PauseKeepsTheSyllableReached) {
    const MciDeviceId id = OpenSong("うた.mid", SungSong());
    // The audio thread held between two blocks: the song starts with the next one.
    RenderMeter meter(Service().Engine(), 0);
    ASSERT_TRUE(WaitUntil([&] { return meter.Frames() > 0; }));
    NoticeRecorder window;
    ASSERT_EQ(Service().Play(id, &window), MCIERR_NONE);
    // 0.6 seconds in: the second syllable (0.5 s) reached, the third (0.75 s) not.
    ASSERT_TRUE(meter.Advance(SampleRate * 6 / 10));
    EXPECT_EQ(Service().CurrentSyllable(id), 1);
    ASSERT_EQ(Service().Pause(id), MCIERR_NONE);
    // A second of sound goes by, paused.
    ASSERT_TRUE(meter.Advance(SampleRate));
    EXPECT_EQ(Service().CurrentSyllable(id), 1);

    meter.Grant(RenderMeter::Unlimited);
    ASSERT_EQ(Service().Play(id, &window), MCIERR_NONE);
    ASSERT_TRUE(WaitUntil([&] { return window.Notices.size() >= 2; }, 60000));
    EXPECT_EQ(window.Notices.back().Code, MCI_NOTIFY_SUCCESSFUL);
    EXPECT_EQ(Service().CurrentSyllable(id), static_cast<int>(SungAt.size()) - 1)
        << "the play goes on from the syllable paused at";
    ASSERT_EQ(Service().Close(id), MCIERR_NONE);
}

TEST_F(SyllableClockTest, ASongWithoutWordsHasNone) {
    const MciDeviceId id = OpenSong("plain.mid", Smf::Song(1));
    EXPECT_EQ(Service().SongWords(id), nullptr);
    NoticeRecorder window;
    ASSERT_EQ(Service().Play(id, &window), MCIERR_NONE);
    ASSERT_TRUE(WaitUntil([&] { return !window.Notices.empty(); }, 60000));
    EXPECT_EQ(Service().CurrentSyllable(id), -1);
    ASSERT_EQ(Service().Close(id), MCIERR_NONE);
}

} // namespace
