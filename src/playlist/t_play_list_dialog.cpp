#include "playlist/t_play_list_dialog.h"

#include "app/recovery_copy.h"
#include "app/t_sonavert_app.h"
#include "platform/shell/file_attributes.h"
#include "platform/shell/file_name.h"
#include "platform/text/max_path.h"
#include "platform/text/utf8.h"
#include "platform/window/message_box.h"
#include "platform/window/session_end.h"
#include "playlist/folder_scan.h"
#include "res/playlist_texts.h"

#include <algorithm>
#include <cstring>
#include <string>
#include <utility>

namespace {

constexpr unsigned FileDialogFlags =
    OFN_EXPLORER | OFN_FILEMUSTEXIST | OFN_HIDEREADONLY | OFN_OVERWRITEPROMPT;

bool IsMidiFile(const char* path) {
    const std::string extension = UpperExtension(path);
    return extension == ".MID" || extension == ".RMI";
}

} // namespace

const TResponseTable<TPlayListDialog> TPlayListDialog::Responses = {
    Command<TPlayListDialog>(IdAdd, &TPlayListDialog::CmAdd),
    Command<TPlayListDialog>(IdDelete, &TPlayListDialog::CmDelete),
    Command<TPlayListDialog>(IdNew, &TPlayListDialog::CmNew),
    Command<TPlayListDialog>(IdOpen, &TPlayListDialog::CmOpen),
    Command<TPlayListDialog>(IdSave, &TPlayListDialog::CmSave),
    Command<TPlayListDialog>(IdHelp, &TPlayListDialog::CmHelp),
    DropFiles<TPlayListDialog>(&TPlayListDialog::EvDropFiles),
    Command<TPlayListDialog>(IdClose, &TPlayListDialog::CmClose),
    Notify<TPlayListDialog>(IdFileList, LBN_SELCHANGE, &TPlayListDialog::UpdateButtons),
    Notify<TPlayListDialog>(IdTitle, EN_CHANGE, &TPlayListDialog::TitleChanged),
    Command<TPlayListDialog>(IdSaveAs, &TPlayListDialog::CmSaveAs),
    Command<TPlayListDialog>(IdMoveDown, &TPlayListDialog::CmMoveDown),
    Command<TPlayListDialog>(IdMoveUp, &TPlayListDialog::CmMoveUp),
};

TPlayListDialog::TPlayListDialog(TWindow* parent, int resourceId)
    : TDialog(parent, resourceId), TitleEdit(this, IdTitle, PlayListData::MaxTitle + 1),
      SaveButton(this, IdSave), DeleteButton(this, IdDelete), FileList(this, IdFileList),
      MoveDownButton(this, IdMoveDown), MoveUpButton(this, IdMoveUp), App(TSonavertApp::Current()),
      ListFileData(std::make_unique<TOpenSaveData>(FileDialogFlags, PlayListTexts::ListFileFilter,
                                                   PlayListTexts::ListFileExtension)) {}

TPlayListDialog::~TPlayListDialog() = default;

bool TPlayListDialog::Dispatch(TMessage& message) {
    return Responses.Dispatch(*this, message) || TDialog::Dispatch(message);
}

void TPlayListDialog::SetupWindow() {
    TDialog::SetupWindow();
    SaveButton.EnableWindow(false);
    DeleteButton.EnableWindow(false);
    DragAcceptFiles(true);
    ShowList();
    Modified = false;
}

void TPlayListDialog::CleanupWindow() {
    TDialog::CleanupWindow();
    DragAcceptFiles(false);
}

void TPlayListDialog::ResetView() {
    FileList.ClearList();
    TitleEdit.Clear(); // may raise TitleChanged; the next steps undo what it did
    ShownTitle[0] = '\0';
    SaveButton.EnableWindow(false);
    Modified = false;
    SetListCaption("");
}

void TPlayListDialog::ShowList() {
    ResetView();
    PlayListData& list = *App->CurrentList;
    // ShownTitle first: the change notice of the edit then finds the two equal.
    Utf8::CopyCut(ShownTitle, sizeof ShownTitle, list.GetTitle());
    TitleEdit.SetText(ShownTitle);
    for (std::uint32_t i = 0; i < list.Count; ++i)
        FileList.AddString(list.GetPath(static_cast<int>(i)));
    SetListCaption(list.FileName);
}

void TPlayListDialog::SetListCaption(const char* name) {
    const std::string_view format = PlayListTexts::CaptionFormat;
    const std::size_t at = format.find("%s");
    std::string caption(format.substr(0, at));
    caption += name ? name : "";
    caption += format.substr(at + 2);
    SetCaption(caption.c_str());
}

void TPlayListDialog::TitleChanged() {
    char text[PlayListData::MaxTitle + 1];
    TitleEdit.GetText(text, sizeof text);
    if (std::strcmp(text, ShownTitle) != 0) {
        Modified = true;
        SaveButton.EnableWindow(true);
    }
}

