// Records the calls Qt makes to three costly functions of fontconfig and FreeType, with what
// each asks about and the thread that asks: FcFontList (every installed face, read to fill
// Qt's font database), FcFontSort (every installed face ranked by its likeness to a family) and
// FT_New_Face (a font file opened). The test program's own definitions of the three stand in
// front of the libraries' and hand each call on to them.
#pragma once

#include <QStringList>
#include <thread>
#include <vector>

struct FontCall {
    enum Kind { List, Sort, OpenFace } What;
    // The families a list or sort asks about, in their order; the file a face is opened from.
    QStringList Names;
    std::thread::id Thread;
};

// The calls made so far.
std::vector<FontCall> FontCalls();
void ForgetFontCalls();
