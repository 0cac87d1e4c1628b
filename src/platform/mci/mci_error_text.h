// The texts of the service's error codes.
#pragma once

#include "platform/mci/mci.h"

#include <string_view>

// Writes the text of error into text (length bytes with the NUL, cut between characters).
// detail is added after the texts that name places (the SoundFont searched for). False for
// a code that is not ours, which gets a general text.
bool WriteMciErrorText(MciError error, std::string_view detail, char* text, unsigned length);
