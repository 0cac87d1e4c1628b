#include "platform/mci/soundfont_stack.h"

#include "platform/mci/fluid_library.h"
#include "platform/shell/regular_file.h"

#include <memory>

namespace {

// The synthesiser that reads files for a change: no voices to speak of, no effects, and
// settings of its own (a synthesiser ties callbacks to the settings it was made with).
class LoadingSynth {
public:
    LoadingSynth() {
        Settings = Fluid().new_settings();
        if (Settings == nullptr)
            return;
        Fluid().settings_setint(Settings, "synth.polyphony", 1);
        Fluid().settings_setint(Settings, "synth.reverb.active", 0);
        Fluid().settings_setint(Settings, "synth.chorus.active", 0);
        Synth = Fluid().new_synth(Settings);
    }
    ~LoadingSynth() {
        if (Synth != nullptr)
            Fluid().delete_synth(Synth);
        if (Settings != nullptr)
            Fluid().delete_settings(Settings);
    }
    LoadingSynth(const LoadingSynth&) = delete;
    LoadingSynth& operator=(const LoadingSynth&) = delete;

    // Reads the file and takes it out of this synthesiser again, so that it can join
    // another; null when it cannot be read as a SoundFont.
    fluid_sfont_t* Read(const std::string& path) {
        if (Synth == nullptr || !IsRegularFile(path.c_str()))
            return nullptr;
        const int id = Fluid().synth_sfload(Synth, path.c_str(), 0);
        if (id == FLUID_FAILED)
            return nullptr;
        fluid_sfont_t* sfont = Fluid().synth_get_sfont_by_id(Synth, id);
        if (sfont == nullptr || Fluid().synth_remove_sfont(Synth, sfont) != FLUID_OK) {
            Fluid().synth_sfunload(Synth, id, 0);
            return nullptr;
        }
        return sfont;
    }

private:
    fluid_settings_t* Settings = nullptr;
    fluid_synth_t* Synth = nullptr;
};

} // namespace

std::vector<std::string> SoundFontStack::Resolve(const std::vector<std::string>& paths,
                                                 const std::vector<std::string>& defaults,
                                                 std::string& detail, MciError& error) {
    error = MCIERR_NONE;
    if (!paths.empty())
        return paths;
    for (const std::string& path : defaults) {
        if (IsRegularFile(path.c_str()))
            return {path};
    }
    detail.clear();
    for (const std::string& path : defaults) {
        if (!detail.empty())
            detail += ", ";
        detail += path;
    }
    error = MCIERR_NO_SOUNDFONT;
    return {};
}

MciError SoundFontStack::Load(fluid_synth_t* synth, const std::vector<std::string>& paths,
                              const std::vector<std::string>& defaults, std::string& detail) {
    MciError error = MCIERR_NONE;
    const std::vector<std::string> files = Resolve(paths, defaults, detail, error);
    if (error != MCIERR_NONE)
        return error;
    std::vector<int> ids(files.size(), FLUID_FAILED);
    for (std::size_t i = files.size(); i-- > 0;) {
        const std::string& path = files[i];
        if (IsRegularFile(path.c_str())) // a pipe or a device is no SoundFont
            ids[i] = Fluid().synth_sfload(synth, path.c_str(), 1);
        if (ids[i] == FLUID_FAILED) {
            for (int id : ids) {
                if (id != FLUID_FAILED)
                    Fluid().synth_sfunload(synth, id, 1);
            }
            detail = path;
            return IsRegularFile(path.c_str()) ? MCIERR_BAD_SOUNDFONT : MCIERR_NO_SOUNDFONT;
        }
        ++LoadCount;
    }
    Ids = std::move(ids);
    Files = files;
    return MCIERR_NONE;
}

MciError SoundFontStack::Replace(fluid_synth_t* synth, const std::vector<std::string>& paths,
                                 const std::vector<std::string>& defaults, const RenderLocker& lock,
                                 std::string& detail) {
    MciError error = MCIERR_NONE;
    const std::vector<std::string> files = Resolve(paths, defaults, detail, error);
    if (error != MCIERR_NONE)
        return error;
    if (files == Files && Loaded())
        return MCIERR_NONE;
    // Read outside the lock: the audio thread goes on meanwhile.
    std::vector<fluid_sfont_t*> read(files.size(), nullptr);
    {
        LoadingSynth loader;
        for (std::size_t i = 0; i < files.size(); ++i) {
            read[i] = loader.Read(files[i]);
            if (read[i] == nullptr) {
                for (fluid_sfont_t* sfont : read) {
                    if (sfont != nullptr)
                        Fluid().delete_sfont(sfont);
                }
                detail = files[i];
                return IsRegularFile(files[i].c_str()) ? MCIERR_BAD_SOUNDFONT : MCIERR_NO_SOUNDFONT;
            }
            ++LoadCount;
        }
    }
    std::vector<int> ids(files.size(), FLUID_FAILED);
    {
        const auto held = lock();
        for (int id : Ids)
            Fluid().synth_sfunload(synth, id, 0);
        for (std::size_t i = files.size(); i-- > 0;)
            ids[i] = Fluid().synth_add_sfont(synth, read[i]);
        // Every channel takes its program again, now from the new stack; notes sounding
        // from the old SoundFonts end as they would have.
        Fluid().synth_program_reset(synth);
    }
    Ids = std::move(ids);
    Files = files;
    return MCIERR_NONE;
}

void SoundFontStack::Forget() {
    Ids.clear();
    Files.clear();
    LoadCount = 0;
}
