#include "player/t_sonavert_dlg_client.h"

#include "app/m_reg.h"
#include "app/t_sonavert_app.h"
#include "platform/mci/mci_notify_event.h"
#include "platform/shell/file_name.h"
#include "platform/text/display_text.h"
#include "platform/text/max_path.h"
#include "platform/text/utf8.h"
#include "platform/window/first_paint.h"
#include "platform/window/message_box.h"
#include "player/paint/display_painting.h"
#include "playlist/t_play_list_dialog.h"
#include "res/mci_texts.h"
#include "res/pictures/pictures.h"
#include "res/texts.h"
#include "sequencer/t_midi.h"
#include "settings/t_display_setting.h"
#include "settings/t_play_setting.h"
#include "settings/t_setting_sheet.h"
#include "settings/t_sonavert_about.h"
#include "settings/t_sound_setting.h"

#include <cctype>
#include <cstring>
#include <ctime>
#include <string>
#include <vector>

namespace {

using Utf8::CopyCut;

// The sequencer's completion notice reaches the window as MM_MCINOTIFY.
bool TranslateMciNotify(const QEvent* event, TMessage& message) {
    const auto* notice = static_cast<const MciNotifyEvent*>(event);
    message = TMessage{notice->Message(), TNoticeParams{notice->Code(), notice->DeviceId()}};
    return true;
}

bool IsMddFile(const char* path) {
    return UpperExtension(path) == ".MDD";
}

} // namespace

const TResponseTable<TSonavertDlgClient> TSonavertDlgClient::Responses = {
    Command<TSonavertDlgClient>(IdPlayList, &TSonavertDlgClient::CmPlayList),
    Command<TSonavertDlgClient>(IdPlay, &TSonavertDlgClient::CmPlay),
    Command<TSonavertDlgClient>(IdNext, &TSonavertDlgClient::CmNext),
    Command<TSonavertDlgClient>(IdPrev, &TSonavertDlgClient::CmPrev),
    Command<TSonavertDlgClient>(IdStop, &TSonavertDlgClient::CmStop),
    Notice<TSonavertDlgClient>(MM_MCINOTIFY, &TSonavertDlgClient::EvMciNotify),
    Message<TSonavertDlgClient>(WmAutoStart, &TSonavertDlgClient::EvAutoStart),
    Command<TSonavertDlgClient>(IdPause, &TSonavertDlgClient::CmPause),
    Command<TSonavertDlgClient>(IdPlayMode, &TSonavertDlgClient::CmPlayMode),
    Command<TSonavertDlgClient>(IdSetting, &TSonavertDlgClient::CmSetting),
    DropFiles<TSonavertDlgClient>(&TSonavertDlgClient::EvDropFiles),
};

TSonavertDlgClient::TSonavertDlgClient(TWindow* parent, MciServiceMaker sequencer)
    : TDialog(parent, ResourceId), Display(this, IdDisplay), Lyrics(Display),
      ModeButton(this, IdPlayMode, 0), PlayButton(this, IdPlay, PictureId::SymbolPlay),
      NextButton(this, IdNext, PictureId::SymbolNext),
      PauseButton(this, IdPause, PictureId::SymbolPause),
      PrevButton(this, IdPrev, PictureId::SymbolPrevious),
      StopButton(this, IdStop, PictureId::SymbolStop), ListButton(this, IdPlayList, 0),
      SettingButton(this, IdSetting, 0), App(TSonavertApp::Current()),
      History(std::make_unique<Stack>()), Order(NextIndex, LastIndex, RandomMode, *History),
      Sequencer(sequencer) {
    AddEventTranslator(MciNotifyEvent::Type(), TranslateMciNotify);
}

TSonavertDlgClient::~TSonavertDlgClient() = default;

bool TSonavertDlgClient::Dispatch(TMessage& message) {
    return Responses.Dispatch(*this, message) || TDialog::Dispatch(message);
}

