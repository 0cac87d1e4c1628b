// The play settings page: whether the output is reset before every song (and with which
// reset file, and what that file holds), whether the player starts playing by itself, and whether
// playing goes on while the play list is edited. It reads the settings when first shown and writes
// them on Apply.
#pragma once

#include "platform/text/max_path.h"
#include "platform/window/response_table.h"
#include "platform/window/t_check_box.h"
#include "platform/window/t_property_page.h"

class TPlaySetting : public TPropertyPage {
public:
    enum : int {
        IdNoStop = 101,
        IdReset = 102,
        IdAutoStart = 104,
        IdResetFileButton = 107,
        IdResetFilePath = 108,
        IdResetFileSummary = 109,
    };
    static constexpr int ResourceId = 4;

    explicit TPlaySetting(TPropertySheet* sheet);
    ~TPlaySetting() override;

    // Shows the settings and reports the page as changed, so Apply is on from here.
    void SetupWindow() override;
    // Writes AutoStart, NoStop, ResetMode and ResetFile.
    int Apply() override;
    bool Dispatch(TMessage& message) override;

    void CmReset();
    void CmAutoStart();
    void CmNoStop();
    void CmResetFile();

    TCheckBox ResetBox;
    TCheckBox AutoStartBox;
    TCheckBox NoStopBox;
    TControl ResetFilePath;
    // What the reset file holds: how many messages, or why it cannot be used.
    TControl ResetFileSummary;
    // The reset file the page will store, taken when the page is first shown.
    char ResetFile[MAX_PATH] = {};

private:
    void Changed();
    // Asks for a MIDI file; true when one was chosen and fits the settings.
    bool ChooseResetFile();
    void ShowResetFile();

    static const TResponseTable<TPlaySetting> Responses;
};
