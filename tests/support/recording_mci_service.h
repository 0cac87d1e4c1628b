// A stand-in for the sequencer service that records every call as a line of text and
// answers what the test scripted.
#pragma once

#include "midi/song_words.h"
#include "platform/mci/mci_service.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <deque>
#include <map>
#include <string>
#include <utility>
#include <vector>

class RecordingMciService : public MciService {
public:
    // The notify object that the calls name "window"; any other is "other", none "null".
    QObject* Window = nullptr;

    std::vector<std::string> Calls;
    std::deque<MciError> OpenResults; // empty: success
    // Songs that every open refuses with their error, whatever OpenResults holds.
    std::map<std::string, MciError> Broken;
    std::deque<MciError> PlayResults; // empty: success
    MciDeviceId NextId = 7;
    MciError OutputOpenResult = MCIERR_NONE;
    MidiOutHandle OutputHandle = 3;
    MciSongTimes Times;                 // what GetTimes answers
    MciError TimesResult = MCIERR_NONE; // and with what code
    Midi::SongWords Words;              // every song's words; none when it has no syllable
    int Syllable = -1;                  // what CurrentSyllable answers

    MciError Open(const char* deviceType, const char* element, MciDeviceId& deviceId) override {
        Calls.push_back(std::string("open ") + deviceType + " " + element);
        MciError result = Next(OpenResults);
        if (const auto broken = Broken.find(element); broken != Broken.end())
            result = broken->second;
        if (result == MCIERR_NONE)
            deviceId = NextId++;
        return result;
    }
    MciError Play(MciDeviceId deviceId, QObject* notify) override {
        Calls.push_back("play " + std::to_string(deviceId) + " " + Name(notify));
        return Next(PlayResults);
    }
    MciError Pause(MciDeviceId deviceId) override {
        Calls.push_back("pause " + std::to_string(deviceId));
        return MCIERR_NONE;
    }
    MciError Close(MciDeviceId deviceId) override {
        Calls.push_back("close " + std::to_string(deviceId));
        return MCIERR_NONE;
    }
    // Not recorded: the display and the media controls ask for it at any time.
    MciError GetTimes(MciDeviceId, MciSongTimes& times) override {
        times = Times;
        return TimesResult;
    }
    // "seek 7 30000000", "rate 7 1.1": the position in microseconds, the rate as %g prints it.
    MciError Seek(MciDeviceId deviceId, std::int64_t position) override {
        Calls.push_back("seek " + std::to_string(deviceId) + " " + std::to_string(position));
        return MCIERR_NONE;
    }
    MciError SetRate(MciDeviceId deviceId, double rate) override {
        char text[32];
        std::snprintf(text, sizeof text, "%g", rate);
        Calls.push_back("rate " + std::to_string(deviceId) + " " + text);
        if (!(rate >= MinRate && rate <= MaxRate))
            return MCIERR_FAILURE;
        Rates[deviceId] = rate;
        return MCIERR_NONE;
    }
    double Rate(MciDeviceId deviceId) const override {
        const auto found = Rates.find(deviceId);
        return found == Rates.end() ? 1.0 : found->second;
    }
    std::map<MciDeviceId, double> Rates;
    const Midi::SongWords* SongWords(MciDeviceId) const override {
        return Words.Syllables.empty() ? nullptr : &Words;
    }
    int CurrentSyllable(MciDeviceId) const override { return Syllable; }
    bool GetErrorText(MciError error, char* text, unsigned length) override {
        Calls.push_back("errortext " + std::to_string(error) + " " + std::to_string(length));
        const std::string made = "error " + std::to_string(error);
        const std::size_t n = std::min<std::size_t>(made.size(), length - 1);
        std::memcpy(text, made.data(), n);
        text[n] = '\0';
        return true;
    }
    MciError OpenMidiOutput(MidiOutHandle& handle) override {
        Calls.push_back("midiOutOpen");
        if (OutputOpenResult == MCIERR_NONE)
            handle = OutputHandle;
        return OutputOpenResult;
    }
    MciError ResetMidiOutput(MidiOutHandle handle) override {
        Calls.push_back("midiOutReset " + std::to_string(handle));
        return MCIERR_NONE;
    }
    // "midiOutLongMsg 3 F0 7E 7F 09 01 F7": the message's bytes in hexadecimal.
    MciError SendMidiOutputSysEx(MidiOutHandle handle, const char* message,
                                 std::size_t length) override {
        std::string call = "midiOutLongMsg " + std::to_string(handle);
        for (std::size_t i = 0; i < length; ++i) {
            char hex[4];
            std::snprintf(hex, sizeof hex, " %02X", static_cast<unsigned char>(message[i]));
            call += hex;
        }
        Calls.push_back(call);
        return MCIERR_NONE;
    }
    MciError CloseMidiOutput(MidiOutHandle handle) override {
        Calls.push_back("midiOutClose " + std::to_string(handle));
        return MCIERR_NONE;
    }
    // "soundsource a.sf2,b.sf2 driver=alsa device=null port= volume=80": the file names of
    // the stack, top first.
    MciError ChangeSoundSource(const SequencerSettings& settings) override {
        std::string call = "soundsource ";
        for (std::size_t i = 0; i < settings.SoundFonts.size(); ++i) {
            const std::string& path = settings.SoundFonts[i];
            call += (i ? "," : "") + path.substr(path.find_last_of('/') + 1);
        }
        call += " driver=" + settings.AudioDriver + " device=" + settings.AudioDevice +
                " port=" + settings.MidiOut + " volume=" + std::to_string(settings.Volume);
        Calls.push_back(call);
        // The volume is taken whatever becomes of the SoundFonts.
        CurrentVolume = settings.Volume;
        return Next(SoundSourceResults);
    }
    std::deque<MciError> SoundSourceResults; // empty: success
    unsigned Volume() const override { return CurrentVolume; }
    void SetVolume(unsigned percent) override {
        Calls.push_back("volume " + std::to_string(percent));
        CurrentVolume = percent;
    }
    unsigned CurrentVolume = SequencerSettings::DefaultVolume;

    // Counted, not among the calls: it changes nothing the player sees.
    void PrepareOutput() override { ++Preparations; }
    int Preparations = 0;

    // The calls since the last Take, which are then forgotten.
    std::vector<std::string> Take() { return std::exchange(Calls, {}); }

private:
    static MciError Next(std::deque<MciError>& results) {
        if (results.empty())
            return MCIERR_NONE;
        const MciError result = results.front();
        results.pop_front();
        return result;
    }
    std::string Name(QObject* notify) const {
        return notify == nullptr ? "null" : notify == Window ? "window" : "other";
    }
};
