// Records the calls Qt makes to two of fontconfig's costly functions, with the family each
// asks about and the thread that asks: FcFontList (every installed face, read to fill Qt's
// font database) and FcFontSort (every installed face ranked by its likeness to a family).
// The test program's own definitions of the two stand in front of fontconfig's, and hand each
// call on to it.
#pragma once

#include <QStringList>
#include <thread>
#include <vector>

struct FontconfigCall {
    enum Kind { List, Sort } What;
    QStringList Families; // the families the call asks about, in their order
    std::thread::id Thread;
};

// The calls made so far.
std::vector<FontconfigCall> FontconfigCalls();
void ForgetFontconfigCalls();
