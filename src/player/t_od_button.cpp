/*
 * Gathers the button's state and caption at each paint and passes them, with the face and glyph
 * pictures loaded once in the constructor, to PaintButton.
 */
#include "player/t_od_button.h"

#include "platform/text/display_text.h"
#include "platform/text/max_path.h"
#include "platform/window/t_dialog.h"
#include "res/pictures/pictures.h"

#include <QAbstractButton>

TODButton::TODButton(TWindow* parent, int id, int glyphId)
    : TControl(parent, id), Faces(LoadButtonFaces()), Glyph(LoadPicture(glyphId)) {
    OwnPaint = true;
}

TODButton::~TODButton() = default;

const char* TODButton::GetClassName() {
    return "QvODButton";
}

void TODButton::Paint(QPainter& dc, bool, const QRect&) {
    QWidget* widget = GetHandle();
    unsigned state = 0;
    if (!widget->isEnabled())
        state |= ItemState::Disabled;
    // A widget that is no QAbstractButton fails the cast and never looks pressed.
    if (auto* button = qobject_cast<QAbstractButton*>(widget); button && button->isDown())
        state |= ItemState::Selected;
    // The caption is read anew at each paint, so a changed caption shows at once.
    char caption[MAX_PATH] = {};
    // With a parent that is no TDialog the caption stays empty.
    if (auto* dialog = dynamic_cast<TDialog*>(GetParentO()))
        dialog->GetDlgItemText(GetId(), caption, sizeof caption);
    PaintButton(dc, widget->rect(), state, Faces, Glyph, DisplayText(caption));
}
