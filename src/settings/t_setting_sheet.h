// The settings sheet that the player's Setting button opens: display settings, play settings
// and the about page. It adds nothing to the property sheet but its caption; the pages do the
// work, and they are made afresh with it on every opening.
#pragma once

#include "platform/window/t_property_sheet.h"

class TSettingSheet : public TPropertySheet {
public:
    // Over parent (the player), captioned "設定", opening on the first page.
    explicit TSettingSheet(TWindow* parent);
    ~TSettingSheet() override;
};
