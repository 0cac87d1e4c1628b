// Message boxes in the shape the program's classes expect: a text, a caption, a style made of
// a button set and an icon, and an answer naming the button pressed. Every box goes through
// one replaceable function, so a test can answer it and see what was shown.
#pragma once

#include "platform/window/win_types.h"

#include <QPointer>
#include <functional>
#include <string>

class QMessageBox;
class QWidget;

// Button sets.
inline constexpr unsigned MB_OK = 0x00;
inline constexpr unsigned MB_OKCANCEL = 0x01;
inline constexpr unsigned MB_YESNOCANCEL = 0x03;
inline constexpr unsigned MB_YESNO = 0x04;
inline constexpr unsigned MB_TYPEMASK = 0x0F;
// Icons.
inline constexpr unsigned MB_ICONERROR = 0x10;
inline constexpr unsigned MB_ICONQUESTION = 0x20;
inline constexpr unsigned MB_ICONWARNING = 0x30;
inline constexpr unsigned MB_ICONINFORMATION = 0x40;
inline constexpr unsigned MB_ICONMASK = 0xF0;

// What one box shows. Text and caption are bytes (UTF-8, or CP932 from older files).
struct MessageBoxRequest {
    QWidget* Owner = nullptr;
    std::string Text;
    std::string Caption;
    unsigned Style = MB_OK;
    // More for those who ask: behind the box's details button. Bytes, like the text.
    std::string Detail;
    // Shown and left to the user (ShowModelessMessageBox): nothing waits for the answer.
    bool Modeless = false;
};

using MessageBoxHandler = std::function<int(const MessageBoxRequest&)>;

// Shows a modal box owned by owner (none when null) and answers the button pressed.
int MessageBox(QWidget* owner, const char* text, const char* caption, unsigned style);
// The same box with detail behind its details button.
int MessageBox(QWidget* owner, const char* text, const char* caption, unsigned style,
               const std::string& detail);

// A box that holds nothing up: the music plays on and the windows answer while it is up, and
// it is answered whenever the user likes. box is the one shown last: while it is still up it
// takes the new text and details in place of its own and comes forward; otherwise a new box
// is made and left in box (it deletes itself once answered). Goes through the same handler as
// the modal boxes, with Modeless set; then box stays empty.
void ShowModelessMessageBox(MessageBoxRequest request, QPointer<QMessageBox>& box);

// Replaces the function that shows the boxes; an empty handler restores the real one.
// Answers the handler that was in place.
MessageBoxHandler SetMessageBoxHandler(MessageBoxHandler handler);

// The real box on the screen.
int ShowMessageBox(const MessageBoxRequest& request);
