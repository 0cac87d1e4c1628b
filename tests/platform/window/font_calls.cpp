/*
 * Notes calls to three font functions and passes them on to the real libraries. Each replacement
 * adds an entry to one shared list, then calls the library's function through a pointer looked up
 * on first use. Tests clear the list before the step they measure and take a copy of it
 * afterwards.
 */
#include "font_calls.h"

#include <dlfcn.h>
#include <fontconfig/fontconfig.h>
#include <ft2build.h>
#include FT_FREETYPE_H
#include <mutex>

namespace {

// Guards the list below, as fonts may be loaded on one thread while a test reads the list on
// another.
std::mutex Lock;
std::vector<FontCall> Calls;

void Record(FontCall::Kind kind, const QStringList& names) {
    const std::lock_guard<std::mutex> locked(Lock);
    Calls.push_back({kind, names, std::this_thread::get_id()});
}

QStringList Families(const FcPattern* pattern) {
    QStringList families;
    FcChar8* family = nullptr;
    // A pattern can hold several families, so the index runs until fontconfig finds no more; a
    // null pattern gives an empty list.
    for (int i = 0; pattern && FcPatternGetString(pattern, FC_FAMILY, i, &family) == FcResultMatch;
         ++i)
        families.append(QString::fromUtf8(reinterpret_cast<const char*>(family)));
    return families;
}

template <typename Function> Function Next(const char* name) {
    // RTLD_NEXT skips this program's own definition; a plain lookup would find that one again and
    // recurse without end.
    return reinterpret_cast<Function>(dlsym(RTLD_NEXT, name));
}

} // namespace

std::vector<FontCall> FontCalls() {
    const std::lock_guard<std::mutex> locked(Lock);
    return Calls;
}

void ForgetFontCalls() {
    const std::lock_guard<std::mutex> locked(Lock);
    Calls.clear();
}

extern "C" FcFontSet* FcFontList(FcConfig* config, FcPattern* pattern, FcObjectSet* objects) {
    static const auto next =
        Next<FcFontSet* (*)(FcConfig*, FcPattern*, FcObjectSet*)>("FcFontList");
    Record(FontCall::List, Families(pattern));
    return next(config, pattern, objects);
}

extern "C" FcFontSet* FcFontSort(FcConfig* config, FcPattern* pattern, FcBool trim,
                                 FcCharSet** coverage, FcResult* result) {
    static const auto next =
        Next<FcFontSet* (*)(FcConfig*, FcPattern*, FcBool, FcCharSet**, FcResult*)>("FcFontSort");
    Record(FontCall::Sort, Families(pattern));
    return next(config, pattern, trim, coverage, result);
}

extern "C" FT_Error FT_New_Face(FT_Library library, const char* path, FT_Long index,
                                FT_Face* face) {
    static const auto next =
        Next<FT_Error (*)(FT_Library, const char*, FT_Long, FT_Face*)>("FT_New_Face");
    // A null path is noted as empty text but handed on unchanged.
    Record(FontCall::OpenFace, {QString::fromUtf8(path ? path : "")});
    return next(library, path, index, face);
}
