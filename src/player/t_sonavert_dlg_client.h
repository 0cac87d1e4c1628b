// The player: the dialog inside the main frame. It carries out every transport command,
// decides which song plays next in Normal and Random order (asking its PlayOrder), reacts to
// the end of a song, takes a dropped play list, and composes the display text and the window
// caption. It reads the play list and the settings through the application object at each
// use, because the editor and the drop handling replace the list whole.
#pragma once

#include "app/t_sdi_dec_frame.h"
#include "platform/mci/mci_service.h"
#include "platform/text/max_path.h"
#include "platform/window/response_table.h"
#include "platform/window/t_dialog.h"
#include "player/lyrics_strip.h"
#include "player/play_order.h"
#include "player/stack.h"
#include "player/t_display_panel.h"
#include "player/t_od_button.h"

#include <cstdint>
#include <functional>
#include <memory>

class PlayerView;
class TMIDI;
class TSonavertApp;
class TSoundSetting;

class TSonavertDlgClient : public TDialog, public TFrameClient {
public:
    // Control ids of the player dialog.
    enum : int {
        IdPlayList = 101,
        IdPrev = 102,
        IdPlay = 103,
        IdNext = 104,
        IdStop = 105,
        IdPause = 106,
        IdPlayMode = 107,
        IdSetting = 108,
        IdDisplay = 200,
    };
    static constexpr int ResourceId = 2000;
    // Posted to start playing at start, once the window is on the screen.
    static constexpr unsigned WmAutoStart = WM_USER + 1;

    // The player's device plays on the sequencer service that sequencer answers.
    TSonavertDlgClient(TWindow* parent, MciServiceMaker sequencer);
    ~TSonavertDlgClient() override;

    void SetupWindow() override;
    void CleanupWindow() override;
    bool Dispatch(TMessage& message) override;
    bool HandleEvent(QEvent* event) override;

    // Runs the play-list editor; playback stops first unless NoStop is on.
    void CmPlayList();
    void CmPlay();
    void CmNext();
    void CmPrev();
    // Next or Prev pressed presses times in a row (a burst from the media controls): the
    // presses before the last move through the order exactly as the button would, without
    // opening the songs they pass; the last one plays. A Prev press the disabled button
    // would refuse is refused.
    void CmNextRepeated(int presses);
    void CmPrevRepeated(int presses);
    void CmStop();
    void CmPause();
    void CmPlayMode();
    // The song open, playing or paused, moved to position (microseconds from its start, as
    // its times are counted), or by offset from where it is; a move past the end ends it as
    // its last event would. False with no song open or one that cannot be moved.
    bool SeekTo(std::int64_t position);
    bool SeekBy(std::int64_t offset);
    // The song's tempo as a multiple of its own, kept between MciService::MinRate and
    // MaxRate; StepRate moves it by steps of RateStep. False with no song open.
    static constexpr double RateStep = 0.1;
    bool SetRate(double rate);
    bool StepRate(int steps);
    // The built-in synthesiser's volume, in percent of its own gain: the settings sheet's
    // slider and the media controls set it, and both hear of it (Change::Volume).
    unsigned Volume() const;
    void SetVolume(unsigned percent);
    // Runs the settings sheet; its pages change the settings and the strip themselves.
    void CmSetting();
    // The device's completion notice: its code, and the device it is about (not compared).
    void EvMciNotify(unsigned code, std::uint32_t deviceId);
    void EvAutoStart();
    void EvDropFiles(TDropInfo drop);
    // Stops, takes the play list at path (an .mdd file) as the current list and plays it. A
    // missing file, or one that is not a list, is told and changes nothing.
    void OpenList(const char* path);

    // The strip's text by the display mode, anew; a song with words shows them instead while
    // it plays, when DisplayLyrics is on.
    void RefreshDisplay() override;
    void SetDisplayTextColor(TColor color) override;
    void SetDisplayBkColor(TColor color) override;
    // The main window's caption: the song's title while minimised, the list's otherwise.
    void RefreshCaption() override;
    void SetButtons(bool playEnabled, bool playing);
    // A random index below n (-1: the current list's count) that is not LastIndex when there
    // are at least two songs.
    std::int32_t RandomIndex(std::int32_t n);
    // What the desktop's media controls read of the player.
    PlayerView View() const;

    TDisplayPanel Display;
    // The song's words in the strip while it plays, with DisplayLyrics on.
    LyricsStrip Lyrics;
    std::unique_ptr<TMIDI> Midi;
    TODButton ModeButton;
    TODButton PlayButton;
    TODButton NextButton;
    TODButton PauseButton;
    TODButton PrevButton;
    TODButton StopButton;
    TODButton ListButton;
    TODButton SettingButton;
    TSonavertApp* App;
    char CurrentPath[MAX_PATH] = {};
    char CurrentTitle[MAX_PATH] = {};
    std::int32_t NextIndex = -1;
    std::int32_t LastIndex = -1;
    bool RandomMode = false;
    std::unique_ptr<Stack> History;
    // Counts the songs started, so that each start can be told from the one before.
    std::uint32_t SongStarts = 0;

    // What the player tells its watcher (the desktop's media controls): the state moved
    // (a song started, paused, stopped; the mode or a button changed), or the window is
    // going away and the player with it, the song was moved to another place (a seek, or a
    // new tempo: its times are counted at the song's rate), or the volume changed.
    enum class Change { State, Closing, Seeked, Volume };
    std::function<void(Change)> Watcher;

private:
    void Tell(Change change);
    // The keys that seek and change the tempo, on the player's window.
    void InstallSeekKeys();
    // Starts the song at NextIndex and chooses the one after it; false when nothing plays.
    bool PlayCurrent();
    void SetModeCaption();
    // "Working..." with every transport button but Prev (by the history) disabled.
    void ShowBusy();

    // Chooses the songs, on NextIndex, LastIndex, RandomMode and History above.
    PlayOrder Order;
    const MciServiceMaker Sequencer;
    // AutoStart waits for the window's first paint: the first song (and the synthesiser
    // with its SoundFont, made for it) would otherwise keep the window from the screen.
    bool AutoStartPending = false;
    // The settings sheet's sound-source page while the sheet is open: a volume set from
    // elsewhere (the media controls) moves its slider.
    TSoundSetting* SoundPage = nullptr;
    static const TResponseTable<TSonavertDlgClient> Responses;
};
