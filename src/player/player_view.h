// What others may read of the player (the desktop's media controls): the buttons' states, the
// song's, and what the strip shows of it, through answers only, so that nothing outside the
// controller comes to lean on how it keeps them.
#pragma once

#include "platform/mci/mci.h"

#include <cstdint>
#include <string>

class TSonavertDlgClient;

class PlayerView {
public:
    explicit PlayerView(const TSonavertDlgClient& player) : Player(player) {}

    // The button with that control id is there and enabled.
    bool ButtonEnabled(int id) const;
    // A song is open: playing, or paused.
    bool SongOpen() const;
    bool Paused() const;
    bool Playing() const;
    bool RandomMode() const;
    // The built-in synthesiser's volume, 1.0 for its own gain (0 to 2).
    double Volume() const;
    // Counts the songs started, so that each start can be told from the one before.
    std::uint32_t SongStarts() const;
    // The open song's title as the strip shows it, or its file name without a title; its
    // bytes as the file holds them (perhaps Shift-JIS).
    const char* SongTitle() const;
    // The file that plays for the song (a Windows path found here), empty with no list.
    std::string SongFile() const;
    // The list's title; null with no list.
    const char* ListTitle() const;
    // The open song's words as plain text, UTF-8 (decoded as a whole, perhaps from Shift-JIS),
    // a line feed between lines and an empty line between paragraphs; empty for none.
    std::string SongWords() const;
    // The open song's length and how far it has played; false with no song timed.
    bool SongTimes(MciSongTimes& times) const;
    // The open song's tempo as a multiple of its own; 1 with none.
    double Rate() const;

private:
    const TSonavertDlgClient& Player;
};
