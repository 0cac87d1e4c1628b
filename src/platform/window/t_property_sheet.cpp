/*
 * Runs a modal tabbed dialog over pages that register themselves. Pages and Containers run in
 * parallel: once the window is made, container i is the tab body of page i. The containers start
 * empty, and ShowPage creates a page's own window when its tab first comes up, so ApplyPages skips
 * pages without one. Buttons and Escape arrive through Dispatch; OK and Apply go through
 * ApplyPages, and EndSheet stores Result and stops the loop. Execute then tears the window down
 * and answers Result.
 */
#include "platform/window/t_property_sheet.h"

#include "platform/text/display_text.h"
#include "platform/window/t_property_page.h"
#include "res/settings_texts.h"
#include "res/texts.h"

#include <QDialog>
#include <QHBoxLayout>
#include <QPushButton>
#include <QTabWidget>
#include <QVBoxLayout>
#include <algorithm>

namespace {

// The sheet's window: Escape goes to the sheet's Cancel instead of ending the loop on its own.
class SheetWidget : public QDialog {
public:
    SheetWidget(QWidget* parent, TPropertySheet* owner) : QDialog(parent), Owner(owner) {}

    // Leaving out the base call keeps the window open until EndSheet calls done().
    void reject() override {
        TMessage message = CommandMessage(IDCANCEL);
        Owner->Dispatch(message);
    }

private:
    TPropertySheet* Owner;
};

// The gap around the tabs and between the buttons, and a button's size, in dialog units.
constexpr int MarginUnits = 7;
constexpr int GapUnits = 4;
constexpr int ButtonW = 50;
constexpr int ButtonH = 14;

} // namespace

TPropertySheet::TPropertySheet(TWindow* parent, const char* title, unsigned startPage)
    : TWindow(parent, title), StartPage(startPage) {}

TPropertySheet::~TPropertySheet() {
    Teardown();
}

void TPropertySheet::Teardown() {
    // Tabs going away must not bring pages up again.
    if (Tabs && IsWindow())
        Tabs->blockSignals(true);
    Destroy();
    // These point into the window just destroyed. With Containers empty too, PageContainer answers
    // null until MakeWidget runs again.
    Tabs = nullptr;
    OkButton = CancelButton = ApplyButton = nullptr;
    Containers.clear();
}

void TPropertySheet::AddPage(TPropertyPage* page) {
    // Only the pointer is kept, and the order here is the tab order. A page joining after
    // MakeWidget has no container until the next window is made.
    Pages.push_back(page);
}

void TPropertySheet::RemovePage(TPropertyPage* page) {
    const auto at = std::find(Pages.begin(), Pages.end(), page);
    if (at == Pages.end())
        return;
    const auto index = static_cast<std::size_t>(at - Pages.begin());
    Pages.erase(at);
    // Both lists must lose the same position, or later pages would find the wrong container: with
    // page 1 of 0 to 2 gone, page 2 and its container both become 1. Before the window is made
    // there is no container to drop.
    if (index < Containers.size())
        Containers.erase(Containers.begin() + static_cast<std::ptrdiff_t>(index));
}

TPropertyPage* TPropertySheet::GetPage(int index) const {
    return index >= 0 && index < GetPageCount() ? Pages[static_cast<std::size_t>(index)] : nullptr;
}

QWidget* TPropertySheet::PageContainer(const TPropertyPage* page) const {
    const auto at = std::find(Pages.begin(), Pages.end(), page);
    const auto index = static_cast<std::size_t>(at - Pages.begin());
    // An unknown page gives an index equal to Pages.size(), and Containers is never longer than
    // Pages, so it answers null.
    return index < Containers.size() ? Containers[index] : nullptr;
}

QPushButton* TPropertySheet::GetButton(int id) const {
    if (!IsWindow())
        return nullptr;
    switch (id) {
    case IDOK:
        return OkButton;
    case IDCANCEL:
        return CancelButton;
    case ID_APPLY_NOW:
        return ApplyButton;
    default:
        return nullptr;
    }
}

