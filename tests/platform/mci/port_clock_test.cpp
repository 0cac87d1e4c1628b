// The MIDI port's clock (FileOutput::PortClock) on its own, with a stand-in client and renderer:
// how far ahead of the wall clock it renders at each pace, and how often it wakes.
#include "platform/mci/file_output.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <mutex>
#include <thread>
#include <vector>

namespace {

using Clock = FileOutput::Clock;

constexpr int Rate = 44100;
constexpr int Block = 64;

struct Stand {
    std::atomic<FileOutput*> Output{nullptr}; // set once the clock, already running, is made
    std::atomic<FileOutput::Pace> Pace{FileOutput::Pace::Idle};
    std::mutex Lock;
    std::vector<Clock::duration> Ahead;   // each block's due time less the time it was rendered
    std::vector<Clock::time_point> Wakes; // the client's calls
    std::atomic<int> Blocks{0};

    static int Render(void* data, int len, int, float*[], int, float*[]) {
        auto* self = static_cast<Stand*>(data);
        const Clock::time_point now = Clock::now();
        EXPECT_EQ(len, Block);
        FileOutput* output = self->Output.load();
        if (output == nullptr)
            return 0;
        std::lock_guard<std::mutex> lock(self->Lock);
        self->Ahead.push_back(output->BlockDue() - now);
        self->Blocks.fetch_add(1);
        return 0;
    }
    static FileOutput::ClockPlan Clocked(void* data, Clock::time_point now) {
        auto* self = static_cast<Stand*>(data);
        std::lock_guard<std::mutex> lock(self->Lock);
        self->Wakes.push_back(now);
        FileOutput::ClockPlan plan;
        plan.Pacing = self->Pace.load();
        return plan;
    }
    void Forget() {
        std::lock_guard<std::mutex> lock(Lock);
        Ahead.clear();
        Wakes.clear();
    }
};

double Ms(Clock::duration d) {
    return std::chrono::duration<double, std::milli>(d).count();
}

TEST(PortClock, EachPaceRendersAsFarAheadAsItShouldAndWakesAsOftenAsItNeeds) {
    Stand stand;
    auto clock = FileOutput::PortClock(Rate, Block, &Stand::Render, &Stand::Clocked, &stand);
    ASSERT_TRUE(clock);
    stand.Output = clock.get();
    const double aheadMs = 1000.0 * (FileOutput::AheadFrames + FileOutput::ClockIdleFrames) / Rate;
    const double blockMs = 1000.0 * Block / Rate;
    const double idleMs = 1000.0 * FileOutput::ClockIdleFrames / Rate;
    struct Case {
        FileOutput::Pace Pace;
        double MostAheadMs;   // no block is rendered further ahead of its time than this
        bool SomeAhead;       // some block is rendered before its time
        double FewestMsAWake; // on average, at least this long between two wakes
    };
    const Case cases[] = {
        {FileOutput::Pace::Playing, aheadMs, true, idleMs * 0.5},
        {FileOutput::Pace::Waiting, 0.0, false, blockMs * 0.25},
        {FileOutput::Pace::Idle, 0.0, false, idleMs * 0.5},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.Pace));
        stand.Pace = c.Pace;
        // Settles into the pace, then is watched for 300 ms.
        std::this_thread::sleep_for(std::chrono::milliseconds(60));
        stand.Forget();
        const Clock::time_point start = Clock::now();
        std::this_thread::sleep_for(std::chrono::milliseconds(300));
        const Clock::time_point end = Clock::now();
        std::lock_guard<std::mutex> lock(stand.Lock);
        ASSERT_FALSE(stand.Ahead.empty());
        const Clock::duration most = *std::max_element(stand.Ahead.begin(), stand.Ahead.end());
        EXPECT_LE(Ms(most), c.MostAheadMs);
        if (c.SomeAhead) {
            EXPECT_GT(Ms(most), 1000.0 * FileOutput::ClockIdleFrames / Rate * 0.5);
        }
        // Two calls of the client a wake at the most: after its blocks, once more.
        const double wakes = static_cast<double>(stand.Wakes.size()) / 2;
        EXPECT_LE(wakes, Ms(end - start) / c.FewestMsAWake + 2) << stand.Wakes.size();
    }
    clock.reset(); // stops the thread
    EXPECT_GT(stand.Blocks.load(), 0);
}

} // namespace
