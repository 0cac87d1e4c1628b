// Answers every message box and keeps what it showed: with the answers a test queued in
// Answers, in order, and with OK once they run out.
#pragma once

#include "platform/window/message_box.h"

#include <deque>
#include <vector>

class RecordedBoxes {
public:
    RecordedBoxes() {
        Previous = SetMessageBoxHandler([this](const MessageBoxRequest& request) {
            Shown.push_back(request);
            if (Answers.empty())
                return IDOK;
            const int answer = Answers.front();
            Answers.pop_front();
            return answer;
        });
    }
    ~RecordedBoxes() { SetMessageBoxHandler(Previous); }
    RecordedBoxes(const RecordedBoxes&) = delete;
    RecordedBoxes& operator=(const RecordedBoxes&) = delete;

    std::vector<MessageBoxRequest> Shown;
    std::deque<int> Answers;

private:
    MessageBoxHandler Previous;
};
