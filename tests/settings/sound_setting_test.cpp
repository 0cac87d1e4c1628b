// The sound-source page through the real sheet: what it shows of the stored settings, the
// SoundFont list and its buttons, the output, the driver and device, the volume heard at once
// and taken back on Cancel, what OK and Apply hand to the sequencer service and store, a
// SoundFont the service cannot load, the MIDI ports of a JACK server, and all of it by keys.
#include "jack_server.h"
#include "platform/mci/sequencer_settings.h"
#include "platform/registry/registry_key.h"
#include "qt_threads.h"
#include "res/settings_texts.h"
#include "settings/t_sound_setting.h"
#include "settings_fixture.h"
#include "sf2_builder.h"

#include <QComboBox>
#include <QLabel>
#include <QListWidget>
#include <QSlider>
#include <QTest>

namespace {

using Page = TSoundSetting;

// SetUp writes three files and a known set of settings, and a test then opens the real sheet and
// compares what the page shows, what the store holds and which calls the service received.
// Settings flow from the store into the page when it is made, and from the page to the service and
// the store on OK or Apply. The volume is the exception: it reaches the service while the slider
// moves and is put back on Cancel. Anything a test needs in the store, or queued as a file answer
// or a service result, must be in place before the step that uses it.
class SoundSettingTest : public SettingsTest {
protected:
    void SetUp() override {
        SettingsTest::SetUp();
        Piano = Dir.File("ピアノ.sf2");
        // The number of entries matters to the row texts: two here give "プリセット 2 個", the single
        // one in Organ gives "プリセット 1 個".
        WriteBytes(Piano, Sf2::SoundFont({{0, 100, "Piano"}, {1, 50, "Bright"}}));
        Organ = Dir.File("オルガン.sf2");
        WriteBytes(Organ, Sf2::SoundFont({{16, 80, "Organ"}}));
        Broken = Dir.File("broken.sf2");
        // The file exists and begins as RIFF, but its form is WAVE, so the page has to look past
        // the first four bytes to tell it from a SoundFont.
        WriteBytes(Broken, "RIFF....WAVEfmt ");
        // Each test starts from these, whatever the one before it stored.
        Store([&](SequencerSettings& s) {
            // Assigning a default object first also clears fields not set below, such as a MidiOut
            // stored by another test.
            s = SequencerSettings();
            s.SoundFonts = {Piano, Organ};
            s.AudioDriver = "alsa";
            s.AudioDevice = "null";
            s.Volume = 80;
        });
        // The service keeps its own volume apart from the stored one; starting both at 80 makes a
        // later difference the work of the page.
        Service.CurrentVolume = 80;
    }

    // Reads the whole record, changes it and writes it back, so a test can alter one field and
    // keep the rest of what SetUp stored. A failed write ends this helper, not the calling test.
    static void Store(const std::function<void(SequencerSettings&)>& change) {
        SequencerSettings settings = SequencerSettings::Read(SequencerSettingsKeyPath);
        change(settings);
        ASSERT_TRUE(settings.Write(SequencerSettingsKeyPath));
    }
    // Reads the store anew on each call, so a check inside a script sees what Apply has just
    // written while the sheet is still open.
    static SequencerSettings Stored() { return SequencerSettings::Read(SequencerSettingsKeyPath); }

