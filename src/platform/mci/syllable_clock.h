// Which of a song's syllables its player has reached. The audio thread moves it on at each
// tick of the player, without allocating or locking: the ticks are read at open and the
// reached syllable is one atomic index, which the UI thread reads when it draws.
#pragma once

#include "midi/song_words.h"

#include <algorithm>
#include <atomic>
#include <cstdint>
#include <vector>

class SyllableClock {
public:
    // UI thread, before the song's player ticks: the syllables to go through, none reached.
    void Start(const Midi::SongWords& words) {
        Ticks.clear();
        Ticks.reserve(words.Syllables.size());
        for (const Midi::Syllable& syllable : words.Syllables)
            Ticks.push_back(syllable.Tick);
        Reached.store(-1);
    }

    // Audio thread: the player is at tick. Syllables are only reached, never left: a pause
    // keeps the one reached.
    void Reach(std::int64_t tick) noexcept {
        int reached = Reached.load(std::memory_order_relaxed);
        const int count = static_cast<int>(Ticks.size());
        const int before = reached;
        while (reached + 1 < count && Ticks[static_cast<std::size_t>(reached + 1)] <= tick)
            ++reached;
        if (reached != before)
            Reached.store(reached, std::memory_order_release);
    }

    // Audio thread or holding the render lock: the song was moved to tick. The syllable reached
    // is the last one at or before it, whichever way the song moved, with none passed between.
    void Seek(std::int64_t tick) noexcept {
        // The ticks are in order (the reader sorts them): a search, not a walk, on a long song.
        const auto after = std::upper_bound(Ticks.begin(), Ticks.end(), tick);
        Reached.store(static_cast<int>(after - Ticks.begin()) - 1, std::memory_order_release);
    }

    // The last syllable reached, -1 before the first.
    int Current() const noexcept { return Reached.load(std::memory_order_acquire); }

private:
    std::vector<std::int64_t> Ticks;
    std::atomic<int> Reached{-1};
};
