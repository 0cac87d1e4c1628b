// Reading a song for the player: a Standard MIDI File, or an RMID file (a RIFF file of form
// "RMID" whose "data" chunk holds one). The bytes that pass are handed to the player from
// memory, so what plays is exactly what was checked.
#pragma once

#include "platform/mci/mci.h"

#include <cstddef>
#include <string>
#include <string_view>

namespace MidiFile {

// Bigger files are refused: a song is kilobytes, and we hold it in memory twice.
inline constexpr std::size_t MaxFileSize = 64u << 20;

// Whether the bytes begin as a RIFF file of form "RMID".
bool IsRmid(std::string_view file);
// The "data" chunk of an RMID file; false when there is none that fits in the file.
bool RmidData(std::string_view file, std::string_view& data);

// Checks the bytes of a file. On success smf is what to play: the Standard MIDI File, or the
// one in the data chunk of an RMID file, with its track chunks only (SmfCheck::Check).
MciError Check(std::string_view file, std::string& smf);

// Reads the file at path and checks it; on success smf holds the bytes to play.
// MCIERR_FILE_NOT_FOUND when there is no such file, MCIERR_FILE_UNREADABLE when it cannot be
// read, else the answer of Check.
MciError Load(const char* path, std::string& smf);

} // namespace MidiFile
