// The messages about songs that could not be played and about the reset file, shown without
// holding the music up: in one box that is not modal, and only one at a time. What comes while
// the box is up joins it: two songs or more become "N 曲を演奏できませんでした", with each file
// and its reason in the details. A run of starts (the player passing over songs that cannot be
// played) holds its messages and shows them once, after the song that plays has started.
#pragma once

#include <QPointer>
#include <cstddef>
#include <string>
#include <vector>

class QMessageBox;
class QWidget;

class SongNotices {
public:
    explicit SongNotices(QWidget* owner);
    ~SongNotices();
    SongNotices(const SongNotices&) = delete;
    SongNotices& operator=(const SongNotices&) = delete;

    // A message: text, captioned caption when it is alone; aboutSong when it tells of one song
    // (caption is then the song's path). Shown now unless held.
    void Add(const std::string& text, const std::string& caption, bool aboutSong);
    // From now on messages wait for Show.
    void Hold();
    // Shows what waits, joined with the box on the screen if one is up; ends the hold.
    void Show();

    // The messages in the box on the screen (none when no box is up).
    std::size_t OnScreen() const;

private:
    struct Entry {
        std::string Text;
        std::string Caption;
        bool AboutSong;
    };

    QWidget* Owner;
    bool Holding = false;
    std::vector<Entry> Waiting;
    std::vector<Entry> Shown; // in the box that is up
    QPointer<QMessageBox> Box;
};
