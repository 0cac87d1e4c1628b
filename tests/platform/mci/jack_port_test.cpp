// The RtMidi port on a JACK server of the test's own (the dummy driver, 48 kHz, 64-frame
// cycles), with a recording client of the test's own on the other end.
#include "platform/mci/pacing_queue.h"
#include "platform/mci/rtmidi_port.h"

#include "jack_server.h"
#include "wait_until.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <thread>
#include <vector>

namespace {

using Message = std::vector<unsigned char>;
using namespace std::chrono_literals;

class JackPort : public testing::Test {
protected:
    void SetUp() override {
#if defined(__SANITIZE_THREAD__)
        // The JACK library ends a client's thread from inside a call ThreadSanitizer keeps its
        // eyes shut for, which it takes for a fault of its own ("finished with ignores
        // enabled") and stops the test: these run in the other builds, in full. The paced
        // queue's threads are checked here by its own tests.
        GTEST_SKIP() << "JACK's client threads end in a way ThreadSanitizer cannot follow";
#endif
        const std::string error = Server.Start(48000, 64);
        ASSERT_TRUE(error.empty()) << "this test needs its own JACK server: " << error;
        Recorder = std::make_unique<JackMidiRecorder>("sonavert-module");
        ASSERT_TRUE(Recorder->Error().empty()) << Recorder->Error();
    }
    void TearDown() override {
        Recorder.reset();
        Server.Stop();
    }

    // Waits until the recorder has count messages or nothing more comes for a while.
    void WaitFor(std::size_t count) {
        const auto start = std::chrono::steady_clock::now();
        PollUntil([&] { return Recorder->Count() >= count; }, 20000, 5);
        // A few cycles more, within the same 20 s: anything beyond count would show.
        const std::uint64_t cycles = Recorder->Cycles();
        const auto left = 20s - (std::chrono::steady_clock::now() - start);
        PollUntil([&] { return Recorder->Cycles() >= cycles + 8; }, static_cast<int>(left / 1ms),
                  2);
    }

    static bool GoneWithin(MidiOut::RtMidiPort& port, std::chrono::milliseconds limit) {
        return PollUntil([&] { return port.Gone(); }, static_cast<int>(limit.count()), 10);
    }

