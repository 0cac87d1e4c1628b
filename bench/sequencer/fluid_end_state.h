// FluidSynth's own idea of a song's end, for comparison: a bare player on a synthesiser of its
// own, rendered offline, from the song's last event to the player's end state.
#pragma once

#include <string>

// Seconds of audio from the tick at the song's total to the player's DONE state; -1 when
// that state has not come 30 seconds after the last event.
double FluidEndState(const std::string& song, const char* soundFont);