void TSonavertDlgClient::SetupWindow() {
    TDialog::SetupWindow();
    DragAcceptFiles(true);
    RefreshCaption();
    History->Clear();
    Midi = std::make_unique<TMIDI>(GetHandle(), Sequencer);
    NextIndex = -1;
    LastIndex = -1;
    {
        MReg reg(SettingsKeyPath);
        RandomMode = reg.ReadNumber("Mode") != 0;
    }
    SetModeCaption();
    SetButtons(true, false);
    InstallSeekKeys();
    Display.SetDisplayText(Texts::VersionText);
    Order.Seed(static_cast<std::uint32_t>(std::time(nullptr)));
    // The synthesiser, its SoundFont and the sound output are made ready once the window is on
    // the screen, so that neither the first paint nor the first Play waits for them.
    AfterFirstPaint(GetHandle(), [this] { Midi->PrepareOutput(); });
    if (App && App->AutoStart) {
        // A window that starts hidden or minimised is not painted: it plays right away.
        const bool painted = App->nCmdShow != SW_HIDE && App->nCmdShow != SW_SHOWMINNOACTIVE;
        AutoStartPending = painted;
        if (!painted)
            PostMessage(WmAutoStart);
    }
}

bool TSonavertDlgClient::HandleEvent(QEvent* event) {
    if (AutoStartPending && event->type() == QEvent::Paint) {
        // Handled after this paint, and the flush of the window that follows it.
        AutoStartPending = false;
        PostMessage(WmAutoStart);
    }
    return TDialog::HandleEvent(event);
}

void TSonavertDlgClient::EvAutoStart() {
    if (IsWindow() && !Midi->IsOpen)
        CmPlay();
}

void TSonavertDlgClient::CleanupWindow() {
    Tell(Change::Closing);
    TDialog::CleanupWindow();
    DragAcceptFiles(false);
    if (Midi)
        Midi->Close();
    MReg reg(SettingsKeyPath);
    reg.WriteNumber("Mode", RandomMode ? 1 : 0);
}

void TSonavertDlgClient::SetButtons(bool playEnabled, bool playing) {
    PlayButton.EnableWindow(playEnabled);
    StopButton.EnableWindow(playing);
    PauseButton.EnableWindow(playing);
    PrevButton.EnableWindow(Order.CanStepBack() || playing);
    Tell(Change::State);
}

unsigned TSonavertDlgClient::Volume() const {
    return CurrentMciService(Sequencer).Volume();
}

void TSonavertDlgClient::SetVolume(unsigned percent) {
    CurrentMciService(Sequencer).SetVolume(percent);
    if (SoundPage != nullptr)
        SoundPage->FollowVolume(percent);
    Tell(Change::Volume);
}

void TSonavertDlgClient::Tell(Change change) {
    if (Watcher)
        Watcher(change);
}

void TSonavertDlgClient::SetModeCaption() {
    ModeButton.SetCaption(RandomMode ? Texts::ModeRandom : Texts::ModeNormal);
    Tell(Change::State);
}

std::int32_t TSonavertDlgClient::RandomIndex(std::int32_t n) {
    if (n == -1)
        n = static_cast<std::int32_t>(App->CurrentList->Count);
    return Order.RandomIndex(n);
}

bool TSonavertDlgClient::PlayCurrent() {
    PlayListData& list = *App->CurrentList;
    if (list.FileName[0] == '\0') {
        MessageBox(GetHandle(), Texts::SetPlayListFile, App->GetName(), MB_ICONINFORMATION);
        RefreshDisplay();
        return false;
    }
    const auto n = static_cast<std::int32_t>(list.Count);
    // A song that cannot be started is passed over, and the list goes on: a list from another
    // machine always misses a few. Their warnings wait, and come in one box that does not hold
    // the music, once the song that plays has started (or the list has ended).
    Midi->HoldNotices();
    std::vector<bool> broken(static_cast<std::size_t>(n), false);
    std::int32_t brokenCount = 0;
    bool playing = false;
    while (Order.ChooseStart(n)) { // false at the end of the list
        if (App->ResetEnabled()) {
            Midi->ResetOutput();
            Midi->SendResetFile(App->ResetFile);
        }
        CopyCut(CurrentPath, sizeof CurrentPath, list.GetPath(NextIndex));
        // CurrentPath keeps the song as the list names it; a song of a list made on Windows
        // plays from the file found for it here.
        if (Midi->PlayFile(App->SongFile(CurrentPath).c_str())) {
            playing = true;
            break;
        }
        broken[static_cast<std::size_t>(NextIndex)] = true;
        // Once every song has failed (Random order has no end of its own) the list stops.
        if (++brokenCount >= n) {
            Order.Restart();
            break;
        }
        Order.Skipped(n, broken);
    }
    if (!playing) {
        SetButtons(true, false);
        RefreshDisplay();
        Midi->ShowNotices();
        return false;
    }
    Order.Started(n);
    ++SongStarts;
    RefreshDisplay();
    SetButtons(false, true);
    RefreshCaption();
    Midi->ShowNotices();
    return true;
}

