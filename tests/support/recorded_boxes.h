// Answers every message box with OK and keeps what it showed.
#pragma once

#include "platform/window/message_box.h"

#include <vector>

class RecordedBoxes {
public:
    RecordedBoxes() {
        Previous = SetMessageBoxHandler([this](const MessageBoxRequest& request) {
            Shown.push_back(request);
            return IDOK;
        });
    }
    ~RecordedBoxes() { SetMessageBoxHandler(Previous); }
    RecordedBoxes(const RecordedBoxes&) = delete;
    RecordedBoxes& operator=(const RecordedBoxes&) = delete;

    std::vector<MessageBoxRequest> Shown;

private:
    MessageBoxHandler Previous;
};
