#include "test_environment.h"

#include <cstdlib>
#include <filesystem>
#include <string>
#include <system_error>
#include <unistd.h>

namespace {

std::string& Home() {
    static std::string home;
    return home;
}

void RemoveHome() {
    std::error_code error;
    std::filesystem::remove_all(Home(), error);
}

} // namespace

const std::string& PrepareTestEnvironment() {
    std::string& home = Home();
    if (!home.empty())
        return home;
    const char* tmp = std::getenv("TMPDIR");
    std::string pattern = std::string(tmp && *tmp ? tmp : "/tmp") + "/sonavert-test-XXXXXX";
    if (mkdtemp(pattern.data()) == nullptr)
        std::abort();
    home = pattern;
    namespace fs = std::filesystem;
    for (const char* sub : {"config", "data", "cache", "state", "runtime"})
        fs::create_directories(fs::path(home) / sub);
    fs::permissions(fs::path(home) / "runtime", fs::perms::owner_all);
    setenv("HOME", home.c_str(), 1);
    setenv("XDG_CONFIG_HOME", (home + "/config").c_str(), 1);
    setenv("XDG_DATA_HOME", (home + "/data").c_str(), 1);
    setenv("XDG_CACHE_HOME", (home + "/cache").c_str(), 1);
    setenv("XDG_STATE_HOME", (home + "/state").c_str(), 1);
    setenv("XDG_RUNTIME_DIR", (home + "/runtime").c_str(), 1);
    setenv("QT_QPA_PLATFORM", "offscreen", 1);
    // Nothing a test starts meets the desktop it runs on: a test that wants a display or a
    // session bus starts its own and names it.
    for (const char* desktop :
         {"DISPLAY", "WAYLAND_DISPLAY", "DBUS_SESSION_BUS_ADDRESS", "AT_SPI_BUS_ADDRESS"})
        unsetenv(desktop);
    // Nor the sound servers of the desktop or of another test: a player trying its default
    // outputs finds no PulseAudio (or PipeWire) server and no JACK server, unless the test
    // starts its own and names it, and starts none by itself.
    setenv("PULSE_SERVER", ("unix:" + home + "/runtime/no-sound-server").c_str(), 1);
    setenv("JACK_DEFAULT_SERVER", ("sonavert-test-" + std::to_string(getpid())).c_str(), 1);
    setenv("JACK_NO_START_SERVER", "1", 1);
    std::atexit(RemoveHome);
    return home;
}
