// The player window's own texts; UTF-8 bytes, the code page of this system.
#pragma once

namespace PlayerTexts {

// Shown by the display strip in place of an empty text.
inline constexpr char NoTitle[] = "タイトルがありません";

} // namespace PlayerTexts