void TSonavertDlgClient::RefreshDisplay() {
    Lyrics.Stop();
    if (!Midi || !Midi->IsOpen) {
        Display.SetDisplayText(Texts::VersionText);
        return;
    }
    const char* fileName = FileNamePart(CurrentPath);
    CopyCut(CurrentTitle, sizeof CurrentTitle, Midi->GetSongTitle(Midi->FileName.get()));
    if (CurrentTitle[0] >= 'a' && CurrentTitle[0] <= 'z')
        CurrentTitle[0] = static_cast<char>(CurrentTitle[0] - 'a' + 'A');
    // Composed as text: the title may be Shift-JIS from a file made on Windows and the file
    // name UTF-8, and each must be decoded by itself.
    std::string text;
    const std::uint32_t mode =
        App->DisplayMode & (SettingData::ShowTitle | SettingData::ShowFileName);
    // A line too long for the strip cuts the title, never the file name, and shows the cut.
    const QRect strip = Display.GetHandle() ? Display.GetHandle()->contentsRect() : QRect();
    if (mode == (SettingData::ShowTitle | SettingData::ShowFileName))
        text = FitDisplayLine(CurrentTitle, std::string(" / ") + fileName, strip);
    else if (mode == SettingData::ShowTitle)
        text = FitDisplayLine(CurrentTitle, "", strip);
    else if (mode == SettingData::ShowFileName)
        text = FitDisplayLine(fileName, "", strip);
    else
        text = Texts::VersionText;
    char composed[520];
    CopyCut(composed, sizeof composed, text);
    // The words take the text's place; the strip keeps the text for when they are done.
    if (App->DisplayLyrics && Lyrics.Follow(*Midi))
        Display.KeepText(composed);
    else
        Display.SetDisplayText(composed);
}

void TSonavertDlgClient::RefreshCaption() {
    TWindow* frame = GetParentO();
    if (!frame)
        return;
    char caption[MAX_PATH];
    if (frame->IsIconic()) {
        CopyCut(caption, sizeof caption, JoinedText({CurrentTitle}));
    } else {
        // The list title (perhaps Shift-JIS from an older list) is decoded on its own and cut
        // between characters so that the blank and the bracketed name always fit.
        const std::string name = App->GetName();
        const std::string title = JoinedText({App->CurrentList->GetTitle()});
        char cut[MAX_PATH];
        CopyCut(cut, sizeof caption - name.size() - 3, title);
        CopyCut(caption, sizeof caption, JoinedText({cut, " [", name, "]"}));
    }
    frame->SetCaption(caption);
}

void TSonavertDlgClient::ShowBusy() {
    Lyrics.Stop();
    Display.SetDisplayText(Texts::Working);
    SetButtons(false, false);
}

void TSonavertDlgClient::CmPlayList() {
    if (!App->NoStop)
        CmStop();
    // The editor changes or replaces the application's list; nothing comes back from it.
    TPlayListDialog(this, TPlayListDialog::ResourceId).Execute();
    if (!Midi->IsOpen)
        SetButtons(true, false);
    if (RandomMode)
        NextIndex = RandomIndex(-1);
    RefreshCaption();
    History->Clear();
}

void TSonavertDlgClient::CmPlay() {
    ShowBusy();
    PlayCurrent();
}

void TSonavertDlgClient::CmNext() {
    ShowBusy();
    Midi->Close();
    PlayCurrent();
}

void TSonavertDlgClient::CmPrev() {
    ShowBusy();
    Order.StepBack();
    Midi->Close();
    PlayCurrent();
}

