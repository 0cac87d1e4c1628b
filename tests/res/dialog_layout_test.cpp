// Every dialog template, built into widgets in the fonts the program uses (the IPA Gothic
// faces in place of the Windows ones): each static text's bounding box fits its control, no
// text runs into another control, and the controls in a group box keep below its title and
// top line.
#include "platform/window/dialog_builder.h"
#include "platform/window/fonts.h"
#include "res/dialog_template.h"
#include "res/pictures/pictures.h"

#include <QApplication>
#include <QFontMetrics>
#include <QGroupBox>
#include <QLabel>
#include <QStyle>
#include <QStyleOptionGroupBox>
#include <QWidget>
#include <gtest/gtest.h>
#include <memory>

namespace {

class DialogLayout : public testing::TestWithParam<int> {
protected:
    void SetUp() override {
        InstallFontSubstitutions();
        Dialog = FindDialogTemplate(GetParam());
        ASSERT_NE(Dialog, nullptr);
        Container = std::make_unique<QWidget>();
        Container->setFont(DialogFont(*Dialog));
        const DialogUnits units = UnitsFor(Container->font());
        Container->setFixedSize(units.Map(0, 0, Dialog->W, Dialog->H).size());
        BuildControls(
            *Dialog, Container.get(), units, [](int, unsigned) {}, IconResource);
    }

    // Where a label's text is drawn: its bounding box set in the label's contents by its
    // alignment, in the container's coordinates.
    static QRect TextBox(const QLabel* label) {
        const QRect contents = label->contentsRect();
        const QRect box =
            QFontMetrics(label->font())
                .boundingRect(contents, int(label->alignment()) | Qt::TextShowMnemonic,
                              label->text());
        return box.translated(label->pos());
    }

    static std::string Name(const QWidget* widget) {
        if (const auto* label = qobject_cast<const QLabel*>(widget))
            return label->text().toStdString();
        if (const auto* group = qobject_cast<const QGroupBox*>(widget))
            return group->title().toStdString();
        return widget->metaObject()->className();
    }

    // Frames drawn around others: an etched static without text, or a group box.
    static bool IsFrame(const QWidget* widget) {
        if (qobject_cast<const QGroupBox*>(widget))
            return true;
        const auto* label = qobject_cast<const QLabel*>(widget);
        return label && label->text().isEmpty() && label->frameShape() != QFrame::NoFrame;
    }

    QList<QWidget*> Controls() const {
        return Container->findChildren<QWidget*>(QString(), Qt::FindDirectChildrenOnly);
    }

    const DialogTemplate* Dialog = nullptr;
    std::unique_ptr<QWidget> Container;
};

TEST_P(DialogLayout, EveryStaticTextFitsItsControl) {
    for (const QLabel* label : Container->findChildren<QLabel*>()) {
        if (label->text().isEmpty())
            continue; // a frame or the icon
        const QRect box = TextBox(label);
        const QRect inside = label->contentsRect().translated(label->pos());
        EXPECT_TRUE(inside.contains(box))
            << Dialog->Id << " \"" << Name(label) << "\": text " << box.width() << "x"
            << box.height() << " in " << inside.width() << "x" << inside.height();
    }
}

TEST_P(DialogLayout, NoTextRunsIntoAnotherControl) {
    for (const QLabel* label : Container->findChildren<QLabel*>()) {
        if (label->text().isEmpty())
            continue;
        const QRect box = TextBox(label);
        for (const QWidget* other : Controls()) {
            if (other == label || IsFrame(other))
                continue;
            EXPECT_FALSE(box.intersects(other->geometry()))
                << Dialog->Id << " \"" << Name(label) << "\" runs into \"" << Name(other) << "\"";
        }
    }
}

TEST_P(DialogLayout, ControlsInAGroupBoxStayBelowItsTopLine) {
    for (QGroupBox* group : Container->findChildren<QGroupBox*>()) {
        QStyleOptionGroupBox option;
        option.initFrom(group);
        option.text = group->title();
        option.lineWidth = 1;
        option.subControls = QStyle::SC_GroupBoxFrame | QStyle::SC_GroupBoxLabel;
        const QRect contents =
            group->style()
                ->subControlRect(QStyle::CC_GroupBox, &option, QStyle::SC_GroupBoxContents, group)
                .translated(group->pos());
        const QRect frame = group->geometry();
        for (const QWidget* other : Controls()) {
            if (other == group || !frame.intersects(other->geometry()))
                continue;
            EXPECT_TRUE(contents.contains(other->geometry()))
                << Dialog->Id << " \"" << Name(other) << "\" at y " << other->y()
                << " is not inside \"" << Name(group) << "\" below y " << contents.top();
        }
    }
}

// The player, the play-list editor and the settings sheet's four pages.
INSTANTIATE_TEST_SUITE_P(Dialogs, DialogLayout, testing::Values(2000, 1, 2, 3, 4, 5),
                         [](const auto& test) { return "Dialog" + std::to_string(test.param); });

} // namespace
