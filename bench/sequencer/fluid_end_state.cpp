/*
 * Plays the song through a bare synthesiser and counts frames. The player advances only as audio
 * is rendered, so OnTick runs inside the loop's fluid_synth_write_float calls and shares Watch
 * with the loop.
 */
#include "fluid_end_state.h"

#include <fluidsynth.h>

#include <vector>

namespace {

struct Watch {
    fluid_player_t* Player = nullptr;
    long Frame = 0;
    long EndFrame = -1;
};

int OnTick(void* data, int tick) {
    auto& watch = *static_cast<Watch*>(data);
    // Only the first tick at or past the total counts; Frame is then the start of the block being
    // rendered, so the result moves in steps of 64 frames.
    if (watch.EndFrame < 0 && tick >= fluid_player_get_total_ticks(watch.Player))
        watch.EndFrame = watch.Frame;
    return FLUID_OK;
}

} // namespace

double FluidEndState(const std::string& song, const char* soundFont) {
    fluid_settings_t* settings = new_fluid_settings();
    fluid_synth_t* synth = new_fluid_synth(settings);
    fluid_synth_sfload(synth, soundFont, 1);
    Watch watch;
    watch.Player = new_fluid_player(synth);
    fluid_player_set_tick_callback(watch.Player, OnTick, &watch);
    fluid_player_add(watch.Player, song.c_str());
    fluid_player_play(watch.Player);
    std::vector<float> left(64), right(64);
    double result = -1;
    const long limit = 44100L * 30;
    for (;;) {
        fluid_synth_write_float(synth, 64, left.data(), 0, 1, right.data(), 0, 1);
        watch.Frame += 64;
        if (fluid_player_get_status(watch.Player) == FLUID_PLAYER_DONE) {
            result = watch.EndFrame < 0 ? -1 : (watch.Frame - watch.EndFrame) / 44100.0;
            break;
        }
        // The second bound, 600 seconds of audio, ends a song whose total never comes.
        if ((watch.EndFrame >= 0 && watch.Frame - watch.EndFrame > limit) ||
            watch.Frame > 20 * limit)
            break;
    }
    // The player refers to the synthesiser and that to the settings, hence this order.
    delete_fluid_player(watch.Player);
    delete_fluid_synth(synth);
    delete_fluid_settings(settings);
    return result;
}
