/*
 * Lets the user edit the display strip's colours and contents on working copies, which reach the
 * application only through Apply. The constructor fills the copies, SetupWindow ticks the boxes
 * from them, and Responses routes each later command to a handler that updates one copy and
 * reports the change to the sheet. The sample follows along: its text is set from DisplayMode, and
 * its colours are supplied by EvCtlColor whenever they are asked for.
 */
#include "settings/t_display_setting.h"

#include "app/t_sonavert_app.h"
#include "platform/window/color_dialog.h"
#include "platform/window/t_property_sheet.h"
#include "res/settings_texts.h"
#include "res/texts.h"

// The colour entry carries no control id, so EvCtlColor has to pick out the sample by control type
// itself.
const TResponseTable<TDisplaySetting> TDisplaySetting::Responses = {
    Command<TDisplaySetting>(IdBkColor, &TDisplaySetting::CmBkColor),
    Command<TDisplaySetting>(IdTextColor, &TDisplaySetting::CmTextColor),
    CtlColor<TDisplaySetting>(&TDisplaySetting::EvCtlColor),
    Command<TDisplaySetting>(IdTitleBox, &TDisplaySetting::CmTitleBox),
    Command<TDisplaySetting>(IdFileNameBox, &TDisplaySetting::CmFileNameBox),
    Command<TDisplaySetting>(IdLyricsBox, &TDisplaySetting::CmLyricsBox),
};

TDisplaySetting::TDisplaySetting(TPropertySheet* sheet)
    : TPropertyPage(sheet, ResourceId, SettingsTexts::DisplayTab), TitleBox(this, IdTitleBox),
      FileNameBox(this, IdFileNameBox), LyricsBox(this, IdLyricsBox), SampleEdit(this, IdSample) {
    // The working copies are what the settings hold when the Setting button is pressed.
    if (TSonavertApp* app = TSonavertApp::Current()) {
        BkColor = app->BkColor;
        TextColor = app->TextColor;
        DisplayMode = app->DisplayMode;
        DisplayLyrics = app->DisplayLyrics;
    }
}

TDisplaySetting::~TDisplaySetting() = default;

bool TDisplaySetting::Dispatch(TMessage& message) {
    return Responses.Dispatch(*this, message) || TPropertyPage::Dispatch(message);
}

const char* TDisplaySetting::SampleText(std::uint32_t mode) {
    const bool title = mode & SettingData::ShowTitle;
    const bool fileName = mode & SettingData::ShowFileName;
    // Both bits are tested before either alone; otherwise a mode with both set would get the
    // title-only sample.
    if (title && fileName)
        return SettingsTexts::SampleBoth;
    if (title)
        return SettingsTexts::SampleTitle;
    if (fileName)
        return SettingsTexts::SampleFileName;
    return Texts::VersionText;
}

void TDisplaySetting::SetupWindow() {
    TPropertyPage::SetupWindow();
    if (DisplayMode & SettingData::ShowTitle)
        TitleBox.Check();
    if (DisplayMode & SettingData::ShowFileName)
        FileNameBox.Check();
    if (DisplayLyrics)
        LyricsBox.Check();
    // Sets the sample directly rather than through FollowBox, which would report a change to the
    // sheet before the user has made one.
    UpdateSample();
}

void TDisplaySetting::UpdateSample() {
    SampleEdit.SetCaption(SampleText(DisplayMode));
}

void TDisplaySetting::FollowBox(TCheckBox& box, std::uint32_t bit) {
    // Sets or clears the bit from the box's state instead of flipping it, so the two cannot drift
    // apart. Other bits stay: with bit 2, a mode of 5 becomes 7 when ticked and 5 again when
    // cleared.
    if (box.GetCheck() == BF_CHECKED)
        DisplayMode |= bit;
    else
        DisplayMode &= ~bit;
    UpdateSample();
    if (TPropertySheet* sheet = GetSheet())
        sheet->PageChanged(this);
}

void TDisplaySetting::CmTitleBox() {
    FollowBox(TitleBox, SettingData::ShowTitle);
}

void TDisplaySetting::CmFileNameBox() {
    FollowBox(FileNameBox, SettingData::ShowFileName);
}

void TDisplaySetting::CmLyricsBox() {
    // The sample needs no update here, since SampleText depends on DisplayMode alone.
    DisplayLyrics = LyricsBox.GetCheck() == BF_CHECKED;
    if (TPropertySheet* sheet = GetSheet())
        sheet->PageChanged(this);
}

void TDisplaySetting::ChooseColorFor(TColor& color) {
    // A fresh table of black custom colours every time: what the user defined in one
    // dialog is not kept for the next.
    ChooseColorRequest request;
    request.Owner = GetHandle();
    // CC_RGBINIT makes the dialog start with Color, the present working colour, selected.
    request.Flags = CC_RGBINIT;
    request.Color = color;
    request.CustColors.fill(TColor(0));
    // Cancelling, or confirming the same colour, is no change, so the sheet is not told and
    // nothing is repainted.
    if (ChooseColor(request) != IDOK || request.Color == color)
        return;
    color = request.Color;
    if (TPropertySheet* sheet = GetSheet())
        sheet->PageChanged(this);
    // The repaint is what makes the sample ask for its colours again, and EvCtlColor then answers
    // with the new one.
    Invalidate(true);
}

void TDisplaySetting::CmBkColor() {
    ChooseColorFor(BkColor);
}

void TDisplaySetting::CmTextColor() {
    ChooseColorFor(TextColor);
}

void TDisplaySetting::EvCtlColor(TCtlColor& request) {
    // Requests from other kinds of control are left untouched, so they keep the colours they came
    // with.
    if (request.CtlType != CTLCOLOR_EDIT)
        return;
    request.TextColor = TextColor;
    request.BkColor = BkColor;
}

int TDisplaySetting::Apply() {
    // The copies are kept as they are, so the page can be edited further and applied again.
    if (TSonavertApp* app = TSonavertApp::Current()) {
        app->ChangeTextColor(TextColor);
        app->ChangeBkColor(BkColor);
        app->ChangeDisplayMode(DisplayMode);
        app->ChangeDisplayLyrics(DisplayLyrics);
    }
    if (TPropertySheet* sheet = GetSheet())
        sheet->CancelToClose();
    return TPropertyPage::Apply();
}
