// Controls that a dialog template made: the object binds to the control with its id in the
// parent dialog and makes no widget of its own.
#pragma once

#include "platform/window/t_window.h"

class TControl : public TWindow {
public:
    TControl(TWindow* parent, int id);
    int GetId() const { return Id; }

protected:
    QWidget* MakeWidget(QWidget* parentWidget) override;

private:
    int Id;
};

class TStatic : public TControl {
public:
    using TControl::TControl;
};

class TButton : public TControl {
public:
    using TControl::TControl;
};