    JackServer Server;
    std::unique_ptr<JackMidiRecorder> Recorder;
};

TEST_F(JackPort, ListsTheServersMidiInputsAndOpensOneByName) {
    MidiOut::RtMidiPort port(MidiOut::Backend::Jack, "Sonavert");
    const std::vector<std::string> ports = port.Ports();
    EXPECT_NE(std::find(ports.begin(), ports.end(), Recorder->PortName()), ports.end())
        << Recorder->PortName();
    EXPECT_EQ(port.Open("sonavert-module:nothing").Status, MidiOut::PortStatus::NotFound);
    EXPECT_FALSE(port.IsOpen());
    ASSERT_TRUE(port.Open(Recorder->PortName()).Ok());
    EXPECT_TRUE(port.IsOpen());
    EXPECT_FALSE(port.Gone());
    // The server stops: the port is gone.
    Server.Stop();
    EXPECT_TRUE(GoneWithin(port, 10s));
    port.Close();
    EXPECT_FALSE(port.Gone());
}

TEST_F(JackPort, APortWhoseServerCameBackIsFoundAgain) {
    MidiOut::RtMidiPort port(MidiOut::Backend::Jack, "Sonavert");
    ASSERT_TRUE(port.Open(Recorder->PortName()).Ok());
    const std::string name = Recorder->PortName();
    Recorder.reset();
    Server.Stop();
    // Told within two seconds or so of the server's last cycle.
    EXPECT_TRUE(GoneWithin(port, 5s));
    EXPECT_EQ(port.Send(std::vector<unsigned char>{0x90, 60, 100}).Status,
              MidiOut::PortStatus::Gone);
    port.Close();
    EXPECT_EQ(port.Open(name).Status, MidiOut::PortStatus::NoSystem);
    // The server and the module's client start again: the next open finds the port.
    const std::string error = Server.Start(48000, 64);
    ASSERT_TRUE(error.empty()) << error;
    Recorder = std::make_unique<JackMidiRecorder>("sonavert-module");
    ASSERT_TRUE(Recorder->Error().empty()) << Recorder->Error();
    ASSERT_EQ(Recorder->PortName(), name);
    ASSERT_TRUE(port.Open(name).Ok());
    ASSERT_TRUE(port.Send(std::vector<unsigned char>{0x90, 60, 100}).Ok());
    WaitFor(1);
    ASSERT_EQ(Recorder->Count(), 1u);
    EXPECT_EQ(Recorder->Arrivals()[0].Bytes, (std::vector<unsigned char>{0x90, 60, 100}));
}

TEST_F(JackPort, TwoThousandControllersAtOnceAllArriveInOrderThroughThePacingQueue) {
    MidiOut::RtMidiPort port(MidiOut::Backend::Jack, "Sonavert");
    ASSERT_TRUE(port.Open(Recorder->PortName()).Ok());
    MidiOut::PacingQueue queue;
    std::vector<Message> sent;
    for (int i = 0; i < 2000; ++i) {
        const Message m{static_cast<unsigned char>(0xB0 | (i % 16)),
                        static_cast<unsigned char>(i / 16 % 120),
                        static_cast<unsigned char>(i % 128)};
        sent.push_back(m);
    }
    // A song's System Exclusive among them, whole.
    sent.insert(sent.begin() + 1000,
                Message{0xF0, 0x41, 0x10, 0x42, 0x12, 0x40, 0x00, 0x7F, 0x00, 0x41, 0xF7});
    queue.Push(sent);
    // Drained block by block at the pace of 64 frames at 48 kHz, by the clock, as the
    // sequencer's own render thread does: not in step with the JACK cycles. A thread woken
    // late catches up, as a render thread does, but by no more than a few blocks (the limits
    // let out 64 short messages a block; the port takes no more than its share of a cycle and
    // answers Busy for the rest).
    const auto block = std::chrono::nanoseconds(64 * 1000000000LL / 48000);
    auto next = std::chrono::steady_clock::now();
    const auto deadline = next + 60s;
    while (queue.Waiting() > 0) {
        ASSERT_LT(std::chrono::steady_clock::now(), deadline)
            << queue.Waiting() << " messages still waiting after " << Recorder->Cycles()
            << " JACK cycles, " << Recorder->Count() << " arrived";
        ASSERT_TRUE(queue.Drain(port).Ok());
        next = std::max(next + block, std::chrono::steady_clock::now() - 4 * block);
        std::this_thread::sleep_until(next);
    }
    WaitFor(sent.size());
    EXPECT_EQ(port.Dropped(), 0u);
    const auto arrivals = Recorder->Arrivals();
    std::vector<Message> got;
    for (const auto& arrival : arrivals)
        got.push_back(arrival.Bytes);
    ASSERT_EQ(got.size(), sent.size());
    EXPECT_EQ(got, sent);
    for (std::size_t i = 1; i < arrivals.size(); ++i)
        EXPECT_GE(static_cast<std::int32_t>(arrivals[i].Frame - arrivals[i - 1].Frame), 0) << i;
}

TEST(JackPortWithoutServer, OpeningAnswersThatTheSystemCannotBeReached) {
    // A server name no server has.
    setenv("JACK_DEFAULT_SERVER",
           ("sonavert-none-" + std::to_string(getpid()) + "-" +
            std::to_string(std::chrono::steady_clock::now().time_since_epoch().count()))
               .c_str(),
           1);
    MidiOut::RtMidiPort port(MidiOut::Backend::Jack, "Sonavert");
    EXPECT_TRUE(port.Ports().empty());
    const MidiOut::PortResult result = port.Open("fluidsynth:midi_00");
    EXPECT_EQ(result.Status, MidiOut::PortStatus::NoSystem);
    EXPECT_EQ(result.Port, "fluidsynth:midi_00");
    EXPECT_FALSE(port.IsOpen());
    unsetenv("JACK_DEFAULT_SERVER");
}

} // namespace

TEST_F(JackPort, APortWhoseServerRunsIsNeverTakenForGoneAndOneWhoseClientLeftIs) {
    MidiOut::RtMidiPort port(MidiOut::Backend::Jack, "Sonavert");
    ASSERT_TRUE(port.Open(Recorder->PortName()).Ok());
    // Asked again and again while messages go, as the service asks while a song plays.
    for (int i = 0; i < 20; ++i) {
        ASSERT_TRUE(port.Send(std::vector<unsigned char>{0x90, 60, 100}).Ok());
        EXPECT_FALSE(port.Gone()) << i;
        std::this_thread::sleep_for(20ms);
    }
    // The module's client leaves; the server runs on.
    Recorder.reset();
    EXPECT_TRUE(GoneWithin(port, 5s));
}

TEST_F(JackPort, APortClosedAndOpenedAgainAtOnceOpens) {
    // As between two settings, or after a port that went away came back.
    for (int i = 0; i < 10; ++i) {
        MidiOut::RtMidiPort port(MidiOut::Backend::Jack, "Sonavert");
        const MidiOut::PortResult opened = port.Open(Recorder->PortName());
        ASSERT_TRUE(opened.Ok()) << i << ": " << MidiOut::PortErrorText(opened);
        ASSERT_TRUE(port.Send(std::vector<unsigned char>{0x90, 60, 100}).Ok());
    }
    WaitFor(10);
    EXPECT_EQ(Recorder->Count(), 10u);
}
