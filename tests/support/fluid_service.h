// The sequencer service the program plays on, for the tests and benchmarks that make a device
// or a player themselves: FluidSynth's (a test's SetMciService takes its place).
#pragma once

#include "platform/mci/fluid_mci_service.h"

inline MciService& FluidService() {
    return FluidMciService::Instance();
}
