/*
 * Hands the property page its resource and tab caption, nothing more.
 */
#include "settings/t_sonavert_about.h"

#include "res/settings_texts.h"

TSonavertAbout::TSonavertAbout(TPropertySheet* sheet)
    : TPropertyPage(sheet, ResourceId, SettingsTexts::AboutTab) {}

TSonavertAbout::~TSonavertAbout() = default;
