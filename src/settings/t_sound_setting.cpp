/*
 * Keeps the page's choices apart from the live sound until Apply. SetupWindow reads the store into
 * Stored, takes working copies into SoundFonts, Port and Silent, and fills the controls from them.
 * The handlers edit those copies and report through Changed; Chosen lays copies and controls over
 * Stored, and Apply passes the result to the service first and the store second. Volume alone
 * skips this path: it reaches the service as the slider moves, and AppliedVolume remembers what to
 * return to.
 */
#include "settings/t_sound_setting.h"

#include "platform/mci/sound_outputs.h"
#include "platform/mci/soundfont_file.h"
#include "platform/registry/registry_key.h"
#include "platform/text/display_text.h"
#include "platform/window/choose_file_dialog.h"
#include "platform/window/message_box.h"
#include "platform/window/t_property_sheet.h"
#include "res/settings_texts.h"
#include "res/texts.h"

#include <algorithm>
#include <cstdio>
#include <utility>

const TResponseTable<TSoundSetting> TSoundSetting::Responses = {
    Notify<TSoundSetting>(IdOutput, CBN_SELCHANGE, &TSoundSetting::CmOutput),
    Command<TSoundSetting>(IdRefresh, &TSoundSetting::CmRefresh),
    Notify<TSoundSetting>(IdSoundFonts, LBN_SELCHANGE, &TSoundSetting::CmSoundFonts),
    Command<TSoundSetting>(IdAdd, &TSoundSetting::CmAdd),
    Command<TSoundSetting>(IdRemove, &TSoundSetting::CmRemove),
    Command<TSoundSetting>(IdUp, &TSoundSetting::CmUp),
    Command<TSoundSetting>(IdDown, &TSoundSetting::CmDown),
    Notify<TSoundSetting>(IdDriver, CBN_SELCHANGE, &TSoundSetting::CmDriver),
    Notify<TSoundSetting>(IdDevice, EN_CHANGE, &TSoundSetting::CmDevice),
    Notify<TSoundSetting>(IdVolume, TRBN_POSCHANGED, &TSoundSetting::CmVolume),
};

TSoundSetting::TSoundSetting(TPropertySheet* sheet, MciServiceMaker service, std::string keyPath)
    : TPropertyPage(sheet, ResourceId, SettingsTexts::SoundTab), OutputBox(this, IdOutput),
      SoundFontList(this, IdSoundFonts), SoundFontPath(this, IdSoundFontPath),
      DriverBox(this, IdDriver), DeviceEdit(this, IdDevice, RegistryKey::MaxText + 1),
      VolumeSlider(this, IdVolume), VolumeValue(this, IdVolumeValue),
      VolumeNote(this, IdVolumeNote), Service(service), KeyPath(std::move(keyPath)) {}

// A page never shown has no volume of its own to restore, hence the test of Shown. VolumeMoved can
// be called from here, so whatever it captures must outlive the page.
TSoundSetting::~TSoundSetting() {
    // A volume tried on the slider and not applied is taken back.
    if (Shown && Service != nullptr && CurrentMciService(Service).Volume() != AppliedVolume) {
        CurrentMciService(Service).SetVolume(AppliedVolume);
        if (VolumeMoved)
            VolumeMoved();
    }
}

bool TSoundSetting::Dispatch(TMessage& message) {
    return Responses.Dispatch(*this, message) || TPropertyPage::Dispatch(message);
}

// For "/fonts/Piano.sf2" the row starts with "Piano.sf2"; a path without a slash is used whole.
std::string TSoundSetting::RowText(const std::string& path) {
    const std::size_t slash = path.find_last_of('/');
    std::string row = slash == std::string::npos ? path : path.substr(slash + 1);
    // The name may be Shift-JIS: shown as text, the row is UTF-8 throughout.
    row = DisplayText(row).toStdString();
    // Looked up by the untouched path, since the converted row text may no longer match the bytes
    // of the file's name.
    const SoundFontFacts facts = SoundFontFacts::Of(path);
    switch (facts.State) {
    case SoundFontFacts::Status::Ok: {
        char count[64];
        std::snprintf(count, sizeof count, SettingsTexts::SoundFontPresets, facts.Presets);
        return row + count;
    }
    case SoundFontFacts::Status::Missing:
        return row + SettingsTexts::SoundFontMissing;
    case SoundFontFacts::Status::NotSoundFont:
        return row + SettingsTexts::SoundFontNotSoundFont;
    case SoundFontFacts::Status::Unreadable:
    default:
        return row + SettingsTexts::SoundFontUnreadable;
    }
}

