#pragma once

// What the real-LV2-host tests share: the distribution's LV2 host jalv and a JACK server of the
// test's own (the dummy driver, no audio device) for it to run on, the values the plug-in sends to
// the host's controls, and the host's state folder that hands it a state block.

#include <juce_audio_processors/juce_audio_processors.h>

#include <map>

#include <sys/types.h>

namespace Jalv
{
inline const juce::File hostProgram ("/usr/bin/jalv.gtk3");
inline const juce::File jackServerProgram ("/usr/bin/jackd");

using Values = std::map<juce::String, double>;

// The last value the plug-in sent for each of its properties, from the host's dump of what the
// plug-in sent to its controls (--dump).
Values valuesSent (const juce::String& dump);

// Whether the host's output says it found no JACK server (yet): the server may still be starting.
bool couldNotReachServer (const juce::String& output);

// Writes the host's own state folder as it saves one, the plug-in's block under "StateString", for
// the host's --load.
bool writeStateFolder (const juce::File& folder, const juce::MemoryBlock& pluginBlock);
} // namespace Jalv

// A JACK server of its own, with the dummy driver (no audio device), for the length of a test. It
// is asked to stop and waited for: a server that is killed leaves its entry in JACK's shared-memory
// registry. The environment points every JACK client the test starts at it.
class PrivateJackServer
{
public:
    PrivateJackServer();
    ~PrivateJackServer();

    juce::String name;
    bool started = false;

private:
    pid_t pid = -1;

    JUCE_DECLARE_NON_COPYABLE (PrivateJackServer)
};
