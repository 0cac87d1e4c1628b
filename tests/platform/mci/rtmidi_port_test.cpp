// The RtMidi port without a MIDI system to reach: this machine has no ALSA sequencer device.
#include "platform/mci/rtmidi_port.h"

#include "platform/text/utf8.h"
#include "res/midi_port_texts.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <array>
#include <string>

namespace {

using MidiOut::PortStatus;

TEST(RtMidiPort, WithoutAnAlsaSequencerOpeningAnswersAnErrorNamingThePort) {
    struct stat st {};
    // The answers checked below hold only where no sequencer can be reached; with the device node
    // there, opening could get further than NoSystem, so the case is skipped rather than failed.
    if (stat("/dev/snd/seq", &st) == 0)
        GTEST_SKIP() << "this machine has an ALSA sequencer; the case is one without";
    MidiOut::RtMidiPort port(MidiOut::Backend::Alsa, "Sonavert");
    EXPECT_TRUE(port.Ports().empty());
    const MidiOut::PortResult result = port.Open("SC-88 音源:Port 1 20:0");
    EXPECT_EQ(result.Status, PortStatus::NoSystem);
    EXPECT_FALSE(port.IsOpen());
    EXPECT_FALSE(port.Gone());
    // A failed open leaves the port as never opened: not gone, since it was never there to lose,
    // and a send answers NotOpen instead of repeating NoSystem.
    EXPECT_EQ(port.Send(std::array<unsigned char, 3>{0x90, 60, 100}).Status, PortStatus::NotOpen);
    const std::string text = MidiOut::PortErrorText(result);
    EXPECT_EQ(text, std::string(MidiPortTexts::NoSystem) + "SC-88 音源:Port 1 20:0");
    port.Close();
}

TEST(RtMidiPort, EveryErrorHasAJapaneseTextOfItsOwnNamingThePort) {
    const PortStatus codes[] = {PortStatus::NoSystem, PortStatus::NotFound, PortStatus::Gone,
                                PortStatus::NotOpen};
    std::vector<std::string> seen;
    for (PortStatus code : codes) {
        const std::string text = MidiOut::PortErrorText({code, "USB MIDI 1"});
        EXPECT_TRUE(Utf8::IsValid(text));
        EXPECT_NE(text.find("MIDI ポート"), std::string::npos) << text;
        // The name is ten bytes long, so the text must end with it.
        EXPECT_EQ(text.substr(text.size() - 10), "USB MIDI 1");
        // Compared with each earlier text, so two codes sharing one wording fail here.
        for (const auto& other : seen)
            EXPECT_NE(text, other);
        seen.push_back(text);
    }
    // Success has no text, even with a port named.
    EXPECT_EQ(MidiOut::PortErrorText({PortStatus::Ok, "USB MIDI 1"}), "");
}

TEST(RtMidiPort, APortIsFoundAgainByItsNameWhateverItsAlsaAddress) {
    struct Case {
        const char* Listed;
        const char* Wanted;
        bool Same;
    };
    // A trailing address counts for nothing on either side, but only after a space: "Port 10:1"
    // and "Port 10:2" both come down to "Port", while in "Port10:1" the digits belong to the name.
    // An equal address does not make up for different names, as with MIDI 1 and MIDI 2 at 28:0.
    const Case cases[] = {
        {"UM-ONE:UM-ONE MIDI 1 24:0", "UM-ONE:UM-ONE MIDI 1 24:0", true},
        {"UM-ONE:UM-ONE MIDI 1 28:0", "UM-ONE:UM-ONE MIDI 1 24:0", true},
        {"UM-ONE:UM-ONE MIDI 1 28:0", "UM-ONE:UM-ONE MIDI 1", true},
        {"UM-ONE:UM-ONE MIDI 1 28:0", "UM-ONE:UM-ONE MIDI 2 28:0", false},
        {"fluidsynth:midi_00", "fluidsynth:midi_00", true},
        {"fluidsynth:midi_00", "fluidsynth:midi_01", false},
        {"Port 10:1", "Port 10:2", true},
        {"Port10:1", "Port10:2", false},
        {"", "", true},
        {"a 1:2", "", false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(MidiOut::SamePortName(c.Listed, c.Wanted), c.Same)
            << c.Listed << " / " << c.Wanted;
}

} // namespace