void TSonavertDlgClient::CmNextRepeated(int presses) {
    // A list without a file plays nothing: each press would only say so, once is enough.
    if (App->CurrentList->FileName[0] != '\0') {
        const auto n = static_cast<std::int32_t>(App->CurrentList->Count);
        for (int i = 1; i < presses; ++i) {
            if (Order.ChooseStart(n)) // else that press stops, and the next starts over
                Order.Started(n);
        }
    }
    CmNext();
}

void TSonavertDlgClient::CmPrevRepeated(int presses) {
    bool playing = Midi->IsOpen;
    if (App->CurrentList->FileName[0] != '\0') {
        const auto n = static_cast<std::int32_t>(App->CurrentList->Count);
        for (int i = 1; i < presses; ++i) {
            if (!Order.CanStepBack() && !playing)
                continue; // the button is disabled
            Order.StepBack();
            playing = Order.ChooseStart(n);
            if (playing)
                Order.Started(n);
        }
    }
    if (Order.CanStepBack() || playing)
        CmPrev();
}

void TSonavertDlgClient::CmStop() {
    ShowBusy();
    Midi->Close();
    Order.Restart();
    SetButtons(true, false);
    Display.SetDisplayText(Texts::VersionText);
}

void TSonavertDlgClient::CmPause() {
    Midi->Pause();
    Lyrics.Pause(Midi->IsPaused);
    Tell(Change::State);
}

void TSonavertDlgClient::CmPlayMode() {
    RandomMode = !RandomMode;
    SetModeCaption();
}

void TSonavertDlgClient::CmSetting() {
    // Made afresh on every press, so each opening starts from the settings as they are now.
    TSettingSheet sheet(this);
    TDisplaySetting display(&sheet);
    TPlaySetting play(&sheet);
    TSoundSetting sound(&sheet, Sequencer);
    // The media controls follow the slider.
    sound.VolumeMoved = [this] { Tell(Change::Volume); };
    SoundPage = &sound;
    TSonavertAbout about(&sheet);
    sheet.Execute();
    SoundPage = nullptr;
}

void TSonavertDlgClient::SetDisplayTextColor(TColor color) {
    Display.SetTextColor(color);
}

void TSonavertDlgClient::SetDisplayBkColor(TColor color) {
    Display.SetBkColor(color);
}

void TSonavertDlgClient::EvMciNotify(unsigned code, std::uint32_t) {
    if (!Midi->IsOpen)
        return; // about a device that Stop, Next or Prev closed already
    if (code == MCI_NOTIFY_FAILURE) {
        // The song cannot go on (the sound server went away): playing stops, and says why.
        const MciError error = Midi->PlayError();
        CmStop();
        Midi->ShowPlayError(error);
        return;
    }
    if (code != MCI_NOTIFY_SUCCESSFUL)
        return;
    Lyrics.Stop();
    Display.SetDisplayText(Texts::Working);
    Midi->Close();
    PlayCurrent();
}

void TSonavertDlgClient::EvDropFiles(TDropInfo drop) {
    if (drop.DragQueryFileCount() != 1) {
        MessageBox(GetHandle(), Texts::CannotDropSeveral, App->GetName(), MB_ICONWARNING);
    } else {
        char path[MAX_PATH];
        drop.DragQueryFile(0, path, sizeof path);
        if (const unsigned length = drop.DragQueryFileNameLen(0); length >= sizeof path) {
            // Cut short it would name another list; the caption shows the whole path.
            std::string whole(length + 1, '\0');
            drop.DragQueryFile(0, whole.data(), length + 1);
            MessageBox(GetHandle(), MciTexts::PathTooLong, whole.c_str(), MB_ICONWARNING);
        } else if (path[0] == '\0' || !IsMddFile(path)) {
            MessageBox(GetHandle(), Texts::DropIsNotMdd, path, MB_ICONWARNING);
        } else {
            OpenList(path);
        }
    }
    drop.DragFinish();
}

void TSonavertDlgClient::OpenList(const char* path) {
    // A path that is not a list the player can read changes nothing: the list, and the song
    // playing, go on.
    std::unique_ptr<PlayListData> list = App->ReadList(path, GetHandle());
    if (!list)
        return;
    CmStop();
    App->CurrentList = std::move(list);
    RefreshCaption();
    History->Clear();
    CmPlay();
}
