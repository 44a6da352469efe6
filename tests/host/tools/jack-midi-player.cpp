// A small JACK client for the real-host tests: it plays a script of tone bursts into a plug-in
// host's audio inputs and MIDI events into its MIDI input, records the host's audio outputs over the
// same frames, and writes the recording as a 32-bit float WAV file.
//
//   kestrova-jack-midi-player SCRIPT OUTPUT.wav
//
// The script has one command a line (frames count from the first frame played; '#' starts a note):
//   midi-to PORT                       the host's MIDI input port
//   audio-to PORT...                   the host's audio inputs, one per channel played
//   record PORT...                     the host's audio outputs, one per channel recorded
//   length FRAMES                      how long the run is
//   tone FRAME LENGTH HZ AMPLITUDE     a burst of a cosine on every channel played, starting at its peak
//   cc FRAME CHANNEL NUMBER VALUE      a controller change (channel 1..16)
//   note-on FRAME CHANNEL NOTE VELOCITY
//   note-off FRAME CHANNEL NOTE
//
// It plays through one client and records through another, so that JACK runs the player, then the
// host, then the recorder in each cycle and the recording lines up with what was played, frame for
// frame, with no cycle of latency between them.
//
// Exit codes: 0 recorded; 1 bad arguments or script; 2 no JACK server, or a port that never
// appeared; 3 the server dropped a cycle (an xrun), so the recording cannot be trusted; 4 the run
// did not finish in time; 5 the output could not be written.

#include <jack/jack.h>
#include <jack/midiport.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <iostream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

namespace
{
constexpr double pi = 3.14159265358979323846;
constexpr size_t maxChannels = 8;

struct Tone
{
    long start = 0;
    long length = 0;
    double hz = 0.0;
    double amplitude = 0.0;
};

struct MidiEvent
{
    long frame = 0;
    std::vector<unsigned char> bytes;
};

struct Script
{
    std::string midiTo;
    std::vector<std::string> audioTo;
    std::vector<std::string> recordFrom;
    long length = 0;
    std::vector<Tone> tones;
    std::vector<MidiEvent> events; // sorted by frame
};

bool readScript (const char* path, Script& script)
{
    std::ifstream in (path);
    if (!in)
    {
        std::cerr << "cannot read " << path << "\n";
        return false;
    }

    const auto channelByte = [] (int channel) { return (unsigned char)(std::clamp (channel, 1, 16) - 1); };
    std::string line;
    for (int lineNumber = 1; std::getline (in, line); ++lineNumber)
    {
        line = line.substr (0, line.find ('#'));
        std::istringstream words (line);
        std::string command;
        if (!(words >> command))
            continue;

        bool ok = true;
        if (command == "midi-to")
            ok = static_cast<bool> (words >> script.midiTo);
        else if (command == "audio-to" || command == "record")
        {
            auto& ports = command == "audio-to" ? script.audioTo : script.recordFrom;
            for (std::string port; words >> port;)
                ports.push_back (port);
        }
        else if (command == "length")
            ok = static_cast<bool> (words >> script.length) && script.length > 0;
        else if (command == "tone")
        {
            Tone t;
            ok = static_cast<bool> (words >> t.start >> t.length >> t.hz >> t.amplitude);
            script.tones.push_back (t);
        }
        else if (command == "cc" || command == "note-on" || command == "note-off")
        {
            MidiEvent e;
            int channel = 1, number = 0, value = 0;
            ok = static_cast<bool> (words >> e.frame >> channel >> number);
            if (command != "note-off")
                ok = ok && static_cast<bool> (words >> value);
            const unsigned char status = command == "cc" ? 0xb0 : command == "note-on" ? 0x90 : 0x80;
            e.bytes = { (unsigned char)(status | channelByte (channel)), (unsigned char)(number & 0x7f),
                        (unsigned char)(value & 0x7f) };
            script.events.push_back (e);
        }
        else
            ok = false;

        if (!ok)
        {
            std::cerr << path << ":" << lineNumber << ": cannot read \"" << line << "\"\n";
            return false;
        }
    }

    std::stable_sort (script.events.begin(), script.events.end(),
                      [] (const MidiEvent& a, const MidiEvent& b) { return a.frame < b.frame; });
    if (script.midiTo.empty() || script.recordFrom.empty() || script.length <= 0 || script.audioTo.size() > maxChannels)
    {
        std::cerr << path << ": needs midi-to, record, length and at most " << maxChannels << " audio-to ports\n";
        return false;
    }
    return true;
}

struct Run
{
    Script script;
    double sampleRate = 48000.0;

    jack_client_t* player = nullptr;
    jack_client_t* recorder = nullptr;
    jack_port_t* midiOut = nullptr;
    std::vector<jack_port_t*> audioOut;
    std::vector<jack_port_t*> audioIn;

