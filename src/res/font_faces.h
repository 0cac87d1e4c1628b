// The faces the program's fonts ask for, by the Windows names it was designed with; UTF-8
// bytes. The window layer maps them to fonts this desktop has (platform/window/fonts.h).
#pragma once

namespace FontFaces {

// The display strip's face, by its Japanese name and by the name it goes by elsewhere.
inline constexpr char PGothic[] = "ＭＳ Ｐゴシック";
inline constexpr char PGothicLatin[] = "MS PGothic";
// The dialogs' face.
inline constexpr char Gothic[] = "ＭＳ ゴシック";
inline constexpr char GothicLatin[] = "MS Gothic";
// The tiny face of the button captions.
inline constexpr char SmallFonts[] = "Small Fonts";

} // namespace FontFaces
