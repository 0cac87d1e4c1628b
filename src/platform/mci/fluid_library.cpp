// FluidSynth and the thirty-odd libraries it stands on (sound servers, codecs, SDL) take a
// good part of the player's start-up to map, and nothing needs them before the first song.
// So the program does not link FluidSynth: each function the service calls is defined here
// and forwards to the library, which is opened the first time any of them runs. Without the
// library every call fails the way FluidSynth itself reports failure, and the service says
// that no audio output could be opened.
#include <fluidsynth.h>

#include <QLibrary>

namespace {

QFunctionPointer Resolve(const char* name) {
    static QLibrary* const library = [] {
        // Kept for the whole run: the synth lives until the program ends.
        auto* opened = new QLibrary(QStringLiteral("fluidsynth"), 3);
        opened->load();
        return opened;
    }();
    return library->isLoaded() ? library->resolve(name) : nullptr;
}

template <typename Function> Function Real(const char* name) {
    return reinterpret_cast<Function>(Resolve(name));
}

} // namespace

// Each forwarder resolves its function once; the declarations in fluidsynth.h check that the
// signatures agree.
#define SONAVERT_FORWARD(result, name, params, args, failure)                                      \
    result name params {                                                                           \
        using Function = result(*) params;                                                         \
        static const Function real = Real<Function>(#name);                                        \
        return real ? real args : failure;                                                         \
    }
#define SONAVERT_FORWARD_VOID(name, params, args)                                                  \
    void name params {                                                                             \
        using Function = void(*) params;                                                           \
        static const Function real = Real<Function>(#name);                                        \
        if (real)                                                                                  \
            real args;                                                                             \
    }

extern "C" {

SONAVERT_FORWARD(fluid_settings_t*, new_fluid_settings, (void), (), nullptr)
SONAVERT_FORWARD_VOID(delete_fluid_settings, (fluid_settings_t * settings), (settings))
SONAVERT_FORWARD(int, fluid_settings_setstr,
                 (fluid_settings_t * settings, const char* name, const char* str),
                 (settings, name, str), FLUID_FAILED)
SONAVERT_FORWARD(int, fluid_settings_setint,
                 (fluid_settings_t * settings, const char* name, int val), (settings, name, val),
                 FLUID_FAILED)
SONAVERT_FORWARD(int, fluid_settings_getint,
                 (fluid_settings_t * settings, const char* name, int* val), (settings, name, val),
                 FLUID_FAILED)
SONAVERT_FORWARD(int, fluid_settings_getnum,
                 (fluid_settings_t * settings, const char* name, double* val),
                 (settings, name, val), FLUID_FAILED)
SONAVERT_FORWARD(int, fluid_settings_dupstr,
                 (fluid_settings_t * settings, const char* name, char** str), (settings, name, str),
                 FLUID_FAILED)
SONAVERT_FORWARD(int, fluid_settings_get_type, (fluid_settings_t * settings, const char* name),
                 (settings, name), FLUID_NO_TYPE)
SONAVERT_FORWARD_VOID(fluid_settings_foreach_option,
                      (fluid_settings_t * settings, const char* name, void* data,
                       fluid_settings_foreach_option_t func),
                      (settings, name, data, func))
SONAVERT_FORWARD(fluid_log_function_t, fluid_set_log_function,
                 (int level, fluid_log_function_t fun, void* data), (level, fun, data), nullptr)
SONAVERT_FORWARD_VOID(fluid_free, (void* ptr), (ptr))

SONAVERT_FORWARD(fluid_synth_t*, new_fluid_synth, (fluid_settings_t * settings), (settings),
                 nullptr)
SONAVERT_FORWARD_VOID(delete_fluid_synth, (fluid_synth_t * synth), (synth))
SONAVERT_FORWARD(int, fluid_synth_sfload,
                 (fluid_synth_t * synth, const char* filename, int reset_presets),
                 (synth, filename, reset_presets), FLUID_FAILED)
SONAVERT_FORWARD(int, fluid_synth_all_notes_off, (fluid_synth_t * synth, int chan), (synth, chan),
                 FLUID_FAILED)
SONAVERT_FORWARD(int, fluid_synth_all_sounds_off, (fluid_synth_t * synth, int chan), (synth, chan),
                 FLUID_FAILED)
SONAVERT_FORWARD(int, fluid_synth_cc, (fluid_synth_t * synth, int chan, int ctrl, int val),
                 (synth, chan, ctrl, val), FLUID_FAILED)
SONAVERT_FORWARD(int, fluid_synth_system_reset, (fluid_synth_t * synth), (synth), FLUID_FAILED)
SONAVERT_FORWARD(int, fluid_synth_sysex,
                 (fluid_synth_t * synth, const char* data, int len, char* response,
                  int* response_len, int* handled, int dryrun),
                 (synth, data, len, response, response_len, handled, dryrun), FLUID_FAILED)
SONAVERT_FORWARD(int, fluid_synth_count_midi_channels, (fluid_synth_t * synth), (synth), 0)
SONAVERT_FORWARD(int, fluid_synth_process,
                 (fluid_synth_t * synth, int len, int nfx, float* fx[], int nout, float* out[]),
                 (synth, len, nfx, fx, nout, out), FLUID_FAILED)

SONAVERT_FORWARD(fluid_audio_driver_t*, new_fluid_audio_driver2,
                 (fluid_settings_t * settings, fluid_audio_func_t func, void* data),
                 (settings, func, data), nullptr)
SONAVERT_FORWARD_VOID(delete_fluid_audio_driver, (fluid_audio_driver_t * driver), (driver))

SONAVERT_FORWARD(fluid_player_t*, new_fluid_player, (fluid_synth_t * synth), (synth), nullptr)
SONAVERT_FORWARD_VOID(delete_fluid_player, (fluid_player_t * player), (player))
SONAVERT_FORWARD(int, fluid_player_add_mem,
                 (fluid_player_t * player, const void* buffer, size_t len), (player, buffer, len),
                 FLUID_FAILED)
SONAVERT_FORWARD(int, fluid_player_play, (fluid_player_t * player), (player), FLUID_FAILED)
SONAVERT_FORWARD(int, fluid_player_stop, (fluid_player_t * player), (player), FLUID_FAILED)
SONAVERT_FORWARD(int, fluid_player_get_status, (fluid_player_t * player), (player),
                 FLUID_PLAYER_DONE)
SONAVERT_FORWARD(int, fluid_player_get_total_ticks, (fluid_player_t * player), (player), 0)
SONAVERT_FORWARD(int, fluid_player_set_tick_callback,
                 (fluid_player_t * player, handle_midi_tick_func_t handler, void* handler_data),
                 (player, handler, handler_data), FLUID_FAILED)

} // extern "C"
