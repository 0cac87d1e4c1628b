// The song the MIDI-port tests move within: at 120 a minute, 480 ticks a beat, a GS mode, a
// program, a pan and a held note at the start; the volume at one second, a new pan at 1.5 s,
// the note's end at 2 s; a new note at 3 s to 3.5 s; the end at 5 s.
#pragma once

#include "reset_files.h"
#include "smf_builder.h"

#include <string>

inline std::string MovedSong() {
    Smf::Track tempo;
    tempo.Tempo(0, 500000).End(480 * 10);
    Smf::Track song;
    song.Event(0, ResetFiles::F0Event(ResetFiles::GsReset()));
    song.Program(0, 0, 5).Control(0, 0, 10, 20).NoteOn(0, 0, 60);
    song.Control(480 * 2, 0, 7, 80).Control(480, 0, 10, 30).NoteOff(480, 0, 60);
    song.NoteOn(480 * 2, 0, 62).NoteOff(480, 0, 62).End(480 * 3);
    return Smf::File({tempo, song});
}
