/*
 * Lets a dialog colour its controls: an event filter on each control catches the paint event,
 * sends the dialog a WM_CTLCOLOR request and puts the colours it fills in into the control's
 * palette before the control paints.
 */
#include "platform/window/ctl_color.h"

#include "platform/window/t_window.h"

#include <QEvent>
#include <QPalette>
#include <QPointer>
#include <QWidget>

namespace {

// Sits on one control and asks its dialog before each painting.
class ColorAsker : public QObject {
public:
    // The palette is taken as it is now and not refreshed; a different one given to the control
    // later is replaced at the next painting.
    ColorAsker(TWindow* dialog, QWidget* control, int ctlType, int controlId)
        : QObject(control), Dialog(dialog), Control(control), CtlType(ctlType),
          ControlId(controlId), Own(control->palette()) {}

    bool eventFilter(QObject* watched, QEvent* event) override {
        if (watched == Control && event->type() == QEvent::Paint && Dialog && Dialog->IsWindow())
            Ask();
        // Never consumes the event, so the control still paints.
        return false;
    }

private:
    void Ask() {
        TCtlColor request{CtlType, ControlId, Control, std::nullopt, std::nullopt};
        TMessage message{WM_CTLCOLOR, &request};
        Dialog->Dispatch(message);
        // Starting from Own, not from the current palette, drops a colour that the dialog gave
        // last time but leaves unset now.
        QPalette palette = Own;
        if (request.TextColor) {
            palette.setColor(QPalette::Text, request.TextColor->ToQColor());
            palette.setColor(QPalette::WindowText, request.TextColor->ToQColor());
            palette.setColor(QPalette::ButtonText, request.TextColor->ToQColor());
        }
        if (request.BkColor) {
            palette.setColor(QPalette::Base, request.BkColor->ToQColor());
            palette.setColor(QPalette::Window, request.BkColor->ToQColor());
            palette.setColor(QPalette::Button, request.BkColor->ToQColor());
        }
        // Set only when it differs: a new palette repaints the control, which asks again.
        if (palette != Control->palette())
            Control->setPalette(palette);
    }

    TWindow* Dialog;
    QWidget* Control;
    int CtlType;
    int ControlId;
    QPalette Own;
};

} // namespace

void AskColorsOf(TWindow* dialog, QWidget* control, int ctlType, int controlId) {
    if (control)
        control->installEventFilter(new ColorAsker(dialog, control, ctlType, controlId));
}
