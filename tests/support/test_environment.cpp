#include "test_environment.h"

#include <cstdlib>
#include <filesystem>
#include <system_error>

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
    std::atexit(RemoveHome);
    return home;
}
