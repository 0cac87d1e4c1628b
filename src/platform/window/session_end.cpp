#include "platform/window/session_end.h"

namespace {
bool Ending = false; // the user-interface thread's alone
}

bool SessionEnding() {
    return Ending;
}

void SetSessionEnding(bool ending) {
    Ending = ending;
}
