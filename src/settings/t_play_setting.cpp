/*
 * Edits the playing options and the choice of reset file, holding them in the page until Apply
 * writes them to the application. The boxes themselves hold the three options, while ResetFile
 * holds the path, with an empty string for no file. SetupWindow loads both from the application,
 * and ChooseResetFile replaces the path, shows what the new file contains and marks the page
 * changed. CmReset ties the two together by asking for a file when the reset is ticked without
 * one.
 */
#include "settings/t_play_setting.h"

#include "app/t_sonavert_app.h"
#include "platform/window/choose_file_dialog.h"
#include "platform/window/message_box.h"
#include "platform/window/t_property_sheet.h"
#include "res/settings_texts.h"
#include "res/texts.h"
#include "sequencer/reset_file.h"

#include <cstring>
#include <string>

const TResponseTable<TPlaySetting> TPlaySetting::Responses = {
    Command<TPlaySetting>(IdReset, &TPlaySetting::CmReset),
    Command<TPlaySetting>(IdNoStop, &TPlaySetting::CmNoStop),
    Command<TPlaySetting>(IdAutoStart, &TPlaySetting::CmAutoStart),
    Command<TPlaySetting>(IdResetFileButton, &TPlaySetting::CmResetFile),
};

TPlaySetting::TPlaySetting(TPropertySheet* sheet)
    : TPropertyPage(sheet, ResourceId), ResetBox(this, IdReset), AutoStartBox(this, IdAutoStart),
      NoStopBox(this, IdNoStop), ResetFilePath(this, IdResetFilePath),
      ResetFileSummary(this, IdResetFileSummary) {}

TPlaySetting::~TPlaySetting() = default;

bool TPlaySetting::Dispatch(TMessage& message) {
    return Responses.Dispatch(*this, message) || TPropertyPage::Dispatch(message);
}

void TPlaySetting::SetupWindow() {
    TPropertyPage::SetupWindow();
    if (TSonavertApp* app = TSonavertApp::Current()) {
        if (app->ResetEnabled())
            ResetBox.Check();
        if (app->AutoStart)
            AutoStartBox.Check();
        if (app->NoStop)
            NoStopBox.Check();
        std::memcpy(ResetFile, app->ResetFile, sizeof ResetFile);
        // Forces an end on the copied bytes, because the code below reads ResetFile as a C string.
        ResetFile[sizeof ResetFile - 1] = '\0';
    }
    // Showing the page changes nothing: 適用 stays off until a box or the file does.
    ShowResetFile();
}

int TPlaySetting::Apply() {
    // The base class goes first and its result is returned at the end, but the options are written
    // whatever that result is.
    const int result = TPropertyPage::Apply();
    if (TSonavertApp* app = TSonavertApp::Current()) {
        app->AutoStart = AutoStartBox.GetCheck() != BF_UNCHECKED;
        app->NoStop = NoStopBox.GetCheck() != BF_UNCHECKED;
        app->ResetMode = ResetBox.GetCheck() != BF_UNCHECKED;
        // Copies the whole array, not just the string, so the application's buffer must be at
        // least as large as this one.
        std::memcpy(app->ResetFile, ResetFile, sizeof ResetFile);
    }
    return result;
}

void TPlaySetting::Changed() {
    if (TPropertySheet* sheet = GetSheet())
        sheet->PageChanged(this);
}

void TPlaySetting::ShowResetFile() {
    // ResetFile itself stays empty when the placeholder is shown, so that text can never be taken
    // for a path.
    ResetFilePath.SetCaption(ResetFile[0] ? ResetFile : SettingsTexts::NoResetFile);
    // Read now, so the user sees at once whether the file will act.
    const std::string summary = ResetFile[0] ? DescribeResetFile(ReadResetFile(ResetFile)) : "";
    ResetFileSummary.SetCaption(summary.c_str());
}

bool TPlaySetting::ChooseResetFile() {
    ChooseFileRequest request;
    request.Owner = GetHandle();
    request.Caption = SettingsTexts::ResetFileCaption;
    request.Filter = SettingsTexts::ResetFileFilter;
    request.InitialPath = ResetFile;
    std::string path;
    // A cancelled dialog leaves the earlier path in place and does not mark the page changed.
    if (!ChooseFileToOpen(request, path) || path.empty())
        return false;
    // A path cut to fit would name another file.
    if (path.size() >= sizeof ResetFile) {
        MessageBox(GetHandle(), SettingsTexts::ResetFilePathTooLong, Texts::AppName,
                   MB_ICONWARNING);
        return false;
    }
    // The size test above leaves room for the NUL copied here. The file's contents are not a
    // condition: one that cannot be used is still chosen, and the summary gives the reason.
    std::memcpy(ResetFile, path.c_str(), path.size() + 1);
    // Must follow the copy, as it reads the path from ResetFile.
    ShowResetFile();
    Changed();
    return true;
}

void TPlaySetting::CmReset() {
    // Reported before any dialog, so the page counts as changed even if the box ends up unticked
    // again.
    Changed();
    // The reset only runs with a file named: ticking the box without one asks for it, and
    // the box does not stay ticked when none is chosen.
    if (ResetBox.GetCheck() != BF_UNCHECKED && ResetFile[0] == '\0' && !ChooseResetFile())
        ResetBox.Uncheck();
}

void TPlaySetting::CmAutoStart() {
    Changed();
}

void TPlaySetting::CmNoStop() {
    Changed();
}

void TPlaySetting::CmResetFile() {
    // The result is not needed: choosing a file here does not tick the reset box, and cancelling
    // does not untick it.
    ChooseResetFile();
}
