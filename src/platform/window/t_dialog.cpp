/*
 * Turns a dialog template into a window: a modal QDialog run by Execute, or a plain widget inside
 * another window. Execute sets Modal before Create, because MakeWidget chooses the widget class by
 * it. Clicks, Enter and Escape become command messages for Dispatch, which passes IDOK and
 * IDCANCEL to CmOk and CmCancel. Both lead to EndDialog, which stores Result and stops the modal
 * loop, and Execute answers that Result.
 */
#include "platform/window/t_dialog.h"

#include "platform/text/display_text.h"
#include "platform/text/utf8.h"
#include "platform/window/t_application.h"
#include "platform/window/widget_text.h"

#include <QDialog>
#include <QKeyEvent>
#include <QPushButton>
#include <algorithm>
#include <cstring>

namespace {

// A modal dialog whose Escape, Enter and close box go to the program's dialog object instead
// of ending the loop on their own.
class DialogWidget : public QDialog {
public:
    DialogWidget(QWidget* parent, TDialog* owner) : QDialog(parent), Owner(owner) {}

    // The base is not called, so the dialog stays open until EndDialog calls done(), which does
    // not come back through reject().
    void reject() override {
        TMessage message = CommandMessage(IDCANCEL);
        Owner->Dispatch(message);
    }

protected:
    void keyPressEvent(QKeyEvent* event) override {
        const bool enter = event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter;
        if (enter && event->modifiers() == Qt::NoModifier) {
            // Enter presses the push button that has the focus, else the default button;
            // without either it is OK.
            if (auto* focused = qobject_cast<QPushButton*>(focusWidget());
                focused && focused->isEnabled()) {
                focused->click();
                return;
            }
            for (auto* button : findChildren<QPushButton*>()) {
                if (button->isDefault() && button->isEnabled() && button->isVisible()) {
                    button->click();
                    return;
                }
            }
            TMessage message = CommandMessage(IDOK);
            Owner->Dispatch(message);
            return;
        }
        QDialog::keyPressEvent(event);
    }

private:
    TDialog* Owner;
};

} // namespace

TDialog::TDialog(TWindow* parent, int resourceId)
    : TWindow(parent), Template(FindDialogTemplate(resourceId)) {
    // Without a template the object still exists, but MakeWidget answers null.
    if (Template)
        Title = Template->Caption;
}

QWidget* TDialog::MakeWidget(QWidget* parentWidget) {
    if (!Template)
        return nullptr;
    SetOwnsWidget(true);
    QWidget* widget = Modal
                          ? new DialogWidget(parentWidget ? parentWidget->window() : nullptr, this)
                          : new QWidget(parentWidget);
    const QFont font = DialogFont(*Template);
    widget->setFont(font);
    // Units follow the font, so the dialog's size and its controls scale together; they must be
    // set before BuildControls uses them.
    Units = UnitsFor(font);
    const QRect area = Units.Map(0, 0, Template->W, Template->H);
    widget->setFixedSize(area.size());
    if (Modal) {
        widget->setWindowTitle(DisplayText(Title));
        widget->setWindowFlag(Qt::WindowContextHelpButtonHint, false);
    }
    // The icons are the program's own resources, which its application object holds.
    const auto icons = [](int id) {
        const TApplication* app = TApplication::Current();
        return app ? app->LoadIcon(id) : QIcon();
    };
    Controls = BuildControls(
        *Template, widget, Units, [this](int id, unsigned code) { SendCommand(id, code); }, icons);
    return widget;
}

void TDialog::SendCommand(int id, unsigned code) {
    TMessage message = CommandMessage(id, code);
    Dispatch(message);
}

int TDialog::Execute() {
    Modal = true;
    // The answer if the loop ends without EndDialog.
    Result = IDCANCEL;
    if (!Create())
        return -1;
    auto* dialog = static_cast<QDialog*>(GetHandle());
    dialog->exec();
    Destroy();
    // The map holds bare pointers into the destroyed window. Control texts must therefore be read
    // before Execute returns, for instance in CmOk.
    Controls.clear();
    return Result;
}

void TDialog::EndDialog(int result) {
    Result = result;
    // The cast relies on MakeWidget having made a QDialog, which it does only when Modal is set.
    // Otherwise only Result is recorded.
    if (Modal && GetHandle())
        static_cast<QDialog*>(GetHandle())->done(result);
}

void TDialog::CloseWindow(int result) {
    if (CanClose())
        EndDialog(result);
}

void TDialog::CmOk() {
    CloseWindow(IDOK);
}

void TDialog::CmCancel() {
    // Unlike CmOk, this does not ask CanClose, so Cancel cannot be refused by it.
    EndDialog(IDCANCEL);
}

void TDialog::EvClose() {
    if (Modal)
        EndDialog(IDCANCEL);
    else
        TWindow::EvClose();
}

bool TDialog::Dispatch(TMessage& message) {
    if (IsCommand(message, IDOK)) {
        CmOk();
        return true;
    }
    if (IsCommand(message, IDCANCEL)) {
        CmCancel();
        return true;
    }
    return false;
}

unsigned TDialog::GetDlgItemText(int id, char* buffer, unsigned size) const {
    // With no room even for a terminator, the buffer is left untouched.
    if (size == 0)
        return 0;
    return static_cast<unsigned>(Utf8::CopyCut(buffer, size, GetDlgItemText(id)));
}

std::string TDialog::GetDlgItemText(int id) const {
    const QWidget* widget = ControlWidget(id);
    return widget ? TextBytes(WidgetText(widget)) : std::string();
}
