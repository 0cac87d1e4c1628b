#include "app/m_reg.h"

#include "platform/window/message_box.h"
#include "res/texts.h"

#include <cstring>

MReg::MReg(const char* keyPath) {
    const std::size_t length = std::min(std::strlen(keyPath), sizeof KeyPath - 1);
    std::memcpy(KeyPath, keyPath, length);
    KeyPath[length] = '\0';
    if (!Open())
        MessageBox(nullptr, Texts::RegistryOpenFailed, Texts::CaptionRegistry, MB_OK);
}

MReg::~MReg() {
    Flush();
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
    return Key.WriteNumber(name, value);
}

bool MReg::WriteText(const char* name, const char* text) {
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
