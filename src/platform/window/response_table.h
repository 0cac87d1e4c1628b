// A response table: one per window class, from commands and messages to its Cm... and Ev...
// members. A class that has one overrides Dispatch:
//
//     bool Dispatch(TMessage& m) override {
//         return Responses.Dispatch(*this, m) || TDialog::Dispatch(m);
//     }
//     static const TResponseTable<TMyDialog> Responses;
//
//     const TResponseTable<TMyDialog> TMyDialog::Responses = {
//         Command<TMyDialog>(103, &TMyDialog::CmPlay),
//         Message<TMyDialog>(MM_MCINOTIFY, &TMyDialog::EvMciNotify),
//     };
#pragma once

#include "platform/window/t_drop_info.h"
#include "platform/window/win_types.h"

#include <QSize>
#include <functional>
#include <initializer_list>
#include <vector>

template <class T> struct TResponseEntry {
    unsigned Msg;
    std::uintptr_t Id; // the command id for WM_COMMAND; unused otherwise
    std::function<void(T&, TMessage&)> Handler;
};

template <class T> class TResponseTable {
public:
    TResponseTable(std::initializer_list<TResponseEntry<T>> entries) : Entries(entries) {}

    // True when an entry took the message.
    bool Dispatch(T& window, TMessage& message) const {
        for (const TResponseEntry<T>& entry : Entries) {
            if (entry.Msg != message.Msg)
                continue;
            // A command entry takes its id with the notification code it names (0: clicked).
            if (entry.Msg == WM_COMMAND && entry.Id != message.WParam)
                continue;
            entry.Handler(window, message);
            return true;
        }
        return false;
    }

private:
    std::vector<TResponseEntry<T>> Entries;
};

// WM_COMMAND from the control or menu item id.
template <class T> TResponseEntry<T> Command(int id, void (T::*handler)()) {
    return {WM_COMMAND, static_cast<std::uintptr_t>(id),
            [handler](T& window, TMessage&) { (window.*handler)(); }};
}

// WM_COMMAND with a notification code from a control, such as a change of an edit's text.
template <class T> TResponseEntry<T> Notify(int id, unsigned code, void (T::*handler)()) {
    return {WM_COMMAND, static_cast<std::uintptr_t>(code) << 16 | static_cast<std::uintptr_t>(id),
            [handler](T& window, TMessage&) { (window.*handler)(); }};
}

// Any other message, with its two parameters (such as a device's completion notice: the
// notice code and the device id).
template <class T>
TResponseEntry<T> Message(unsigned msg,
                          void (T::*handler)(std::uintptr_t wParam, std::intptr_t lParam)) {
    return {msg, 0, [handler](T& window, TMessage& m) { (window.*handler)(m.WParam, m.LParam); }};
}

// WM_DROPFILES: the drop object, which the handler releases with DragFinish.
template <class T> TResponseEntry<T> DropFiles(void (T::*handler)(TDropInfo drop)) {
    return {WM_DROPFILES, 0, [handler](T& window, TMessage& m) {
                (window.*handler)(TDropInfo(reinterpret_cast<TDropData*>(m.WParam)));
            }};
}

// WM_SIZE: the size type and the new client size.
template <class T> TResponseEntry<T> Size(void (T::*handler)(unsigned sizeType, const QSize&)) {
    return {WM_SIZE, 0, [handler](T& window, TMessage& m) {
                const auto packed = static_cast<std::uint32_t>(m.LParam);
                (window.*
                 handler)(static_cast<unsigned>(m.WParam),
                          QSize(static_cast<int>(packed & 0xFFFF), static_cast<int>(packed >> 16)));
            }};
}
