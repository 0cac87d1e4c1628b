// A sound server of the test's own, on a socket in a fresh folder (a name no other server
// uses), with one null sink whose monitor the test can record, which suspends soon after its
// last stream is gone: PulseAudio itself (module-suspend-on-idle, a second), or PipeWire with
// its PulseAudio service and session manager (pipewire, pipewire-pulse, wireplumber: five
// seconds), as Debian 12's desktops run it; "the server" is then pipewire-pulse. While it runs,
// this process's clients (the player's output, pactl, parec) go to it through PULSE_SERVER, and
// never start a server of their own. Start fails, saying why, when the server is not
// installed or does not answer; the test must then fail, never pass.
#pragma once

#include "files.h"

#include <sys/types.h>

#include <cstdint>
#include <string>
#include <vector>

class SoundServer {
public:
    static constexpr const char* SinkName = "sonavert_test_sink";
    static constexpr int Rate = 44100;
    enum class Kind { PulseAudio, PipeWire };

    explicit SoundServer(Kind kind = Kind::PulseAudio);
    // Stops the recorder and the server, and gives the environment back.
    ~SoundServer();
    SoundServer(const SoundServer&) = delete;
    SoundServer& operator=(const SoundServer&) = delete;

    // Starts the server (again, after Kill, on the same socket) and waits until it answers.
    bool Start();
    // Why Start failed.
    const std::string& Error() const { return Why; }
    // Kills the server at once (SIGKILL), as a crash would, and waits for it to be gone.
    void Kill();
    // Stops the server's process (SIGSTOP) and lets it go on (SIGCONT): a server that hangs.
    void Freeze();
    void Thaw();

    // pactl's answer, its standard output, or empty when it failed.
    std::string Pactl(const std::string& arguments) const;
    // The playback streams on the server now.
    int SinkInputs() const;
    // The sink's state as pactl names it: RUNNING, IDLE, SUSPENDED.
    std::string SinkState() const;

    // Records the sink's monitor (parec, stereo float samples at Rate) until StopRecording;
    // answers once the recording has begun. On an error Error says why.
    bool StartRecording();
    // Stops the recorder and answers the left channel of what it heard.
    std::vector<float> StopRecording();
    // The frames recorded so far.
    std::int64_t RecordedFrames() const;

private:
    std::string RunPactl(const std::string& arguments, int* status) const;
    bool StartPipeWire();
    bool WaitUntilAnswering(pid_t server, const std::string& log);

    Kind Which;
    TempDir Dir;
    std::string Home; // the server's home and runtime folder
    pid_t Bus = -1;   // PipeWire's: a session bus, its own daemon, its session manager
    pid_t Daemon = -1;
    pid_t Session = -1;
    std::string Socket;
    std::string Recording;
    pid_t Server = -1;
    pid_t Recorder = -1;
    std::string Why;
    std::string OldServer;
    bool HadServer = false;
};
