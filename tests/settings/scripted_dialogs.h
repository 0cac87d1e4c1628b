// The colour and file dialogs answered by the test: each answer in turn (none left: Cancel),
// with every request kept.
#pragma once

#include "platform/window/choose_file_dialog.h"
#include "platform/window/color_dialog.h"
#include "platform/window/win_types.h"

#include <deque>
#include <optional>
#include <string>
#include <vector>

class ScriptedColors {
public:
    ScriptedColors() {
        Previous = SetColorDialogHandler([this](ChooseColorRequest& request) {
            Asked.push_back(request);
            if (UserCustomColor)
                request.CustColors[0] = *UserCustomColor;
            if (Answers.empty() || !Answers.front()) {
                if (!Answers.empty())
                    Answers.pop_front();
                return IDCANCEL;
            }
            request.Color = *Answers.front();
            Answers.pop_front();
            return IDOK;
        });
    }
    ~ScriptedColors() { SetColorDialogHandler(Previous); }
    ScriptedColors(const ScriptedColors&) = delete;
    ScriptedColors& operator=(const ScriptedColors&) = delete;

    // nullopt: the user cancels.
    std::deque<std::optional<TColor>> Answers;
    std::vector<ChooseColorRequest> Asked;
    // A custom colour the user defines in every dialog.
    std::optional<TColor> UserCustomColor;

private:
    ColorDialogHandler Previous;
};

class ScriptedFiles {
public:
    ScriptedFiles() {
        Previous =
            SetChooseFileHandler([this](const ChooseFileRequest& request, std::string& path) {
                Asked.push_back(request);
                if (Answers.empty())
                    return false;
                const std::optional<std::string> answer = Answers.front();
                Answers.pop_front();
                if (!answer)
                    return false;
                path = *answer;
                return true;
            });
    }
    ~ScriptedFiles() { SetChooseFileHandler(Previous); }
    ScriptedFiles(const ScriptedFiles&) = delete;
    ScriptedFiles& operator=(const ScriptedFiles&) = delete;

    std::deque<std::optional<std::string>> Answers;
    std::vector<ChooseFileRequest> Asked;

private:
    ChooseFileHandler Previous;
};
