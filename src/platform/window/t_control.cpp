/*
 * Binds a control object to a widget its parent dialog already built, found by id and not owned.
 */
#include "platform/window/t_control.h"

#include "platform/window/t_dialog.h"

TControl::TControl(TWindow* parent, int id) : TWindow(parent), Id(id) {}

QWidget* TControl::MakeWidget(QWidget*) {
    SetOwnsWidget(false);
    auto* dialog = dynamic_cast<TDialog*>(GetParentO());
    return dialog ? dialog->ControlWidget(Id) : nullptr;
}
