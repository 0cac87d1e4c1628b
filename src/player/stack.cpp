/*
 * Keeps the newest indexes in a fixed array, shifting the entries down when it is full.
 */
#include "player/stack.h"

bool Stack::Push(std::int32_t index) {
    if (Count < Capacity) {
        Items[Top++] = index;
        ++Count;
        return true;
    }
    // Slot 1, the oldest, is overwritten; Top stays at 101.
    for (std::int32_t slot = 1; slot < Capacity; ++slot)
        Items[slot] = Items[slot + 1];
    Items[Capacity] = index;
    return true;
}

bool Stack::Pop(std::int32_t& index) {
    if (Count == 0)
        return false;
    index = Items[--Top];
    --Count;
    return true;
}

void Stack::Clear() {
    Count = 0;
    Top = 1;
}
