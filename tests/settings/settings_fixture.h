// The real player (offscreen) with its settings sheet opened through the Setting button, and
// colour and file dialogs that the test answers.
#pragma once

#include "player_fixture.h"
#include "scripted_dialogs.h"
#include "settings/t_display_setting.h"
#include "settings/t_play_setting.h"
#include "sheet_driver.h"

#include <QImage>
#include <QLineEdit>
#include <QPixmap>

class SettingsTest : public PlayerTest {
protected:
    // The tabs in their order.
    enum : int { DisplayTab = 0, PlayTab = 1, SoundTab = 2, AboutTab = 3 };

    // Presses Setting and runs script on the open sheet.
    void Settings(const std::function<void(SheetDriver&)>& script) {
        WithSheet([this] { Press(TSonavertDlgClient::IdSetting); }, script);
    }

    // The colour the sample edit shows its background in, inside its frame.
    static QColor SampleBackground(SheetDriver& sheet) {
        auto* edit = sheet.Control<QLineEdit>(DisplayTab, TDisplaySetting::IdSample);
        const QImage image = edit->grab().toImage();
        return image.pixelColor(4, image.height() / 2);
    }

    // The settings as the store holds them after the player has closed.
    std::uint32_t StoredNumber(const char* name) {
        MReg reg(SettingsKeyPath);
        return reg.ReadNumber(name);
    }
    std::string StoredText(const char* name) {
        MReg reg(SettingsKeyPath);
        return reg.ReadText(name);
    }

    ScriptedColors Colors;
    ScriptedFiles Files;
};
