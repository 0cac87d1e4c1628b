// The settings the application carries while the player runs: read from the store when the
// main window is made, written back when it closes.
#pragma once

#include "platform/shell/windows_path.h"
#include "platform/text/max_path.h"
#include "platform/window/tcolor.h"

#include <cstdint>
#include <vector>

class MReg;

struct SettingData {
    // Display modes: bit 0 shows the song's title, bit 1 its file name.
    static constexpr std::uint32_t ShowTitle = 1;
    static constexpr std::uint32_t ShowFileName = 2;
    // The background colour when the store holds none: red 128, green 128, blue 0.
    static constexpr std::uint32_t DefaultBkColor = 0x00008080;

    TColor BkColor{0};
    TColor TextColor{0};
    std::uint32_t DisplayMode = 0;
    bool ResetMode = false;
    bool AutoStart = false;
    bool NoStop = false;
    // A song's words take the title's place in the strip while it plays.
    bool DisplayLyrics = true;
    char ResetFile[MAX_PATH] = {};

    // The output is reset before each song only when the mode is on and a file is named.
    bool ResetEnabled() const { return ResetMode && ResetFile[0] != '\0'; }
};

// The main window's outer top-left corner on the screen. A left edge of 0 means none was
// stored: the window system places the window.
struct FramePosition {
    std::int32_t Left = 0;
    std::int32_t Top = 0;
};

// Reads "Xpos", "Ypos", "BkColor", "TextColor", "DisplayMode", "ResetMode", "AutoStart",
// "NoStop", "ResetFile" and "DisplayLyrics", in that order, with the defaults for absent or
// zero values; "DisplayLyrics" is on when absent, and off only when it holds 0.
void ReadStartSettings(MReg& reg, FramePosition& position, SettingData& settings);

// The user's folder mappings for songs of lists made on Windows: the table "FolderMappings",
// each row a "Windows" folder and the "Linux" folder that stands for it. Rows lacking either
// are passed over.
std::vector<FolderMapping> ReadFolderMappings(MReg& reg);

// Writes "Xpos", "Ypos", "BkColor", "TextColor", "DisplayMode", "ResetMode", "AutoStart",
// "NoStop", "List", "ResetFile" and "DisplayLyrics", in that order; colours as plain RGB
// values.
void WriteCloseSettings(MReg& reg, const FramePosition& position, const SettingData& settings,
                        const char* listFileName);
