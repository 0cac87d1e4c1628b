// Every test program starts in a home of its own: a fresh temporary folder that stands in for
// HOME and the XDG folders, so no test reads or writes the user's settings.
#pragma once

#include <string>

// Makes the folder and points HOME, XDG_CONFIG_HOME, XDG_DATA_HOME, XDG_CACHE_HOME and
// XDG_RUNTIME_DIR into it; removed again at exit. Answers the folder.
const std::string& PrepareTestEnvironment();
