// Choosing one existing file to open, for the pages that name a file in the settings. Every
// dialog goes through one replaceable function, so a test can answer it and see what was
// asked. Paths are bytes, as the rest of the program keeps them.
#pragma once

#include <functional>
#include <string>

class QWidget;

struct ChooseFileRequest {
    QWidget* Owner = nullptr;
    std::string Caption;
    // Qt's filter text: "MIDI files (*.mid *.rmi);;All files (*)".
    std::string Filter;
    // The file (or folder) the dialog opens on; empty for the current folder.
    std::string InitialPath;
};

// True with the chosen path; false when the user cancelled.
using ChooseFileHandler = std::function<bool(const ChooseFileRequest&, std::string& path)>;

bool ChooseFileToOpen(const ChooseFileRequest& request, std::string& path);

// Replaces the function that shows the dialogs; an empty handler restores the real one.
// Answers the handler that was in place.
ChooseFileHandler SetChooseFileHandler(ChooseFileHandler handler);

// The real dialog on the screen.
bool ShowChooseFileDialog(const ChooseFileRequest& request, std::string& path);
