// Which file holds which picture, for the drawing program that writes them and for the
// library that hands them to the player.
#pragma once

#include <array>

struct PictureFile {
    int Id;
    const char* Name;
};

// The button faces and symbols, by their resource numbers.
inline constexpr std::array<PictureFile, 7> BitmapFiles = {{
    {1, "face_normal.bmp"},
    {2, "face_pressed.bmp"},
    {3, "symbol_next.bmp"},
    {4, "symbol_pause.bmp"},
    {5, "symbol_play.bmp"},
    {6, "symbol_previous.bmp"},
    {7, "symbol_stop.bmp"},
}};

// The program icon, resource 1001, at the sizes the desktop's icon themes ask for.
inline constexpr int ProgramIconId = 1001;
inline constexpr std::array<int, 8> ProgramIconSizes = {16, 22, 24, 32, 48, 64, 128, 256};
inline constexpr char ProgramIconPng[] = "program_icon_%1.png"; // %1: the size
inline constexpr char ProgramIconSvgName[] = "program_icon.svg";
