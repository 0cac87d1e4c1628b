// The program's fonts on this desktop. The program names its fonts by the Windows face names
// it was designed with; InstallFontSubstitutions maps them to the fonts a Linux desktop has:
// both Gothic faces to the IPA Gothic fonts, "Small Fonts" to a small sans. Call it once at
// start, after the Qt application exists and before any of these fonts is used; calling it
// again changes nothing.
#pragma once

#include <QFont>
#include <QList>
#include <thread>

void InstallFontSubstitutions();

// A font of the face the program names (a Windows face name, UTF-8): the installed faces that
// stand in for it first, by their own names, then the name itself. Asked for by a name it does
// not know, Qt would first sort every installed face by its likeness to that name (fontconfig's
// sort, which takes the longer the more fonts a desktop has) before it tried the substitutes.
QFont FaceFont(const char* face);

// The average character width of font in pixels, as QFontMetrics gives it: the one a
// FontDatabaseLoad measured (waiting for it while it runs), else measured now.
int AverageCharWidth(const QFont& font);

// Fills Qt's font database (fontconfig's configuration, its caches and the list of every
// installed face) on a thread of its own, so that the start goes on meanwhile: the first
// window cannot be drawn without it, and filling it is the longest single task of the start.
// The database is locked while it fills: a font measured or drawn meanwhile waits for it (or,
// asked before the thread got to it, fills it itself, and the thread finds it filled).
//
// The thread then measures the average character width of each font in measured, for
// AverageCharWidth: the fonts whose width only lays out the first window (its dialog units),
// and which it does not draw with, so that the window's own thread never loads their faces.
// (Fonts asked for by their families, size, weight, slant and style hint; one that asks for
// more is measured by the thread that asks.)
//
// Made once the Qt application exists; its end waits for the thread, so it must end before
// the application does.
class FontDatabaseLoad {
public:
    explicit FontDatabaseLoad(const QList<QFont>& measured = {});
    ~FontDatabaseLoad();
    FontDatabaseLoad(const FontDatabaseLoad&) = delete;
    FontDatabaseLoad& operator=(const FontDatabaseLoad&) = delete;

    // Waits until the database is filled and the fonts measured.
    void Wait();

private:
    std::thread Thread;
};