void TPlayListDialog::UpdateButtons() {
    const std::vector<int> selected = FileList.GetSelIndexes();
    if (selected.empty()) {
        DeleteButton.EnableWindow(false);
        MoveDownButton.EnableWindow(false);
        MoveUpButton.EnableWindow(false);
    } else if (selected.size() == 1) {
        const int i = selected.front();
        DeleteButton.EnableWindow(true);
        MoveDownButton.EnableWindow(i < FileList.GetCount() - 1);
        MoveUpButton.EnableWindow(i > 0);
    } else {
        DeleteButton.EnableWindow(true);
        MoveDownButton.EnableWindow(false);
        MoveUpButton.EnableWindow(false);
    }
}

void TPlayListDialog::CmDelete() {
    const int count = FileList.GetSelCount();
    if (count == 0)
        return;
    int indexes[PlayListData::Capacity];
    const int n = FileList.GetSelIndexes(indexes, static_cast<int>(PlayListData::Capacity));
    for (int k = 0; k < n; ++k) {
        const int j = indexes[k] - k; // the items removed so far lay before it
        FileList.DeleteString(j);
        App->CurrentList->Remove(static_cast<unsigned>(j));
    }
    Modified = true;
    SaveButton.EnableWindow(true);
}

void TPlayListDialog::MoveSelected(int step) {
    const std::vector<int> selected = FileList.GetSelIndexes();
    if (selected.empty())
        return;
    const int i = selected.front();
    const int target = i + step;
    if (target < 0 || target >= FileList.GetCount())
        return;
    char text[MAX_PATH];
    if (FileList.GetString(text, i, sizeof text) == LB_ERR || text[0] == '\0')
        return;
    FileList.DeleteString(i);
    FileList.InsertString(text, target);
    FileList.SetSel(true, target);
    App->CurrentList->Swap(i, target);
    UpdateButtons();
    Modified = true;
    SaveButton.EnableWindow(true);
}

void TPlayListDialog::CmMoveUp() {
    MoveSelected(-1);
}

void TPlayListDialog::CmMoveDown() {
    MoveSelected(+1);
}

void TPlayListDialog::MakeNewList() {
    App->CurrentList = std::make_unique<PlayListData>();
    Invalidate(true);
    ResetView();
    NewListCreated = true;
}

void TPlayListDialog::CmNew() {
    if (CanClose())
        MakeNewList();
}

void TPlayListDialog::CmOpen() {
    if (!CanClose())
        return;
    if (!GetOpenFileName(GetHandle(), *ListFileData))
        return;
    // A file that is not a list, or cannot be read, leaves the list in the editor as it is.
    std::unique_ptr<PlayListData> list = App->ReadList(ListFileData->FileName, GetHandle());
    if (!list)
        return;
    App->CurrentList = std::move(list);
    ShowList();
}

void TPlayListDialog::CmSave() {
    if (App->CurrentList->FileName[0] != '\0')
        WriteList();
    else
        CmSaveAs();
}

void TPlayListDialog::WriteList() {
    char title[PlayListData::MaxTitle + 1];
    TitleEdit.GetText(title, sizeof title);
    PlayListData& list = *App->CurrentList;
    // The songs past the 512 a list holds are still in the file: saving over it loses them,
    // which the user decides.
    if (list.SongsNotLoaded > 0) {
        std::string text = PlayListTexts::SaveLosesSongs;
        for (std::size_t at; (at = text.find("%u")) != std::string::npos;)
            text.replace(at, 2, std::to_string(list.SongsNotLoaded));
        if (MessageBox(GetHandle(), text.c_str(), App->GetName(), MB_YESNO | MB_ICONWARNING) !=
            IDYES)
            return;
    }
    list.SetTitle(title);
    // The list tells of its own failures. Only a save that worked clears the changes: after
    // a failed one Save stays on and closing still asks, so the edits are not lost unseen.
    if (list.Save()) {
        Modified = false;
        SaveButton.EnableWindow(false);
    }
}

void TPlayListDialog::CmSaveAs() {
    if (NewListCreated)
        ListFileData->FileName[0] = '\0';
    if (!GetSaveFileName(GetHandle(), *ListFileData))
        return;
    // Saved under another name, the file the list came from keeps all its songs.
    if (std::strcmp(App->CurrentList->FileName, ListFileData->FileName) != 0)
        App->CurrentList->SongsNotLoaded = 0;
    Utf8::CopyCut(App->CurrentList->FileName, sizeof App->CurrentList->FileName,
                  ListFileData->FileName);
    WriteList();
}

