/*
 * Ties a template dialog to a property sheet: the constructor joins the sheet and the destructor
 * leaves it, so the sheet's list keeps no pointer to a dead page. MakeWidget builds the dialog
 * inside the container the sheet holds for it, then lets its controls ask this page for colours.
 * Apply turns CanClose into the answer that the sheet's OK and Apply buttons act on.
 */
#include "platform/window/t_property_page.h"

#include "platform/window/ctl_color.h"
#include "platform/window/t_property_sheet.h"

namespace {

int CtlTypeOf(ControlKind kind) {
    switch (kind) {
    case ControlKind::Edit:
        return CTLCOLOR_EDIT;
    case ControlKind::ListBox:
        return CTLCOLOR_LISTBOX;
    case ControlKind::PushButton:
    case ControlKind::DefPushButton:
    case ControlKind::CheckBox:
        return CTLCOLOR_BTN;
    default:
        return CTLCOLOR_STATIC;
    }
}

} // namespace

TPropertyPage::TPropertyPage(TPropertySheet* sheet, int resourceId, const char* title)
    : TDialog(sheet, resourceId) {
    // The base constructor has already set the template's caption, so a given title replaces it.
    if (title)
        Title = title;
    if (sheet)
        sheet->AddPage(this);
}

TPropertyPage::~TPropertyPage() {
    if (TPropertySheet* sheet = GetSheet())
        sheet->RemovePage(this);
}

TPropertySheet* TPropertyPage::GetSheet() const {
    return dynamic_cast<TPropertySheet*>(GetParentO());
}

int TPropertyPage::Apply() {
    return CanClose() ? PSNRET_NOERROR : PSNRET_INVALID_NOCHANGEPAGE;
}

QWidget* TPropertyPage::MakeWidget(QWidget* parentWidget) {
    TPropertySheet* sheet = GetSheet();
    QWidget* container = sheet ? sheet->PageContainer(this) : nullptr;
    QWidget* widget = TDialog::MakeWidget(container ? container : parentWidget);
    if (!widget)
        return nullptr;
    for (const ControlTemplate& control : GetTemplate()->Controls) {
        if (control.Id > 0)
            AskColorsOf(this, ControlWidget(control.Id), CtlTypeOf(control.Kind), control.Id);
    }
    return widget;
}
