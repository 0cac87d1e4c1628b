// FluidSynth and the thirty-odd libraries it stands on (sound servers, codecs, SDL) take a
// good part of the player's start-up to map, and nothing needs them before the first song.
// So the program does not link FluidSynth: the service calls it through this table of
// pointers, filled from the library the first time Fluid() is asked (the first song, or the
// first MIDI output). Without the library each entry answers the way FluidSynth itself
// reports failure, and the service says that no audio output could be opened.
//
// The names are FluidSynth's own, less their "fluid_" (Fluid().synth_cc is fluid_synth_cc);
// the types are taken from fluidsynth.h, so the compiler holds each entry to the library's
// declaration.
#pragma once

#include <fluidsynth.h>

struct FluidFunctions {
    decltype(&::new_fluid_settings) new_settings;
    decltype(&::delete_fluid_settings) delete_settings;
    decltype(&::fluid_settings_setstr) settings_setstr;
    decltype(&::fluid_settings_setint) settings_setint;
    decltype(&::fluid_settings_getint) settings_getint;
    decltype(&::fluid_settings_getnum) settings_getnum;
    decltype(&::fluid_settings_dupstr) settings_dupstr;
    decltype(&::fluid_settings_get_type) settings_get_type;
    decltype(&::fluid_settings_foreach_option) settings_foreach_option;
    decltype(&::fluid_set_log_function) set_log_function;
    decltype(&::fluid_free) free;

    decltype(&::new_fluid_synth) new_synth;
    decltype(&::delete_fluid_synth) delete_synth;
    decltype(&::fluid_synth_sfload) synth_sfload;
    decltype(&::fluid_synth_all_notes_off) synth_all_notes_off;
    decltype(&::fluid_synth_all_sounds_off) synth_all_sounds_off;
    decltype(&::fluid_synth_cc) synth_cc;
    decltype(&::fluid_synth_system_reset) synth_system_reset;
    decltype(&::fluid_synth_sysex) synth_sysex;
    decltype(&::fluid_synth_count_midi_channels) synth_count_midi_channels;
    decltype(&::fluid_synth_process) synth_process;
    decltype(&::fluid_synth_noteon) synth_noteon;
    decltype(&::fluid_synth_noteoff) synth_noteoff;
    decltype(&::fluid_synth_key_pressure) synth_key_pressure;
    decltype(&::fluid_synth_program_change) synth_program_change;
    decltype(&::fluid_synth_channel_pressure) synth_channel_pressure;
    decltype(&::fluid_synth_pitch_bend) synth_pitch_bend;
    decltype(&::fluid_synth_reverb_on) synth_reverb_on;
    decltype(&::fluid_synth_chorus_on) synth_chorus_on;

    decltype(&::new_fluid_audio_driver2) new_audio_driver2;
    decltype(&::delete_fluid_audio_driver) delete_audio_driver;

    decltype(&::new_fluid_player) new_player;
    decltype(&::delete_fluid_player) delete_player;
    decltype(&::fluid_player_add_mem) player_add_mem;
    decltype(&::fluid_player_play) player_play;
    decltype(&::fluid_player_stop) player_stop;
    decltype(&::fluid_player_get_status) player_get_status;
    decltype(&::fluid_player_get_total_ticks) player_get_total_ticks;
    decltype(&::fluid_player_set_tick_callback) player_set_tick_callback;

    // The seek and the tempo: the player moved, its events let through or held back, the
    // chased state sent to the synthesiser.
    decltype(&::fluid_player_seek) player_seek;
    decltype(&::fluid_player_set_tempo) player_set_tempo;
    decltype(&::fluid_player_set_playback_callback) player_set_playback_callback;
    decltype(&::fluid_midi_event_get_type) midi_event_get_type;
    decltype(&::fluid_synth_handle_midi_event) synth_handle_midi_event;
    // The SoundFont stack and the gain.
    decltype(&::fluid_synth_sfunload) synth_sfunload;
    decltype(&::fluid_synth_add_sfont) synth_add_sfont;
    decltype(&::fluid_synth_remove_sfont) synth_remove_sfont;
    decltype(&::fluid_synth_get_sfont_by_id) synth_get_sfont_by_id;
    decltype(&::fluid_synth_program_reset) synth_program_reset;
    decltype(&::fluid_synth_set_gain) synth_set_gain;
    decltype(&::fluid_synth_get_gain) synth_get_gain;
    decltype(&::delete_fluid_sfont) delete_sfont;
    // The player's events read for a MIDI port.
    decltype(&::fluid_midi_event_get_channel) midi_event_get_channel;
    decltype(&::fluid_midi_event_get_key) midi_event_get_key;
    decltype(&::fluid_midi_event_get_velocity) midi_event_get_velocity;
    decltype(&::fluid_midi_event_get_control) midi_event_get_control;
    decltype(&::fluid_midi_event_get_value) midi_event_get_value;
    decltype(&::fluid_midi_event_get_program) midi_event_get_program;
    decltype(&::fluid_midi_event_get_pitch) midi_event_get_pitch;
};

// The table, opening the library on the first call (from any thread) and keeping it open for
// the rest of the run: the synthesiser lives until the program ends.
const FluidFunctions& Fluid();
