// The display settings page: the display strip's background and text colours and what the
// strip shows (the song's title, its file name, both, or neither; and a song's words while
// it plays). It works on copies taken
// when the sheet is made, shows a sample in the chosen colours, and on Apply hands all three
// to the application, which changes the strip at once.
#pragma once

#include "platform/window/ctl_color.h"
#include "platform/window/response_table.h"
#include "platform/window/t_check_box.h"
#include "platform/window/t_property_page.h"

#include <cstdint>

class TDisplaySetting : public TPropertyPage {
public:
    enum : int {
        IdSample = 101,
        IdBkColor = 102,
        IdTextColor = 103,
        IdTitleBox = 104,
        IdFileNameBox = 105,
        IdLyricsBox = 107,
    };
    static constexpr int ResourceId = 2;

    explicit TDisplaySetting(TPropertySheet* sheet);
    ~TDisplaySetting() override;

    void SetupWindow() override;
    // Hands the text colour, the background colour, the display mode and the lyrics box
    // over, changed or not, then turns the sheet's Cancel into Close.
    int Apply() override;
    bool Dispatch(TMessage& message) override;

    void CmBkColor();
    void CmTextColor();
    // The sample shows its text in the working colours.
    void EvCtlColor(TCtlColor& request);
    void CmTitleBox();
    void CmFileNameBox();
    void CmLyricsBox();

    // The sample text for the two display bits of mode.
    static const char* SampleText(std::uint32_t mode);

    TColor BkColor;
    TColor TextColor;
    TCheckBox TitleBox;
    TCheckBox FileNameBox;
    TCheckBox LyricsBox;
    TControl SampleEdit;
    // Only the title and file-name bits are ever changed; any other bit is handed back as found.
    std::uint32_t DisplayMode = 0;
    bool DisplayLyrics = true;

private:
    void UpdateSample();
    void ChooseColorFor(TColor& color);
    void FollowBox(TCheckBox& box, std::uint32_t bit);

    static const TResponseTable<TDisplaySetting> Responses;
};
