// A dialog made from one of the program's dialog templates: modal with Execute, or living
// inside another window (a frame's client) with Create.
#pragma once

#include "platform/window/dialog_builder.h"
#include "platform/window/t_window.h"

#include <QHash>

class TDialog : public TWindow {
public:
    TDialog(TWindow* parent, int resourceId);

    // Runs the dialog modally and answers the id that ended it (IDOK, IDCANCEL, ...), or -1
    // when it could not be made.
    int Execute();
    // Ends a modal dialog with result, without asking CanClose.
    void EndDialog(int result);
    // Ends it with result when CanClose agrees.
    void CloseWindow(int result);

    // OK and Cancel of the dialog (ids IDOK and IDCANCEL, Enter and Escape).
    virtual void CmOk();
    virtual void CmCancel();
    bool Dispatch(TMessage& message) override;
    // The close box ends a modal dialog as Cancel does, without asking anything.
    void EvClose() override;

    // The control with id, or null.
    QWidget* ControlWidget(int id) const { return Controls.value(id, nullptr); }
    // Copies at most size - 1 bytes of the control's text and answers how many were copied.
    unsigned GetDlgItemText(int id, char* buffer, unsigned size) const;
    std::string GetDlgItemText(int id) const;

    const DialogTemplate* GetTemplate() const { return Template; }
    const DialogUnits& GetUnits() const { return Units; }

protected:
    QWidget* MakeWidget(QWidget* parentWidget) override;

private:
    void SendCommand(int id, unsigned code);

    const DialogTemplate* Template;
    DialogUnits Units;
    QHash<int, QWidget*> Controls;
    bool Modal = false;
    int Result = IDCANCEL;
};
