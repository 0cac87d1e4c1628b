#include "platform/mci/mci_service.h"

#include "platform/mci/fluid_mci_service.h"

#include <utility>

namespace {

MciService*& Replacement() {
    static MciService* service = nullptr;
    return service;
}

} // namespace

MciService& CurrentMciService() {
    MciService* replacement = Replacement();
    return replacement ? *replacement : FluidMciService::Instance();
}

MciService* SetMciService(MciService* service) {
    return std::exchange(Replacement(), service);
}
