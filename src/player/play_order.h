// Which song of the list plays next. In Normal order the list plays once, from the first song
// to the last; in Random order every start is followed by a draw that avoids the song just
// started. Every start goes into the play history, which Prev walks back.
//
// It knows nothing of windows or the device: the player asks it before and after each start
// and acts on the answer. It works on the player's own fields (NextIndex, LastIndex,
// RandomMode and History), which stay the player's, so the player reads as its design says
// and other windows (the play-list editor) may still set them.
#pragma once

#include "player/stack.h"

#include <cstdint>
#include <random>
#include <vector>

class PlayOrder {
public:
    PlayOrder(std::int32_t& nextIndex, std::int32_t& lastIndex, const bool& randomMode,
              Stack& history);

    // The draws are the generator's values from this seed on (the player seeds it with the
    // clock, once).
    void Seed(std::uint32_t seed);

    // An index below n: 0 for no song without a draw, 0 after one draw for a single song, and
    // for two or more songs draws (each a non-negative 31-bit number taken modulo n) until one
    // differs from LastIndex.
    std::int32_t RandomIndex(std::int32_t n);

    // Before a start in a list of n songs. With no song chosen yet (NextIndex -1) it chooses
    // the first song, or a random one in Random order. False at the end of the list: nothing
    // is to start, and NextIndex is -1 again.
    bool ChooseStart(std::int32_t n);

    // After the song at NextIndex started: it goes into the history and becomes LastIndex,
    // and the following song is chosen, the list's next or a random one.
    void Started(std::int32_t n);

    // The song at NextIndex could not start and is passed over: in Normal order the list's
    // next song follows; in Random order a draw that is none of the songs marked in broken
    // (which must leave one unmarked), nor the one passed over.
    void Skipped(std::int32_t n, const std::vector<bool>& broken);

    // Playback stopped, or no song could start: the next start chooses anew.
    void Restart() { NextIndex = -1; }

    // Prev: with more than one entry the newest (the song playing, or played last) is thrown
    // away; then the entry below it, if any, is the song to start. With an empty history the
    // song chosen already stays.
    void StepBack();

    // Whether the history leaves something behind the newest entry for Prev to go back to.
    bool CanStepBack() const { return History.Count > 1; }

private:
    std::int32_t Draw();

    std::int32_t& NextIndex;
    std::int32_t& LastIndex;
    const bool& RandomMode;
    Stack& History;
    std::mt19937 Random;
};
