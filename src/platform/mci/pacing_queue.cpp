#include "platform/mci/pacing_queue.h"

namespace MidiOut {

PacingQueue::PacingQueue(PacingLimits limits) : Bound(limits) {
    if (Bound.MessagesPerBlock == 0)
        Bound.MessagesPerBlock = 1;
}

void PacingQueue::Push(std::span<const unsigned char> message) {
    if (message.empty())
        return;
    std::lock_guard guard(Lock);
    Messages.emplace_back(message.begin(), message.end());
}

void PacingQueue::Push(const std::vector<std::vector<unsigned char>>& messages) {
    std::lock_guard guard(Lock);
    for (const auto& message : messages)
        if (!message.empty())
            Messages.push_back(message);
}

PortResult PacingQueue::Drain(MidiPort& port) {
    Block.clear();
    {
        std::lock_guard guard(Lock);
        std::size_t bytes = 0;
        while (!Messages.empty() && Block.size() < Bound.MessagesPerBlock) {
            const std::size_t size = Messages.front().size();
            if (!Block.empty() && bytes + size > Bound.BytesPerBlock)
                break;
            bytes += size;
            Block.push_back(std::move(Messages.front()));
            Messages.pop_front();
            if (bytes >= Bound.BytesPerBlock)
                break;
        }
    }
    // Sent outside the lock: a port may take its time, and pushes go on meanwhile.
    for (std::size_t i = 0; i < Block.size(); ++i) {
        PortResult result = port.Send(Block[i]);
        if (result.Status == PortStatus::Busy) {
            // The port's cycle is full: the rest goes back to the head of the queue, before
            // whatever was pushed meanwhile, for the next block.
            std::lock_guard guard(Lock);
            for (std::size_t j = Block.size(); j > i; --j)
                Messages.push_front(std::move(Block[j - 1]));
            return {};
        }
        if (!result.Ok()) {
            Clear();
            return result;
        }
    }
    return {};
}

void PacingQueue::Clear() {
    std::lock_guard guard(Lock);
    Messages.clear();
}

std::size_t PacingQueue::Waiting() const {
    std::lock_guard guard(Lock);
    return Messages.size();
}

} // namespace MidiOut
