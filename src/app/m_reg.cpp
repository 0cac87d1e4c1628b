/*
 * Ties an open settings key to the life of one MReg object: the constructor opens it, reads and
 * writes pass to Key, and the destructor flushes and closes it. The two flags in the unnamed
 * namespace are shared by all MReg objects, so each kind of failure brings up one box until
 * BeginRun clears them.
 */
#include "app/m_reg.h"

#include "platform/window/message_box.h"
#include "res/texts.h"

#include <cstring>
#include <string>
#include <utility>

namespace {

// Every use opens the key anew; a file that cannot be used is told once as the player
// starts and once as it closes, not at each of the uses.
bool ToldNotRead = false;
bool ToldNotWritten = false;

void Tell(const char* keyPath, const char* what, const std::string& reason) {
    const std::string detail =
        std::string(Texts::SettingsFile) + RegistryKey::FilePath(keyPath) + "\n" + what + reason;
    MessageBox(nullptr, Texts::RegistryOpenFailed, Texts::CaptionRegistry, MB_OK, detail);
}

} // namespace

void MReg::BeginRun() {
    ToldNotRead = false;
    ToldNotWritten = false;
}

MReg::MReg(const char* keyPath) {
    // A path longer than KeyPath is cut to MAX_PATH - 1 bytes, which leaves room for the
    // terminator.
    const std::size_t length = std::min(std::strlen(keyPath), sizeof KeyPath - 1);
    std::memcpy(KeyPath, keyPath, length);
    KeyPath[length] = '\0';
    // exchange runs only after a failed Open and sets the flag before the box appears, so another
    // MReg made while it is up stays quiet.
    if (!Open() && !std::exchange(ToldNotRead, true))
        Tell(KeyPath, Texts::SettingsNotRead, Key.FailureReason());
}

MReg::~MReg() {
    // An object that only read has lost nothing, so its failed flush is not told.
    if (!Flush() && Wrote && !std::exchange(ToldNotWritten, true))
        Tell(KeyPath, Texts::SettingsNotWritten, Key.FailureReason());
    Close();
}

bool MReg::Open() {
    return Key.Open(KeyPath);
}

bool MReg::Flush() {
    return Key.Flush();
}

bool MReg::Close() {
    return Key.Close();
}

bool MReg::WriteNumber(const char* name, std::uint32_t value) {
    // Set before the attempt, so a failed write counts too.
    Wrote = true;
    return Key.WriteNumber(name, value);
}

bool MReg::WriteText(const char* name, const char* text) {
    Wrote = true;
    return Key.WriteText(name, text ? text : "");
}

std::uint32_t MReg::ReadNumber(const char* name) {
    std::uint32_t value = 0;
    return Key.ReadNumber(name, value) ? value : 0;
}

std::string MReg::ReadText(const char* name) {
    std::string value;
    return Key.ReadText(name, value) ? value : std::string();
}
