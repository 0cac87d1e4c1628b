// Qt's own dialogs and buttons speak Japanese once the program has joined the desktop, and
// its windows name the installed desktop entry.
#include "app/desktop_integration.h"
#include "files.h"
#include "qt_threads.h"

#include <QAbstractButton>
#include <QColorDialog>
#include <QDialogButtonBox>
#include <QFileDialog>
#include <QGuiApplication>
#include <QLabel>
#include <QPushButton>
#include <QTranslator>
#include <gtest/gtest.h>
#include <memory>

namespace {

// Builds a new box on each call, because the buttons take their texts when they are created and a
// translator installed since then must show. Only the three buttons listed here can be asked for;
// button() answers null for others. The mnemonic mark is dropped, so "&Cancel" and "Cancel"
// compare equal.
QString ButtonText(QDialogButtonBox::StandardButton which) {
    QDialogButtonBox box(QDialogButtonBox::Ok | QDialogButtonBox::Cancel | QDialogButtonBox::Apply);
    return box.button(which)->text().remove(QLatin1Char('&'));
}

// The texts of every label and button of a non-native file dialog, the one Qt draws itself.
QStringList FileDialogTexts() {
    QFileDialog dialog;
    dialog.setOption(QFileDialog::DontUseNativeDialog);
    QStringList texts;
    // findChildren searches the whole tree of widgets, so labels inside nested panes are found
    // too. Mnemonic marks stay in these texts, which is why the tests look for "(&N)".
    for (const QLabel* label : dialog.findChildren<QLabel*>())
        texts << label->text();
    for (const QAbstractButton* button : dialog.findChildren<QAbstractButton*>())
        texts << button->text();
    return texts;
}

QStringList ColourDialogTexts() {
    QColorDialog dialog;
    dialog.setOption(QColorDialog::DontUseNativeDialog);
    QStringList texts;
    for (const QLabel* label : dialog.findChildren<QLabel*>())
        texts << label->text();
    return texts;
}

// Each test starts from Qt's English texts, also when the tests share one process.
class DesktopIntegration : public testing::Test {
protected:
    void TearDown() override {
        // findChildren answers a list of its own, so deleting a translator inside the loop does
        // not disturb the iteration. Each is removed from the application first, then deleted at
        // the end of the statement, which also takes it off its parent's list of children.
        for (QTranslator* translator : QCoreApplication::instance()->findChildren<QTranslator*>()) {
            QCoreApplication::removeTranslator(translator);
            std::unique_ptr<QTranslator>{translator}; // owned by the application until now
        }
    }
};

// Secures the starting point of the other tests: were the texts Japanese already, those would pass
// without the call they check.
TEST_F(DesktopIntegration, QtSpeaksEnglishUntilTheProgramJoinsTheDesktop) {
    EXPECT_EQ(ButtonText(QDialogButtonBox::Cancel), QStringLiteral("Cancel"));
    EXPECT_EQ(ButtonText(QDialogButtonBox::Apply), QStringLiteral("Apply"));
}

TEST_F(DesktopIntegration, StandardButtonsSpeakJapanese) {
    IntegrateWithDesktop();
    EXPECT_EQ(ButtonText(QDialogButtonBox::Cancel), QStringLiteral("キャンセル"));
    EXPECT_EQ(ButtonText(QDialogButtonBox::Apply), QStringLiteral("適用"));
}

TEST_F(DesktopIntegration, FileDialogSpeaksJapanese) {
    SKIP_WHERE_QT_RUNS_ITS_OWN_THREADS();
    const QStringList english = FileDialogTexts();
    // The English label must be there first, or its absence after the call would prove nothing.
    ASSERT_TRUE(english.contains(QStringLiteral("Look in:"))) << english.join('|').toStdString();
    IntegrateWithDesktop();
    const QStringList japanese = FileDialogTexts();
    EXPECT_FALSE(japanese.contains(QStringLiteral("Look in:")));
    EXPECT_TRUE(japanese.contains(QStringLiteral("ファイル名(&N):")))
        << japanese.join('|').toStdString();
    EXPECT_TRUE(japanese.contains(QStringLiteral("キャンセル")));
}

TEST_F(DesktopIntegration, ColourDialogSpeaksJapanese) {
    ASSERT_TRUE(ColourDialogTexts().contains(QStringLiteral("&Basic colors")));
    IntegrateWithDesktop();
    const QStringList japanese = ColourDialogTexts();
    EXPECT_FALSE(japanese.contains(QStringLiteral("&Basic colors")));
    EXPECT_TRUE(japanese.contains(QStringLiteral("基本カラー(&B)")))
        << japanese.join('|').toStdString();
}

TEST_F(DesktopIntegration, AFolderWithoutTheTranslationChangesNothing) {
    TempDir empty;
    // An empty folder holds no translation to load, so the call must answer false and leave the
    // button texts alone.
    EXPECT_FALSE(InstallQtTranslations(QString::fromStdString(empty.Path())));
    EXPECT_EQ(ButtonText(QDialogButtonBox::Cancel), QStringLiteral("Cancel"));
}

TEST_F(DesktopIntegration, WindowsNameTheInstalledDesktopEntry) {
    IntegrateWithDesktop();
    EXPECT_EQ(QGuiApplication::desktopFileName(), QStringLiteral("io.github.sonavert.Sonavert"));
    // The name is spelled out in both checks, so a changed constant fails here even when Qt is
    // given the same new value.
    EXPECT_STREQ(DesktopEntryName, "io.github.sonavert.Sonavert");
}

} // namespace
