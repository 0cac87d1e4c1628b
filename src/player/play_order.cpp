#include "player/play_order.h"

PlayOrder::PlayOrder(std::int32_t& nextIndex, std::int32_t& lastIndex, const bool& randomMode,
                     Stack& history)
    : NextIndex(nextIndex), LastIndex(lastIndex), RandomMode(randomMode), History(history) {}

void PlayOrder::Seed(std::uint32_t seed) {
    Random.seed(seed);
}

std::int32_t PlayOrder::Draw() {
    return static_cast<std::int32_t>(Random() & 0x7FFFFFFF);
}

std::int32_t PlayOrder::RandomIndex(std::int32_t n) {
    if (n <= 0)
        return 0;
    if (n == 1) {
        Draw(); // one number is spent even when there is nothing to choose from
        return 0;
    }
    std::int32_t r;
    do {
        r = Draw() % n;
    } while (r == LastIndex);
    return r;
}

bool PlayOrder::ChooseStart(std::int32_t n) {
    if (NextIndex == -1)
        NextIndex = RandomMode ? RandomIndex(n) : 0;
    if (NextIndex >= n) {
        NextIndex = -1;
        return false;
    }
    return true;
}

void PlayOrder::Started(std::int32_t n) {
    History.Push(NextIndex);
    LastIndex = NextIndex;
    NextIndex = RandomMode ? RandomIndex(n) : NextIndex + 1;
}

void PlayOrder::Skipped(std::int32_t n, const std::vector<bool>& broken) {
    if (!RandomMode) {
        ++NextIndex;
        return;
    }
    // Not the same broken song twice in a row: it stands as the song just played.
    LastIndex = NextIndex;
    std::int32_t r;
    do {
        r = RandomIndex(n);
    } while (static_cast<std::size_t>(r) < broken.size() && broken[static_cast<std::size_t>(r)]);
    NextIndex = r;
}

void PlayOrder::StepBack() {
    std::int32_t index = 0;
    if (History.Count > 1)
        History.Pop(index); // the song playing now, or played last
    if (History.Pop(index))
        NextIndex = index;
}
