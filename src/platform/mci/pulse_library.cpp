/*
 * Looks up the PulseAudio client functions by name at run time and hands out one shared table of
 * them. Pulse() runs Load() once; Load() opens the library and has a Loader fill the table, noting
 * whether a name was not found. The answer is kept even when null, so a failed load is not tried
 * again in the same run.
 */
#include "platform/mci/pulse_library.h"

#include <QLibrary>

namespace {

struct Loader {
    QLibrary& Library;
    bool Complete = true;

    // Pointer comes from the field passed in, so the cast takes that field's signature whatever
    // name says: the compiler cannot catch a field paired with the wrong name.
    template <typename Pointer> void Take(Pointer& entry, const char* name) {
        entry = reinterpret_cast<Pointer>(Library.resolve(name));
        // One missing name leaves Complete false for good, whatever is found after it.
        Complete = Complete && entry != nullptr;
    }
};

const PulseFunctions* Load() {
    // Kept, and never unloaded: its threads may outlive any one output.
    static QLibrary* const library = new QLibrary(QStringLiteral("pulse"), 0);
    // With version 0, "pulse" means libpulse.so.0 on Linux.
    if (!library->load())
        return nullptr;
    // Static, as the address returned must outlive this call.
    static PulseFunctions f{};
    Loader load{*library};
    load.Take(f.threaded_mainloop_new, "pa_threaded_mainloop_new");
    load.Take(f.threaded_mainloop_free, "pa_threaded_mainloop_free");
    load.Take(f.threaded_mainloop_start, "pa_threaded_mainloop_start");
    load.Take(f.threaded_mainloop_stop, "pa_threaded_mainloop_stop");
    load.Take(f.threaded_mainloop_lock, "pa_threaded_mainloop_lock");
    load.Take(f.threaded_mainloop_unlock, "pa_threaded_mainloop_unlock");
    load.Take(f.threaded_mainloop_wait, "pa_threaded_mainloop_wait");
    load.Take(f.threaded_mainloop_signal, "pa_threaded_mainloop_signal");
    load.Take(f.threaded_mainloop_get_api, "pa_threaded_mainloop_get_api");
    load.Take(f.context_new, "pa_context_new");
    load.Take(f.context_unref, "pa_context_unref");
    load.Take(f.context_connect, "pa_context_connect");
    load.Take(f.context_disconnect, "pa_context_disconnect");
    load.Take(f.context_get_state, "pa_context_get_state");
    load.Take(f.context_set_state_callback, "pa_context_set_state_callback");
    load.Take(f.context_rttime_new, "pa_context_rttime_new");
    load.Take(f.rtclock_now, "pa_rtclock_now");
    load.Take(f.stream_new, "pa_stream_new");
    load.Take(f.stream_unref, "pa_stream_unref");
    load.Take(f.stream_connect_playback, "pa_stream_connect_playback");
    load.Take(f.stream_disconnect, "pa_stream_disconnect");
    load.Take(f.stream_get_state, "pa_stream_get_state");
    load.Take(f.stream_set_state_callback, "pa_stream_set_state_callback");
    load.Take(f.stream_set_write_callback, "pa_stream_set_write_callback");
    load.Take(f.stream_begin_write, "pa_stream_begin_write");
    load.Take(f.stream_write, "pa_stream_write");
    load.Take(f.stream_flush, "pa_stream_flush");
    load.Take(f.stream_get_latency, "pa_stream_get_latency");
    load.Take(f.stream_get_timing_info, "pa_stream_get_timing_info");
    load.Take(f.stream_update_timing_info, "pa_stream_update_timing_info");
    load.Take(f.operation_get_state, "pa_operation_get_state");
    load.Take(f.operation_unref, "pa_operation_unref");
    // A field added to the struct needs its own Take above: without one it stays null while
    // Complete is still true.
    return load.Complete ? &f : nullptr;
}

} // namespace

const PulseFunctions* Pulse() {
    // First calls from several threads at once wait for a single Load().
    static const PulseFunctions* const table = Load();
    return table;
}
