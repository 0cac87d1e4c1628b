// Answers every open and save dialog and keeps what it asked: with the paths a test queued in
// Answers, in order (nothing stands for Cancel), and with Cancel once they run out. The
// folders the dialogs remember are forgotten, so each test starts where a new run would.
#pragma once

#include "platform/window/file_dialog.h"
#include "scripted_seam.h"

#include <optional>
#include <string>

class RecordedFileDialogs
    : public ScriptedSeam<FileDialogRequest, std::optional<std::string>, FileDialogHandler> {
public:
    RecordedFileDialogs()
        : ScriptedSeam(SetFileDialogHandler, [this](const FileDialogRequest& request) {
              return Next(request, std::nullopt);
          }) {
        ForgetFileDialogFolders();
    }
};
