// A MIDI port that records what it is sent, for tests of what goes to a port without one:
// the ports it lists, the messages in the order they came, and for each message the drain
// (block) it came in, counted by the test through NextBlock. It can be told to go away, or to take
// only so many messages a block, as a JACK port's cycle does. Sends may come from another thread
// than the test's (a player's audio thread): Snapshot reads what came so far.
#pragma once

#include "platform/mci/midi_port.h"

#include <algorithm>
#include <chrono>
#include <cstddef>
#include <mutex>
#include <span>
#include <string>
#include <vector>

class RecordingMidiPort : public MidiOut::MidiPort {
public:
    struct Sent {
        std::vector<unsigned char> Bytes;
        std::size_t Block = 0;
        std::chrono::steady_clock::time_point At{};
    };

    explicit RecordingMidiPort(std::vector<std::string> ports = {"Test Module"})
        : Listed(std::move(ports)) {}

    std::vector<std::string> Ports() override { return Listed; }
    MidiOut::PortResult Open(const std::string& name) override {
        Close();
        std::lock_guard<std::mutex> lock(Lock);
        if (std::find(Listed.begin(), Listed.end(), name) == Listed.end())
            return {MidiOut::PortStatus::NotFound, name};
        OpenName = name;
        Opened = true;
        Away = false;
        return {MidiOut::PortStatus::Ok, name};
    }
    MidiOut::PortResult Send(std::span<const unsigned char> message) override {
        std::lock_guard<std::mutex> lock(Lock);
        if (!Opened)
            return {MidiOut::PortStatus::NotOpen, OpenName};
        if (Away)
            return {MidiOut::PortStatus::Gone, OpenName};
        if (TakenInBlock >= Capacity)
            return {MidiOut::PortStatus::Busy, OpenName};
        Messages.push_back(
            {{message.begin(), message.end()}, Block, std::chrono::steady_clock::now()});
        ++TakenInBlock;
        return {MidiOut::PortStatus::Ok, OpenName};
    }
    void Close() override {
        std::lock_guard<std::mutex> lock(Lock);
        Opened = false;
    }
    bool IsOpen() const override {
        std::lock_guard<std::mutex> lock(Lock);
        return Opened;
    }
    bool Gone() override {
        std::lock_guard<std::mutex> lock(Lock);
        return Opened && Away;
    }

    void GoAway() {
        std::lock_guard<std::mutex> lock(Lock);
        Away = true;
    }
    std::vector<Sent> Snapshot() const {
        std::lock_guard<std::mutex> lock(Lock);
        return Messages;
    }
    std::size_t Count() const {
        std::lock_guard<std::mutex> lock(Lock);
        return Messages.size();
    }
    void Forget() {
        std::lock_guard<std::mutex> lock(Lock);
        Messages.clear();
    }
    // The messages the port takes in one block before it answers Busy.
    void TakeAtMost(std::size_t messages) { Capacity = messages; }
    std::size_t InBlock(std::size_t block) const {
        std::lock_guard<std::mutex> lock(Lock);
        return static_cast<std::size_t>(std::count_if(
            Messages.begin(), Messages.end(), [&](const Sent& s) { return s.Block == block; }));
    }
    void NextBlock() {
        std::lock_guard<std::mutex> lock(Lock);
        ++Block;
        TakenInBlock = 0;
    }
    std::vector<std::vector<unsigned char>> Bytes() const {
        std::lock_guard<std::mutex> lock(Lock);
        std::vector<std::vector<unsigned char>> out;
        for (const auto& sent : Messages)
            out.push_back(sent.Bytes);
        return out;
    }

    std::vector<Sent> Messages;

private:
    mutable std::mutex Lock;
    std::vector<std::string> Listed;
    std::string OpenName;
    bool Opened = false;
    bool Away = false;
    std::size_t Block = 0;
    std::size_t Capacity = static_cast<std::size_t>(-1);
    std::size_t TakenInBlock = 0;
};
