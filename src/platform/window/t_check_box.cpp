/*
 * Translates between BF_ values and Qt's check states; without a QCheckBox behind the handle,
 * setting does nothing.
 */
#include "platform/window/t_check_box.h"

#include <QCheckBox>

unsigned TCheckBox::GetCheck() const {
    const auto* box = qobject_cast<const QCheckBox*>(GetHandle());
    if (!box)
        return BF_UNCHECKED;
    switch (box->checkState()) {
    case Qt::Checked:
        return BF_CHECKED;
    case Qt::PartiallyChecked:
        return BF_INDETERMINATE;
    default:
        return BF_UNCHECKED;
    }
}

void TCheckBox::SetCheck(unsigned state) {
    auto* box = qobject_cast<QCheckBox*>(GetHandle());
    if (!box)
        return;
    if (state == BF_INDETERMINATE) {
        box->setTristate(true);
        box->setCheckState(Qt::PartiallyChecked);
    } else {
        // Any value other than BF_CHECKED unchecks. Tristate stays on once set, so clicks can
        // still reach the partial state.
        box->setCheckState(state == BF_CHECKED ? Qt::Checked : Qt::Unchecked);
    }
}
