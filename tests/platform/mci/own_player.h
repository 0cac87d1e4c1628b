// FluidSynth's own player on a synthesiser of its own, playing a song from memory: what the
// service's figures are checked against. It reads a song only while it plays, so nothing is
// known of it before the first blocks are rendered.
#pragma once

#include <fluidsynth.h>

#include <string>
#include <vector>

class OwnPlayer {
public:
    static constexpr int SampleRate = 44100;
    static constexpr int Block = 64;

    explicit OwnPlayer(const std::string& smf) {
        fluid_settings_setnum(Settings, "synth.sample-rate", SampleRate);
        Synth = new_fluid_synth(Settings);
        Player = new_fluid_player(Synth);
        Playing = fluid_player_add_mem(Player, smf.data(), smf.size()) == FLUID_OK &&
                  fluid_player_play(Player) == FLUID_OK;
    }
    ~OwnPlayer() {
        fluid_player_stop(Player);
        delete_fluid_player(Player);
        delete_fluid_synth(Synth);
        delete_fluid_settings(Settings);
    }
    OwnPlayer(const OwnPlayer&) = delete;
    OwnPlayer& operator=(const OwnPlayer&) = delete;

    // Renders one block; the player moves on with it.
    void RenderBlock() {
        float* out[2] = {Left.data(), Right.data()};
        fluid_synth_process(Synth, Block, 2, out, 2, out);
    }

    fluid_player_t* Get() const { return Player; }
    bool Playing = false; // the song was taken and started

private:
    fluid_settings_t* Settings = new_fluid_settings();
    fluid_synth_t* Synth = nullptr;
    fluid_player_t* Player = nullptr;
    std::vector<float> Left = std::vector<float>(Block);
    std::vector<float> Right = std::vector<float>(Block);
};