QWidget* TPropertySheet::MakeWidget(QWidget* parentWidget) {
    SetOwnsWidget(true);
    auto* dialog = new SheetWidget(parentWidget ? parentWidget->window() : nullptr, this);
    dialog->setWindowFlag(Qt::WindowContextHelpButtonHint, false);
    // The sheet speaks in its first page's font and sizes every tab to the largest page.
    QSize pageSize;
    if (!Pages.empty() && Pages.front()->GetTemplate())
        dialog->setFont(DialogFont(*Pages.front()->GetTemplate()));
    for (TPropertyPage* page : Pages) {
        if (const DialogTemplate* layout = page->GetTemplate()) {
            const QRect area = UnitsFor(DialogFont(*layout)).Map(0, 0, layout->W, layout->H);
            // Width and height grow separately: pages of 200 by 150 and 180 by 170 give 200 by
            // 170.
            pageSize = pageSize.expandedTo(area.size());
        }
    }
    const DialogUnits units = UnitsFor(dialog->font());
    // Not a real area: x and y carry the outer margin in pixels, width and height the gap.
    const QRect margin = units.Map(MarginUnits, MarginUnits, GapUnits, GapUnits);
    const QRect button = units.Map(0, 0, ButtonW, ButtonH);

    Tabs = new QTabWidget(dialog);
    Containers.clear();
    for (TPropertyPage* page : Pages) {
        // Made without a parent; addTab gives it to the tab widget.
        auto* container = new QWidget;
        container->setFixedSize(pageSize);
        Containers.push_back(container);
        Tabs->addTab(container, DisplayText(page->GetTabCaption()));
    }
    auto makeButton = [&](const char* label, int id) {
        auto* pushButton = new QPushButton(QString::fromUtf8(label), dialog);
        // In a QDialog an auto-default button with the focus takes over as default. Turning that
        // off keeps Enter on OK.
        pushButton->setAutoDefault(false);
        pushButton->setMinimumSize(button.size());
        pushButton->setObjectName(QString::number(id)); // as dialog templates name controls
        QObject::connect(pushButton, &QPushButton::clicked, dialog, [this, id] {
            TMessage message = CommandMessage(id);
            Dispatch(message);
        });
        return pushButton;
    };
    OkButton = makeButton(Texts::ButtonOk, IDOK);
    OkButton->setDefault(true);
    CancelButton = makeButton(Texts::ButtonCancel, IDCANCEL);
    ApplyButton = makeButton(SheetTexts::ButtonApply, ID_APPLY_NOW);
    // Stays off until a page reports a change through PageChanged.
    ApplyButton->setEnabled(false);

    auto* buttons = new QHBoxLayout;
    buttons->setSpacing(margin.width());
    buttons->addStretch();
    buttons->addWidget(OkButton);
    buttons->addWidget(CancelButton);
    buttons->addWidget(ApplyButton);
    auto* layout = new QVBoxLayout(dialog);
    layout->setContentsMargins(margin.x(), margin.y(), margin.x(), margin.y());
    layout->setSpacing(margin.height());
    layout->addWidget(Tabs);
    layout->addLayout(buttons);
    // Holds the window at the layout's preferred size, so the user cannot resize it.
    layout->setSizeConstraint(QLayout::SetFixedSize);

    // Connected only after the tabs are added: the first addTab makes tab 0 current, which would
    // otherwise bring up page 0 even when the sheet starts elsewhere.
    QObject::connect(Tabs, &QTabWidget::currentChanged, dialog,
                     [this](int index) { ShowPage(index); });
    return dialog;
}

void TPropertySheet::SetupWindow() {
    // Not the base: it would make every page at once.
    if (Pages.empty())
        return;
    // With three pages, a StartPage of 5 falls back to 0.
    const int start = StartPage < Pages.size() ? static_cast<int>(StartPage) : 0;
    // Called directly because setCurrentIndex sends no signal when start is already current, as
    // tab 0 is. For another tab the signal calls ShowPage again, which finds the window already
    // made.
    ShowPage(start);
    Tabs->setCurrentIndex(start);
}

void TPropertySheet::ShowPage(int index) {
    TPropertyPage* page = GetPage(index);
    if (!page)
        return;
    if (!page->IsWindow() && !page->Create())
        return;
    page->GetHandle()->move(0, 0);
    page->GetHandle()->show();
}

void TPropertySheet::SelectPage(int index) {
    if (Tabs && IsWindow() && GetPage(index))
        Tabs->setCurrentIndex(index);
}

int TPropertySheet::Execute() {
    // Stands unless EndSheet stores another result.
    Result = IDCANCEL;
    if (!Create())
        return -1;
    static_cast<QDialog*>(GetHandle())->exec();
    Teardown();
    return Result;
}

void TPropertySheet::EndSheet(int result) {
    Result = result;
    if (auto* dialog = static_cast<QDialog*>(GetHandle()))
        dialog->done(result);
}

void TPropertySheet::PageChanged(TPropertyPage*) {
    if (ApplyButton && IsWindow())
        ApplyButton->setEnabled(true);
}

void TPropertySheet::CancelToClose() {
    if (CancelButton && IsWindow())
        CancelButton->setText(QString::fromUtf8(SheetTexts::ButtonClose));
}

bool TPropertySheet::ApplyPages() {
    // Pages are applied in tab order up to the first refusal. If page 2 refuses, those before it
    // have already been applied, page 2 is brought up, and the Apply button keeps its state.
    for (int index = 0; index < GetPageCount(); ++index) {
        TPropertyPage* page = GetPage(index);
        if (!page->IsWindow())
            continue;
        if (page->Apply() != PSNRET_NOERROR) {
            SelectPage(index);
            return false;
        }
    }
    if (ApplyButton && IsWindow())
        ApplyButton->setEnabled(false);
    return true;
}

void TPropertySheet::CmOk() {
    if (ApplyPages())
        EndSheet(IDOK);
}

void TPropertySheet::CmCancel() {
    // Pages are not asked, and the result is IDCANCEL even if Apply succeeded earlier.
    EndSheet(IDCANCEL);
}

void TPropertySheet::CmApply() {
    ApplyPages();
}

void TPropertySheet::EvClose() {
    CmCancel();
}

bool TPropertySheet::Dispatch(TMessage& message) {
    const TCommandParams* command = CommandOf(message);
    // Other notifications may carry the same ids, so only clicks count. The sheet's own messages
    // use CommandMessage's default code, which must stay BN_CLICKED to pass here.
    if (!command || command->Code != BN_CLICKED)
        return false;
    switch (command->Id) {
    case IDOK:
        CmOk();
        return true;
    case IDCANCEL:
        CmCancel();
        return true;
    case ID_APPLY_NOW:
        CmApply();
        return true;
    default:
        return false;
    }
}