    // Set once every connection is made: the first cycle after it is frame 0 of the run.
    std::atomic<bool> armed{ false };
    std::atomic<bool> started{ false };
    std::atomic<jack_nframes_t> startFrame{ 0 };
    std::atomic<bool> finished{ false };
    std::atomic<int> xruns{ 0 };
    size_t nextEvent = 0;

    std::vector<float> recording; // interleaved
};

// The run's position of this cycle's first frame, or -1 before the run started.
long positionOf (Run& run, jack_client_t* client)
{
    if (!run.started.load())
        return -1;
    return (long)(jack_nframes_t)(jack_last_frame_time (client) - run.startFrame.load());
}

int playCycle (jack_nframes_t frames, void* arg)
{
    auto& run = *static_cast<Run*> (arg);

    auto* midi = jack_port_get_buffer (run.midiOut, frames);
    jack_midi_clear_buffer (midi);
    float* outs[maxChannels] = {};
    const auto channels = run.audioOut.size();
    for (size_t c = 0; c < channels; ++c)
    {
        outs[c] = static_cast<float*> (jack_port_get_buffer (run.audioOut[c], frames));
        std::fill (outs[c], outs[c] + frames, 0.0f);
    }

    if (!run.started.load() && run.armed.load())
    {
        run.startFrame = jack_last_frame_time (run.player);
        run.started = true;
    }
    const auto position = positionOf (run, run.player);
    if (position < 0)
        return 0;

    const auto end = position + (long)frames;
    for (const auto& tone : run.script.tones)
    {
        const auto from = std::max (tone.start, position);
        const auto to = std::min (tone.start + tone.length, end);
        for (auto f = from; f < to; ++f)
        {
            const auto phase = 2.0 * pi * tone.hz * (double)(f - tone.start) / run.sampleRate;
            const auto sample = (float)(tone.amplitude * std::cos (phase));
            for (size_t c = 0; c < channels; ++c)
                outs[c][f - position] += sample;
        }
    }

    auto& events = run.script.events;
    while (run.nextEvent < events.size() && events[run.nextEvent].frame < end)
    {
        const auto& e = events[run.nextEvent++];
        const auto offset = (jack_nframes_t)std::max (0L, e.frame - position);
        jack_midi_event_write (midi, offset, e.bytes.data(), e.bytes.size());
    }
    return 0;
}

int recordCycle (jack_nframes_t frames, void* arg)
{
    auto& run = *static_cast<Run*> (arg);
    const auto position = positionOf (run, run.recorder);
    if (position < 0 || run.finished.load())
        return 0;

    const auto channels = run.audioIn.size();
    for (size_t c = 0; c < channels; ++c)
    {
        const auto* in = static_cast<const float*> (jack_port_get_buffer (run.audioIn[c], frames));
        for (jack_nframes_t f = 0; f < frames && position + (long)f < run.script.length; ++f)
            run.recording[(size_t)(position + (long)f) * channels + c] = in[f];
    }
    if (position + (long)frames >= run.script.length)
        run.finished = true;
    return 0;
}

int countXrun (void* arg)
{
    ++static_cast<Run*> (arg)->xruns;
    return 0;
}

// Waits up to the time limit for a port of another client to appear.
bool waitForPort (jack_client_t* client, const std::string& name, std::chrono::seconds limit)
{
    const auto deadline = std::chrono::steady_clock::now() + limit;
    while (jack_port_by_name (client, name.c_str()) == nullptr)
    {
        if (std::chrono::steady_clock::now() > deadline)
            return false;
        std::this_thread::sleep_for (std::chrono::milliseconds (50));
    }
    return true;
}

void writeLe (std::ofstream& out, std::uint32_t value, int bytes)
{
    for (int i = 0; i < bytes; ++i)
        out.put ((char)((value >> (8 * i)) & 0xff));
}

bool writeWav (const char* path, const std::vector<float>& samples, int channels, int sampleRate)
{
    std::ofstream out (path, std::ios::binary);
    const auto dataBytes = (std::uint32_t) (samples.size() * sizeof (float));
    out.write ("RIFF", 4);
    writeLe (out, 36 + dataBytes, 4);
    out.write ("WAVEfmt ", 8);
    writeLe (out, 16, 4);
    writeLe (out, 3, 2); // IEEE float
    writeLe (out, (std::uint32_t)channels, 2);
    writeLe (out, (std::uint32_t)sampleRate, 4);
    writeLe (out, (std::uint32_t) (sampleRate * channels * 4), 4);
    writeLe (out, (std::uint32_t) (channels * 4), 2);
    writeLe (out, 32, 2);
    out.write ("data", 4);
    writeLe (out, dataBytes, 4);
    for (const auto sample : samples)
    {
        std::uint32_t bits;
        static_assert (sizeof (bits) == sizeof (sample));
        std::memcpy (&bits, &sample, sizeof (bits));
        writeLe (out, bits, 4);
    }
    return static_cast<bool> (out);
}

jack_client_t* openClient (const char* name)
{
    jack_status_t status;
    auto* client = jack_client_open (name, JackNoStartServer, &status);
    if (client == nullptr)
        std::cerr << "cannot open the JACK client " << name << " (status 0x" << std::hex << status << std::dec << ")\n";
    return client;
}
} // namespace

