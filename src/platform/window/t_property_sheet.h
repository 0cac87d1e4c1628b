// A modal tabbed dialog of property pages, with OK, Cancel and Apply below the tabs. Each
// page is made from a dialog template; its window, and so its SetupWindow, is made when its
// tab is first shown. OK and Apply hand Apply to every page that has been shown; a page may
// answer that the sheet stays open, on that page. Cancel and the close box apply nothing.
#pragma once

#include "platform/window/t_window.h"

#include <vector>

class QPushButton;
class QTabWidget;
class TPropertyPage;

// Answers of a page's Apply.
inline constexpr int PSNRET_NOERROR = 0;
inline constexpr int PSNRET_INVALID = 1;
inline constexpr int PSNRET_INVALID_NOCHANGEPAGE = 2;

// The id of the Apply button; OK and Cancel are IDOK and IDCANCEL.
inline constexpr int ID_APPLY_NOW = 0x3021;

class TPropertySheet : public TWindow {
public:
    TPropertySheet(TWindow* parent, const char* title, unsigned startPage = 0);
    ~TPropertySheet() override;

    // Runs the sheet modally over its parent; IDOK when OK closed it, IDCANCEL otherwise, -1
    // when it could not be made.
    int Execute();

    // A page reports a change: Apply is enabled until the next successful apply.
    void PageChanged(TPropertyPage* page);
    // What was applied can no longer be taken back: Cancel becomes Close.
    void CancelToClose();
    // Hands Apply to every page whose window exists, in tab order. False when a page kept
    // the sheet open; its tab is then shown.
    bool ApplyPages();

    // Brings a tab to the front (its page is made on its first showing).
    void SelectPage(int index);
    int GetPageCount() const { return static_cast<int>(Pages.size()); }
    TPropertyPage* GetPage(int index) const;
    // The OK, Cancel and Apply buttons by id, while the sheet is open.
    QPushButton* GetButton(int id) const;
    // The tab that holds page's window.
    QWidget* PageContainer(const TPropertyPage* page) const;

    virtual void CmOk();
    virtual void CmCancel();
    virtual void CmApply();
    bool Dispatch(TMessage& message) override;
    // The close box cancels.
    void EvClose() override;

    // Pages add and remove themselves as they are made and destroyed.
    void AddPage(TPropertyPage* page);
    void RemovePage(TPropertyPage* page);

protected:
    QWidget* MakeWidget(QWidget* parentWidget) override;
    // Makes the start page only; the others wait for their tabs.
    void SetupWindow() override;

private:
    void ShowPage(int index);
    void EndSheet(int result);
    // Lets the window and the pages' windows go.
    void Teardown();

    std::vector<TPropertyPage*> Pages;
    std::vector<QWidget*> Containers;
    QTabWidget* Tabs = nullptr;
    QPushButton* OkButton = nullptr;
    QPushButton* CancelButton = nullptr;
    QPushButton* ApplyButton = nullptr;
    unsigned StartPage;
    int Result = IDCANCEL;
};
