#pragma once

#include "Dsp/Vector/Forms.h"

#include <juce_core/juce_core.h>

#include <algorithm>
#include <cstddef>

// The Normal reverb's combs over a run: each comb exactly the framework's steps, the outputs of a
// channel's combs summed from zero in comb order. The combs of a run never read what it writes (each
// comb's delay is longer than the run), so a comb reads and writes W consecutive samples with one load
// and one store, the sums add whole rows, and the steps run on transposed rows, W combs to a vector:
// the lanes of this kernel are combs, and every comb of the bank steps side by side, so that their
// recursions overlap.
//
// A bank whose size is not a multiple of the width leaves its last combs to the narrower forms: eight
// lanes leave them to four, four to one. A run shorter than W samples, or its last samples, goes one
// sample at a time with the same lanes.
struct CombBankRun
{
    float* const* lines;  // each comb's samples of the run: channel 0's combs, then channel 1's
    float* last;          // each comb's last filtered value, in the same order
    const float* input;   // the run's input, the same for every comb
    const float* damping; // per sample
    const float* feedback;
    float* const* sums; // per channel
    int length;
};

template <int combsPerChannel, int numChannels> struct CombBank
{
    static constexpr int numCombs = combsPerChannel * numChannels;

    template <typename V> struct Kernel
    {
        static KESTROVA_LANES_INLINE void run (const CombBankRun& bank) noexcept
        {
            CombBank::section<V, 0, numCombs> (bank);
        }
    };

private:
    // One comb step of a vector of combs at sample k: o holds what they read, and leaves with what they
    // write.
    template <typename L>
    static KESTROVA_LANES_INLINE void step (const CombBankRun& b, typename L::Floats& o, typename L::Floats& last,
                                            int k) noexcept
    {
        const auto damp = b.damping[k];
        auto l = (o * L::broadcast (1.0f - damp)) + (last * L::broadcast (damp));
        JUCE_UNDENORMALISE (l);
        last = l;
        auto t = L::broadcast (b.input[k]) + (l * L::broadcast (b.feedback[k]));
        JUCE_UNDENORMALISE (t);
        o = t;
    }

    // Combs first .. first + count - 1 of the bank: the first count / W * W of them as V, the rest
    // through the narrower form. Each sum of a channel starts from zero at the channel's first comb.
    template <typename V, int first, int count>
    static KESTROVA_LANES_INLINE void section (const CombBankRun& b) noexcept
    {
        constexpr int W = V::width;
        constexpr int numGroups = count / W;
        constexpr int n = numGroups * W;
        if constexpr (n > 0)
            groups<V, first, numGroups> (b, 0);
        if constexpr (count > n)
            section<Vector::Narrower<V>, first + n, count - n> (b);
    }

    // Adds combs first .. first + n - 1 into their channels' sums, rows[i] holding comb first + i's values
    // at the samples from k on (a vector each or, one sample at a time, a float each).
    template <typename L, int first, int n, typename Row>
    static KESTROVA_LANES_INLINE void addToSums (const CombBankRun& b, const Row* rows, int k) noexcept
    {
        for (int c = 0; c < numChannels; ++c)
        {
            const auto begin = std::max (first, c * combsPerChannel);
            const auto end = std::min (first + n, (c + 1) * combsPerChannel);
            if (begin >= end)
                continue;
            auto sum = begin == c * combsPerChannel ? L::broadcast (0.0f) : L::load (b.sums[c] + k);
            for (int i = begin; i < end; ++i)
                sum += rows[i - first];
            L::store (b.sums[c] + k, sum);
        }
    }

    // Combs first .. first + numGroups * W - 1 over the run's samples from k on.
    template <typename V, int first, int numGroups>
    static KESTROVA_LANES_INLINE void groups (const CombBankRun& b, int k) noexcept
    {
        constexpr int W = V::width;
        constexpr int n = numGroups * W;
        using Floats = typename V::Floats;

        Floats last[static_cast<std::size_t> (numGroups)];
        for (int q = 0; q < numGroups; ++q)
            last[q] = V::load (b.last + first + q * W);

        for (; k + W <= b.length; k += W)
        {
            Floats rows[static_cast<std::size_t> (n)];
            for (int j = 0; j < n; ++j)
                rows[j] = V::load (b.lines[first + j] + k);
            addToSums<V, first, n> (b, rows, k);

            for (int q = 0; q < numGroups; ++q)
                V::transpose (rows + q * W);
            for (int s = 0; s < W; ++s)
                for (int q = 0; q < numGroups; ++q)
                    step<V> (b, rows[q * W + s], last[q], k + s);
            for (int q = 0; q < numGroups; ++q)
            {
                V::transpose (rows + q * W);
                for (int i = 0; i < W; ++i)
                    V::store (b.lines[first + q * W + i] + k, rows[q * W + i]);
            }
        }

        for (int q = 0; q < numGroups; ++q)
            V::store (b.last + first + q * W, last[q]);

        // The rest of the run, one sample at a time with the same combs.
        if constexpr (W > 1)
            if (k < b.length)
                groups<Vector::OneSample, first, n> (b, k);
    }
};
