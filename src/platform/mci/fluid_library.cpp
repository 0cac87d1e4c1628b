/*
 * Fills the table by looking each function up by name in the FluidSynth shared library through
 * QLibrary. Fluid runs Load once and from then on hands out the same const table; Load passes each
 * entry to Loader::Take, which stores either the address found or a Failing function of the same
 * signature. Each entry is settled separately, so a library that lacks one function still serves
 * the others. Callers therefore call through the table without testing entries for null, and learn
 * of a missing library from the failure values they get back.
 */
#include "platform/mci/fluid_library.h"

#include <QLibrary>

#include <type_traits>

namespace {

// What an entry is when the library is missing: a function that does nothing and answers
// Failure, the value by which FluidSynth reports that the call failed.
template <typename Pointer> struct Failing;
// Splits an entry's pointer type into result and arguments, so that the replacement matches the
// signature declared in fluidsynth.h. The general template has no body, so a type of another shape
// does not compile.
template <typename Result, typename... Args> struct Failing<Result (*)(Args...)> {
    // Failure is a template argument, not a parameter: Call must keep exactly the entry's
    // signature for its address to fit there.
    template <auto Failure> static Result Call(Args...) {
        // For a void function the value is dropped, which is why the 0 given for delete_synth
        // below means nothing.
        if constexpr (!std::is_void_v<Result>)
            return Failure;
    }
};

struct Loader {
    QLibrary& Library;

