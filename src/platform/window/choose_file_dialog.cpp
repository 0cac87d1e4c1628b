#include "platform/window/choose_file_dialog.h"

#include "platform/text/display_text.h"
#include "platform/window/file_dialog_view.h"

#include <QFileDialog>
#include <utility>

namespace {

ChooseFileHandler& CurrentHandler() {
    static ChooseFileHandler handler;
    return handler;
}

} // namespace

bool ShowChooseFileDialog(const ChooseFileRequest& request, std::string& path) {
    // Made as the static chooser makes it (the initial path may name a file, which is then
    // selected), with the entries worded in Japanese like the other file dialogs.
    const JapaneseLocale japanese;
    QFileDialog dialog(request.Owner, DisplayText(request.Caption), PathToQt(request.InitialPath),
                       QString::fromUtf8(request.Filter.c_str()));
    dialog.setAcceptMode(QFileDialog::AcceptOpen);
    dialog.setFileMode(QFileDialog::ExistingFile);
    SpeakJapanese(dialog);
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return false;
    const QString chosen = dialog.selectedFiles().first();
    if (chosen.isEmpty())
        return false;
    path = PathFromQt(chosen);
    return true;
}

bool ChooseFileToOpen(const ChooseFileRequest& request, std::string& path) {
    const ChooseFileHandler& handler = CurrentHandler();
    return handler ? handler(request, path) : ShowChooseFileDialog(request, path);
}

ChooseFileHandler SetChooseFileHandler(ChooseFileHandler handler) {
    return std::exchange(CurrentHandler(), std::move(handler));
}
