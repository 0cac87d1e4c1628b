// The words of the song that plays, on the display strip: the line being sung, the part
// sung set off from the rest, moving on with each syllable. The audio thread only records
// which syllable the play has reached; this looks at it once a frame on the UI thread and has
// the strip repainted when it moved.
#pragma once

#include <QString>
#include <QTimer>

#include <vector>

class TDisplayPanel;
class TMIDI;
namespace Midi {
struct SongWords;
}

class LyricsStrip {
public:
    explicit LyricsStrip(TDisplayPanel& display);
    LyricsStrip(const LyricsStrip&) = delete;
    LyricsStrip& operator=(const LyricsStrip&) = delete;

    // Shows the words of midi's open song and follows its play; false, and nothing shown, for
    // no song or a song without words. The words are decoded as a whole: UTF-8 when all of
    // them are, else Shift-JIS.
    bool Follow(const TMIDI& midi);
    // Stops following; the strip keeps what it shows until it is given a text.
    void Stop();
    // Paused, the line stays as it is and nothing is looked at; resumed, it follows again.
    void Pause(bool paused);
    bool Following() const { return Sequencer != nullptr; }
    // The song was moved: the line at the new place at once, also while paused.
    void Moved();

    // Once a frame while the song plays.
    static constexpr int FrameMilliseconds = 16;

private:
    void Frame();

    TDisplayPanel& Display;
    const TMIDI* Sequencer = nullptr;
    const Midi::SongWords* Words = nullptr;
    std::vector<QString> Syllables; // decoded
    int Shown = -2;                 // the syllable the strip shows reached
    QTimer Timer;
};
