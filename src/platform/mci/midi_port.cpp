/*
 * Picks the user's text for a port's status and puts the port's name straight after it; the two
 * statuses that are no errors give an empty string.
 */
#include "platform/mci/midi_port.h"

#include "res/midi_port_texts.h"

namespace MidiOut {

std::string PortErrorText(const PortResult& result) {
    const char* text = "";
    switch (result.Status) {
    case PortStatus::Ok:
    case PortStatus::Busy:
        return {};
    case PortStatus::NoSystem:
        text = MidiPortTexts::NoSystem;
        break;
    case PortStatus::NotFound:
        text = MidiPortTexts::NotFound;
        break;
    case PortStatus::Gone:
        text = MidiPortTexts::Gone;
        break;
    case PortStatus::NotOpen:
        text = MidiPortTexts::NotOpen;
        break;
    }
    // Nothing is put between the two, so any space or punctuation before the name has to come from
    // the text itself.
    return text + result.Port;
}

} // namespace MidiOut
