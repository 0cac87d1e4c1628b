/*
 * Post writes to an eventfd, the notifier sees it readable, and Woken drains it and runs the call.
 */
#include "platform/mci/ui_wake.h"

#include <cstdint>
#include <sys/eventfd.h>
#include <unistd.h>
#include <utility>

UiWake::UiWake(std::function<void()> call)
    : Call(std::move(call)), Counter(::eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK)) {}

UiWake::~UiWake() {
    // The notifier goes first, so that it never watches a closed descriptor.
    Watch.reset();
    if (Counter >= 0)
        ::close(Counter);
}

void UiWake::Arm() {
    if (!Watch && Counter >= 0) {
        Watch = std::make_unique<QSocketNotifier>(Counter, QSocketNotifier::Read);
        QObject::connect(Watch.get(), &QSocketNotifier::activated, [this] { Woken(); });
    }
    Armed.store(true);
}

void UiWake::Post() {
    // The exchange lets one of several posting threads through per Arm.
    if (Counter < 0 || !Armed.exchange(false))
        return;
    // One write of the counter: it never blocks, and it touches no memory the UI thread reads.
    const std::uint64_t one = 1;
    const ssize_t written = ::write(Counter, &one, sizeof one);
    static_cast<void>(written);
}

void UiWake::Woken() {
    std::uint64_t count = 0;
    // Reading resets the counter to zero; left readable, it would wake the event loop again and
    // again.
    const ssize_t read = ::read(Counter, &count, sizeof count);
    static_cast<void>(read);
    Call();
}
