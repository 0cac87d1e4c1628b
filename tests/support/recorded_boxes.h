// Answers every message box and keeps what it showed: with the answers a test queued in
// Answers, in order, and with OK once they run out.
#pragma once

#include "platform/window/message_box.h"
#include "scripted_seam.h"

class RecordedBoxes : public ScriptedSeam<MessageBoxRequest, int, MessageBoxHandler> {
public:
    RecordedBoxes()
        : ScriptedSeam(SetMessageBoxHandler,
                       [this](const MessageBoxRequest& request) { return Next(request, IDOK); }) {}
};
