#include "platform/window/choose_file_dialog.h"

#include "platform/text/display_text.h"

#include <QFileDialog>
#include <utility>

namespace {

ChooseFileHandler& CurrentHandler() {
    static ChooseFileHandler handler;
    return handler;
}

} // namespace

bool ShowChooseFileDialog(const ChooseFileRequest& request, std::string& path) {
    const QString chosen = QFileDialog::getOpenFileName(request.Owner, DisplayText(request.Caption),
                                                        PathToQt(request.InitialPath),
                                                        QString::fromUtf8(request.Filter.c_str()));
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
