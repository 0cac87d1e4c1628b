// The chased state as the messages a seek sends to a synthesiser just set to power-on.
#include "midi/chase.h"

namespace Midi {
namespace {

std::string Message(unsigned status, unsigned first, int second = -1) {
    std::string bytes{static_cast<char>(status), static_cast<char>(first & 0x7F)};
    if (second >= 0)
        bytes.push_back(static_cast<char>(second & 0x7F));
    return bytes;
}

// The controllers a synthesiser starts from, where every General MIDI synthesiser agrees; a
// controller not named here is sent whenever the song has set it.
int PowerOn(unsigned control) {
    switch (control) {
    case 0:
    case 32:
    case 1:
    case 64:
    case 65:
    case 66:
    case 67:
        return 0;
    case 7:
        return 100;
    case 10:
        return 64;
    case 11:
        return 127;
    default:
        return -1;
    }
}

// Sent with the bank and program, or with the parameters, or not sent (they only act).
bool SentAsController(unsigned control) {
    return control != 0 && control != 32 && control != 6 && control != 38 &&
           (control < 96 || control > 101) && (control < 120 || control == 126);
}

// The registered parameters' values at power-on: pitch bend range 2 semitones, fine and coarse
// tuning centred.
bool IsPowerOn(const ParameterValue& p) {
    if (p.Nrpn)
        return false;
    const int lsb = p.Lsb < 0 ? 0 : p.Lsb;
    switch (p.Number) {
    case 0:
        return p.Msb == 2 && lsb == 0;
    case 1:
        return p.Msb == 64 && lsb == 0;
    case 2:
        return p.Msb == 64;
    default:
        return false;
    }
}

int Kept(std::int8_t value) {
    return value < 0 ? 0 : value;
}
int Selection(std::int8_t value) {
    return value < 0 ? 127 : value;
}

void AddChannel(std::vector<std::string>& out, unsigned number, const ChannelState& c) {
    const unsigned control = 0xB0 | number;
    // The synthesiser's bank controllers as the messages so far leave them.
    int bankMsb = 0;
    int bankLsb = 0;
    if (c.Program >= 0) {
        const int msb = Kept(c.ProgramBankMsb);
        const int lsb = Kept(c.ProgramBankLsb);
        if (msb != 0)
            out.push_back(Message(control, 0, msb));
        if (lsb != 0)
            out.push_back(Message(control, 32, lsb));
        bankMsb = msb;
        bankLsb = lsb;
        if (c.Program != 0 || msb != 0 || lsb != 0)
            out.push_back(Message(0xC0 | number, static_cast<unsigned>(c.Program)));
    }
    // A bank selected after the program, for the next program change.
    if (Kept(c.Controls[0]) != bankMsb)
        out.push_back(Message(control, 0, Kept(c.Controls[0])));
    if (Kept(c.Controls[32]) != bankLsb)
        out.push_back(Message(control, 32, Kept(c.Controls[32])));

    for (unsigned n = 0; n < 128; ++n) {
        const int value = c.Controls[n];
        if (value >= 0 && SentAsController(n) && value != PowerOn(n))
            out.push_back(Message(control, n, value));
    }

    // Which selections the parameters below leave changed.
    bool sent[2] = {false, false};
    for (const ParameterValue& p : c.Parameters) {
        if (IsPowerOn(p))
            continue;
        out.push_back(Message(control, p.Nrpn ? 99 : 101, p.Number >> 7));
        out.push_back(Message(control, p.Nrpn ? 98 : 100, p.Number & 0x7F));
        if (p.Msb >= 0)
            out.push_back(Message(control, 6, p.Msb));
        if (p.Lsb >= 0)
            out.push_back(Message(control, 38, p.Lsb));
        sent[p.Nrpn] = true;
    }
    // The song's own selections, each where it differs from power-on or the parameters above
    // changed it, the one the song wrote last sent last (the null selection where it left
    // none, once parameters were selected above).
    const auto differs = [&](bool nrpn) {
        return Selection(c.Controls[nrpn ? 99 : 101]) != 127 ||
               Selection(c.Controls[nrpn ? 98 : 100]) != 127;
    };
    const auto select = [&](bool nrpn) {
        out.push_back(Message(control, nrpn ? 99 : 101, Selection(c.Controls[nrpn ? 99 : 101])));
        out.push_back(Message(control, nrpn ? 98 : 100, Selection(c.Controls[nrpn ? 98 : 100])));
    };
    const bool active = c.NrpnSelected;
    const bool inactiveChanged = differs(!active) || sent[!active];
    if (inactiveChanged)
        select(!active);
    if (inactiveChanged || differs(active) || sent[active])
        select(active);

    if (c.Bend >= 0 && c.Bend != 8192)
        out.push_back(Message(0xE0 | number, static_cast<unsigned>(c.Bend & 0x7F), c.Bend >> 7));
    if (c.Pressure > 0)
        out.push_back(Message(0xD0 | number, static_cast<unsigned>(c.Pressure)));
}

} // namespace

std::vector<std::string> ChaseMessages(const ChaseState& state) {
    std::vector<std::string> out(state.SysEx.begin(), state.SysEx.end());
    for (unsigned number = 0; number < 16; ++number)
        AddChannel(out, number, state.Channels[number]);
    return out;
}

} // namespace Midi
