#include "platform/window/t_application.h"

#include "platform/window/t_window.h"

#include <QApplication>
#include <QIcon>

namespace {
TApplication* CurrentApplication = nullptr;
}

TApplication::TApplication(const char* name) : nCmdShow(SW_SHOWNORMAL), Name(name ? name : "") {
    CurrentApplication = this;
    // The loop ends when the main window is gone, not when the last window closes: a modal
    // dialog that closes while the main window is hidden must not end the program.
    QApplication::setQuitOnLastWindowClosed(false);
}

TApplication::~TApplication() {
    MainWindow.reset();
    if (CurrentApplication == this)
        CurrentApplication = nullptr;
}

TApplication* TApplication::Current() {
    return CurrentApplication;
}

void TApplication::InitMainWindow() {}

QIcon TApplication::LoadIcon(int) const {
    return QIcon();
}

bool TApplication::CanClose() {
    return !MainWindow || MainWindow->CanClose();
}

int TApplication::Run() {
    InitMainWindow();
    if (!MainWindow || !MainWindow->Create())
        return -1;
    MainWindow->ShowWindow(nCmdShow);
    Running = true;
    const int status = QApplication::exec();
    Running = false;
    MainWindow->Destroy();
    return status;
}

void TApplication::Quit(int status) {
    QApplication::exit(status);
}

void TApplication::SetMainWindow(std::unique_ptr<TWindow> window) {
    MainWindow = std::move(window);
}
