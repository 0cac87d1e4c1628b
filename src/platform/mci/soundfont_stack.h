// The SoundFonts loaded in the synthesiser, the first of the list on top: FluidSynth takes a
// preset from the last SoundFont loaded that has it, so the list is loaded from its end.
//
// A change of SoundFonts while songs play must not stop the sound for as long as a large
// file takes to read. So the new files are read on a synthesiser of their own, which nothing
// renders, and only then moved over to the one that plays, holding the render lock: the
// audio thread waits for a few list operations, not for the files. What still sounds from
// an old SoundFont sounds on to its end; FluidSynth frees that SoundFont after its last note.
#pragma once

#include "platform/mci/mci.h"

#include <fluidsynth.h>

#include <functional>
#include <mutex>
#include <string>
#include <vector>

class SoundFontStack {
public:
    // Takes the render lock; the swap is done holding what it answers.
    using RenderLocker = std::function<std::unique_lock<std::mutex>()>;

    // Loads paths (the first on top) into synth, which nothing renders yet. When paths is
    // empty, the first of defaults that loads. On an error nothing is loaded and detail names
    // the file that failed, or the defaults searched.
    MciError Load(fluid_synth_t* synth, const std::vector<std::string>& paths,
                  const std::vector<std::string>& defaults, std::string& detail);
    // Puts paths in place of what is loaded in synth, which may be rendering; lock takes the
    // render lock for the swap. On an error the SoundFonts loaded stay, and detail says which
    // file failed. Loading what is loaded already does nothing.
    MciError Replace(fluid_synth_t* synth, const std::vector<std::string>& paths,
                     const std::vector<std::string>& defaults, const RenderLocker& lock,
                     std::string& detail);

    bool Loaded() const { return !Ids.empty(); }
    // The files loaded, the first on top.
    const std::vector<std::string>& Paths() const { return Files; }
    // How many times a SoundFont file was read since the last Forget.
    int Loads() const { return LoadCount; }
    // The synthesiser went: nothing is loaded.
    void Forget();

private:
    // The files to load for paths: paths itself, or the first default that is a file.
    static std::vector<std::string> Resolve(const std::vector<std::string>& paths,
                                            const std::vector<std::string>& defaults,
                                            std::string& detail, MciError& error);

    std::vector<int> Ids; // in the order of Files
    std::vector<std::string> Files;
    int LoadCount = 0;
};
