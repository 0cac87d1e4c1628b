// Qt's own file dialog watches folders from threads of Qt's own, and Qt's image code hands
// its pieces to pooled threads of its own while a window is drawn and torn down at once. The
// Qt libraries are not built for ThreadSanitizer, which then reports their inner workings as
// races; tests that bring those threads in are left to the other builds, where they run in
// full.
#pragma once

#include <gtest/gtest.h>

#if defined(__SANITIZE_THREAD__)
#define SKIP_WHERE_QT_RUNS_ITS_OWN_THREADS()                                                       \
    GTEST_SKIP()                                                                                   \
        << "the real file dialog runs Qt's own threads, which ThreadSanitizer cannot see into"
#define SKIP_WHERE_QT_POOLS_ITS_WORK()                                                             \
    GTEST_SKIP() << "Qt's image code runs on Qt's own pooled threads, which ThreadSanitizer "      \
                    "cannot see into"
#else
#define SKIP_WHERE_QT_POOLS_ITS_WORK()                                                             \
    do {                                                                                           \
    } while (false)
#define SKIP_WHERE_QT_RUNS_ITS_OWN_THREADS()                                                       \
    do {                                                                                           \
    } while (false)
#endif
