// Builds small SoundFont 2 files for tests and benchmarks: each preset one instrument of one
// looped sine sample, on a program of bank 0, so that what a note sounds tells which preset
// (and so which file) played it.
#pragma once

#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

namespace Sf2 {

struct Preset {
    int Program = 0;
    // The sine's period in samples at 44100 Hz: the pitch that tells this preset's sound.
    int Period = 100;
    std::string Name = "Sine";
};

namespace Detail {

// value in bytes little-endian bytes; past its four, zeros.
inline std::string Le(std::uint32_t value, int bytes) {
    std::string out;
    for (int i = 0; i < bytes; ++i)
        out.push_back(i < 4 ? static_cast<char>((value >> (8 * i)) & 0xFF) : '\0');
    return out;
}

inline std::string Name20(const std::string& name) {
    std::string out = name.substr(0, 19);
    out.resize(20, '\0');
    return out;
}

inline std::string Chunk(const std::string& id, const std::string& data) {
    std::string out = id + Le(static_cast<std::uint32_t>(data.size()), 4) + data;
    if (data.size() % 2 != 0)
        out.push_back('\0');
    return out;
}

inline std::string List(const std::string& type, const std::string& chunks) {
    return Chunk("LIST", type + chunks);
}

} // namespace Detail

// The file's bytes. Every sample is ten periods of a full-scale sine, looped whole, its
// root key 69: key 69 sounds at 44100 / Period Hz.
inline std::string SoundFont(const std::vector<Preset>& presets, const std::string& name = "Test") {
    using namespace Detail;
    constexpr int Cycles = 10;
    constexpr int Padding = 46; // zero samples after each sample, as the format asks
    std::string samples, phdr, pbag, pgen, inst, ibag, igen, shdr;
    std::uint32_t start = 0;
    for (std::size_t i = 0; i < presets.size(); ++i) {
        const Preset& preset = presets[i];
        const int length = preset.Period * Cycles;
        for (int n = 0; n < length; ++n) {
            const double value = std::sin(2.0 * M_PI * n / preset.Period) * 30000.0;
            samples += Le(static_cast<std::uint16_t>(static_cast<std::int16_t>(value)), 2);
        }
        samples += std::string(Padding * 2, '\0');
        const auto index = static_cast<std::uint32_t>(i);
        phdr += Name20(preset.Name) + Le(static_cast<std::uint32_t>(preset.Program), 2) + Le(0, 2) +
                Le(index, 2) + Le(0, 4) + Le(0, 4) + Le(0, 4);
        pbag += Le(index, 2) + Le(0, 2);
        pgen += Le(41, 2) + Le(index, 2); // instrument
        inst += Name20(preset.Name) + Le(index, 2);
        ibag += Le(index * 2, 2) + Le(0, 2);
        igen += Le(54, 2) + Le(1, 2);     // sampleModes: loop on
        igen += Le(53, 2) + Le(index, 2); // sampleID
        const std::uint32_t end = start + static_cast<std::uint32_t>(length);
        shdr += Name20(preset.Name) + Le(start, 4) + Le(end, 4) + Le(start, 4) + Le(end, 4) +
                Le(44100, 4) + Le(69, 1) + Le(0, 1) + Le(0, 2) + Le(1, 2);
        start = end + Padding;
    }
    const auto count = static_cast<std::uint32_t>(presets.size());
    phdr += Name20("EOP") + Le(0, 2) + Le(0, 2) + Le(count, 2) + Le(0, 12);
    pbag += Le(count, 2) + Le(0, 2);
    pgen += Le(0, 4);
    inst += Name20("EOI") + Le(count, 2);
    ibag += Le(count * 2, 2) + Le(0, 2);
    igen += Le(0, 4);
    shdr += Name20("EOS") + Le(0, 26);
    const std::string info = Chunk("ifil", Le(2, 2) + Le(1, 2)) +
                             Chunk("isng", std::string("EMU8000", 8)) +
                             Chunk("INAM", name + std::string(name.size() % 2 == 0 ? 2 : 1, '\0'));
    const std::string pdta =
        Chunk("phdr", phdr) + Chunk("pbag", pbag) + Chunk("pmod", std::string(10, '\0')) +
        Chunk("pgen", pgen) + Chunk("inst", inst) + Chunk("ibag", ibag) +
        Chunk("imod", std::string(10, '\0')) + Chunk("igen", igen) + Chunk("shdr", shdr);
    const std::string body =
        "sfbk" + List("INFO", info) + List("sdta", Chunk("smpl", samples)) + List("pdta", pdta);
    return Chunk("RIFF", body);
}

// The frequency of a sine in samples, from its zero crossings upwards; 0 for silence.
inline double Frequency(const std::vector<float>& samples, double rate = 44100.0) {
    int first = -1, last = -1, crossings = 0;
    for (std::size_t i = 1; i < samples.size(); ++i) {
        if (samples[i - 1] < 0.0f && samples[i] >= 0.0f) {
            if (first < 0)
                first = static_cast<int>(i);
            last = static_cast<int>(i);
            ++crossings;
        }
    }
    if (crossings < 2)
        return 0.0;
    return rate * (crossings - 1) / (last - first);
}

} // namespace Sf2
