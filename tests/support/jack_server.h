// A JACK server of a test's own: `jackd -d dummy` (no sound card: the dummy driver keeps time
// by the clock) under a server name no other running test uses, made the default server of this
// process's JACK clients through JACK_DEFAULT_SERVER. Start waits until a client can connect;
// the destructor stops the server. And a JACK client of the test's own that records what
// arrives on its MIDI input port, each message with the frame time it came at.
#pragma once

#include <sys/types.h>

#include <cstdint>
#include <mutex>
#include <string>
#include <vector>

typedef struct _jack_client jack_client_t;
typedef struct _jack_port jack_port_t;

class JackServer {
public:
    JackServer() = default;
    ~JackServer();
    JackServer(const JackServer&) = delete;
    JackServer& operator=(const JackServer&) = delete;

    // Starts the server at that rate and period; empty when it answers, else what went wrong.
    std::string Start(int rate = 48000, int period = 64);
    // Stops the server (SIGTERM, then SIGKILL if it does not go within seconds).
    void Stop();
    // Kills the server at once, as a crash would. JACK keeps its entry for the server until a
    // server of the same name starts again.
    void Kill();
    const std::string& Name() const { return ServerName; }

private:
    std::string StartAs(const std::string& rateArg, const std::string& periodArg);
    void Unlock();

    std::string ServerName;
    pid_t Pid = -1;
    int LockFd = -1;
};

class JackMidiRecorder {
public:
    struct Arrival {
        std::uint32_t Frame = 0; // the frame time of the message's place in its cycle
        std::vector<unsigned char> Bytes;
        // When the recorder saw the message's cycle, in seconds of the steady clock: a server
        // whose cycles come late (a busy machine) shows it here, against the frames.
        double Seen = 0;
        // When the message's place in its cycle falls by the server's own reckoning of its
        // frames against the clock (seconds of the clock JACK keeps, the monotonic clock): what
        // a device on the server would play it at, without the recorder's own lateness in
        // waking for the cycle.
        double Played = 0;
    };

    // A client named clientName on the default server, with a MIDI input port "in"; empty
    // Error() when it runs.
    explicit JackMidiRecorder(const std::string& clientName);
    ~JackMidiRecorder();
    JackMidiRecorder(const JackMidiRecorder&) = delete;
    JackMidiRecorder& operator=(const JackMidiRecorder&) = delete;

    const std::string& Error() const { return Failure; }
    // The input port's full name, as other clients list it.
    std::string PortName() const;
    std::vector<Arrival> Arrivals() const;
    std::size_t Count() const;
    std::uint64_t Cycles() const;
    // The server's frame time now, on the clock of the arrivals' frames.
    std::uint32_t Now() const;
    int SampleRate() const;

private:
    static int Process(std::uint32_t frames, void* data);

    jack_client_t* Client = nullptr;
    jack_port_t* Port = nullptr;
    std::string Failure;
    mutable std::mutex Lock;
    std::vector<Arrival> Received;
    std::uint64_t CycleCount = 0;
};
