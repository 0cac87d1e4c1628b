#include "app/t_sonavert_app.h"

#include "app/m_reg.h"
#include "app/recovery_copy.h"
#include "app/t_sdi_dec_frame.h"
#include "platform/shell/file_attributes.h"
#include "platform/shell/file_name.h"
#include "platform/text/display_text.h"
#include "platform/text/max_path.h"
#include "platform/window/message_box.h"
#include "platform/window/window_system.h"
#include "res/mci_texts.h"
#include "res/pictures/pictures.h"
#include "res/playlist_texts.h"
#include "res/texts.h"

#include <cstring>

char StartListName[MAX_PATH] = {};
std::string TooLongStartList;

int AdjustShowCommand(int command) {
    return command == SW_HIDE || command == SW_SHOWMINNOACTIVE ? command : SW_SHOWNORMAL;
}

TSonavertApp::TSonavertApp(ClientFactory makeClient)
    : TApplication(Texts::AppName), MakeClient(std::move(makeClient)) {
    BkColor = TColor(0);
    TextColor = TColor(0);
    MReg::BeginRun();
    if (const std::string copy = TakeRecoveryNotice(); !copy.empty()) {
        const std::string text = PlayListTexts::RecoveryCopyKept + copy;
        MessageBox(nullptr, text.c_str(), Texts::AppName, MB_OK | MB_ICONINFORMATION);
    }
    if (!TooLongStartList.empty()) {
        MessageBox(nullptr, MciTexts::PathTooLong, TooLongStartList.c_str(),
                   MB_OK | MB_ICONWARNING);
        TooLongStartList.clear();
    }
    auto storedList = [] {
        MReg reg(SettingsKeyPath);
        return reg.ReadText("List");
    };
    const bool named = StartListName[0] != '\0';
    const std::string path = named ? std::string(StartListName) : storedList();
    if (!path.empty() && FileExists(path.c_str()))
        CurrentList = std::make_unique<PlayListData>(path.c_str());
    // A list named on the command line that is not there is told; a stored one is not, since
    // it may be on a drive that is not mounted now.
    else if (named)
        MessageBox(nullptr, MciTexts::FileNotFound, path.c_str(), MB_OK | MB_ICONWARNING);
    // Missing, or not a list (a song given by mistake, told by the list): the player starts
    // without one, and the stored list stays stored.
    if (!CurrentList || CurrentList->FileName[0] == '\0') {
        CurrentList = std::make_unique<PlayListData>();
        UnopenedList = named ? storedList() : path;
    }
}

std::unique_ptr<PlayListData> TSonavertApp::ReadList(const char* path, QWidget* owner) const {
    if (!FileExists(path)) {
        MessageBox(owner, MciTexts::FileNotFound, path, MB_OK | MB_ICONWARNING);
        return nullptr;
    }
    auto list = std::make_unique<PlayListData>(path);
    if (list->FileName[0] == '\0')
        return nullptr; // not a list: Load has told the user
    if (!list->Loaded) {
        MessageBox(owner, Texts::DataFileOpenFailed, path, MB_OK | MB_ICONWARNING);
        return nullptr;
    }
    return list;
}

std::string TSonavertApp::SongFile(const char* path) const {
    const std::string stored = path ? path : "";
    if (!LooksLikeWindowsPath(stored) || FileExists(stored.c_str()))
        return stored;
    MReg reg(SettingsKeyPath);
    return LocateSongFile(stored, CurrentList->FileName, ReadFolderMappings(reg));
}

TSonavertApp::~TSonavertApp() = default;

void TSonavertApp::InitMainWindow() {
    nCmdShow = AdjustShowCommand(nCmdShow);
    auto frame = std::make_unique<TSDIDecFrame>(nullptr, GetName(),
                                                MakeClient ? MakeClient() : nullptr, false);
    frame->SetFlag(wfShrinkToClient);
    frame->Attr.Style |= WS_VISIBLE | WS_CLIPCHILDREN | WS_CAPTION | WS_SYSMENU | WS_MINIMIZEBOX;
    frame->Attr.Style &= ~(WS_CHILD | WS_THICKFRAME | WS_MAXIMIZEBOX);
    frame->SetIcon(WindowIcon());
    FramePosition& position = StoredPosition;
    {
        MReg reg(SettingsKeyPath);
        ReadStartSettings(reg, position, *this);
    }
    if (position.Left != 0)
        frame->Attr.X = position.Left;
    if (position.Top != 0)
        frame->Attr.Y = position.Top;
    SetMainWindow(std::move(frame));
}

TSonavertApp* TSonavertApp::Current() {
    return dynamic_cast<TSonavertApp*>(TApplication::Current());
}

namespace {

// The player inside the main frame, when there is one.
TFrameClient* Player(TApplication& app) {
    auto* frame = dynamic_cast<TDecoratedFrame*>(app.GetMainWindow());
    return frame ? dynamic_cast<TFrameClient*>(frame->GetClientWindow()) : nullptr;
}

} // namespace

void TSonavertApp::ChangeTextColor(TColor color) {
    TextColor = color;
    if (TFrameClient* player = Player(*this))
        player->SetDisplayTextColor(color);
}

void TSonavertApp::ChangeBkColor(TColor color) {
    BkColor = color;
    if (TFrameClient* player = Player(*this))
        player->SetDisplayBkColor(color);
}

void TSonavertApp::ChangeDisplayMode(std::uint32_t mode) {
    DisplayMode = mode;
    if (TFrameClient* player = Player(*this))
        player->RefreshDisplay();
}

void TSonavertApp::ChangeDisplayLyrics(bool on) {
    DisplayLyrics = on;
    if (TFrameClient* player = Player(*this))
        player->RefreshDisplay();
}

QIcon TSonavertApp::LoadIcon(int resourceId) const {
    return IconResource(resourceId);
}

bool TSonavertApp::CanClose() {
    const bool canClose = TApplication::CanClose();
    FramePosition position = StoredPosition;
    auto* frame = dynamic_cast<TDecoratedFrame*>(GetMainWindow());
    // Where the window system keeps positions to itself, the stored one is kept as it was.
    if (frame && WindowPositionsKnown()) {
        // A frame the window system placed and that never moved has no edge of its own.
        position.Left = frame->Attr.X == CW_USEDEFAULT ? 0 : frame->Attr.X;
        position.Top = frame->Attr.Y;
    }
    MReg reg(SettingsKeyPath);
    const char* list =
        CurrentList->FileName[0] != '\0' ? CurrentList->FileName : UnopenedList.c_str();
    WriteCloseSettings(reg, position, *this, list);
    return canClose;
}
