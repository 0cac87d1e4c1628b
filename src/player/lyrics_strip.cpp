/*
 * Polls the sequencer's current syllable and, when it has changed, hands the display the line
 * around it, split into a sung and an unsung part. Follow decodes all the syllables once, and
 * Frame then picks from them by index. Frame uses Sequencer and Words without a null check, so the
 * timer runs only between Follow and Stop, and Pause and Moved test Sequencer first.
 */
#include "player/lyrics_strip.h"

#include "midi/song_words.h"
#include "platform/text/display_text.h"
#include "platform/text/utf8.h"
#include "player/t_display_panel.h"
#include "sequencer/t_midi.h"

#include <algorithm>

LyricsStrip::LyricsStrip(TDisplayPanel& display) : Display(display) {
    Timer.setInterval(FrameMilliseconds);
    Timer.setTimerType(Qt::PreciseTimer);
    QObject::connect(&Timer, &QTimer::timeout, [this] { Frame(); });
}

bool LyricsStrip::Follow(const TMIDI& midi) {
    Stop();
    const Midi::SongWords* words = midi.SongWords();
    if (words == nullptr)
        return false;
    const bool utf8 = Utf8::IsValid(Midi::WordsBytes(*words));
    Syllables.clear();
    Syllables.reserve(words->Syllables.size());
    for (const Midi::Syllable& syllable : words->Syllables)
        Syllables.push_back(DecodedText(syllable.Text, utf8));
    Sequencer = &midi;
    Words = words;
    Frame();
    if (!midi.IsPaused)
        Timer.start();
    return true;
}

void LyricsStrip::Stop() {
    Timer.stop();
    Sequencer = nullptr;
    Words = nullptr;
    // -2 differs from every index and from -1, so the Frame call in the next Follow draws its
    // line.
    Shown = -2;
}

void LyricsStrip::Pause(bool paused) {
    if (Sequencer == nullptr)
        return;
    if (paused) {
        Timer.stop();
        Frame(); // the syllable reached up to the pause
    } else {
        Timer.start();
    }
}

void LyricsStrip::Moved() {
    if (Sequencer != nullptr)
        Frame();
}

void LyricsStrip::Frame() {
    // A song closed meanwhile: the player gives the strip its text.
    if (Sequencer->SongWords() != Words) {
        Stop();
        return;
    }
    const int reached = Sequencer->CurrentSyllable();
    if (reached == Shown)
        return;
    Shown = reached;
    // Before the first syllable the first line waits, all of it still to sing.
    const auto at = static_cast<std::size_t>(std::max(reached, 0));
    const auto [first, last] = Midi::WordsLine(*Words, at);
    QString sung;
    QString rest;
    // With a line of syllables 4 to 7 and 5 reached, 4 and 5 go to sung, 6 and 7 to rest.
    for (std::size_t i = first; i < last; ++i)
        (reached >= 0 && i <= at ? sung : rest) += Syllables[i];
    Display.SetLyricLine(sung, rest);
}
