// Answers every open and save dialog and keeps what it asked: with the paths a test queued in
// Answers, in order (nothing stands for Cancel), and with Cancel once they run out.
#pragma once

#include "platform/window/file_dialog.h"

#include <deque>
#include <optional>
#include <string>
#include <vector>

class RecordedFileDialogs {
public:
    RecordedFileDialogs() {
        ForgetFileDialogFolders();
        Previous = SetFileDialogHandler([this](const FileDialogRequest& request) {
            Shown.push_back(request);
            if (Answers.empty())
                return std::optional<std::string>();
            std::optional<std::string> answer = Answers.front();
            Answers.pop_front();
            return answer;
        });
    }
    ~RecordedFileDialogs() { SetFileDialogHandler(Previous); }
    RecordedFileDialogs(const RecordedFileDialogs&) = delete;
    RecordedFileDialogs& operator=(const RecordedFileDialogs&) = delete;

    std::vector<FileDialogRequest> Shown;
    std::deque<std::optional<std::string>> Answers;

private:
    FileDialogHandler Previous;
};
