// The player's settings key. Each user of the store makes one, reads or writes a few values
// and lets it go at once; no key stays open between uses.
#pragma once

#include "platform/registry/registry_key.h"
#include "platform/text/max_path.h"

#include <cstdint>
#include <string>

// The player's own key. (The sequencer service keeps its settings in the sub-key
// "Sequencer", which it names itself.)
inline constexpr char SettingsKeyPath[] = "software\\Quorvanstead\\SONAV";

class MReg {
public:
    // Opens the key; when it cannot be opened the user is told (the first time in a run),
    // and every read then gives 0 or an empty text and every write fails.
    explicit MReg(const char* keyPath);
    // Flushes and closes the key. When what was written could not reach the file, the user
    // is told (the first time in a run), with the file and the reason.
    ~MReg();
    MReg(const MReg&) = delete;
    MReg& operator=(const MReg&) = delete;

    bool Open();
    bool Flush();
    bool Close();

    bool WriteNumber(const char* name, std::uint32_t value);
    bool WriteText(const char* name, const char* text);
    // 0 when the value is absent or cannot be read.
    std::uint32_t ReadNumber(const char* name);
    // Empty when the value is absent, cannot be read or is longer than 259 bytes.
    std::string ReadText(const char* name);

    // A new run of the player: a failing file is told again.
    static void BeginRun();

    char KeyPath[MAX_PATH] = {};
    RegistryKey Key;

private:
    bool Wrote = false;
};
