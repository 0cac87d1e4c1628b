// One song of a play list: the full path of its MIDI file.
#pragma once

#include "platform/text/max_path.h"

struct SongData {
    // NUL-terminated bytes, at most 259 of them.
    char Path[MAX_PATH] = {};
};