bool TPlayListDialog::CanClose() {
    if (!Modified)
        return true;
    // The session ends and nobody is there to answer: the edits go to a copy of their own.
    if (SessionEnding()) {
        char title[PlayListData::MaxTitle + 1];
        TitleEdit.GetText(title, sizeof title);
        WriteRecoveryCopy(*App->CurrentList, title);
        return true;
    }
    const int answer =
        MessageBox(GetHandle(), PlayListTexts::SavePrompt, PlayListTexts::SavePromptCaption,
                   MB_YESNOCANCEL | MB_ICONQUESTION);
    switch (answer) {
    case IDCANCEL:
        return false;
    case IDYES:
        CmSave(); // a cancelled save dialog does not cancel the close
        return true;
    case IDNO:
        MakeNewList(); // the whole list goes, not only the latest edits
        return true;
    default:
        return true;
    }
}

void TPlayListDialog::CmClose() {
    CloseWindow(IDCANCEL);
}

void TPlayListDialog::CmHelp() {
    MessageBox(GetHandle(), PlayListTexts::NoHelp, App->GetName(), MB_OK);
}

AddResult TPlayListDialog::AddSong(const char* path) {
    // A path no list can keep is left out, and the user told at the end; the rest go on.
    switch (PlayListData::CheckPath(path ? path : "")) {
    case PathFault::TooLong:
        ++LeftOutTooLong;
        return AddResult::Added;
    case PathFault::ControlByte:
        ++LeftOutControlByte;
        return AddResult::Added;
    case PathFault::None:
        break;
    }
    if (!App->CurrentList->Add(path)) {
        MessageBox(GetHandle(), PlayListTexts::ListFull, App->GetName(),
                   MB_OK | MB_ICONINFORMATION);
        return AddResult::ListFull;
    }
    FileList.AddString(path);
    Modified = true;
    DeleteButton.EnableWindow(true);
    SaveButton.EnableWindow(true);
    return AddResult::Added;
}

void TPlayListDialog::StartAdding() {
    LeftOutTooLong = 0;
    LeftOutControlByte = 0;
}

void TPlayListDialog::TellLeftOut() {
    if (LeftOutTooLong == 0 && LeftOutControlByte == 0)
        return;
    std::string text = PlayListTexts::LeftOut;
    text.replace(text.find("%u"), 2, std::to_string(LeftOutTooLong + LeftOutControlByte));
    for (const auto& [count, reason] :
         {std::pair{LeftOutTooLong, PlayListTexts::LeftOutTooLong},
          std::pair{LeftOutControlByte, PlayListTexts::LeftOutControlByte}}) {
        if (count == 0)
            continue;
        std::string line = reason;
        line.replace(line.find("%u"), 2, std::to_string(count));
        text += "\n" + line;
    }
    MessageBox(GetHandle(), text.c_str(), App->GetName(), MB_OK | MB_ICONWARNING);
    StartAdding();
}

void TPlayListDialog::CmAdd() {
    // Made anew each time: an empty name, and the folder where the last Add was left.
    TOpenSaveData data(FileDialogFlags, PlayListTexts::MidiFileFilter,
                       PlayListTexts::MidiFileExtension);
    StartAdding();
    if (GetOpenFileName(GetHandle(), data))
        AddSong(data.FileName);
    else if (!data.TooLongName.empty())
        AddSong(data.TooLongName.c_str());
    TellLeftOut();
}

AddResult TPlayListDialog::ScanFolder(const char* path) {
    FolderScan scan([this](const char* song) { return AddSong(song); },
                    [this](const char* folder) {
                        const std::string text = std::string(folder) + PlayListTexts::CannotAccess;
                        MessageBox(GetHandle(), text.c_str(), App->GetName(),
                                   MB_OK | MB_ICONINFORMATION);
                    });
    return scan.Scan(path);
}

void TPlayListDialog::EvDropFiles(TDropInfo drop) {
    const unsigned count = drop.DragQueryFileCount();
    AddResult result = AddResult::Added;
    StartAdding();
    for (unsigned i = 0; i < count && result != AddResult::ListFull; ++i) {
        // Taken whole: a path too long for a list is not cut into another path, and AddSong
        // counts it among those left out.
        const unsigned length = drop.DragQueryFileNameLen(i);
        if (length == 0)
            continue;
        std::string path(length + 1, '\0');
        drop.DragQueryFile(i, path.data(), length + 1);
        path.resize(length);
        const std::uint32_t attributes = GetFileAttributes(path.c_str());
        // Attributes that cannot be read have every bit set, so such a path ends as a folder
        // that cannot be listed, and the user hears of it.
        if (attributes & FILE_ATTRIBUTE_DIRECTORY)
            result = ScanFolder(path.c_str());
        else if (IsMidiFile(path.c_str()))
            result = AddSong(path.c_str());
        else
            MessageBox(GetHandle(), PlayListTexts::NotMidiFile, path.c_str(),
                       MB_OK | MB_ICONWARNING);
    }
    drop.DragFinish();
    TellLeftOut();
}
