/*
 * Builds the settings sheet with its caption, opening on page 0.
 */
#include "settings/t_setting_sheet.h"

#include "res/settings_texts.h"

TSettingSheet::TSettingSheet(TWindow* parent)
    : TPropertySheet(parent, SettingsTexts::SheetCaption, 0) {}

TSettingSheet::~TSettingSheet() = default;
