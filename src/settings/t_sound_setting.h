// The sound-source page: where the sound goes (the built-in synthesiser, a MIDI port, or
// nowhere), the SoundFonts stacked for the synthesiser, its audio driver and device, and its
// volume. It reads the sequencer's settings when first shown. The volume is heard at once as
// the slider moves, and goes back to what it was when the sheet closes without applying it;
// Apply hands everything to the sequencer service (new SoundFonts are loaded at once) and
// writes it to the store.
#pragma once

#include "platform/mci/mci_service.h"
#include "platform/mci/sequencer_settings.h"
#include "platform/window/response_table.h"
#include "platform/window/t_combo_box.h"
#include "platform/window/t_edit.h"
#include "platform/window/t_list_box.h"
#include "platform/window/t_property_page.h"
#include "platform/window/t_slider.h"

#include <functional>
#include <string>
#include <vector>

class TSoundSetting : public TPropertyPage {
public:
    enum : int {
        IdOutput = 201,
        IdRefresh = 202,
        IdSoundFonts = 203,
        IdAdd = 204,
        IdRemove = 205,
        IdUp = 206,
        IdDown = 207,
        IdSoundFontPath = 208,
        IdDriver = 209,
        IdDevice = 210,
        IdVolume = 211,
        IdVolumeValue = 212,
        IdVolumeNote = 213,
    };
    static constexpr int ResourceId = 5;

    // service answers the sequencer service that plays; keyPath is where its settings live.
    TSoundSetting(TPropertySheet* sheet, MciServiceMaker service,
                  std::string keyPath = SequencerSettingsKeyPath);
    ~TSoundSetting() override;

    void SetupWindow() override;
    // Hands the settings to the service and stores them. When a SoundFont cannot be loaded,
    // the old ones stay (also in the store), the user is told why, and the sheet stays open.
    int Apply() override;
    bool Dispatch(TMessage& message) override;

    void CmOutput();
    void CmRefresh();
    void CmSoundFonts();
    void CmAdd();
    void CmRemove();
    void CmUp();
    void CmDown();
    void CmDriver();
    void CmDevice();
    void CmVolume();

    // Told after the volume heard has changed (the slider moved, or Cancel took it back).
    std::function<void()> VolumeMoved;

    // The volume was set from elsewhere (the media controls): the slider shows it, and it is
    // what the sheet's closing without Apply goes back to.
    void FollowVolume(unsigned percent);

    // The settings as the page shows them now.
    SequencerSettings Chosen() const;
    // The row the list shows for a SoundFont file: its name and its presets, or why it
    // cannot be used.
    static std::string RowText(const std::string& path);

    TComboBox OutputBox;
    TListBox SoundFontList;
    TControl SoundFontPath;
    TComboBox DriverBox;
    TEdit DeviceEdit;
    TSlider VolumeSlider;
    TControl VolumeValue;
    TControl VolumeNote;

private:
    void Changed();
    // Fills the output box: the synthesiser, the ports found now, the silent output; the
    // choice stays on what it was (a chosen port that is gone stays, marked so).
    void FillOutputs();
    void ShowSoundFonts(int selected);
    void ShowVolume();
    // The buttons and boxes that the output and the selection leave of use.
    void EnableControls();
    // Moves the chosen row by step (-1 up, 1 down).
    void MoveSoundFont(int step);

    MciServiceMaker Service;
    std::string KeyPath;
    SequencerSettings Stored; // as read when the page was first shown
    std::vector<std::string> SoundFonts;
    std::vector<std::string> Ports;   // the ports the output box lists, after the synthesiser
    std::string Port;                 // the chosen port; empty: not a port
    bool Silent = false;              // 出力しない
    std::vector<std::string> Drivers; // the driver box's items after 自動
    unsigned AppliedVolume = SequencerSettings::DefaultVolume;
    bool Shown = false;
    bool Ready = false; // shown, and done filling its controls

    static const TResponseTable<TSoundSetting> Responses;
};
