// One page of a property sheet, made from a dialog template and shown inside the sheet's tab.
// Its tab shows the caption given when the page is made, or else the template's own.
#pragma once

#include "platform/window/t_dialog.h"

class TPropertySheet;

class TPropertyPage : public TDialog {
public:
    // The page joins sheet's tabs, in the order the pages are made.
    TPropertyPage(TPropertySheet* sheet, int resourceId, const char* title = nullptr);
    ~TPropertyPage() override;

    // Called on OK and Apply once the page has been shown. The base answers PSNRET_NOERROR
    // when the page may close (CanClose), else PSNRET_INVALID_NOCHANGEPAGE: the sheet stays
    // open on this page.
    virtual int Apply();

    // The sheet, or null once it is gone.
    TPropertySheet* GetSheet() const;
    const std::string& GetTabCaption() const { return Title; }

protected:
    // The page's window lives in its tab; its controls ask the page for their colours.
    QWidget* MakeWidget(QWidget* parentWidget) override;
};
