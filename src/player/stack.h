// The play history: the indexes of the songs started since the play list took effect, newest
// on top, at most the 100 newest.
#pragma once

#include <cstdint>

class Stack {
public:
    static constexpr std::int32_t Capacity = 100;

    Stack() { Clear(); }
    virtual ~Stack() = default;

    // Always true; a full history drops its oldest entry.
    virtual bool Push(std::int32_t index);
    // The newest entry; false, with index left alone, when there is none.
    virtual bool Pop(std::int32_t& index);
    virtual void Clear();

    // Slot 0 is never used: entries live in slots 1 to 100, oldest first.
    std::int32_t Items[Capacity + 1] = {};
    std::int32_t Top = 1; // the slot for the next entry, always Count + 1
    std::int32_t Count = 0;
};
