/*
 * Keeps one process-wide override pointer; while it is set, maker is not called.
 */
#include "platform/mci/mci_service.h"

#include <utility>

namespace {

// Returns a reference so that SetMciService can exchange the pointer itself.
MciService*& Replacement() {
    static MciService* service = nullptr;
    return service;
}

} // namespace

MciService& CurrentMciService(MciServiceMaker maker) {
    MciService* replacement = Replacement();
    return replacement ? *replacement : maker();
}

MciService* SetMciService(MciService* service) {
    return std::exchange(Replacement(), service);
}
