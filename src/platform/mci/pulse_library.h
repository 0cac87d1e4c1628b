// The PulseAudio client library, opened at the first song that goes to a sound server and
// called through this table, as FluidSynth is (fluid_library.h): the program's start need not
// map it. The names are the library's own, less their "pa_"; the types come from its headers.
// Without the library every entry is null and Pulse() answers null.
#pragma once

#include <pulse/pulseaudio.h>

struct PulseFunctions {
    decltype(&::pa_threaded_mainloop_new) threaded_mainloop_new;
    decltype(&::pa_threaded_mainloop_free) threaded_mainloop_free;
    decltype(&::pa_threaded_mainloop_start) threaded_mainloop_start;
    decltype(&::pa_threaded_mainloop_stop) threaded_mainloop_stop;
    decltype(&::pa_threaded_mainloop_lock) threaded_mainloop_lock;
    decltype(&::pa_threaded_mainloop_unlock) threaded_mainloop_unlock;
    decltype(&::pa_threaded_mainloop_wait) threaded_mainloop_wait;
    decltype(&::pa_threaded_mainloop_signal) threaded_mainloop_signal;
    decltype(&::pa_threaded_mainloop_get_api) threaded_mainloop_get_api;

    decltype(&::pa_context_new) context_new;
    decltype(&::pa_context_unref) context_unref;
    decltype(&::pa_context_connect) context_connect;
    decltype(&::pa_context_disconnect) context_disconnect;
    decltype(&::pa_context_get_state) context_get_state;
    decltype(&::pa_context_set_state_callback) context_set_state_callback;
    decltype(&::pa_context_rttime_new) context_rttime_new;
    decltype(&::pa_rtclock_now) rtclock_now;

    decltype(&::pa_stream_new) stream_new;
    decltype(&::pa_stream_unref) stream_unref;
    decltype(&::pa_stream_connect_playback) stream_connect_playback;
    decltype(&::pa_stream_disconnect) stream_disconnect;
    decltype(&::pa_stream_get_state) stream_get_state;
    decltype(&::pa_stream_set_state_callback) stream_set_state_callback;
    decltype(&::pa_stream_set_write_callback) stream_set_write_callback;
    decltype(&::pa_stream_begin_write) stream_begin_write;
    decltype(&::pa_stream_write) stream_write;
    decltype(&::pa_stream_flush) stream_flush;
    decltype(&::pa_stream_get_latency) stream_get_latency;
    decltype(&::pa_stream_get_timing_info) stream_get_timing_info;
    decltype(&::pa_stream_update_timing_info) stream_update_timing_info;
    decltype(&::pa_operation_get_state) operation_get_state;
    decltype(&::pa_operation_unref) operation_unref;
};

// The table, opening the library on the first call and keeping it for the rest of the run;
// null when the library or one of its entries is missing.
const PulseFunctions* Pulse();
