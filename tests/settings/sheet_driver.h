// Works an open property sheet as a user would: its tabs, its OK, Cancel and Apply buttons,
// and the controls of its pages, found by their ids. The sheet is modal, so a test hands the
// driver a script that runs inside the sheet's loop; whatever the script leaves open is
// cancelled so that a test never hangs.
#pragma once

#include "platform/window/t_property_sheet.h"

#include <QApplication>
#include <QCheckBox>
#include <QDialog>
#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QTimer>
#include <functional>
#include <gtest/gtest.h>

class SheetDriver {
public:
    explicit SheetDriver(QDialog* dialog) : Dialog(dialog) {}

    QDialog* Window() const { return Dialog; }
    QTabWidget* Tabs() const { return Dialog->findChild<QTabWidget*>(); }
    QPushButton* Button(int id) const {
        return Dialog->findChild<QPushButton*>(QString::number(id), Qt::FindDirectChildrenOnly);
    }
    QPushButton* Ok() const { return Button(IDOK); }
    QPushButton* Cancel() const { return Button(IDCANCEL); }
    QPushButton* Apply() const { return Button(ID_APPLY_NOW); }
    bool IsOpen() const { return Dialog->isVisible(); }

    void Select(int tab) { Tabs()->setCurrentIndex(tab); }
    int Current() const { return Tabs()->currentIndex(); }
    // The page window in tab, or null while it has not been made.
    QWidget* Page(int tab) const {
        QWidget* container = Tabs()->widget(tab);
        const auto children = container->findChildren<QWidget*>(Qt::FindDirectChildrenOnly);
        return children.isEmpty() ? nullptr : children.front();
    }
    template <class W = QWidget> W* Control(int tab, int id) const {
        QWidget* page = Page(tab);
        return page ? page->findChild<W*>(QString::number(id)) : nullptr;
    }
    QCheckBox* Box(int tab, int id) const { return Control<QCheckBox>(tab, id); }
    QString Text(int tab, int id) const { return Control<QLineEdit>(tab, id)->text(); }
    void Click(int tab, int id) { Control<QAbstractButton>(tab, id)->click(); }

private:
    QDialog* Dialog;
};

// Runs script on the sheet that open() opens, inside the sheet's loop.
inline void WithSheet(const std::function<void()>& open,
                      const std::function<void(SheetDriver&)>& script) {
    bool ran = false;
    QTimer::singleShot(0, [&] {
        auto* dialog = qobject_cast<QDialog*>(QApplication::activeModalWidget());
        ASSERT_NE(dialog, nullptr) << "no sheet opened";
        ran = true;
        SheetDriver driver(dialog);
        script(driver);
        if (dialog->isVisible()) {
            ADD_FAILURE() << "the script left the sheet open";
            dialog->reject();
        }
    });
    open();
    EXPECT_TRUE(ran);
}
