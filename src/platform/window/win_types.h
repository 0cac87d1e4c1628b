// The messages, show commands and size types that the program's window classes speak.
#pragma once

#include <QSize>
#include <cstdint>
#include <variant>

struct TCtlColor;
struct TDropData;

// Messages.
inline constexpr unsigned WM_SIZE = 0x0005;
inline constexpr unsigned WM_CLOSE = 0x0010;
inline constexpr unsigned WM_COMMAND = 0x0111;
inline constexpr unsigned WM_SYSCOMMAND = 0x0112;
inline constexpr unsigned WM_DROPFILES = 0x0233;
inline constexpr unsigned WM_USER = 0x0400;

// System commands.
inline constexpr unsigned SC_RESTORE = 0xF120;

// Size types of WM_SIZE.
inline constexpr unsigned SIZE_RESTORED = 0;
inline constexpr unsigned SIZE_MINIMIZED = 1;
inline constexpr unsigned SIZE_MAXIMIZED = 2;

// Show commands.
inline constexpr int SW_HIDE = 0;
inline constexpr int SW_SHOWNORMAL = 1;
inline constexpr int SW_SHOWMINIMIZED = 2;
inline constexpr int SW_SHOWMAXIMIZED = 3;
inline constexpr int SW_SHOW = 5;
inline constexpr int SW_MINIMIZE = 6;
inline constexpr int SW_SHOWMINNOACTIVE = 7;
inline constexpr int SW_RESTORE = 9;

// Answers of message boxes and modal dialogs; also the ids of their OK and Cancel buttons.
inline constexpr int IDOK = 1;
inline constexpr int IDCANCEL = 2;
inline constexpr int IDYES = 6;
inline constexpr int IDNO = 7;

// Window styles of a frame.
inline constexpr unsigned WS_CHILD = 0x40000000u;
inline constexpr unsigned WS_VISIBLE = 0x10000000u;
inline constexpr unsigned WS_CLIPCHILDREN = 0x02000000u;
inline constexpr unsigned WS_CAPTION = 0x00C00000u;
inline constexpr unsigned WS_SYSMENU = 0x00080000u;
inline constexpr unsigned WS_THICKFRAME = 0x00040000u;
inline constexpr unsigned WS_MINIMIZEBOX = 0x00020000u;
inline constexpr unsigned WS_MAXIMIZEBOX = 0x00010000u;

// Notification codes that controls send with WM_COMMAND.
inline constexpr unsigned BN_CLICKED = 0;
inline constexpr unsigned LBN_SELCHANGE = 1;
inline constexpr unsigned EN_CHANGE = 0x0300;
// The user chose another item of a combo box.
inline constexpr unsigned CBN_SELCHANGE = 0x0001;
// A slider's position moved, by the user's hand or keys.
inline constexpr unsigned TRBN_POSCHANGED = 0x0402;

// What each message carries, as its own type rather than packed into two integers.

// WM_COMMAND: the control or menu item, and the notification code it sends (BN_CLICKED for a
// click).
struct TCommandParams {
    int Id = 0;
    unsigned Code = BN_CLICKED;
};

// WM_SIZE: the size type (SIZE_...) and the new client size.
struct TSizeParams {
    unsigned SizeType = SIZE_RESTORED;
    QSize Size;
};

// A notice that another layer sends a window, such as a device's completion notice: the
// notice code and the id of the sender.
struct TNoticeParams {
    unsigned Code = 0;
    std::uint32_t Sender = 0;
};

// A message as it reaches a window's response table. WM_DROPFILES carries its drop and
// WM_CTLCOLOR the colour request, both owned by the layer that sends the message.
using TMessageParams = std::variant<std::monostate, TCommandParams, TSizeParams, TNoticeParams,
                                    TDropData*, TCtlColor*>;
struct TMessage {
    unsigned Msg = 0;
    TMessageParams Params;
};

inline TMessage CommandMessage(int id, unsigned code = BN_CLICKED) {
    return TMessage{WM_COMMAND, TCommandParams{id, code}};
}

// The command of a WM_COMMAND message; null for any other message.
inline const TCommandParams* CommandOf(const TMessage& message) {
    return message.Msg == WM_COMMAND ? std::get_if<TCommandParams>(&message.Params) : nullptr;
}

// True for the click (or the menu choice) of id.
inline bool IsCommand(const TMessage& message, int id) {
    const TCommandParams* command = CommandOf(message);
    return command && command->Id == id && command->Code == BN_CLICKED;
}