void TSoundSetting::SetupWindow() {
    TPropertyPage::SetupWindow();
    Shown = true;
    Stored = SequencerSettings::Read(KeyPath);
    SoundFonts = Stored.SoundFontStack();
    Port = Stored.MidiOut;
    // A stored port wins over the silent driver, so Port and Silent are never both set; the code
    // below relies on that.
    Silent = Port.empty() && Stored.AudioDriver == SequencerSettings::SilentDriver;
    // What plays now, which a media control may have changed since the store was written.
    AppliedVolume = Service != nullptr ? CurrentMciService(Service).Volume() : Stored.Volume;
    // Needs Port and Silent set already, because it selects the matching row.
    FillOutputs();
    DriverBox.AddString(SettingsTexts::DriverAuto);
    Drivers = SoundOutputs::AudioDrivers();
    // A driver the store names that this FluidSynth lacks is kept all the same.
    if (!Stored.AudioDriver.empty() && !Silent &&
        std::find(Drivers.begin(), Drivers.end(), Stored.AudioDriver) == Drivers.end())
        Drivers.push_back(Stored.AudioDriver);
    // Row 0 is the automatic choice, so Drivers[i] sits in row i + 1: a stored driver found at
    // index 1 selects row 2. Silent output leaves the box on row 0.
    int driver = 0;
    for (std::size_t i = 0; i < Drivers.size(); ++i) {
        DriverBox.AddString(Drivers[i].c_str());
        if (!Silent && Drivers[i] == Stored.AudioDriver)
            driver = static_cast<int>(i) + 1;
    }
    DriverBox.SetSelIndex(driver);
    DeviceEdit.SetText(Stored.AudioDevice.c_str());
    VolumeSlider.SetRange(0, static_cast<int>(SequencerSettings::MaxVolume), 10);
    // Chosen reads the volume back from the slider, so starting from the volume heard keeps an
    // Apply without a move from changing it.
    VolumeSlider.SetPos(static_cast<int>(AppliedVolume));
    ShowSoundFonts(SoundFonts.empty() ? -1 : 0);
    ShowVolume();
    EnableControls();
    // Showing the page changes nothing: 適用 stays off until a control does.
    Ready = true;
}

void TSoundSetting::FillOutputs() {
    Ports = SoundOutputs::MidiPorts();
    // Worked out before the missing port is appended to Ports below, which keeps Ports in step
    // with the rows of the box.
    const bool portThere = std::find(Ports.begin(), Ports.end(), Port) != Ports.end();
    OutputBox.ClearList();
    OutputBox.AddString(SettingsTexts::OutputSynth);
    for (const std::string& name : Ports)
        OutputBox.AddString((SettingsTexts::OutputPortPrefix + name).c_str());
    if (!Port.empty() && !portThere) {
        Ports.push_back(Port);
        OutputBox.AddString(
            (SettingsTexts::OutputPortPrefix + Port + SettingsTexts::OutputPortMissing).c_str());
    }
    // Must stay the last row: CmOutput recognises the silent output by its position.
    OutputBox.AddString(SettingsTexts::OutputSilent);
    // With ports A and B the rows are synthesiser 0, A 1, B 2 and silent 3; Port "B" gives 1 + 1 =
    // 2.
    int chosen = 0;
    if (Silent)
        chosen = OutputBox.GetCount() - 1;
    else if (!Port.empty())
        chosen = 1 + static_cast<int>(std::find(Ports.begin(), Ports.end(), Port) - Ports.begin());
    OutputBox.SetSelIndex(chosen);
}

// Rebuilds every row from SoundFonts; a selected value outside the list, such as -1, leaves no row
// chosen.
void TSoundSetting::ShowSoundFonts(int selected) {
    SoundFontList.ClearList();
    for (const std::string& path : SoundFonts)
        SoundFontList.AddString(RowText(path).c_str());
    if (selected >= 0 && selected < static_cast<int>(SoundFonts.size()))
        SoundFontList.SetSel(true, selected);
    // Called directly so that the path text and the buttons match the new rows.
    CmSoundFonts();
}

void TSoundSetting::ShowVolume() {
    char text[32];
    std::snprintf(text, sizeof text, SettingsTexts::VolumePercent,
                  static_cast<unsigned>(VolumeSlider.GetPos()));
    VolumeValue.SetCaption(text);
}

