// The player window's own texts and the names of the Japanese faces its fonts ask for; UTF-8
// bytes, the code page of this system.
#pragma once

namespace PlayerTexts {

// Shown by the display strip in place of an empty text.
inline constexpr char NoTitle[] = "タイトルがありません";

} // namespace PlayerTexts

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
