// How long one full repaint of the tap timeline takes in the framework's software renderer, at
// the editor's size of 1084 x 218 with all eight taps on, their halos lit and flashes running:
// the picture the 33 ms timer redraws while the echo plays. And how long the whole editor window
// takes to paint at 100 % and at 200 % zoom (what a host pays when it opens or exposes the window).

#include "Controls/KestrovaLookAndFeel.h"
#include "Controls/TapTimelineEditor.h"
#include "Editor/KestrovaAudioProcessorEditor.h"
#include "Plugin/KestrovaAudioProcessor.h"

#include <benchmark/benchmark.h>
#include <juce_events/juce_events.h>

namespace
{
void BM_TimelinePaintEightTaps (benchmark::State& state)
{
    KestrovaAudioProcessor processor;
    KestrovaLookAndFeel lookAndFeel;
    TapTimelineEditor timeline (processor.getLiveSettings(), processor.getMeters());
    timeline.setLookAndFeel (&lookAndFeel);
    timeline.setBounds (0, 0, 1084, 218);

    for (int i = 0; i < numTaps; ++i)
    {
        const auto f = static_cast<float> (i);
        timeline.writeTap (i, true, 150.0f + 180.0f * f, 0.25f + 0.09f * f, -1.0f + 2.0f * f / 7.0f);
        processor.getMeters().tapMeters[static_cast<size_t> (i)] = 0.1f + 0.1f * f;
    }
    timeline.refreshFromProcessor();
    processor.getMeters().currentDelayMs = 500.0f;
    processor.getMeters().wetMeter = 0.5f;
    const double now = juce::Time::getMillisecondCounterHiRes();
    timeline.advanceAnimation (now + 33.0); // rising meters start every flash

    juce::Image image (juce::Image::ARGB, 1084, 218, true, juce::SoftwareImageType());
    for (auto _ : state)
    {
        juce::Graphics g (image);
        timeline.paintEntireComponent (g, false);
        benchmark::DoNotOptimize (image.getPixelAt (542, 109));
    }
    state.SetLabel ("1084 x 218, eight taps, halos and flashes");
    timeline.setLookAndFeel (nullptr);
}
BENCHMARK (BM_TimelinePaintEightTaps)->Unit (benchmark::kMicrosecond);

void BM_EditorPaintWholeWindow (benchmark::State& state)
{
    const float zoom = static_cast<float> (state.range (0)) / 100.0f;
    const auto folder = juce::File::getSpecialLocation (juce::File::tempDirectory)
                            .getChildFile ("kestrova-bench-" + juce::String::toHexString (juce::Random().nextInt64()));
    folder.createDirectory();
    {
        KestrovaAudioProcessor processor;
        // Nothing listens on port 9 of this machine, so the update check ends at once.
        KestrovaAudioProcessorEditor editor (processor, processor.getEditorContext(), folder.getChildFile ("Presets"),
                                             juce::URL ("http://127.0.0.1:9/version.json"),
                                             folder.getChildFile ("Editor.settings"));
        editor.setZoom (zoom);
        editor.setVisible (true);

        juce::Image image (juce::Image::ARGB, editor.getWidth(), editor.getHeight(), true, juce::SoftwareImageType());
        for (auto _ : state)
        {
            juce::Graphics g (image);
            editor.paintEntireComponent (g, false);
            benchmark::DoNotOptimize (image.getPixelAt (10, 10));
        }
        state.SetLabel ((juce::String (editor.getWidth()) + " x " + juce::String (editor.getHeight())).toStdString());
    }
    folder.deleteRecursively();
}
BENCHMARK (BM_EditorPaintWholeWindow)->Arg (100)->Arg (200)->Unit (benchmark::kMillisecond);
} // namespace

int main (int argc, char** argv)
{
    juce::ScopedJuceInitialiser_GUI juceInitialiser;
    benchmark::Initialize (&argc, argv);
    if (benchmark::ReportUnrecognizedArguments (argc, argv))
        return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
