/*
 * Brings termination signals and the end of the desktop session to one callback: the signal
 * handler writes a byte to a pipe, and a notifier on the event loop drains it and calls Close.
 */
#include "platform/window/close_requests.h"

#include <QGuiApplication>
#include <QSessionManager>
#include <QSocketNotifier>
#include <csignal>
#include <fcntl.h>
#include <unistd.h>

namespace {

// A signal handler may only write to a pipe; the loop reads the other end.
int SignalPipe[2] = {-1, -1};

void OnSignal(int) {
    const char byte = 1;
    [[maybe_unused]] const ssize_t written = write(SignalPipe[1], &byte, 1);
}

} // namespace

CloseRequests::CloseRequests(std::function<void()> close) : Close(std::move(close)) {
    // Made once and kept for the process, so a later object reuses it. As it is non-blocking, a
    // full pipe cannot hang the handler, and the drain loop ends when it is empty.
    if (SignalPipe[0] < 0 && pipe2(SignalPipe, O_CLOEXEC | O_NONBLOCK) != 0)
        SignalPipe[0] = SignalPipe[1] = -1;
    if (SignalPipe[0] >= 0) {
        Notifier = new QSocketNotifier(SignalPipe[0], QSocketNotifier::Read, this);
        connect(Notifier, &QSocketNotifier::activated, this, [this] {
            char bytes[16];
            // Several signals waiting here become one Close.
            while (read(SignalPipe[0], bytes, sizeof bytes) > 0) {
            }
            Close();
        });
        struct sigaction action {};
        action.sa_handler = OnSignal;
        sigemptyset(&action.sa_mask);
        action.sa_flags = SA_RESTART;
        for (int signal : {SIGTERM, SIGINT, SIGHUP})
            sigaction(signal, &action, nullptr);
    }
    if (auto* app = qobject_cast<QGuiApplication*>(QCoreApplication::instance())) {
        connect(app, &QGuiApplication::commitDataRequest, this,
                [this](QSessionManager&) { Close(); });
    }
}

CloseRequests::~CloseRequests() {
    // Back to the defaults, since no notifier is left to read the pipe.
    struct sigaction action {};
    action.sa_handler = SIG_DFL;
    sigemptyset(&action.sa_mask);
    for (int signal : {SIGTERM, SIGINT, SIGHUP})
        sigaction(signal, &action, nullptr);
}
