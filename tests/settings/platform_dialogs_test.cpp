// The real colour and file dialogs behind the seams, worked inside their own loops: what they
// open on, what they answer, and the custom colours they are given each time.
#include "files.h"
#include "platform/window/choose_file_dialog.h"
#include "platform/window/color_dialog.h"
#include "platform/window/file_dialog_view.h"
#include "platform/window/win_types.h"
#include "qt_threads.h"

#include <QApplication>
#include <QColorDialog>
#include <QFileDialog>
#include <QTimer>
#include <functional>
#include <gtest/gtest.h>

namespace {

// Runs work on the modal dialog of type D once it is open.
template <class D> void WhenOpen(const std::function<void(D*)>& work) {
    // The dialog calls in these tests block in their own event loop, so the work has to be queued
    // before the dialog is opened. A zero timer fires once that loop starts processing events. The
    // lambda copies work because WhenOpen has long returned, and its argument may be gone, by the
    // time the timer fires.
    QTimer::singleShot(0, [work] {
        auto* dialog = qobject_cast<D*>(QApplication::activeModalWidget());
        // ASSERT_NE returns from this lambda alone; the test that queued the work goes on running
        // after the failure.
        ASSERT_NE(dialog, nullptr);
        work(dialog);
        // Work that leaves the dialog open would keep the modal loop running and hang the test, so
        // the dialog is rejected here.
        if (dialog->isVisible())
            dialog->reject();
    });
}

TEST(ColorDialog, OpensOnTheColourWithTheCallersCustomColoursAndAnswersTheChoice) {
    // Qt keeps the custom colours in static storage shared by the whole process. White in slot 0
    // shows that the request's table replaces what was there, since slot 0 must read black once
    // the dialog is open.
    QColorDialog::setCustomColor(0, Qt::white); // left over from an earlier dialog
    ChooseColorRequest request;
    request.Flags = CC_RGBINIT;
    request.Color = TColor(0x123456);
    request.CustColors.fill(TColor(0));
    // TColor holds red in its lowest byte, so 0x0000FF is the QColor(255, 0, 0) expected in slot 3
    // below.
    request.CustColors[3] = TColor(0x0000FF);
    WhenOpen<QColorDialog>([](QColorDialog* dialog) {
        EXPECT_EQ(dialog->currentColor(), TColor(0x123456).ToQColor());
        EXPECT_EQ(QColorDialog::customColor(0), QColor(Qt::black));
        EXPECT_EQ(QColorDialog::customColor(3), QColor(255, 0, 0));
        EXPECT_TRUE(dialog->testOption(QColorDialog::DontUseNativeDialog));
        QColorDialog::setCustomColor(5, Qt::green); // the user adds one
        dialog->setCurrentColor(QColor(0, 0, 255));
        dialog->accept();
    });
    EXPECT_EQ(ShowColorDialog(request), IDOK);
    EXPECT_EQ(request.Color, TColor(0, 0, 255));
    EXPECT_EQ(request.CustColors[5], TColor(0, 255, 0)) << "the table as the user left it";
}

TEST(ColorDialog, CancelAnswersCancelAndKeepsTheColour) {
    ChooseColorRequest request;
    request.Flags = CC_RGBINIT;
    request.Color = TColor(0x654321);
    WhenOpen<QColorDialog>([](QColorDialog* dialog) {
        // The selection is moved off the requested colour first, so a result copied back despite
        // the cancel would show up as red.
        dialog->setCurrentColor(Qt::red);
        dialog->reject();
    });
    EXPECT_EQ(ShowColorDialog(request), IDCANCEL);
    EXPECT_EQ(request.Color, TColor(0x654321));
}

TEST(ColorDialog, TheSeamCanBeReplacedAndRestored) {
    int asked = 0;
    // The setter hands back the handler it replaces. This lambda refers to the local counter, so
    // it must be uninstalled before the test ends or a later ChooseColor would write to a dead
    // variable.
    const ColorDialogHandler previous = SetColorDialogHandler([&](ChooseColorRequest& request) {
        ++asked;
        request.Color = TColor(7);
        return IDOK;
    });
    ChooseColorRequest request;
    EXPECT_EQ(ChooseColor(request), IDOK);
    EXPECT_EQ(request.Color, TColor(7));
    EXPECT_EQ(asked, 1);
    SetColorDialogHandler(previous);
    WhenOpen<QColorDialog>([](QColorDialog* dialog) { dialog->reject(); });
    EXPECT_EQ(ChooseColor(request), IDCANCEL) << "the real dialog again";
    EXPECT_EQ(asked, 1);
}

TEST(ChooseFileDialog, OpensOnTheGivenFileAndAnswersTheChosenPathAsBytes) {
    SKIP_WHERE_QT_RUNS_ITS_OWN_THREADS();
    TempDir dir;
    const std::string current = dir.File("リセット.mid");
    const std::string other = dir.File("その他.rmi");
    WriteBytes(current, "MThd");
    WriteBytes(other, "RIFF");
    ChooseFileRequest request;
    request.Caption = "選択";
    request.Filter = "MIDI (*.mid *.rmi);;All (*)";
    request.InitialPath = current;
    WhenOpen<QFileDialog>([&](QFileDialog* dialog) {
        EXPECT_EQ(dialog->windowTitle(), "選択");
        EXPECT_EQ(dialog->directory().absolutePath(), QString::fromStdString(dir.Path()));
        EXPECT_EQ(dialog->fileMode(), QFileDialog::ExistingFile);
        EXPECT_NE(dynamic_cast<FileDialogDelegate*>(dialog->itemDelegate()), nullptr)
            << "its entries are worded in Japanese";
        // A default-constructed QLocale is the application's default locale, so this checks the
        // setting in force while the dialog is open.
        EXPECT_EQ(QLocale().language(), QLocale::Japanese);
        dialog->selectFile(QString::fromStdString(other));
        // QFileDialog makes its accept protected, while QDialog's is public. Calling through the
        // base compiles, and virtual dispatch still reaches the file dialog's own override.
        static_cast<QDialog*>(dialog)->accept(); // as the Open button does
    });
    std::string path;
    EXPECT_TRUE(ShowChooseFileDialog(request, path));
    EXPECT_EQ(path, other);
}

TEST(ChooseFileDialog, CancelAnswersFalseAndLeavesThePath) {
    SKIP_WHERE_QT_RUNS_ITS_OWN_THREADS();
    ChooseFileRequest request;
    WhenOpen<QFileDialog>([](QFileDialog* dialog) { dialog->reject(); });
    // A non-empty start value tells a path left alone from one that was cleared on cancel.
    std::string path = "unchanged";
    EXPECT_FALSE(ShowChooseFileDialog(request, path));
    EXPECT_EQ(path, "unchanged");
}

} // namespace
