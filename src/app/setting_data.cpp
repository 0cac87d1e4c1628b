/*
 * Carries the player's settings between the store and SettingData and FramePosition.
 * ReadStartSettings and WriteCloseSettings must agree on value names and encodings, since each run
 * reads what the last one wrote. MReg gives 0 for an absent number, so a setting whose default is
 * not 0 needs its own handling on reading.
 */
#include "app/setting_data.h"

#include "app/m_reg.h"

#include <cstring>

// The reset file's name is copied whole from the store, which gives texts of at most MaxText
// bytes: the field must hold the longest and its terminator.
static_assert(sizeof(SettingData::ResetFile) == RegistryKey::MaxText + 1,
              "ResetFile holds the longest text the settings store gives");

void ReadStartSettings(MReg& reg, FramePosition& position, SettingData& settings) {
    // The store holds unsigned numbers: a left edge of -8 is written as 4294967288, and this cast
    // turns it back into -8.
    position.Left = static_cast<std::int32_t>(reg.ReadNumber("Xpos"));
    position.Top = static_cast<std::int32_t>(reg.ReadNumber("Ypos"));
    // Absent and stored 0 look the same here, so both give the default colour; TextColor needs no
    // such test, as its default is 0.
    const std::uint32_t bk = reg.ReadNumber("BkColor");
    settings.BkColor = TColor(bk != 0 ? bk : SettingData::DefaultBkColor);
    settings.TextColor = TColor(reg.ReadNumber("TextColor"));
    const std::uint32_t mode = reg.ReadNumber("DisplayMode");
    settings.DisplayMode = mode != 0 ? mode : SettingData::ShowTitle;
    settings.ResetMode = reg.ReadNumber("ResetMode") != 0;
    settings.AutoStart = reg.ReadNumber("AutoStart") != 0;
    settings.NoStop = reg.ReadNumber("NoStop") != 0;
    // Names match without regard to case; this is the spelling the store has always read.
    const std::string resetFile = reg.ReadText("ResetFIle");
    // The extra byte copies the terminator; the assertion above guarantees that it fits.
    std::memcpy(settings.ResetFile, resetFile.c_str(), resetFile.size() + 1);
    std::uint32_t lyrics = 1;
    // Asks Key directly because MReg::ReadNumber would give 0 for an absent value as well, turning
    // lyrics off for a store that never held the setting.
    settings.DisplayLyrics = !reg.Key.ReadNumber("DisplayLyrics", lyrics) || lyrics != 0;
}

std::vector<FolderMapping> ReadFolderMappings(MReg& reg) {
    std::vector<FolderMapping> mappings;
    for (const auto& row : reg.Key.ReadTable("FolderMappings", {"Windows", "Linux"})) {
        if (!row[0].empty() && !row[1].empty())
            mappings.push_back(FolderMapping{row[0], row[1]});
    }
    return mappings;
}

void WriteCloseSettings(MReg& reg, const FramePosition& position, const SettingData& settings,
                        const char* listFileName) {
    reg.WriteNumber("Xpos", static_cast<std::uint32_t>(position.Left));
    reg.WriteNumber("Ypos", static_cast<std::uint32_t>(position.Top));
    reg.WriteNumber("BkColor", settings.BkColor.Rgb());
    reg.WriteNumber("TextColor", settings.TextColor.Rgb());
    reg.WriteNumber("DisplayMode", settings.DisplayMode);
    reg.WriteNumber("ResetMode", settings.ResetMode ? 1 : 0);
    reg.WriteNumber("AutoStart", settings.AutoStart ? 1 : 0);
    reg.WriteNumber("NoStop", settings.NoStop ? 1 : 0);
    // ReadStartSettings does not read this one back: the list's name is no part of SettingData.
    reg.WriteText("List", listFileName);
    reg.WriteText("ResetFile", settings.ResetFile);
    reg.WriteNumber("DisplayLyrics", settings.DisplayLyrics ? 1 : 0);
    // The result is not needed here: the destructor of reg flushes again and tells the user if
    // that fails.
    reg.Flush();
}