    template <auto Failure, typename Pointer> void Take(Pointer& entry, const char* name) {
        // Without the isLoaded test, resolve would itself try to load a missing library again for
        // each entry.
        const QFunctionPointer found = Library.isLoaded() ? Library.resolve(name) : nullptr;
        // The cast is unchecked: the compiler cannot tell whether name belongs to entry. A
        // misspelt name quietly yields the failing function, and the name of another function
        // would be called with the wrong signature.
        entry = found != nullptr ? reinterpret_cast<Pointer>(found)
                                 : &Failing<Pointer>::template Call<Failure>;
    }
};

FluidFunctions Load() {
    // Kept, and never unloaded: the synthesiser lives until the program ends.
    static QLibrary* const library = new QLibrary(QStringLiteral("fluidsynth"), 3);
    library->load();
    Loader load{*library};
    // Starts every entry at null, so a field added to FluidFunctions needs its own Take line here,
    // or calling it crashes.
    FluidFunctions f{};
    constexpr std::nullptr_t none = nullptr;
    load.Take<none>(f.new_settings, "new_fluid_settings");
    load.Take<0>(f.delete_settings, "delete_fluid_settings");
    load.Take<FLUID_FAILED>(f.settings_setstr, "fluid_settings_setstr");
    load.Take<FLUID_FAILED>(f.settings_setint, "fluid_settings_setint");
    load.Take<FLUID_FAILED>(f.settings_getint, "fluid_settings_getint");
    load.Take<FLUID_FAILED>(f.settings_getnum, "fluid_settings_getnum");
    load.Take<FLUID_FAILED>(f.settings_dupstr, "fluid_settings_dupstr");
    load.Take<FLUID_NO_TYPE>(f.settings_get_type, "fluid_settings_get_type");
    load.Take<0>(f.settings_foreach_option, "fluid_settings_foreach_option");
    load.Take<none>(f.set_log_function, "fluid_set_log_function");
    load.Take<0>(f.free, "fluid_free");

    load.Take<none>(f.new_synth, "new_fluid_synth");
    load.Take<0>(f.delete_synth, "delete_fluid_synth");
    load.Take<FLUID_FAILED>(f.synth_sfload, "fluid_synth_sfload");
    load.Take<FLUID_FAILED>(f.synth_all_notes_off, "fluid_synth_all_notes_off");
    load.Take<FLUID_FAILED>(f.synth_all_sounds_off, "fluid_synth_all_sounds_off");
    load.Take<FLUID_FAILED>(f.synth_cc, "fluid_synth_cc");
    load.Take<FLUID_FAILED>(f.synth_system_reset, "fluid_synth_system_reset");
    load.Take<FLUID_FAILED>(f.synth_sysex, "fluid_synth_sysex");
    load.Take<0>(f.synth_count_midi_channels, "fluid_synth_count_midi_channels");
    load.Take<FLUID_FAILED>(f.synth_process, "fluid_synth_process");
    load.Take<FLUID_FAILED>(f.synth_noteon, "fluid_synth_noteon");
    load.Take<FLUID_FAILED>(f.synth_noteoff, "fluid_synth_noteoff");
    load.Take<FLUID_FAILED>(f.synth_key_pressure, "fluid_synth_key_pressure");
    load.Take<FLUID_FAILED>(f.synth_program_change, "fluid_synth_program_change");
    load.Take<FLUID_FAILED>(f.synth_channel_pressure, "fluid_synth_channel_pressure");
    load.Take<FLUID_FAILED>(f.synth_pitch_bend, "fluid_synth_pitch_bend");
    load.Take<FLUID_FAILED>(f.synth_reverb_on, "fluid_synth_reverb_on");
    load.Take<FLUID_FAILED>(f.synth_chorus_on, "fluid_synth_chorus_on");

    load.Take<none>(f.new_audio_driver2, "new_fluid_audio_driver2");
    load.Take<0>(f.delete_audio_driver, "delete_fluid_audio_driver");

    load.Take<none>(f.new_player, "new_fluid_player");
    load.Take<0>(f.delete_player, "delete_fluid_player");
    load.Take<FLUID_FAILED>(f.player_add_mem, "fluid_player_add_mem");
    load.Take<FLUID_FAILED>(f.player_play, "fluid_player_play");
    load.Take<FLUID_FAILED>(f.player_stop, "fluid_player_stop");
    // A status, not an error code: a caller that waits for the player to finish sees it as done.
    load.Take<FLUID_PLAYER_DONE>(f.player_get_status, "fluid_player_get_status");
    load.Take<0>(f.player_get_total_ticks, "fluid_player_get_total_ticks");
    load.Take<FLUID_FAILED>(f.player_set_tick_callback, "fluid_player_set_tick_callback");
    load.Take<FLUID_FAILED>(f.player_seek, "fluid_player_seek");
    load.Take<FLUID_FAILED>(f.player_set_tempo, "fluid_player_set_tempo");
    load.Take<FLUID_FAILED>(f.player_set_playback_callback, "fluid_player_set_playback_callback");
    load.Take<FLUID_FAILED>(f.midi_event_get_type, "fluid_midi_event_get_type");
    load.Take<FLUID_FAILED>(f.synth_handle_midi_event, "fluid_synth_handle_midi_event");

    load.Take<FLUID_FAILED>(f.synth_sfunload, "fluid_synth_sfunload");
    load.Take<FLUID_FAILED>(f.synth_add_sfont, "fluid_synth_add_sfont");
    load.Take<FLUID_FAILED>(f.synth_remove_sfont, "fluid_synth_remove_sfont");
    load.Take<none>(f.synth_get_sfont_by_id, "fluid_synth_get_sfont_by_id");
    load.Take<FLUID_FAILED>(f.synth_program_reset, "fluid_synth_program_reset");
    load.Take<0>(f.synth_set_gain, "fluid_synth_set_gain");
    load.Take<0>(f.synth_get_gain, "fluid_synth_get_gain");
    load.Take<FLUID_FAILED>(f.delete_sfont, "delete_fluid_sfont");
    // From here 0 is also a valid answer, so these readers cannot signal failure.
    load.Take<0>(f.midi_event_get_channel, "fluid_midi_event_get_channel");
    load.Take<0>(f.midi_event_get_key, "fluid_midi_event_get_key");
    load.Take<0>(f.midi_event_get_velocity, "fluid_midi_event_get_velocity");
    load.Take<0>(f.midi_event_get_control, "fluid_midi_event_get_control");
    load.Take<0>(f.midi_event_get_value, "fluid_midi_event_get_value");
    load.Take<0>(f.midi_event_get_program, "fluid_midi_event_get_program");
    load.Take<0>(f.midi_event_get_pitch, "fluid_midi_event_get_pitch");
    return f;
}

} // namespace

const FluidFunctions& Fluid() {
    // The language lets one thread run Load while others wait here. A failed load is kept too: the
    // library is not looked for again in this run.
    static const FluidFunctions table = Load();
    return table;
}
