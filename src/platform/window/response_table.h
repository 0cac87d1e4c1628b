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
//         Notice<TMyDialog>(MM_MCINOTIFY, &TMyDialog::EvMciNotify),
//     };
//
// Each kind of entry hands its handler the message's own parameters, typed.
#pragma once

#include "platform/window/t_drop_info.h"
#include "platform/window/win_types.h"

#include <QSize>
#include <functional>
#include <initializer_list>
#include <vector>

template <class T> struct TResponseEntry {
    unsigned Msg;
    // For WM_COMMAND: the control or menu item id and the notification code it takes.
    TCommandParams Command;
    // False when the message does not carry what the handler takes; the table then looks on.
    std::function<bool(T&, TMessage&)> Handler;
};

template <class T> class TResponseTable {
public:
    TResponseTable(std::initializer_list<TResponseEntry<T>> entries) : Entries(entries) {}

    // True when an entry took the message.
    bool Dispatch(T& window, TMessage& message) const {
        for (const TResponseEntry<T>& entry : Entries) {
            if (entry.Msg != message.Msg)
                continue;
            if (entry.Msg == WM_COMMAND) {
                const TCommandParams* command = CommandOf(message);
                if (!command || command->Id != entry.Command.Id ||
                    command->Code != entry.Command.Code)
                    continue;
            }
            if (entry.Handler(window, message))
                return true;
        }
        return false;
    }

private:
    std::vector<TResponseEntry<T>> Entries;
};

// WM_COMMAND from the control or menu item id (a click).
template <class T> TResponseEntry<T> Command(int id, void (T::*handler)()) {
    return {WM_COMMAND, TCommandParams{id, BN_CLICKED}, [handler](T& window, TMessage&) {
                (window.*handler)();
                return true;
            }};
}

// WM_COMMAND with a notification code from a control, such as a change of an edit's text.
template <class T> TResponseEntry<T> Notify(int id, unsigned code, void (T::*handler)()) {
    return {WM_COMMAND, TCommandParams{id, code}, [handler](T& window, TMessage&) {
                (window.*handler)();
                return true;
            }};
}

// A message without parameters (such as one a window posts itself).
template <class T> TResponseEntry<T> Message(unsigned msg, void (T::*handler)()) {
    return {msg, {}, [handler](T& window, TMessage&) {
                (window.*handler)();
                return true;
            }};
}

// A notice from another layer (such as a device's completion notice), with its code and the
// id of its sender.
template <class T>
TResponseEntry<T> Notice(unsigned msg, void (T::*handler)(unsigned code, std::uint32_t sender)) {
    return {msg, {}, [handler](T& window, TMessage& m) {
                const auto* notice = std::get_if<TNoticeParams>(&m.Params);
                if (notice)
                    (window.*handler)(notice->Code, notice->Sender);
                return notice != nullptr;
            }};
}

// WM_DROPFILES: the drop object, which the handler releases with DragFinish.
template <class T> TResponseEntry<T> DropFiles(void (T::*handler)(TDropInfo drop)) {
    return {WM_DROPFILES, {}, [handler](T& window, TMessage& m) {
                auto* const* data = std::get_if<TDropData*>(&m.Params);
                if (data)
                    (window.*handler)(TDropInfo(*data));
                return data != nullptr;
            }};
}

// WM_SIZE: the size type and the new client size.
template <class T> TResponseEntry<T> Size(void (T::*handler)(unsigned sizeType, const QSize&)) {
    return {WM_SIZE, {}, [handler](T& window, TMessage& m) {
                const auto* size = std::get_if<TSizeParams>(&m.Params);
                if (size)
                    (window.*handler)(size->SizeType, size->Size);
                return size != nullptr;
            }};
}
