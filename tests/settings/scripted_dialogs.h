// The colour and file dialogs answered by the test: each answer in turn (none left: Cancel),
// with every request kept.
#pragma once

#include "platform/window/choose_file_dialog.h"
#include "platform/window/color_dialog.h"
#include "platform/window/win_types.h"
#include "scripted_seam.h"

#include <optional>
#include <string>

// nullopt: the user cancels.
class ScriptedColors
    : public ScriptedSeam<ChooseColorRequest, std::optional<TColor>, ColorDialogHandler> {
public:
    ScriptedColors()
        : ScriptedSeam(SetColorDialogHandler, [this](ChooseColorRequest& request) {
              const std::optional<TColor> answer = Next(request, std::nullopt);
              if (UserCustomColor)
                  request.CustColors[0] = *UserCustomColor;
              if (!answer)
                  return IDCANCEL;
              request.Color = *answer;
              return IDOK;
          }) {}

    // A custom colour the user defines in every dialog.
    std::optional<TColor> UserCustomColor;
};

// nullopt: the user cancels.
class ScriptedFiles
    : public ScriptedSeam<ChooseFileRequest, std::optional<std::string>, ChooseFileHandler> {
public:
    ScriptedFiles()
        : ScriptedSeam(SetChooseFileHandler,
                       [this](const ChooseFileRequest& request, std::string& path) {
                           const std::optional<std::string> answer = Next(request, std::nullopt);
                           if (!answer)
                               return false;
                           path = *answer;
                           return true;
                       }) {}
};
