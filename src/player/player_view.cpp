/*
 * Answers questions about the player by reading the dialog's state at the moment of the call,
 * keeping no copy. Midi is null until the dialog's SetupWindow creates it, so it is tested before
 * use, as App is, and a neutral answer stands in.
 */
#include "player/player_view.h"

#include "app/t_sonavert_app.h"
#include "midi/song_words.h"
#include "platform/shell/file_name.h"
#include "platform/text/display_text.h"
#include "platform/text/utf8.h"
#include "player/t_sonavert_dlg_client.h"
#include "sequencer/t_midi.h"
#include "songs/play_list_data.h"

#include <QWidget>

bool PlayerView::ButtonEnabled(int id) const {
    const QWidget* button = Player.ControlWidget(id);
    return button && button->isEnabled();
}

bool PlayerView::SongOpen() const {
    return Player.Midi && Player.Midi->IsOpen;
}

bool PlayerView::Paused() const {
    return SongOpen() && Player.Midi->IsPaused;
}

bool PlayerView::Playing() const {
    // Not simply the opposite of Paused: with no song open both are false.
    return SongOpen() && !Player.Midi->IsPaused;
}

bool PlayerView::RandomMode() const {
    return Player.RandomMode;
}

double PlayerView::Volume() const {
    return Player.Volume() / 100.0;
}

std::uint32_t PlayerView::SongStarts() const {
    return Player.SongStarts;
}

const char* PlayerView::SongTitle() const {
    return Player.CurrentTitle[0] ? Player.CurrentTitle : FileNamePart(Player.CurrentPath);
}

std::string PlayerView::SongFile() const {
    return Player.App ? Player.App->SongFile(Player.CurrentPath) : std::string();
}

const char* PlayerView::ListTitle() const {
    return Player.App ? Player.App->CurrentList->GetTitle() : nullptr;
}

std::string PlayerView::SongWords() const {
    const Midi::SongWords* words = Player.Midi ? Player.Midi->SongWords() : nullptr;
    if (words == nullptr)
        return {};
    // UTF-8 is judged over all the words at once, as LyricsStrip::Follow does, so both decode a
    // song alike.
    return TextBytes(
        DecodedText(Midi::WordsPlainText(*words), Utf8::IsValid(Midi::WordsBytes(*words))));
}

bool PlayerView::SongTimes(MciSongTimes& times) const {
    return Player.Midi && Player.Midi->GetTimes(times);
}

double PlayerView::Rate() const {
    return Player.Midi ? Player.Midi->Rate() : 1.0;
}

PlayerView TSonavertDlgClient::View() const {
    // The view holds a reference to the dialog, so it must not outlive it.
    return PlayerView(*this);
}
