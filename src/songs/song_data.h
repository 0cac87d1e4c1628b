// One song of a play list: the full path of its MIDI file.
#pragma once

struct SongData {
    // NUL-terminated bytes, at most 259 of them.
    char Path[260] = {};
};
