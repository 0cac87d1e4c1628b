// The MIDI port output's error texts, each followed by the port's name. UTF-8 bytes, as all
// our texts.
#pragma once

namespace MidiPortTexts {

inline constexpr char NoSystem[] = "MIDI 出力を使えません。MIDI ポートを開けませんでした: ";
inline constexpr char NotFound[] = "MIDI ポートが見つかりません: ";
inline constexpr char Gone[] = "MIDI ポートとの接続が切れました: ";
inline constexpr char NotOpen[] = "MIDI ポートが開かれていません: ";

} // namespace MidiPortTexts
