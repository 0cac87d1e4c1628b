/*
 * Shows message boxes with the buttons and answers that the style bits ask for. MessageBox is the
 * blocking way: it builds a request and returns the answer of the installed handler, or of
 * ShowMessageBox when there is none. ShowModelessMessageBox shows its box without waiting for an
 * answer and keeps it in the QPointer the caller passes, refilling it while it is open. Both
 * consult SessionEnding first and show nothing when it holds.
 */
#include "platform/window/message_box.h"

#include "platform/text/display_text.h"
#include "platform/window/session_end.h"
#include "res/texts.h"

#include <QMessageBox>
#include <QPushButton>
#include <utility>
#include <vector>

namespace {

MessageBoxHandler& CurrentHandler() {
    static MessageBoxHandler handler;
    return handler;
}

QMessageBox::Icon IconOf(unsigned style) {
    switch (style & MB_ICONMASK) {
    case MB_ICONERROR:
        return QMessageBox::Critical;
    case MB_ICONQUESTION:
        return QMessageBox::Question;
    case MB_ICONWARNING:
        return QMessageBox::Warning;
    case MB_ICONINFORMATION:
        return QMessageBox::Information;
    default:
        return QMessageBox::NoIcon;
    }
}

struct Choice {
    QMessageBox::StandardButton Button;
    const char* Label;
    int Answer;
};

const Choice OkChoice{QMessageBox::Ok, Texts::ButtonOk, IDOK};

// What a box answers when dismissed without a button: Escape, or its close box.
int EscapeAnswer(unsigned style) {
    // These cases must agree with those in ShowMessageBox, so that a box held back by
    // SessionEnding answers like one that was dismissed.
    switch (style & MB_TYPEMASK) {
    case MB_OKCANCEL:
    case MB_YESNOCANCEL:
        return IDCANCEL;
    case MB_YESNO:
        return IDNO;
    default:
        return IDOK;
    }
}

} // namespace

int ShowMessageBox(const MessageBoxRequest& request) {
    QMessageBox box(IconOf(request.Style), DisplayText(request.Caption), DisplayText(request.Text),
                    QMessageBox::NoButton, request.Owner);
    const Choice cancel{QMessageBox::Cancel, Texts::ButtonCancel, IDCANCEL};
    const Choice yes{QMessageBox::Yes, Texts::ButtonYes, IDYES};
    const Choice no{QMessageBox::No, Texts::ButtonNo, IDNO};
    std::vector<Choice> choices = {OkChoice};
    int escapeAnswer = IDOK;
    switch (request.Style & MB_TYPEMASK) {
    case MB_OKCANCEL:
        choices = {OkChoice, cancel};
        escapeAnswer = IDCANCEL;
        break;
    case MB_YESNOCANCEL:
        choices = {yes, no, cancel};
        escapeAnswer = IDCANCEL;
        break;
    case MB_YESNO:
        choices = {yes, no};
        escapeAnswer = IDNO;
        break;
    default:
        break;
    }
    for (const Choice& choice : choices)
        box.addButton(choice.Button)->setText(QString::fromUtf8(choice.Label));
    // The first choice is the default, so Enter means OK or Yes.
    box.setDefaultButton(static_cast<QPushButton*>(box.button(choices.front().Button)));
    if (!request.Detail.empty())
        box.setDetailedText(DisplayText(request.Detail));
    box.exec();
    // If no button was clicked, pressed matches none of the choices and the loop falls through to
    // escapeAnswer, which is IDNO for MB_YESNO, for instance.
    const auto pressed = box.standardButton(box.clickedButton());
    for (const Choice& choice : choices) {
        if (choice.Button == pressed)
            return choice.Answer;
    }
    return escapeAnswer;
}

int MessageBox(QWidget* owner, const char* text, const char* caption, unsigned style) {
    return MessageBox(owner, text, caption, style, std::string());
}

int MessageBox(QWidget* owner, const char* text, const char* caption, unsigned style,
               const std::string& detail) {
    // Neither the handler nor a box is reached in this case; an MB_YESNO question answers IDNO at
    // once.
    if (SessionEnding())
        return EscapeAnswer(style);
    MessageBoxRequest request{owner, text ? text : "", caption ? caption : "", style, detail};
    const MessageBoxHandler& handler = CurrentHandler();
    return handler ? handler(request) : ShowMessageBox(request);
}

void ShowModelessMessageBox(MessageBoxRequest request, QPointer<QMessageBox>& box) {
    if (SessionEnding())
        return;
    request.Modeless = true;
    if (const MessageBoxHandler& handler = CurrentHandler()) {
        box.clear();
        handler(request);
        return;
    }
    // With WA_DeleteOnClose the box is destroyed when closed and the QPointer turns null, so the
    // next call makes a new one. A box still open is reused, with its first owner and its single
    // OK button.
    if (!box) {
        box = new QMessageBox(request.Owner);
        box->setAttribute(Qt::WA_DeleteOnClose);
        box->setWindowModality(Qt::NonModal);
        box->addButton(OkChoice.Button)->setText(QString::fromUtf8(OkChoice.Label));
    }
    // Set on every call, so that a reused box shows the new request; an empty Detail also removes
    // the old details.
    box->setIcon(IconOf(request.Style));
    box->setWindowTitle(DisplayText(request.Caption));
    box->setText(DisplayText(request.Text));
    box->setDetailedText(DisplayText(request.Detail));
    box->show();
    box->raise();
}

MessageBoxHandler SetMessageBoxHandler(MessageBoxHandler handler) {
    return std::exchange(CurrentHandler(), std::move(handler));
}