void TSoundSetting::EnableControls() {
    const std::vector<int> selected = SoundFontList.GetSelIndexes();
    // -1 stands for no selection and turns all three buttons off. With three files and row 0,
    // Remove and Down are on and Up is off.
    const int row = selected.empty() ? -1 : selected.front();
    const int last = static_cast<int>(SoundFonts.size()) - 1;
    if (QWidget* remove = ControlWidget(IdRemove))
        remove->setEnabled(row >= 0);
    if (QWidget* up = ControlWidget(IdUp))
        up->setEnabled(row > 0);
    if (QWidget* down = ControlWidget(IdDown))
        down->setEnabled(row >= 0 && row < last);
    // With a MIDI port the module's own knob sets the volume; with no output the driver is
    // no matter.
    const bool port = !Port.empty();
    // Stays usable with the silent output; only a port disables it.
    VolumeSlider.EnableWindow(!port);
    VolumeNote.SetCaption(port ? SettingsTexts::VolumeForPort : "");
    DriverBox.EnableWindow(!port && !Silent);
    DeviceEdit.EnableWindow(!port && !Silent);
}

SequencerSettings TSoundSetting::Chosen() const {
    // Starting from Stored carries over the fields this page has no control for.
    SequencerSettings settings = Stored;
    settings.SoundFonts = SoundFonts;
    // The single-file field always mirrors the top of the stack, or is empty with it.
    settings.SoundFont = SoundFonts.empty() ? std::string() : SoundFonts.front();
    settings.MidiOut = Port;
    // Row 2 means Drivers[1], and row 0 gives the empty name for automatic. With a port chosen
    // neither branch runs, so the stored driver name survives.
    const int driver = DriverBox.GetSelIndex();
    if (Silent)
        settings.AudioDriver = SequencerSettings::SilentDriver;
    else if (Port.empty())
        settings.AudioDriver =
            driver > 0 && driver <= static_cast<int>(Drivers.size()) ? Drivers[driver - 1] : "";
    settings.AudioDevice = DeviceEdit.GetText();
    settings.Volume = static_cast<std::uint32_t>(VolumeSlider.GetPos());
    return settings;
}

int TSoundSetting::Apply() {
    SequencerSettings chosen = Chosen();
    MciError error = MCIERR_NONE;
    // Comes before the write, because the outcome decides which SoundFonts are stored.
    if (Service != nullptr)
        error = CurrentMciService(Service).ChangeSoundSource(chosen);
    // Only the SoundFonts fall back; output, driver, device and volume are still written as
    // chosen.
    if (error != MCIERR_NONE) {
        // What the service kept is what the store keeps.
        chosen.SoundFonts = Stored.SoundFonts;
        chosen.SoundFont = Stored.SoundFont;
    }
    if (!chosen.Write(KeyPath))
        MessageBox(GetHandle(), SettingsTexts::SoundSettingsNotSaved, Texts::AppName,
                   MB_ICONWARNING);
    // Set even after a refused SoundFont, so the destructor does not undo a volume that was
    // stored.
    AppliedVolume = chosen.Volume;
    // The list on the page keeps the user's files even when Stored went back to the old ones, so
    // the choice can be corrected and applied again.
    const std::vector<std::string> shown = SoundFonts;
    Stored = chosen;
    SoundFonts = shown;
    // An error can only come from the service, so Service is not null here.
    if (error != MCIERR_NONE) {
        char reason[512] = {};
        CurrentMciService(Service).GetErrorText(error, reason, sizeof reason);
        const std::string text = std::string(SettingsTexts::SoundFontNotChanged) + "\n" + reason;
        MessageBox(GetHandle(), text.c_str(), Texts::AppName, MB_ICONWARNING);
        return PSNRET_INVALID_NOCHANGEPAGE;
    }
    return TPropertyPage::Apply();
}

void TSoundSetting::Changed() {
    // Reports made while SetupWindow is still filling controls are dropped.
    if (!Ready)
        return;
    if (TPropertySheet* sheet = GetSheet())
        sheet->PageChanged(this);
}

void TSoundSetting::CmOutput() {
    const int chosen = OutputBox.GetSelIndex();
    Silent = chosen == OutputBox.GetCount() - 1;
    // With two ports, row 3 is the silent output and lies past Ports, so Port becomes empty, as it
    // does for row 0.
    Port = chosen > 0 && chosen <= static_cast<int>(Ports.size()) ? Ports[chosen - 1] : "";
    EnableControls();
    Changed();
}

