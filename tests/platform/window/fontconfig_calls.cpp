/*
 * Notes which font families are listed or sorted, and on which thread, before the real fontconfig
 * function does the work. The entries gather in one list behind a mutex, which tests empty before
 * a step and copy after it.
 */
#include "fontconfig_calls.h"

#include <dlfcn.h>
#include <fontconfig/fontconfig.h>
#include <mutex>

namespace {

std::mutex Lock;
std::vector<FontconfigCall> Calls;

void Record(FontconfigCall::Kind kind, const FcPattern* pattern) {
    QStringList families;
    FcChar8* family = nullptr;
    for (int i = 0; pattern && FcPatternGetString(pattern, FC_FAMILY, i, &family) == FcResultMatch;
         ++i)
        families.append(QString::fromUtf8(reinterpret_cast<const char*>(family)));
    // Locked only once the families are read, so the mutex is held just for the append.
    const std::lock_guard<std::mutex> locked(Lock);
    Calls.push_back({kind, families, std::this_thread::get_id()});
}

template <typename Function> Function Next(const char* name) {
    return reinterpret_cast<Function>(dlsym(RTLD_NEXT, name));
}

} // namespace

std::vector<FontconfigCall> FontconfigCalls() {
    const std::lock_guard<std::mutex> locked(Lock);
    // The copy is made under the lock, so a caller can walk it while other threads go on
    // recording.
    return Calls;
}

void ForgetFontconfigCalls() {
    const std::lock_guard<std::mutex> locked(Lock);
    Calls.clear();
}

extern "C" FcFontSet* FcFontList(FcConfig* config, FcPattern* pattern, FcObjectSet* objects) {
    // A static local is set up once, even when several threads make the first call together.
    static const auto next =
        Next<FcFontSet* (*)(FcConfig*, FcPattern*, FcObjectSet*)>("FcFontList");
    Record(FontconfigCall::List, pattern);
    return next(config, pattern, objects);
}

extern "C" FcFontSet* FcFontSort(FcConfig* config, FcPattern* pattern, FcBool trim,
                                 FcCharSet** coverage, FcResult* result) {
    static const auto next =
        Next<FcFontSet* (*)(FcConfig*, FcPattern*, FcBool, FcCharSet**, FcResult*)>("FcFontSort");
    Record(FontconfigCall::Sort, pattern);
    return next(config, pattern, trim, coverage, result);
}