    // Gives the rows top first as the list shows them, so comparing the result checks the order of
    // the stack as well as its texts.
    static QStringList Rows(SheetDriver& sheet) {
        QStringList rows;
        auto* list = sheet.Control<QListWidget>(SoundTab, Page::IdSoundFonts);
        for (int i = 0; i < list->count(); ++i)
            rows << list->item(i)->text();
        return rows;
    }
    // Returns all items, whichever is chosen. The output box can hold ports between its first and
    // last items, so the tests use front, back or contains on it instead of fixed positions.
    static QStringList Items(SheetDriver& sheet, int id) {
        QStringList items;
        auto* box = sheet.Control<QComboBox>(SoundTab, id);
        for (int i = 0; i < box->count(); ++i)
            items << box->itemText(i);
        return items;
    }
    static QString Label(SheetDriver& sheet, int id) {
        return sheet.Control<QLabel>(SoundTab, id)->text();
    }
    static void SelectRow(SheetDriver& sheet, int row) {
        auto* list = sheet.Control<QListWidget>(SoundTab, Page::IdSoundFonts);
        list->setCurrentRow(row);
    }
    // Chooses item of a combo box as the user's click on it would.
    static void Choose(SheetDriver& sheet, int id, int item) {
        auto* box = sheet.Control<QComboBox>(SoundTab, id);
        box->setCurrentIndex(item);
        // Qt sends activated for a user's choice but not for setCurrentIndex, so it is emitted by
        // hand; a slot connected to it would otherwise not run.
        emit box->activated(item);
    }
    // Presses Alt and key on widget. A button's mnemonic clicks it a moment later, as a click
    // shows: handles events until done() holds, for ten seconds at most.
    static bool AltKey(QWidget* widget, Qt::Key key, const std::function<bool()>& done) {
        QTest::keyClick(widget, key, Qt::AltModifier);
        // The condition is tested before each wait, so one that already holds costs no delay; 1000
        // waits of 10 ms make up the ten seconds.
        for (int i = 0; i < 1000 && !done(); ++i)
            QTest::qWait(10);
        return done();
    }
    // Keeps the calls in the order they were made and drops those that concern neither the sound
    // source nor the volume, such as the ones that play songs.
    std::vector<std::string> SoundSourceCalls() {
        std::vector<std::string> calls;
        for (const std::string& call : Service.Take()) {
            // rfind with position 0 can match at the very start alone, so this is a prefix test:
            // "volume 150" passes, a call with the word further on does not.
            if (call.rfind("soundsource", 0) == 0 || call.rfind("volume", 0) == 0)
                calls.push_back(call);
        }
        return calls;
    }

