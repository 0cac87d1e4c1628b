// Messages paced to a port: order kept, each block within its limits, System Exclusive whole,
// a port that goes away, messages due later than now, and the port's silencing worked out as it
// leaves.
#include "platform/mci/pacing_queue.h"
#include "platform/mci/sounding_notes.h"

#include "recording_midi_port.h"

#include <gtest/gtest.h>

#include <chrono>
#include <thread>
#include <vector>

namespace {

using Message = std::vector<unsigned char>;

// Drains the queue block by block until it is empty; answers the blocks used.
std::size_t DrainAll(MidiOut::PacingQueue& queue, RecordingMidiPort& port) {
    std::size_t blocks = 0;
    while (queue.Waiting() > 0) {
        // A Drain fills one block at most, and NextBlock moves the port on to the next, so the two
        // calls together stand for one audio block.
        EXPECT_TRUE(queue.Drain(port).Ok());
        port.NextBlock();
        ++blocks;
        // Ends the loop if the queue never empties. The largest case here needs 2,000 blocks, far
        // below this bound.
        if (blocks > 100000)
            break;
    }
    return blocks;
}

// Adds up messages and bytes by the block number the port recorded with each message, then holds
// each block against the limits. The tests call it after draining, with the limits their queue was
// given.
void ExpectWithinLimits(const RecordingMidiPort& port, const MidiOut::PacingLimits& limits) {
    std::vector<std::size_t> messages, bytes;
    for (const auto& sent : port.Messages) {
        // The tables grow as block numbers appear; a block in which nothing was sent keeps its
        // zeros and passes.
        if (sent.Block >= messages.size()) {
            messages.resize(sent.Block + 1);
            bytes.resize(sent.Block + 1);
        }
        ++messages[sent.Block];
        bytes[sent.Block] += sent.Bytes.size();
    }
    for (std::size_t block = 0; block < messages.size(); ++block) {
        EXPECT_LE(messages[block], limits.MessagesPerBlock) << "block " << block;
        // Only a message longer than the limit may pass it, and then alone.
        if (bytes[block] > limits.BytesPerBlock) {
            EXPECT_EQ(messages[block], 1u) << "block " << block;
        }
    }
}

TEST(PacingQueue, TwoThousandControllersAllGoOutInOrderWithinTheLimits) {
    struct Case {
        MidiOut::PacingLimits Limits;
        std::size_t Blocks; // 2,000 three-byte messages need this many
    };
    // The tighter limit decides. Eight messages a block make 2000 / 8 = 250 blocks; 30 bytes hold
    // ten messages of three bytes, so 200 blocks although 100 messages would be allowed; one
    // message a block makes 2,000.
    for (const Case& c : {Case{{8, 64}, 250}, Case{{100, 30}, 200}, Case{{1, 1000}, 2000}}) {
        MidiOut::PacingQueue queue(c.Limits);
        RecordingMidiPort port;
        ASSERT_TRUE(port.Open("Test Module").Ok());
        std::vector<Message> sent;
        for (int i = 0; i < 2000; ++i) {
            // Spreads the controllers over all 16 channels: i = 17 gives B1, 1, 17. The remainder
            // by 120 keeps the controller number below the channel mode messages, which begin at
            // 120.
            Message m{static_cast<unsigned char>(0xB0 | (i % 16)),
                      static_cast<unsigned char>(i / 16 % 120),
                      static_cast<unsigned char>(i % 128)};
            queue.Push(m);
            sent.push_back(m);
        }
        // The exact count also shows that no block leaves with room to spare while messages wait.
        EXPECT_EQ(DrainAll(queue, port), c.Blocks);
        EXPECT_EQ(port.Bytes(), sent);
        ExpectWithinLimits(port, c.Limits);
    }
}

TEST(PacingQueue, ABandsChordAtOneTickLeavesInOneBlockAndTheNextTickInTheNext) {
    // Twelve parts, each letting go of a two-note chord and striking the next, with an
    // expression controller: what a full arrangement sends at the first beat of a bar.
    MidiOut::PacingQueue queue;
    // The queue above has its default limits, so this test also pins them: they must take a whole
    // chord in one block.
    RecordingMidiPort port;
    ASSERT_TRUE(port.Open("Test Module").Ok());
    // Five messages for each of 12 channels, 60 messages or 180 bytes in all. With root 40,
    // channel 0 lets go of 40 and 44 and strikes 42 and 46.
    const auto chord = [](int root) {
        std::vector<Message> messages;
        const auto message = [](int status, int data1, int data2) {
            return Message{static_cast<unsigned char>(status), static_cast<unsigned char>(data1),
                           static_cast<unsigned char>(data2)};
        };
        for (int channel = 0; channel < 12; ++channel) {
            const int key = root + channel;
            messages.push_back(message(0x80 | channel, key, 0));
            messages.push_back(message(0x80 | channel, key + 4, 0));
            messages.push_back(message(0xB0 | channel, 11, 100));
            messages.push_back(message(0x90 | channel, key + 2, 90));
            messages.push_back(message(0x90 | channel, key + 6, 90));
        }
        return messages;
    };
    const std::vector<Message> first = chord(40);
    const std::vector<Message> second = chord(50);
    const auto now = MidiOut::PacingQueue::Clock::now();
    for (const Message& m : first)
        queue.Push(m, now);
    for (const Message& m : second)
        queue.Push(m, now + std::chrono::milliseconds(2));
    // Must send exactly the first chord: fewer means it was split, more means the chord due 2 ms
    // later left too early.
    ASSERT_TRUE(queue.Drain(port, now).Ok());
    EXPECT_EQ(port.Messages.size(), first.size()) << "the chord was split";
    port.NextBlock();
    ASSERT_TRUE(queue.Drain(port, now + std::chrono::milliseconds(2)).Ok());
    EXPECT_EQ(queue.Waiting(), 0u);
    std::vector<Message> both = first;
    both.insert(both.end(), second.begin(), second.end());
    EXPECT_EQ(port.Bytes(), both);
    ExpectWithinLimits(port, queue.Limits());
}

TEST(PacingQueue, SystemExclusiveGoesOutWholeEvenWhenLongerThanABlock) {
    const MidiOut::PacingLimits limits{8, 32};
    MidiOut::PacingQueue queue(limits);
    RecordingMidiPort port;
    ASSERT_TRUE(port.Open("Test Module").Ok());
    // 200 bytes against a limit of 32 a block. A System Exclusive message cannot be split, so it
    // has to pass the limit in a block of its own.
    Message longSysEx(200, 0x11);
    longSysEx.front() = 0xF0;
    longSysEx.back() = 0xF7;
    // Eleven bytes long: two of them make 22 bytes in a block, and a third would make 33 and pass
    // the limit of 32, so it has to wait for the next block.
    const Message gsReset = {0xF0, 0x41, 0x10, 0x42, 0x12, 0x40, 0x00, 0x7F, 0x00, 0x41, 0xF7};
    const std::vector<Message> sent = {{0x90, 60, 100}, longSysEx, gsReset,
                                       gsReset,         gsReset,   {0x80, 60, 0}};
    queue.Push(sent);
    DrainAll(queue, port);
    EXPECT_EQ(port.Bytes(), sent);
    ExpectWithinLimits(port, limits);
    // The long message had a block to itself; the note before it did not wait for it.
    ASSERT_EQ(port.Messages.size(), sent.size());
    EXPECT_EQ(port.Messages[0].Block, 0u);
    EXPECT_EQ(port.Messages[1].Block, 1u);
    EXPECT_EQ(port.Messages[2].Block, 2u);
}

TEST(PacingQueue, APortThatWentAwayAnswersAndTheQueueEmpties) {
    MidiOut::PacingQueue queue({4, 64});
    RecordingMidiPort port;
    ASSERT_TRUE(port.Open("Test Module").Ok());
    for (int i = 0; i < 10; ++i)
        queue.Push(Message{0x90, static_cast<unsigned char>(60 + i), 100});
    // Sends four of the ten, the limit of a block, and leaves six waiting.
    EXPECT_TRUE(queue.Drain(port).Ok());
    port.GoAway();
    // The six left are dropped with this answer and not kept for a later port, so the port's count
    // stays at four below.
    const MidiOut::PortResult result = queue.Drain(port);
    EXPECT_EQ(result.Status, MidiOut::PortStatus::Gone);
    EXPECT_EQ(result.Port, "Test Module");
    EXPECT_EQ(queue.Waiting(), 0u);
    EXPECT_EQ(port.Messages.size(), 4u);
    // Nothing open: the answer says so.
    port.Close();
    queue.Push(Message{0x90, 60, 100});
    EXPECT_EQ(queue.Drain(port).Status, MidiOut::PortStatus::NotOpen);
}

TEST(PacingQueue, WhatABusyPortDidNotTakeGoesFirstInTheNextBlock) {
    MidiOut::PacingQueue queue({8, 64});
    RecordingMidiPort port;
    ASSERT_TRUE(port.Open("Test Module").Ok());
    port.TakeAtMost(3);
    std::vector<Message> sent;
    for (int i = 0; i < 20; ++i)
        sent.push_back(Message{0x90, static_cast<unsigned char>(40 + i), 100});
    // The port takes three of these ten in the first block, so seven wait.
    queue.Push(std::vector<Message>(sent.begin(), sent.begin() + 10));
    EXPECT_TRUE(queue.Drain(port).Ok()); // Busy is no error
    EXPECT_EQ(queue.Waiting(), 7u);
    // Pushed while the rest waited: after it.
    queue.Push(std::vector<Message>(sent.begin() + 10, sent.end()));
    port.NextBlock();
    // Seven left over and ten new make 17, at three a block: five full blocks and one of two.
    EXPECT_EQ(DrainAll(queue, port), 6u);
    EXPECT_EQ(port.Bytes(), sent);
    // Seven blocks in all with the first one, six of three messages and a last of two, which makes
    // 20.
    for (std::size_t block = 0; block < 7; ++block)
        EXPECT_EQ(port.InBlock(block), block < 6 ? 3u : 2u) << block;
}

TEST(PacingQueue, PushesFromAnotherThreadKeepTheirOrder) {
    MidiOut::PacingQueue queue({16, 48});
    RecordingMidiPort port;
    ASSERT_TRUE(port.Open("Test Module").Ok());
    // Pushes while the main thread drains, so the queue is used from both at once. The port is
    // touched by the main thread alone.
    std::thread pusher([&] {
        for (int i = 0; i < 3000; ++i)
            queue.Push(Message{0xB0, static_cast<unsigned char>(i / 128),
                               static_cast<unsigned char>(i % 128)});
    });
    // Many drains may find the queue empty, so blocks without a message are normal here.
    while (port.Messages.size() < 3000) {
        ASSERT_TRUE(queue.Drain(port).Ok());
        port.NextBlock();
        std::this_thread::yield();
    }
    pusher.join();
    ASSERT_EQ(port.Messages.size(), 3000u);
    // The two data bytes spell the running number: 2999 is 23 * 128 + 55. One message out of place
    // shows at its index.
    for (int i = 0; i < 3000; ++i)
        EXPECT_EQ(port.Messages[i].Bytes, (Message{0xB0, static_cast<unsigned char>(i / 128),
                                                   static_cast<unsigned char>(i % 128)}));
    ExpectWithinLimits(port, queue.Limits());
}

using Clock = std::chrono::steady_clock;
using std::chrono::milliseconds;

std::vector<Message> BytesOf(const RecordingMidiPort& port) {
    return port.Bytes();
}

TEST(PacingQueue, AMessageDueLaterWaitsForItsTimeAndThoseBehindItWaitWithIt) {
    MidiOut::PacingQueue queue({8, 64});
    RecordingMidiPort port;
    ASSERT_TRUE(port.Open("Test Module").Ok());
    // One fixed start: the due times and the times given to Drain are counted from it, so the test
    // steps through 25 ms without sleeping.
    const Clock::time_point t0 = Clock::now();
    queue.Push(Message{0x90, 60, 100}, t0);
    queue.Push(Message{0x80, 60, 0}, t0 + milliseconds(10));
    // Due at once, but behind one due later: it must not overtake it.
    queue.Push(Message{0xB0, 7, 90});
    queue.Push(Message{0x90, 62, 100}, t0 + milliseconds(20));
    struct Step {
        int At; // ms after t0
        std::size_t Sent;
        Clock::time_point Next; // NextDue afterwards
    };
    // At 10 ms two messages leave, the note-off now due and the controller held up behind it,
    // which makes three. After the last one NextDue answers time_point::max(), as nothing waits
    // any more.
    const Step steps[] = {
        {-1, 0, t0},
        {0, 1, t0 + milliseconds(10)},
        {9, 1, t0 + milliseconds(10)},
        {10, 3, t0 + milliseconds(20)},
        {25, 4, Clock::time_point::max()},
    };
    for (const Step& step : steps) {
        SCOPED_TRACE(step.At);
        ASSERT_TRUE(queue.Drain(port, t0 + milliseconds(step.At)).Ok());
        // A new block for each step, so that the due times decide what leaves and not the limits.
        port.NextBlock();
        EXPECT_EQ(port.Messages.size(), step.Sent);
        EXPECT_EQ(queue.NextDue(), step.Next);
    }
    EXPECT_EQ(BytesOf(port), (std::vector<Message>{
                                 {0x90, 60, 100}, {0x80, 60, 0}, {0xB0, 7, 90}, {0x90, 62, 100}}));
}

TEST(PacingQueue, TheSilencingIsWorkedOutFromTheNotesSentBeforeItAsItLeaves) {
    MidiOut::PacingQueue queue({8, 64});
    MidiOut::SoundingNotes notes;
    RecordingMidiPort port;
    ASSERT_TRUE(port.Open("Test Module").Ok());
    const Clock::time_point t0 = Clock::now();
    // Pushed before the notes it must end have left; one ended before it, one after it.
    queue.Push(Message{0x92, 50, 100}, t0);
    queue.Push(Message{0x93, 40, 100}, t0);
    queue.Push(Message{0x93, 40, 0}, t0 + milliseconds(5));
    // The queue cannot know yet which notes to end: at this point none has left. It works that out
    // from the tracker given to Drain when the silencing's turn comes.
    queue.PushSilence(t0 + milliseconds(5));
    queue.Push(Message{0x94, 30, 100}, t0 + milliseconds(6));
    // The tracker is passed along so that it records the notes as they are sent. The two note-ons
    // due at t0 have left, hence two sounding.
    ASSERT_TRUE(queue.Drain(port, t0, &notes).Ok());
    EXPECT_EQ(notes.Count(), 2);
    std::size_t blocks = 0;
    // Stops with one message waiting, the note due at 6 ms. The silencing may need several blocks
    // under these limits, and the count of 100 ends the loop if it never gets there.
    while (queue.Waiting() > 1 && blocks++ < 100) {
        port.NextBlock();
        ASSERT_TRUE(queue.Drain(port, t0 + milliseconds(5), &notes).Ok());
    }
    // A second tracker that knows just note 50 on channel 2. Note 40 was ended by its velocity 0
    // before the silencing, so the silencing must not end it again.
    MidiOut::SoundingNotes expected;
    expected.Note(Message{0x92, 50, 100});
    std::vector<Message> want = {{0x92, 50, 100}, {0x93, 40, 100}, {0x93, 40, 0}};
    for (const Message& m : expected.AllOff())
        want.push_back(m);
    EXPECT_EQ(BytesOf(port), want);
    EXPECT_EQ(want[3], (Message{0x82, 50, 64})) << "the one note still sounding ends first";
    EXPECT_EQ(notes.Count(), 0);
    ExpectWithinLimits(port, queue.Limits());
    // The note after the silencing is its own.
    ASSERT_TRUE(queue.Drain(port, t0 + milliseconds(6), &notes).Ok());
    EXPECT_EQ(port.Messages.back().Bytes, (Message{0x94, 30, 100}));
    // Status 0x94 is channel 4 counted from 0. The new note is entered in the same tracker after
    // the silencing cleared it.
    EXPECT_TRUE(notes.Sounding(4, 30));
}

TEST(PacingQueue, HurryingSendsWhatWasDueLaterAtOnceButItsNoteOns) {
    MidiOut::PacingQueue queue({8, 64});
    RecordingMidiPort port;
    ASSERT_TRUE(port.Open("Test Module").Ok());
    const Clock::time_point t0 = Clock::now();
    const Message sysex{0xF0, 0x41, 0x10, 0x42, 0x12, 0x40, 0x00, 0x7F, 0x00, 0x41, 0xF7};
    queue.Push(Message{0x90, 60, 100}, t0 - milliseconds(1)); // due, not yet sent
    queue.Push(Message{0x90, 61, 100}, t0 + milliseconds(3)); // a note-on to come: dropped
    queue.Push(Message{0x80, 60, 0}, t0 + milliseconds(4));
    queue.Push(Message{0x90, 60, 0}, t0 + milliseconds(4)); // velocity 0: a note-off, kept
    queue.Push(Message{0xC1, 12}, t0 + milliseconds(5));
    queue.Push(sysex, t0 + milliseconds(6));
    queue.Push(Message{0xE0, 0, 0x50}, t0 + milliseconds(7));
    // Brings forward what is due after t0, keeping its order, and drops the note-ons among it. A
    // note-off left behind would leave a note hanging, and a controller or program left out would
    // put the port in the wrong state.
    queue.Hurry(t0);
    // Pushed after hurrying, so it leaves behind all that was brought forward.
    queue.PushSilence();
    // The message already due keeps its own time and its place at the front.
    EXPECT_EQ(queue.NextDue(), t0 - milliseconds(1));
    MidiOut::SoundingNotes notes;
    std::size_t blocks = 0;
    // Draining at t0 throughout: a message that had kept its later time would still be waiting
    // after 100 blocks and be missing from the result.
    while (queue.Waiting() > 0 && blocks++ < 100) {
        ASSERT_TRUE(queue.Drain(port, t0, &notes).Ok());
        port.NextBlock();
    }
    std::vector<Message> want = {{0x90, 60, 100}, {0x80, 60, 0}, {0x90, 60, 0},
                                 {0xC1, 12},      sysex,         {0xE0, 0, 0x50}};
    // Note 60 was ended by its own note-off and note 61 was never sent, so the silencing is what a
    // tracker without notes gives.
    for (const Message& m : MidiOut::SoundingNotes().AllOff())
        want.push_back(m);
    EXPECT_EQ(BytesOf(port), want);
    ExpectWithinLimits(port, queue.Limits());
}

} // namespace
