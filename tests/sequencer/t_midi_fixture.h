// A TMIDI on a recording stand-in of the service, with its notify window and the message
// boxes it shows recorded.
#pragma once

#include "sequencer/t_midi.h"

#include "fluid_service.h"
#include "platform/window/message_box.h"
#include "recording_mci_service.h"

#include <QWidget>
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

class TMidiFixture : public ::testing::Test {
protected:
    void SetUp() override {
        Service.Window = &Window;
        SetMciService(&Service);
        SetMessageBoxHandler([this](const MessageBoxRequest& request) {
            Boxes.push_back(request);
            return IDOK;
        });
        Midi = std::make_unique<TMIDI>(&Window, FluidService);
    }
    void TearDown() override {
        Midi.reset();
        SetMessageBoxHandler({});
        SetMciService(nullptr);
    }

    QWidget Window;
    RecordingMciService Service;
    std::vector<MessageBoxRequest> Boxes;
    std::unique_ptr<TMIDI> Midi;
};