    std::string Piano, Organ, Broken;
};

TEST_F(SoundSettingTest, ThePageShowsTheStoredSettingsAndShowingItChangesNothing) {
    Store([&](SequencerSettings& s) {
        // Three unusable entries join the two good ones: wrong contents, a path with no file, and
        // a directory, which the page lists under the last part of its path.
        s.SoundFonts = {Piano, Organ, Broken, Dir.File("無い.sf2"), Dir.Path()};
    });
    MakeList(1);
    Start();
    Settings([&](SheetDriver& sheet) {
        sheet.Select(SoundTab);
        EXPECT_FALSE(sheet.Apply()->isEnabled());
        EXPECT_EQ(
            Rows(sheet),
            QStringList({"ピアノ.sf2 (プリセット 2 個)", "オルガン.sf2 (プリセット 1 個)",
                         "broken.sf2 (SoundFont ではありません)", "無い.sf2 (ファイルがありません)",
                         QString::fromStdString(Dir.Path().substr(Dir.Path().rfind('/') + 1)) +
                             " (SoundFont ではありません)"}));
        // No row has been selected by the test yet, so this also shows that the page opens with
        // its first row current.
        EXPECT_EQ(Label(sheet, Page::IdSoundFontPath), QString::fromStdString(Piano));
        SelectRow(sheet, 2);
        EXPECT_EQ(Label(sheet, Page::IdSoundFontPath), QString::fromStdString(Broken));
        const QStringList outputs = Items(sheet, Page::IdOutput);
        EXPECT_EQ(outputs.front(), "内蔵シンセサイザー (FluidSynth)");
        EXPECT_EQ(outputs.back(), "出力しない");
        EXPECT_EQ(sheet.Control<QComboBox>(SoundTab, Page::IdOutput)->currentIndex(), 0);
        auto* driver = sheet.Control<QComboBox>(SoundTab, Page::IdDriver);
        EXPECT_EQ(driver->itemText(0), "自動");
        EXPECT_EQ(driver->currentText(), "alsa");
        EXPECT_TRUE(Items(sheet, Page::IdDriver).contains("file"));
        EXPECT_EQ(sheet.Text(SoundTab, Page::IdDevice), "null");
        EXPECT_EQ(sheet.Control<QSlider>(SoundTab, Page::IdVolume)->value(), 80);
        EXPECT_EQ(sheet.Control<QSlider>(SoundTab, Page::IdVolume)->maximum(), 200);
        EXPECT_EQ(Label(sheet, Page::IdVolumeValue), "80 %");
        EXPECT_TRUE(Label(sheet, Page::IdVolumeNote).isEmpty());
        // Checked again because a row has been selected since: moving through the list must not
        // count as a change to apply.
        EXPECT_FALSE(sheet.Apply()->isEnabled()) << "nothing changed yet";
        sheet.Ok()->click();
    });
    // OK hands the page over as it was shown, and stores it as it was.
    EXPECT_EQ(SoundSourceCalls(),
              std::vector<std::string>({"soundsource ピアノ.sf2,オルガン.sf2,broken.sf2,無い.sf2," +
                                        Dir.Path().substr(Dir.Path().rfind('/') + 1) +
                                        " driver=alsa device=null port= volume=80"}));
    // Entries that cannot be used stay in the store; OK does not weed them out.
    EXPECT_EQ(Stored().SoundFonts.size(), 5u);
}

TEST_F(SoundSettingTest, OkWithoutShowingThePageHandsNothingOver) {
    MakeList(1);
    Start();
    // The sound page is never made here, so it has nothing to hand over. In the test above,
    // showing the page was enough for OK to send one call.
    Settings([&](SheetDriver& sheet) { sheet.Ok()->click(); });
    EXPECT_TRUE(SoundSourceCalls().empty());
    EXPECT_EQ(Stored().SoundFonts, std::vector<std::string>({Piano, Organ}));
}

TEST_F(SoundSettingTest, TheListsButtonsAddRemoveAndMoveAndOkStoresTheStackTopFirst) {
    const std::string strings = Dir.File("弦.sf2");
    WriteBytes(strings, Sf2::SoundFont({{48, 60, "Strings"}}));
    MakeList(1);
    Start();
    // The answers are used up in order: the first Add gets the new file, the second gets Piano,
    // which is listed already.
    Files.Answers = {strings, Piano};
    Settings([&](SheetDriver& sheet) {
        sheet.Select(SoundTab);
        auto* up = sheet.Control<QPushButton>(SoundTab, Page::IdUp);
        auto* down = sheet.Control<QPushButton>(SoundTab, Page::IdDown);
        EXPECT_FALSE(up->isEnabled()) << "the first row goes no higher";
        EXPECT_TRUE(down->isEnabled());
        sheet.Click(SoundTab, Page::IdAdd);
        // Stops the script before Shown[0] is read if no file dialog came up.
        ASSERT_EQ(Files.Shown.size(), 1u);
        EXPECT_EQ(Files.Shown[0].Caption, "SoundFont の追加");
        EXPECT_EQ(Rows(sheet).back(), "弦.sf2 (プリセット 1 個)");
        EXPECT_TRUE(sheet.Apply()->isEnabled());
        EXPECT_FALSE(down->isEnabled()) << "the added row is chosen, and it is the last";
        // The new row starts at index 2, so two presses take it to 1 and then 0. Nothing is
        // selected in between, which means the selection has to travel with the row.
        sheet.Click(SoundTab, Page::IdUp);
        sheet.Click(SoundTab, Page::IdUp);
        EXPECT_EQ(Rows(sheet).front(), "弦.sf2 (プリセット 1 個)");
        EXPECT_FALSE(up->isEnabled());
        // A file listed already is chosen, not listed twice.
        sheet.Click(SoundTab, Page::IdAdd);
        EXPECT_EQ(Rows(sheet).size(), 3);
        // The rows are now 弦, ピアノ, オルガン, so row 2 is Organ, and removing it leaves the pair that
        // Apply must store.
        SelectRow(sheet, 2);
        sheet.Click(SoundTab, Page::IdRemove);
        EXPECT_EQ(Rows(sheet).size(), 2);
        sheet.Apply()->click();
        EXPECT_EQ(Stored().SoundFonts, std::vector<std::string>({strings, Piano}));
        EXPECT_EQ(Stored().SoundFont, strings) << "what an older version reads is the top one";
        // Every row gone: the default, and the page says so.
        SelectRow(sheet, 0);
        sheet.Click(SoundTab, Page::IdRemove);
        // Chosen explicitly, so the second removal does not depend on which row the page makes
        // current after the first.
        SelectRow(sheet, 0);
        sheet.Click(SoundTab, Page::IdRemove);
        EXPECT_TRUE(Rows(sheet).isEmpty());
        // With no row to show a path for, the same label carries the note about the default.
        EXPECT_EQ(Label(sheet, Page::IdSoundFontPath),
                  "一覧が空のときは既定の SoundFont を使います");
        EXPECT_FALSE(sheet.Control<QPushButton>(SoundTab, Page::IdRemove)->isEnabled());
        sheet.Ok()->click();
    });
    // One call from Apply and one from OK. The two spaces after the second "soundsource" enclose
    // an empty list of names.
    EXPECT_EQ(SoundSourceCalls(),
              std::vector<std::string>({"soundsource 弦.sf2,ピアノ.sf2 driver=alsa device=null "
                                        "port= volume=80",
                                        "soundsource  driver=alsa device=null port= volume=80"}));
    EXPECT_TRUE(Stored().SoundFontStack().empty());
}

TEST_F(SoundSettingTest, TheVolumeIsHeardAsTheSliderMovesAndCancelTakesItBack) {
    MakeList(1);
    Start();
    Settings([&](SheetDriver& sheet) {
        sheet.Select(SoundTab);
        auto* slider = sheet.Control<QSlider>(SoundTab, Page::IdVolume);
        // setValue raises the same change signal as a drag, so the page sends the volume without
        // Apply being pressed.
        slider->setValue(150);
        EXPECT_EQ(Label(sheet, Page::IdVolumeValue), "150 %");
        EXPECT_EQ(Service.CurrentVolume, 150u) << "heard at once";
        slider->setValue(0);
        EXPECT_EQ(Label(sheet, Page::IdVolumeValue), "0 %");
        sheet.Cancel()->click();
    });
    // Each move is sent as it happens, and Cancel adds a last call with the 80 the sheet opened
    // with. No soundsource call appears, since nothing was applied.
    EXPECT_EQ(SoundSourceCalls(),
              std::vector<std::string>({"volume 150", "volume 0", "volume 80"}));
    EXPECT_EQ(Stored().Volume, 80u);

    // Apply moves the point that Cancel returns to: from 80, 50 is applied and 120 is merely
    // heard, so closing goes back to 50 and not to 80.
    Settings([&](SheetDriver& sheet) {
        sheet.Select(SoundTab);
        sheet.Control<QSlider>(SoundTab, Page::IdVolume)->setValue(50);
        sheet.Apply()->click();
        EXPECT_EQ(Stored().Volume, 50u) << "Apply stores it";
        sheet.Control<QSlider>(SoundTab, Page::IdVolume)->setValue(120);
        sheet.Cancel()->click(); // now 閉じる: what was applied stays, the rest goes back
    });
    EXPECT_EQ(Service.CurrentVolume, 50u);
    EXPECT_EQ(Stored().Volume, 50u);
}

TEST_F(SoundSettingTest, TheOutputChoosesThePortOrNothingAndTheVolumeSaysWhyItIsOff) {
    // Must be stored before the sheet opens, because the page reads the port when it is made.
    Store([](SequencerSettings& s) { s.MidiOut = "外部音源:port 1"; });
    MakeList(1);
    Start();
    Settings([&](SheetDriver& sheet) {
        sheet.Select(SoundTab);
        // The stored port is not there now: it stays chosen, and says so.
        auto* output = sheet.Control<QComboBox>(SoundTab, Page::IdOutput);
        EXPECT_EQ(output->currentText(), "MIDI ポート: 外部音源:port 1 (見つかりません)");
        EXPECT_FALSE(sheet.Control<QSlider>(SoundTab, Page::IdVolume)->isEnabled());
        EXPECT_EQ(Label(sheet, Page::IdVolumeNote),
                  "MIDI ポートの音源は、音源側の音量で調節してください");
        EXPECT_FALSE(sheet.Control(SoundTab, Page::IdDriver)->isEnabled());
        // The last item is 出力しない; it is reached by count because ports may stand between it and
        // the first.
        Choose(sheet, Page::IdOutput, output->count() - 1);
        // Without an output the slider works again, while the driver stays disabled: the volume is
        // locked for a MIDI port alone, the driver for both choices.
        EXPECT_TRUE(sheet.Control<QSlider>(SoundTab, Page::IdVolume)->isEnabled());
        EXPECT_TRUE(Label(sheet, Page::IdVolumeNote).isEmpty());
        EXPECT_FALSE(sheet.Control(SoundTab, Page::IdDriver)->isEnabled());
        sheet.Apply()->click();
        // Having no output is stored as a driver name, "none", and the port is cleared with it;
        // the device stays "null", as the first call below shows.
        EXPECT_EQ(Stored().AudioDriver, "none");
        EXPECT_EQ(Stored().MidiOut, "");
        // Item 0 is the built-in synthesizer, the one choice here for which driver and device can
        // be edited.
        Choose(sheet, Page::IdOutput, 0);
        EXPECT_TRUE(sheet.Control(SoundTab, Page::IdDriver)->isEnabled());
        // Item 0 of the driver box is 自動, which is stored and sent as an empty driver name.
        Choose(sheet, Page::IdDriver, 0);
        sheet.Control<QLineEdit>(SoundTab, Page::IdDevice)->setText("hw:1");
        sheet.Ok()->click();
    });
    EXPECT_EQ(SoundSourceCalls(),
              std::vector<std::string>(
                  {"soundsource ピアノ.sf2,オルガン.sf2 driver=none device=null port= volume=80",
                   "soundsource ピアノ.sf2,オルガン.sf2 driver= device=hw:1 port= volume=80"}));
    EXPECT_EQ(Stored().AudioDriver, "");
    EXPECT_EQ(Stored().AudioDevice, "hw:1");
}

TEST_F(SoundSettingTest, ASoundFontTheServiceCannotLoadIsToldAndTheOldStackStaysStored) {
    MakeList(1);
    Start();
    // One queued result makes the first handover fail; none is left for the second, so the later
    // OK goes through.
    Service.SoundSourceResults = {MCIERR_BAD_SOUNDFONT};
    Files.Answers = {Broken};
    Settings([&](SheetDriver& sheet) {
        sheet.Select(SoundTab);
        sheet.Click(SoundTab, Page::IdAdd);
        EXPECT_EQ(Rows(sheet).back(), "broken.sf2 (SoundFont ではありません)");
        // Changed together with the list, to show that a refused SoundFont does not hold back the
        // other settings.
        sheet.Control<QSlider>(SoundTab, Page::IdVolume)->setValue(60);
        sheet.Ok()->click();
        EXPECT_TRUE(sheet.IsOpen()) << "the sheet stays open on the page";
        EXPECT_EQ(sheet.Current(), SoundTab);
        ASSERT_EQ(Boxes.Shown.size(), 1u);
        EXPECT_EQ(Boxes.Shown[0].Text, std::string(SettingsTexts::SoundFontNotChanged) + "\n" +
                                           "error " + std::to_string(MCIERR_BAD_SOUNDFONT));
        // The stack is stored only once the service accepts it, so the old pair is still there
        // although the page lists three.
        EXPECT_EQ(Stored().SoundFonts, std::vector<std::string>({Piano, Organ}));
        EXPECT_EQ(Stored().Volume, 60u) << "the rest is taken";
        // Taken off the list, the page applies.
        SelectRow(sheet, 2);
        sheet.Click(SoundTab, Page::IdRemove);
        sheet.Ok()->click();
        EXPECT_FALSE(sheet.IsOpen());
    });
    EXPECT_EQ(Stored().SoundFonts, std::vector<std::string>({Piano, Organ}));
}

TEST_F(SoundSettingTest, ThePortsOfAJackServerAreListedAndTheRefreshButtonFindsANewOne) {
#if defined(__SANITIZE_THREAD__)
    GTEST_SKIP() << "JACK's client threads end in a way ThreadSanitizer cannot follow";
#endif
    JackServer server;
    const std::string error = server.Start(48000, 64);
    ASSERT_TRUE(error.empty()) << "this test needs its own JACK server: " << error;
    // The port has to exist before the page is made, since that is when the page first lists the
    // ports.
    auto first = std::make_unique<JackMidiRecorder>("sonavert-module");
    ASSERT_TRUE(first->Error().empty()) << first->Error();
    MakeList(1);
    Start();
    // Declared outside the script so that the port is still open, and can be asked its name, after
    // the sheet has closed.
    std::unique_ptr<JackMidiRecorder> second;
    Settings([&](SheetDriver& sheet) {
        sheet.Select(SoundTab);
        const QString firstItem = QString::fromStdString("MIDI ポート: " + first->PortName());
        EXPECT_TRUE(Items(sheet, Page::IdOutput).contains(firstItem))
            << Items(sheet, Page::IdOutput).join(" | ").toStdString();
        second = std::make_unique<JackMidiRecorder>("sonavert-second");
        ASSERT_TRUE(second->Error().empty()) << second->Error();
        const QString secondItem = QString::fromStdString("MIDI ポート: " + second->PortName());
        // The list is a snapshot: a port that appears later is missing from it until the refresh
        // button is pressed.
        EXPECT_FALSE(Items(sheet, Page::IdOutput).contains(secondItem));
        sheet.Click(SoundTab, Page::IdRefresh);
        const QStringList items = Items(sheet, Page::IdOutput);
        ASSERT_TRUE(items.contains(secondItem)) << items.join(" | ").toStdString();
        Choose(sheet, Page::IdOutput, static_cast<int>(items.indexOf(secondItem)));
        EXPECT_FALSE(sheet.Control<QSlider>(SoundTab, Page::IdVolume)->isEnabled());
        sheet.Ok()->click();
    });
    // The store holds the bare port name, without the "MIDI ポート: " prefix the item shows.
    EXPECT_EQ(Stored().MidiOut, second->PortName());
    // Both clients are closed before the server they are connected to is stopped.
    second.reset();
    first.reset();
    server.Stop();
}

TEST_F(SoundSettingTest, EveryControlIsReachedAndWorkedByKeysAlone) {
    // The sheet made the active window is drawn in full, icons and all.
    SKIP_WHERE_QT_POOLS_ITS_WORK();
    const std::string strings = Dir.File("弦.sf2");
    WriteBytes(strings, Sf2::SoundFont({{48, 60, "Strings"}}));
    MakeList(1);
    Start();
    Files.Answers = {strings};
    Settings([&](SheetDriver& sheet) {
        sheet.Select(SoundTab);
        // Focus and mnemonics work in the active window, so the keys below would have no effect
        // until the sheet is active.
        sheet.Window()->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(sheet.Window()));
        QWidget* page = sheet.Page(SoundTab);
        // Alt and the underlined letter: a label's mnemonic takes the focus to its box, a
        // button's clicks it.
        auto* list = sheet.Control<QListWidget>(SoundTab, Page::IdSoundFonts);
        EXPECT_TRUE(AltKey(page, Qt::Key_S, [&] { return QApplication::focusWidget() == list; }));
        // Moves from row 0 to row 1, which is Organ; the Alt+P that follows lifts that row to the
        // top.
        QTest::keyClick(list, Qt::Key_Down);
        EXPECT_EQ(Label(sheet, Page::IdSoundFontPath), QString::fromStdString(Organ));
        EXPECT_TRUE(AltKey(page, Qt::Key_P, [&] {
            return Rows(sheet).front() == "オルガン.sf2 (プリセット 1 個)";
        })) << "上へ";
        EXPECT_TRUE(AltKey(page, Qt::Key_I, [&] { return Rows(sheet).size() == 3; })) << "追加";
        EXPECT_EQ(Rows(sheet).back(), "弦.sf2 (プリセット 1 個)");
        auto* slider = sheet.Control<QSlider>(SoundTab, Page::IdVolume);
        EXPECT_TRUE(AltKey(page, Qt::Key_M, [&] { return QApplication::focusWidget() == slider; }))
            << "音量";
        // From 80, a page step of 10 and a single step of 1 make 91, inside the slider's range up
        // to 200.
        QTest::keyClick(slider, Qt::Key_PageUp);
        QTest::keyClick(slider, Qt::Key_Right);
        EXPECT_EQ(slider->value(), 91);
        EXPECT_EQ(Service.CurrentVolume, 91u);
        auto* output = sheet.Control<QComboBox>(SoundTab, Page::IdOutput);
        EXPECT_TRUE(AltKey(page, Qt::Key_O, [&] { return QApplication::focusWidget() == output; }))
            << "出力先";
        QTest::keyClick(output, Qt::Key_End);
        EXPECT_EQ(output->currentText(), "出力しない");
        EXPECT_FALSE(sheet.Control(SoundTab, Page::IdDevice)->isEnabled())
            << "no driver nor device without an output";
        // Sent to the window and not the page, as the Apply button belongs to the sheet itself.
        // Waiting on the store means the write is finished when this returns.
        EXPECT_TRUE(AltKey(sheet.Window(), Qt::Key_A, [&] {
            return Stored().AudioDriver == SequencerSettings::SilentDriver;
        })) << "適用";
        // Escape closes the sheet as Cancel does, but after Apply there is nothing left to take
        // back, so the volume of 91 below must survive it.
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
        EXPECT_FALSE(sheet.IsOpen());
    });
    const SequencerSettings stored = Stored();
    // Organ was moved above Piano and the new file was added at the end.
    EXPECT_EQ(stored.SoundFonts, std::vector<std::string>({Organ, Piano, strings}));
    EXPECT_EQ(stored.Volume, 91u);
}

} // namespace
