#include "platform/mci/pacing_queue.h"

namespace MidiOut {

PacingQueue::PacingQueue(PacingLimits limits) : Bound(limits) {
    if (Bound.MessagesPerBlock == 0)
        Bound.MessagesPerBlock = 1;
}

void PacingQueue::Push(std::span<const unsigned char> message, Clock::time_point due) {
    if (message.empty())
        return;
    std::lock_guard guard(Lock);
    Messages.push_back({{message.begin(), message.end()}, due});
}

void PacingQueue::Push(const std::vector<std::vector<unsigned char>>& messages) {
    std::lock_guard guard(Lock);
    for (const auto& message : messages)
        if (!message.empty())
            Messages.push_back({message, AtOnce});
}

void PacingQueue::PushSilence(Clock::time_point due) {
    std::lock_guard guard(Lock);
    Messages.push_back({{}, due});
}

PortResult PacingQueue::Drain(MidiPort& port, Clock::time_point now, SoundingNotes* notes) {
    std::size_t count = 0;
    std::size_t bytes = 0;
    for (;;) {
        Block.clear();
        bool silence = false;
        {
            std::lock_guard guard(Lock);
            while (!Messages.empty() && Messages.front().Due <= now &&
                   count < Bound.MessagesPerBlock) {
                if (Messages.front().Bytes.empty()) {
                    silence = true;
                    break;
                }
                const std::size_t size = Messages.front().Bytes.size();
                if (count > 0 && bytes + size > Bound.BytesPerBlock)
                    break;
                bytes += size;
                ++count;
                Block.push_back(std::move(Messages.front()));
                Messages.pop_front();
                if (bytes >= Bound.BytesPerBlock)
                    break;
            }
        }
        // Sent outside the lock: a port may take its time, and pushes go on meanwhile.
        for (std::size_t i = 0; i < Block.size(); ++i) {
            PortResult result = port.Send(Block[i].Bytes);
            if (result.Status == PortStatus::Busy) {
                // The port's cycle is full: the rest goes back to the head of the queue,
                // before whatever was pushed meanwhile, for the next block.
                std::lock_guard guard(Lock);
                for (std::size_t j = Block.size(); j > i; --j)
                    Messages.push_front(std::move(Block[j - 1]));
                return {};
            }
            if (!result.Ok()) {
                Clear();
                return result;
            }
            if (notes != nullptr)
                notes->Note(Block[i].Bytes);
        }
        if (!silence)
            return {};
        // Everything before the silencing has left and been read: its messages take its place
        // at the head, due at once, and go on in this block as far as the limits allow.
        std::vector<std::vector<unsigned char>> off =
            notes != nullptr ? notes->AllOff() : SoundingNotes().AllOff();
        std::lock_guard guard(Lock);
        Messages.pop_front();
        for (auto message = off.rbegin(); message != off.rend(); ++message)
            Messages.push_front({std::move(*message), AtOnce});
    }
}

void PacingQueue::Hurry(Clock::time_point now) {
    std::lock_guard guard(Lock);
    std::deque<Entry> kept;
    for (Entry& entry : Messages) {
        if (entry.Due <= now) {
            kept.push_back(std::move(entry));
            continue;
        }
        const auto& bytes = entry.Bytes;
        if (bytes.size() == 3 && (bytes[0] & 0xF0) == 0x90 && bytes[2] != 0)
            continue;
        entry.Due = AtOnce;
        kept.push_back(std::move(entry));
    }
    Messages = std::move(kept);
}

void PacingQueue::Clear() {
    std::lock_guard guard(Lock);
    Messages.clear();
}

std::size_t PacingQueue::Waiting() const {
    std::lock_guard guard(Lock);
    return Messages.size();
}

PacingQueue::Clock::time_point PacingQueue::NextDue() const {
    std::lock_guard guard(Lock);
    return Messages.empty() ? Clock::time_point::max() : Messages.front().Due;
}

} // namespace MidiOut
