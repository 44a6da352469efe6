// Cost of the echo engine per stereo frame, with settings cooked from parameter values as the plug-in
// cooks them, beside the cost of the framework primitives it cannot avoid (the Lagrange delay-line reads and writes,
// the algorithmic reverb, the spring tank's plain delay lines). Prints figures; judges nothing.
#include "Core/TapSet.h"
#include "Dsp/CrossfadingEngine.h"
#include "Dsp/EchoEngine.h"
#include "Dsp/SettingsCooking.h"

#include <juce_dsp/juce_dsp.h>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <cstdio>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace
{
enum class Config
{
    core,       // taps off, character off, reverb off
    defaults,   // a new plug-in
    everything, // 8 taps, reverse, wow/flutter 1, 3 springs, ping-pong, notch, duck
};

// What the engine is given in each configuration: the parameter values cooked as at 120 BPM, and the
// tap set.
struct Setup
{
    EngineSettings settings;
    TapSettingsSet taps;
};

Setup configure (Config config)
{
    RawParameterValues raw; // a new plug-in's values
    TapSet taps;
    taps.storeDefaults();
    auto loaded = taps.load();

    if (config == Config::core)
    {
        raw.reverbOn = 0.0f;
        for (auto& tap : loaded)
            tap.enabled = false;
    }
    else if (config == Config::everything)
    {
        raw.characterOn = 1.0f;
        raw.reverseEnabled = 1.0f;
        raw.wowFlutterAmount = 1.0f;
        raw.reverbMode = 1.0f;
        raw.springCount = 2.0f;
        raw.pingPong = 1.0f;
        raw.filterType = 3.0f;
        raw.duckAmount = 0.5f;
        for (auto& tap : loaded)
            tap.enabled = true;
    }
    return { cookSettings (raw, 120.0), loaded };
}

juce::AudioBuffer<float> noise (int numSamples)
{
    juce::Random random (42);
    juce::AudioBuffer<float> b (2, numSamples);
    for (int c = 0; c < 2; ++c)
        for (int k = 0; k < numSamples; ++k)
            b.setSample (c, k, 0.5f * (random.nextFloat() - 0.5f));
    return b;
}

void setFrameCounters (benchmark::State& state, int framesPerIteration, double sampleRate)
{
    const auto frames = (double)state.iterations() * framesPerIteration;
    state.counters["ns_per_frame"] =
        benchmark::Counter (frames * 1.0e-9, benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
    state.counters["realtime_x"] = benchmark::Counter (frames / sampleRate, benchmark::Counter::kIsRate);
}

void engine (benchmark::State& state, Config config, double sampleRate, int blockSize)
{
    // As a block of the plug-in runs: denormals flushed.
    const juce::ScopedNoDenormals noDenormals;
    const auto setup = configure (config);
    EchoEngine echo;
    echo.prepare ({ sampleRate, (juce::uint32)blockSize, 2 });

    const auto source = noise (blockSize);
    juce::AudioBuffer<float> buffer (2, blockSize);

    // Settings and taps are handed over once, as the plug-in hands them over only when something
    // moved. Two seconds first, so the lines, taps and reverbs run on real content.
    echo.setSettings (setup.settings);
    echo.setTaps (setup.taps);
    for (int i = 0; i < (int)(2.0 * sampleRate) / blockSize; ++i)
    {
        buffer.makeCopyOf (source, true);
        echo.process (buffer);
    }

    for (auto _ : state)
    {
        buffer.makeCopyOf (source, true);
        echo.process (buffer);
        benchmark::DoNotOptimize (buffer.getReadPointer (0));
    }
    setFrameCounters (state, blockSize, sampleRate);
}

// The engine's own cost per block split into a fixed part and a part per frame: what it adds to a
// host's per-block cost before any wrapper. Two engines set up alike take 16- and 64-frame blocks in
// short alternating batches, so that both sizes meet the machine's changes of speed alike.
void engineFixedCost (benchmark::State& state, Config config)
{
    const juce::ScopedNoDenormals noDenormals;
    constexpr double sampleRate = 48000.0;
    constexpr int blockSizes[] = { 16, 64 };
    constexpr int framesPerBatch = 1024;
    const auto setup = configure (config);
    const auto source = noise (64);
    juce::AudioBuffer<float> buffer (2, 64);

    std::array<std::unique_ptr<EchoEngine>, 2> engines;
    for (size_t i = 0; i < engines.size(); ++i)
    {
        engines[i] = std::make_unique<EchoEngine>();
        engines[i]->prepare ({ sampleRate, (juce::uint32)blockSizes[i], 2 });
        engines[i]->setSettings (setup.settings);
        engines[i]->setTaps (setup.taps);
    }

    const auto runBatch = [&] (size_t i)
    {
        const auto blockSize = blockSizes[i];
        buffer.setSize (2, blockSize, false, false, true);
        for (int b = 0; b < framesPerBatch / blockSize; ++b)
        {
            for (int c = 0; c < 2; ++c)
                buffer.copyFrom (c, 0, source, c, 0, blockSize);
            engines[i]->process (buffer);
        }
        benchmark::DoNotOptimize (buffer.getReadPointer (0));
    };
    for (int batch = 0; batch < (int)(2.0 * sampleRate) / framesPerBatch; ++batch)
        for (size_t i = 0; i < engines.size(); ++i)
            runBatch (i);

    std::array<double, 2> seconds{};
    for (auto _ : state)
        for (size_t i = 0; i < engines.size(); ++i)
        {
            const auto start = std::chrono::steady_clock::now();
            runBatch (i);
            seconds[i] += std::chrono::duration<double> (std::chrono::steady_clock::now() - start).count();
        }

    const auto batches = static_cast<double> (state.iterations());
    const auto smallBlock = seconds[0] * 1.0e9 / (batches * framesPerBatch / blockSizes[0]);
    const auto largeBlock = seconds[1] * 1.0e9 / (batches * framesPerBatch / blockSizes[1]);
    const auto perFrame = (largeBlock - smallBlock) / (blockSizes[1] - blockSizes[0]);
    state.counters["fixed_ns_per_block"] = smallBlock - blockSizes[0] * perFrame;
    state.counters["ns_per_added_frame"] = perFrame;
}

// The main read and write of both channels, as the engine makes them every frame.
void primitiveMainLines (benchmark::State& state)
{
    constexpr double sampleRate = 48000.0;
    const auto length = (int)std::ceil (2.05 * sampleRate);
    juce::dsp::DelayLine<float, juce::dsp::DelayLineInterpolationTypes::Lagrange3rd> line;
    line.prepare ({ sampleRate, 512, 2 });
    line.setMaximumDelayInSamples (length + 1);
    const auto source = noise (512);

    for (auto _ : state)
    {
        for (int k = 0; k < 512; ++k)
            for (int c = 0; c < 2; ++c)
            {
                const auto d = line.popSample (c, 12000.25f, true);
                line.pushSample (c, source.getSample (c, k) + 0.5f * d);
            }
        benchmark::ClobberMemory();
    }
    setFrameCounters (state, 512, sampleRate);
}

// Non-advancing reads of both lines at a number of fixed delays: the taps.
void primitiveTapReads (benchmark::State& state)
{
    constexpr double sampleRate = 48000.0;
    const auto numTaps = (int)state.range (0);
    const auto length = (int)std::ceil (2.05 * sampleRate);
    juce::dsp::DelayLine<float, juce::dsp::DelayLineInterpolationTypes::Lagrange3rd> line;
    line.prepare ({ sampleRate, 512, 2 });
    line.setMaximumDelayInSamples (length + 1);

    auto sum = 0.0f;
    for (auto _ : state)
    {
        for (int k = 0; k < 512; ++k)
            for (int c = 0; c < 2; ++c)
            {
                for (int t = 0; t < numTaps; ++t)
                    sum += line.popSample (c, 7200.0f + 9600.0f * (float)t, false);
                line.popSample (c, 1.0f, true);
                line.pushSample (c, sum * 1.0e-9f);
            }
        benchmark::DoNotOptimize (sum);
    }
    setFrameCounters (state, 512, sampleRate);
}

void primitiveNormalReverb (benchmark::State& state)
{
    constexpr double sampleRate = 48000.0;
    juce::dsp::Reverb reverb;
    reverb.prepare ({ sampleRate, 512, 2 });
    juce::dsp::Reverb::Parameters parameters;
    parameters.wetLevel = 1.0f;
    parameters.dryLevel = 0.0f;
    reverb.setParameters (parameters);
    const auto source = noise (512);
    juce::AudioBuffer<float> buffer (2, 512);

    for (auto _ : state)
    {
        buffer.makeCopyOf (source, true);
        juce::dsp::AudioBlock<float> block (buffer);
        reverb.process (juce::dsp::ProcessContextReplacing<float> (block));
        benchmark::DoNotOptimize (buffer.getReadPointer (0));
    }
    setFrameCounters (state, 512, sampleRate);
}

// The spring engine's plain delay lines: per chain three allpass lines and a tank, both channels.
void primitiveSpringLines (benchmark::State& state)
{
    constexpr double sampleRate = 48000.0;
    const auto numChains = (int)state.range (0);
    std::vector<juce::dsp::DelayLine<float, juce::dsp::DelayLineInterpolationTypes::None>> lines (
        (size_t)(4 * numChains));
    for (size_t i = 0; i < lines.size(); ++i)
    {
        lines[i].prepare ({ sampleRate, 512, 2 });
        lines[i].setMaximumDelayInSamples (i % 4 == 3 ? 4400 : 1500);
        lines[i].setDelay (i % 4 == 3 ? 1100.0f : 200.0f + 100.0f * (float)(i % 4));
    }
    const auto source = noise (512);

    for (auto _ : state)
    {
        for (int c = 0; c < 2; ++c)
            for (int k = 0; k < 512; ++k)
            {
                auto x = source.getSample (c, k);
                for (auto& line : lines)
                {
                    const auto v = line.popSample (c);
                    line.pushSample (c, x + 0.6f * v);
                    x = v;
                }
            }
        benchmark::ClobberMemory();
    }
    setFrameCounters (state, 512, sampleRate);
}

// What a flipped switch costs the blocks it touches, in the engine the plug-in runs: the block of the
// change (the engine's state copied, two engines run), the others of the 20 ms crossfade (two engines
// run), and a steady block, each timed on its own (64 frames at 48 kHz). The switch flips once per
// iteration, back and forth; every figure is the mean over the iterations, and the slowest block seen
// is printed too.
void crossfade (benchmark::State& state, Config config, bool flipReverbMode)
{
    const juce::ScopedNoDenormals noDenormals;
    constexpr double sampleRate = 48000.0;
    constexpr int blockSize = 64;
    const auto blocksPerFade = (int)(CrossfadingEngine::fadeSeconds * sampleRate) / blockSize + 1;
    const auto setup = configure (config);
    CrossfadingEngine echo;
    echo.prepare ({ sampleRate, (juce::uint32)blockSize, 2 });
    const auto source = noise (blockSize);
    juce::AudioBuffer<float> buffer (2, blockSize);

    auto settings = setup.settings;
    echo.setSettings (settings);
    echo.setTaps (setup.taps);
    for (int i = 0; i < (int)(2.0 * sampleRate) / blockSize; ++i)
    {
        buffer.makeCopyOf (source, true);
        echo.process (buffer);
    }

    using Clock = std::chrono::steady_clock;
    const auto timeBlock = [&]
    {
        buffer.makeCopyOf (source, true);
        const auto start = Clock::now();
        echo.process (buffer);
        benchmark::DoNotOptimize (buffer.getReadPointer (0));
        return std::chrono::duration<double, std::micro> (Clock::now() - start).count();
    };

    double changeSum = 0.0, fadingSum = 0.0, steadySum = 0.0, worst = 0.0;
    long fadingBlocks = 0;
    for (auto _ : state)
    {
        if (flipReverbMode)
            settings.springMode = !settings.springMode;
        else
            settings.reverbOn = !settings.reverbOn;
        echo.setSettings (settings);
        const auto change = timeBlock();
        changeSum += change;
        worst = std::max (worst, change);
        for (int i = 1; i < blocksPerFade; ++i, ++fadingBlocks)
        {
            const auto t = timeBlock();
            fadingSum += t;
            worst = std::max (worst, t);
        }
        steadySum += timeBlock();
    }
    const auto n = (double)state.iterations();
    state.counters["change_block_us"] = changeSum / n;
    state.counters["fading_block_us"] = fadingBlocks > 0 ? fadingSum / (double)fadingBlocks : 0.0;
    state.counters["steady_block_us"] = steadySum / n;
    state.counters["worst_block_us"] = worst;
}

// Collects ns per frame of every benchmark to print the engine against its primitives at the end.
// With repetitions the fastest one counts: on a shared machine the slower ones measure the neighbours.
class CollectingReporter : public benchmark::ConsoleReporter
{
public:
    void ReportRuns (const std::vector<Run>& runs) override
    {
        for (const auto& run : runs)
        {
            if (run.counters.count ("ns_per_frame") == 0)
                continue;
            const auto isMin = run.run_type == Run::RT_Aggregate && run.aggregate_name == "min";
            if (run.run_type == Run::RT_Iteration || isMin)
            {
                const auto& id = run.run_name;
                const auto name = id.function_name + (id.args.empty() ? "" : "/" + id.args);
                const auto value = run.counters.at ("ns_per_frame").value;
                if (isMin || nsPerFrame.count (name) == 0 || value < nsPerFrame[name])
                    nsPerFrame[name] = value;
            }
        }
        ConsoleReporter::ReportRuns (runs);
    }

    std::map<std::string, double> nsPerFrame;
};

double fastest (const std::vector<double>& values)
{
    return *std::min_element (values.begin(), values.end());
}
} // namespace

int main (int argc, char** argv)
{
    // Every benchmark keeps the fastest of five repetitions (see CollectingReporter).
    const auto registerEngine = [] (const char* name, Config config, double sampleRate, int blockSize)
    {
        benchmark::RegisterBenchmark (name, engine, config, sampleRate, blockSize)
            ->ComputeStatistics ("min", fastest)
            ->Repetitions (5)
            ->ReportAggregatesOnly (true);
    };
    registerEngine ("engine/a_core/48k/512", Config::core, 48000.0, 512);
    registerEngine ("engine/b_defaults/48k/512", Config::defaults, 48000.0, 512);
    // A live player's block: here the fixed cost of a block weighs most.
    registerEngine ("engine/a_core/48k/16", Config::core, 48000.0, 16);
    registerEngine ("engine/b_defaults/48k/16", Config::defaults, 48000.0, 16);
    registerEngine ("engine/c_everything/48k/512", Config::everything, 48000.0, 512);
    registerEngine ("engine/c_everything/48k/32", Config::everything, 48000.0, 32);
    registerEngine ("engine/c_everything/48k/4096", Config::everything, 48000.0, 4096);
    registerEngine ("engine/c_everything/96k/512", Config::everything, 96000.0, 512);
    benchmark::RegisterBenchmark ("crossfade/b_defaults_reverb_on_off/48k/64", crossfade, Config::defaults, false)
        ->Iterations (400);
    benchmark::RegisterBenchmark ("crossfade/c_everything_reverb_mode/48k/64", crossfade, Config::everything, true)
        ->Iterations (400);
    for (const auto& [name, config] : { std::pair{ "engine_fixed_cost/a_core", Config::core },
                                        std::pair{ "engine_fixed_cost/b_defaults", Config::defaults },
                                        std::pair{ "engine_fixed_cost/c_everything", Config::everything } })
        benchmark::RegisterBenchmark (name, engineFixedCost, config)
            ->ComputeStatistics ("min", fastest)
            ->Repetitions (5)
            ->ReportAggregatesOnly (true);
    benchmark::RegisterBenchmark ("primitive/main_lines", primitiveMainLines)
        ->ComputeStatistics ("min", fastest)
        ->Repetitions (5)
        ->ReportAggregatesOnly (true);
    benchmark::RegisterBenchmark ("primitive/tap_reads", primitiveTapReads)
        ->Arg (7)
        ->Arg (8)
        ->ComputeStatistics ("min", fastest)
        ->Repetitions (5)
        ->ReportAggregatesOnly (true);
    benchmark::RegisterBenchmark ("primitive/normal_reverb", primitiveNormalReverb)
        ->ComputeStatistics ("min", fastest)
        ->Repetitions (5)
        ->ReportAggregatesOnly (true);
    benchmark::RegisterBenchmark ("primitive/spring_lines", primitiveSpringLines)
        ->Arg (3)
        ->ComputeStatistics ("min", fastest)
        ->Repetitions (5)
        ->ReportAggregatesOnly (true);

    // Repetitions run interleaved in random order, so that a neighbour's load on this shared machine
    // spreads over all benchmarks instead of spoiling one of them.
    std::vector<char*> arguments (argv, argv + argc);
    std::string interleave = "--benchmark_enable_random_interleaving=true";
    if (std::none_of (arguments.begin(), arguments.end(),
                      [] (const char* a)
                      { return std::string (a).rfind ("--benchmark_enable_random_interleaving", 0) == 0; }))
        arguments.push_back (interleave.data());
    auto numArguments = static_cast<int> (arguments.size());
    benchmark::Initialize (&numArguments, arguments.data());
    CollectingReporter reporter;
    benchmark::RunSpecifiedBenchmarks (&reporter);

    auto& ns = reporter.nsPerFrame;
    const auto has = [&] (const char* name) { return ns.count (name) > 0; };
    if (!(has ("primitive/main_lines") && has ("primitive/tap_reads/7") && has ("primitive/tap_reads/8") &&
          has ("primitive/normal_reverb") && has ("primitive/spring_lines/3")))
        return 0;

    // The tap-read figure includes one main read and write per channel; taken out, it leaves the taps.
    const auto mainLines = ns["primitive/main_lines"];
    const auto taps7 = ns["primitive/tap_reads/7"] - mainLines;
    const auto taps8 = ns["primitive/tap_reads/8"] - mainLines;
    const std::pair<const char*, double> sums[] = {
        { "engine/a_core/48k/512", mainLines },
        { "engine/b_defaults/48k/512", mainLines + taps7 + ns["primitive/normal_reverb"] },
        { "engine/c_everything/48k/512", mainLines + taps8 + ns["primitive/spring_lines/3"] },
        { "engine/c_everything/48k/32", mainLines + taps8 + ns["primitive/spring_lines/3"] },
        { "engine/c_everything/48k/4096", mainLines + taps8 + ns["primitive/spring_lines/3"] },
        { "engine/c_everything/96k/512", mainLines + taps8 + ns["primitive/spring_lines/3"] },
    };

    std::printf ("\n%-32s %12s %12s %14s %10s\n", "engine", "ns/frame", "realtime x", "primitives ns", "multiple");
    for (const auto& [name, primitiveSum] : sums)
    {
        if (!has (name))
            continue;
        const auto rate = std::string (name).find ("/96k/") != std::string::npos ? 96000.0 : 48000.0;
        std::printf ("%-32s %12.2f %12.1f %14.2f %10.2f\n", name, ns[name], 1.0e9 / (ns[name] * rate), primitiveSum,
                     ns[name] / primitiveSum);
    }
    return 0;
}
