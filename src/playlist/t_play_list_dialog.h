// The play-list editor: a modal dialog that names the current play list, reorders, deletes
// and adds its songs, starts a new list, opens a list file and saves to one. It works on the
// application's current list in place; New and Open replace that list whole. Nothing is handed
// back when it closes: the player reads the application's list anew.
#pragma once

#include "platform/text/max_path.h"
#include "platform/window/file_dialog.h"
#include "platform/window/response_table.h"
#include "platform/window/t_control.h"
#include "platform/window/t_dialog.h"
#include "platform/window/t_edit.h"
#include "platform/window/t_list_box.h"
#include "playlist/add_result.h"

#include <memory>

class TSonavertApp;

class TPlayListDialog : public TDialog {
public:
    enum : int {
        IdFileList = 101,
        IdNew = 102,
        IdOpen = 103,
        IdTitle = 104,
        IdSave = 105,
        IdAdd = 106,
        IdDelete = 107,
        IdSaveAs = 108,
        IdMoveUp = 109,
        IdMoveDown = 110,
        IdClose = 2,
        IdHelp = 9,
    };
    static constexpr int ResourceId = 1;

    TPlayListDialog(TWindow* parent, int resourceId = ResourceId);
    ~TPlayListDialog() override;

    void SetupWindow() override;
    bool Dispatch(TMessage& message) override;
    bool CanClose() override;
    void CleanupWindow() override;

    void CmAdd();
    void CmDelete();
    void CmNew();
    void CmOpen();
    void CmSave();
    void CmSaveAs();
    void CmHelp();
    void CmClose();
    void CmMoveUp();
    void CmMoveDown();
    void EvDropFiles(TDropInfo drop);
    void UpdateButtons();
    void TitleChanged();

    void ResetView();
    void ShowList();
    void SetListCaption(const char* name);
    void MakeNewList();
    void WriteList();
    AddResult AddSong(const char* path);
    AddResult ScanFolder(const char* path);

    TEdit TitleEdit;
    TButton SaveButton;
    TButton DeleteButton;
    TListBox FileList;
    TButton MoveDownButton;
    TButton MoveUpButton;
    bool Modified = false;
    bool NewListCreated = false;
    char ShownTitle[MAX_PATH] = {};
    TSonavertApp* App;
    // Shared by Open and Save as for the life of the dialog; the name picked stays offered.
    std::unique_ptr<TOpenSaveData> ListFileData;

private:
    // Moves the first selected item one place by step (-1 up, +1 down).
    void MoveSelected(int step);
    // Paths that AddSong left out during one Add or drop, by why; told once at its end.
    void StartAdding();
    void TellLeftOut();

    unsigned LeftOutTooLong = 0;
    unsigned LeftOutControlByte = 0;

    static const TResponseTable<TPlayListDialog> Responses;
};