int main (int argc, char** argv)
{
    if (argc != 3)
    {
        std::cerr << "usage: " << argv[0] << " SCRIPT OUTPUT.wav\n";
        return 1;
    }

    Run run;
    if (!readScript (argv[1], run.script))
        return 1;

    run.player = openClient ("kestrova-player");
    run.recorder = openClient ("kestrova-recorder");
    if (run.player == nullptr || run.recorder == nullptr)
        return 2;
    run.sampleRate = jack_get_sample_rate (run.player);

    run.midiOut = jack_port_register (run.player, "midi_out", JACK_DEFAULT_MIDI_TYPE, JackPortIsOutput, 0);
    for (size_t c = 0; c < run.script.audioTo.size(); ++c)
        run.audioOut.push_back (jack_port_register (run.player, ("audio_out_" + std::to_string (c + 1)).c_str(),
                                                    JACK_DEFAULT_AUDIO_TYPE, JackPortIsOutput, 0));
    for (size_t c = 0; c < run.script.recordFrom.size(); ++c)
        run.audioIn.push_back (jack_port_register (run.recorder, ("audio_in_" + std::to_string (c + 1)).c_str(),
                                                   JACK_DEFAULT_AUDIO_TYPE, JackPortIsInput, 0));
    run.recording.assign ((size_t)run.script.length * run.audioIn.size(), 0.0f);

    jack_set_process_callback (run.player, playCycle, &run);
    jack_set_process_callback (run.recorder, recordCycle, &run);
    jack_set_xrun_callback (run.player, countXrun, &run);

    const auto closeBoth = [&]
    {
        jack_deactivate (run.player);
        jack_deactivate (run.recorder);
        jack_client_close (run.player);
        jack_client_close (run.recorder);
    };

    if (jack_activate (run.player) != 0 || jack_activate (run.recorder) != 0)
    {
        std::cerr << "cannot activate the JACK clients\n";
        closeBoth();
        return 2;
    }

    // The host registers its ports as it starts; the run begins once all of them are connected.
    std::vector<std::pair<std::string, std::string>> connections;
    connections.emplace_back (jack_port_name (run.midiOut), run.script.midiTo);
    for (size_t c = 0; c < run.audioOut.size(); ++c)
        connections.emplace_back (jack_port_name (run.audioOut[c]), run.script.audioTo[c]);
    for (size_t c = 0; c < run.audioIn.size(); ++c)
        connections.emplace_back (run.script.recordFrom[c], jack_port_name (run.audioIn[c]));

    for (const auto& [from, to] : connections)
    {
        const auto& theirs = from.rfind ("kestrova-", 0) == 0 ? to : from;
        if (!waitForPort (run.player, theirs, std::chrono::seconds (15)))
        {
            std::cerr << "the port " << theirs << " never appeared\n";
            closeBoth();
            return 2;
        }
        if (jack_connect (run.player, from.c_str(), to.c_str()) != 0)
        {
            std::cerr << "cannot connect " << from << " to " << to << "\n";
            closeBoth();
            return 2;
        }
    }

    run.xruns = 0;
    run.armed = true;
    const auto limit = std::chrono::milliseconds ((long)(1000.0 * (double)run.script.length / run.sampleRate) + 10000);
    const auto deadline = std::chrono::steady_clock::now() + limit;
    while (!run.finished.load() && std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for (std::chrono::milliseconds (20));

    const auto xruns = run.xruns.load();
    closeBoth();

    if (!run.finished.load())
    {
        std::cerr << "the run did not finish in time\n";
        return 4;
    }
    if (xruns > 0)
    {
        std::cerr << "the server dropped " << xruns << " cycle(s) (xrun)\n";
        return 3;
    }
    if (!writeWav (argv[2], run.recording, (int)run.audioIn.size(), (int)run.sampleRate))
    {
        std::cerr << "cannot write " << argv[2] << "\n";
        return 5;
    }
    std::cout << "recorded " << run.script.length << " frames of " << run.audioIn.size() << " channel(s) at "
              << run.sampleRate << " Hz\n";
    return 0;
}