// Leaves Port and Silent alone, so nothing is reported as changed.
void TSoundSetting::CmRefresh() {
    FillOutputs();
    EnableControls();
}

// Selecting a row is no setting, so Changed is not called.
void TSoundSetting::CmSoundFonts() {
    const std::vector<int> selected = SoundFontList.GetSelIndexes();
    if (SoundFonts.empty())
        SoundFontPath.SetCaption(SettingsTexts::SoundFontDefault);
    else if (!selected.empty())
        SoundFontPath.SetCaption(SoundFonts[static_cast<std::size_t>(selected.front())].c_str());
    else
        SoundFontPath.SetCaption("");
    EnableControls();
}

void TSoundSetting::CmAdd() {
    ChooseFileRequest request;
    request.Owner = GetHandle();
    request.Caption = SettingsTexts::SoundFontCaption;
    request.Filter = SettingsTexts::SoundFontFilter;
    request.InitialPath = SoundFonts.empty() ? "" : SoundFonts.back();
    std::string path;
    if (!ChooseFileToOpen(request, path) || path.empty())
        return;
    // Counted in bytes and refused whole, since a shortened path would name another file.
    if (path.size() > RegistryKey::MaxText) {
        MessageBox(GetHandle(), SettingsTexts::SoundFontPathTooLong, Texts::AppName,
                   MB_ICONWARNING);
        return;
    }
    const auto found = std::find(SoundFonts.begin(), SoundFonts.end(), path);
    // A file already listed is only chosen: the stack holds each file once.
    if (found == SoundFonts.end()) {
        SoundFonts.push_back(path);
        Changed();
    }
    // Searching again gives the right row both for a file just added and for one already listed.
    ShowSoundFonts(static_cast<int>(std::find(SoundFonts.begin(), SoundFonts.end(), path) -
                                    SoundFonts.begin()));
}

void TSoundSetting::CmRemove() {
    const std::vector<int> selected = SoundFontList.GetSelIndexes();
    if (selected.empty())
        return;
    const int row = selected.front();
    SoundFonts.erase(SoundFonts.begin() + row);
    // The row that moves up is chosen next: removing row 2 of three gives min(2, 1) = 1, and
    // removing the only row gives -1, no selection.
    ShowSoundFonts(std::min(row, static_cast<int>(SoundFonts.size()) - 1));
    Changed();
}

void TSoundSetting::MoveSoundFont(int step) {
    const std::vector<int> selected = SoundFontList.GetSelIndexes();
    if (selected.empty())
        return;
    const int row = selected.front();
    const int to = row + step;
    // Moving row 0 up gives -1 and stops here, so the swap stays inside the list whatever state
    // the buttons are in.
    if (to < 0 || to >= static_cast<int>(SoundFonts.size()))
        return;
    std::swap(SoundFonts[static_cast<std::size_t>(row)], SoundFonts[static_cast<std::size_t>(to)]);
    // The selection follows the moved file, so repeated presses carry it further.
    ShowSoundFonts(to);
    Changed();
}

void TSoundSetting::CmUp() {
    MoveSoundFont(-1);
}

void TSoundSetting::CmDown() {
    MoveSoundFont(1);
}

// The driver is not copied here; Chosen reads it from the box.
void TSoundSetting::CmDriver() {
    Changed();
}

void TSoundSetting::CmDevice() {
    Changed();
}

// Before the page is shown only AppliedVolume is noted, and SetupWindow sets the slider later.
// Changed is not called, as this is no edit by the user.
void TSoundSetting::FollowVolume(unsigned percent) {
    AppliedVolume = percent;
    if (!Shown)
        return;
    VolumeSlider.SetPos(static_cast<int>(percent));
    ShowVolume();
}

// AppliedVolume is left alone here, which is what lets the destructor return to it. VolumeMoved
// follows SetVolume so that a listener asking the service finds the new value.
void TSoundSetting::CmVolume() {
    ShowVolume();
    // Heard at once, so the user can judge it; stored on Apply.
    if (Service != nullptr)
        CurrentMciService(Service).SetVolume(static_cast<unsigned>(VolumeSlider.GetPos()));
    if (VolumeMoved)
        VolumeMoved();
    Changed();
}
