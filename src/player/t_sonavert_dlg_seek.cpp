// The player's seek and tempo: the commands, and the keys that give them in its window
// (Left and Right: five seconds back and on; Home: the song's start; Up and Down: the tempo
// ten per cent faster and slower).
#include "player/t_sonavert_dlg_client.h"
#include "sequencer/t_midi.h"

#include <QKeySequence>
#include <QShortcut>
#include <QWidget>

#include <algorithm>
#include <cmath>

namespace {

constexpr std::int64_t KeyStep = 5'000'000; // microseconds

} // namespace

bool TSonavertDlgClient::SeekTo(std::int64_t position) {
    if (!Midi || !Midi->IsOpen)
        return false;
    if (!Midi->Seek(std::max<std::int64_t>(position, 0)))
        return false;
    Lyrics.Moved();
    // Past the end, the song's notice is on its way, and with it the next song.
    Tell(Change::Seeked);
    return true;
}

bool TSonavertDlgClient::SeekBy(std::int64_t offset) {
    MciSongTimes times;
    if (!Midi || !Midi->GetTimes(times))
        return false;
    return SeekTo(times.Position + offset);
}

bool TSonavertDlgClient::SetRate(double rate) {
    if (!Midi || !Midi->SetRate(rate))
        return false;
    Tell(Change::State);
    Tell(Change::Seeked);
    return true;
}

bool TSonavertDlgClient::StepRate(int steps) {
    if (!Midi || !Midi->IsOpen)
        return false;
    // On the steps' own grid, so that ten steps up and ten down come back to 1 exactly.
    const double rate = std::round((Midi->Rate() + steps * RateStep) / RateStep) * RateStep;
    return SetRate(std::clamp(rate, MciService::MinRate, MciService::MaxRate));
}

void TSonavertDlgClient::InstallSeekKeys() {
    QWidget* window = GetHandle();
    if (window == nullptr)
        return;
    const auto key = [window](Qt::Key code, auto action) {
        auto* shortcut = new QShortcut(QKeySequence(code), window);
        // Anywhere in the player's window, whichever button has the focus.
        shortcut->setContext(Qt::WindowShortcut);
        QObject::connect(shortcut, &QShortcut::activated, window, action);
    };
    key(Qt::Key_Left, [this] { SeekBy(-KeyStep); });
    key(Qt::Key_Right, [this] { SeekBy(KeyStep); });
    key(Qt::Key_Home, [this] { SeekTo(0); });
    key(Qt::Key_Up, [this] { StepRate(1); });
    key(Qt::Key_Down, [this] { StepRate(-1); });
}
