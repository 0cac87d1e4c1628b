// A full open and play of any bytes on the real service, on the ALSA null device: whatever
// the check lets through must play, so a play that fails (the player could not read what we
// accepted) is a finding. Each input gets a bounded stretch of audio, then is closed; its one
// notice must come.
#include "platform/mci/fluid_mci_service.h"
#include "platform/registry/registry_key.h"

#include "fuzz_seeds.h"
#include "notice_recorder.h"
#include "render_meter.h"

#include <QCoreApplication>

#include <cstdint>
#include <cstdlib>
#include <memory>
#include <stdlib.h>
#include <unistd.h>

namespace {

std::string& SongPath() {
    static std::string path;
    return path;
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) {
    WriteSeeds(*argc, *argv);
    char home[] = "/tmp/sonavert-fuzz-XXXXXX";
    if (::mkdtemp(home) == nullptr)
        std::abort();
    ::setenv("XDG_CONFIG_HOME", home, 1);
    ::setenv("HOME", home, 1);
    static int qtArgc = 1;
    static char name[] = "fuzz_sequencer_play";
    static char* qtArgv[] = {name, nullptr};
    static QCoreApplication app(qtArgc, qtArgv);
    RegistryKey key;
    if (!key.Open(SequencerSettingsKeyPath))
        std::abort();
    key.WriteText("AudioDriver", "alsa");
    key.WriteText("AudioDevice", "null");
    key.Close();
    SongPath() = std::string(home) + "/song.mid";
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    {
        std::ofstream out(SongPath(), std::ios::binary | std::ios::trunc);
        out.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
    }
    FluidMciService& service = FluidMciService::Instance();
    MciDeviceId id = 0;
    if (service.Open("sequencer", SongPath().c_str(), id) != MCIERR_NONE)
        return 0;
    NoticeRecorder window;
    {
        RenderMeter meter(service.Engine(), 0);
        if (service.Play(id, &window) != MCIERR_NONE)
            std::abort();
        if (!meter.Advance(8192, 5000))
            std::abort();
        service.Close(id);
    }
    if (!window.WaitForNotices(1, 5000))
        std::abort(); // every play gets its notice
    if (window.Notices.size() != 1 || window.Notices[0].Code == MCI_NOTIFY_FAILURE)
        std::abort(); // accepted at open, but the player could not play it
    return 0;
}
