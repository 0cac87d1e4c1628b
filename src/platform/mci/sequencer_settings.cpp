#include "platform/mci/sequencer_settings.h"

#include "platform/registry/registry_key.h"

#include <algorithm>

namespace {

constexpr char SoundFontTable[] = "SoundFonts";
constexpr char SoundFontField[] = "Path";

} // namespace

std::vector<std::string> SequencerSettings::SoundFontStack() const {
    std::vector<std::string> stack;
    for (const std::string& path : SoundFonts) {
        if (!path.empty())
            stack.push_back(path);
    }
    if (stack.empty() && !SoundFont.empty())
        stack.push_back(SoundFont);
    return stack;
}

float SequencerSettings::GainFor(float baseGain) const {
    return baseGain * static_cast<float>(std::min(Volume, MaxVolume)) / 100.0f;
}

SequencerSettings SequencerSettings::Read(std::string_view keyPath) {
    SequencerSettings settings;
    RegistryKey key;
    if (!key.Open(keyPath))
        return settings;
    key.ReadText("SoundFont", settings.SoundFont);
    key.ReadText("AudioDriver", settings.AudioDriver);
    key.ReadText("AudioDevice", settings.AudioDevice);
    key.ReadText("MidiOut", settings.MidiOut);
    for (const auto& row : key.ReadTable(SoundFontTable, {SoundFontField})) {
        if (!row.front().empty())
            settings.SoundFonts.push_back(row.front());
    }
    std::uint32_t volume = DefaultVolume;
    if (key.ReadNumber("Volume", volume))
        settings.Volume = std::min(volume, MaxVolume);
    return settings;
}

bool SequencerSettings::Write(std::string_view keyPath) const {
    RegistryKey key;
    if (!key.Open(keyPath))
        return false;
    std::vector<std::vector<std::string>> rows;
    for (const std::string& path : SoundFonts)
        rows.push_back({path});
    const std::vector<std::string> stack = SoundFontStack();
    bool written = key.WriteText("SoundFont", stack.empty() ? std::string() : stack.front());
    written = key.WriteTable(SoundFontTable, {SoundFontField}, rows) && written;
    written = key.WriteText("AudioDriver", AudioDriver) && written;
    written = key.WriteText("AudioDevice", AudioDevice) && written;
    written = key.WriteText("MidiOut", MidiOut) && written;
    written = key.WriteNumber("Volume", std::min(Volume, MaxVolume)) && written;
    return key.Close() && written;
}
