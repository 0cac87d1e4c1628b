#include "sequencer/song_notices.h"

#include "platform/window/message_box.h"
#include "res/texts.h"

#include <QMessageBox>

SongNotices::SongNotices(QWidget* owner) : Owner(owner) {}

SongNotices::~SongNotices() {
    // A box still up outlives its player only until its owner goes; it has nothing to tell
    // once the device is gone.
    if (Box)
        Box->deleteLater();
}

void SongNotices::Add(const std::string& text, const std::string& caption, bool aboutSong) {
    Waiting.push_back({text, caption, aboutSong});
    if (!Holding)
        Show();
}

void SongNotices::Hold() {
    Holding = true;
}

std::size_t SongNotices::OnScreen() const {
    return Box ? Shown.size() : 0;
}

void SongNotices::Show() {
    Holding = false;
    if (Waiting.empty())
        return;
    if (!Box)
        Shown.clear(); // answered: the next box starts afresh
    Shown.insert(Shown.end(), Waiting.begin(), Waiting.end());
    Waiting.clear();

    MessageBoxRequest request;
    request.Owner = Owner;
    request.Style = MB_OK | MB_ICONWARNING;
    if (Shown.size() == 1) {
        request.Text = Shown.front().Text;
        request.Caption = Shown.front().Caption;
    } else {
        // The others (the reset file's warning) keep their words; the songs are counted, and
        // each is named in the details with its reason.
        std::size_t songs = 0;
        const Entry* song = nullptr;
        for (const Entry& entry : Shown) {
            if (entry.AboutSong) {
                ++songs;
                song = &entry;
                request.Detail += entry.Caption + "\n    " + entry.Text + "\n";
                continue;
            }
            if (!request.Text.empty())
                request.Text += "\n\n";
            request.Text += entry.Text;
        }
        if (songs > 0) {
            if (!request.Text.empty())
                request.Text += "\n\n";
            request.Text += songs == 1 ? song->Caption + "\n" + song->Text
                                       : std::to_string(songs) + Texts::SongsNotPlayed;
        }
        request.Caption = Texts::AppName;
    }
    ShowModelessMessageBox(request, Box);
    if (!Box)
        Shown.clear(); // answered at once (a test's boxes)
}
