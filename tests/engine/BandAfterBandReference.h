/*
 * Keeps per-band state across calls so its output can be compared block for block with the
 * processor's. prepare resets every band and reads its starting snapshot. Each process call then
 * runs the bands in index order, each one reading and rewriting the whole buffer in place before
 * the next starts. Within a band the block is cut into chunks of 16 samples. Per chunk, the
 * smoothed parameters glide toward the snapshot, the dynamic gain is measured, a fresh cascade is
 * designed, and the wet signal is crossfaded with the dry by the band's mix. prepare sets the
 * sample rate that every later design uses.
 */
#pragma once

#include "WellenbildmeisterProcessor.h"

#include <algorithm>
#include <array>
#include <cmath>

// The bands' processing written the plain way: band after band over the whole block, sample
// after sample, through the scalar filter steps. Reads the processor's parameters as its
// processBlock does; the output gain and analyser feeds are not part of it.
class BandAfterBandReference
{
public:
    // Setting initialised to false makes the first processBand copy the target straight into the
    // smoothed parameters, so the first chunk runs at the snapshot's values without a glide.
    void prepare (const WellenbildmeisterProcessor& processor, double rate)
    {
        for (int b = 0; b < numBands; ++b)
        {
            auto& band = bands[(size_t) b];
            band.filterState = {};
            band.detectorState = {};
            band.envelope = 0.0;
            band.dynamicGainDb = 0.0f;
            band.initialised = false;
            band.target = processor.getBandSnapshot (b);
        }
        sampleRate = rate;
    }

    void process (const WellenbildmeisterProcessor& processor, juce::AudioBuffer<float>& buffer)
    {
        juce::ScopedNoDenormals noDenormals; // as the processor runs
        // Only the first two channels are processed; any further channels pass unchanged.
        const auto numChannels = std::min (buffer.getNumChannels(), 2);
        const auto numSamples = buffer.getNumSamples();
        if (numChannels == 0 || numSamples == 0)
            return;

        for (int b = 0; b < numBands; ++b)
            processBand (bands[(size_t) b], processor.getBandSnapshot (b), buffer, numChannels, numSamples);
    }

    // The dB the detector added to the band's own gain on its last chunk; it is 0 after prepare.
    float dynamicGainDb (int band) const { return bands[(size_t) band].dynamicGainDb; }

private:
    struct Band
    {
        // target is the latest snapshot; smoothed trails it chunk by chunk, and the filters are
        // designed from it.
        BandSnapshot target, smoothed;
        // Slot 0 serves the left channel and the mid or side signal, slot 1 the right channel;
        // each slot has maxStages states, so any cascade depth fits.
        std::array<std::array<SvfState, FilterCascade::maxStages>, 2> filterState {};
        std::array<SvfState, 2> detectorState {};
        double envelope = 0.0;
        float dynamicGainDb = 0.0f;
        // Wet share from 0 to 1, stepped by 0.25 per chunk.
        float mix = 0.0f;
        bool initialised = false;
    };

    // Only types 0 to 2 get the detector and the dynamic gain.
    static bool hasGain (int type) { return type >= 0 && type <= 2; }

    static float smoothLog (float current, float target)
    {
        // Moves 30% of the way in the log domain, that is, multiplies by (target / current)^0.3:
        // from 100 Hz toward 1000 Hz the first chunk lands near 199.5 Hz. Both values must be
        // positive.
        return std::exp (std::log (current) + 0.3f * (std::log (target) - std::log (current)));
    }

    static SvfStage detectorStage (const BandSnapshot& p, double rate)
    {
        // Prewarped integrator gain, with the frequency held between 10 Hz and 0.49 of the rate so
        // the tangent stays finite.
        const auto g = std::tan (3.141592653589793 * std::clamp ((double) p.freq, 10.0, 0.49 * rate) / rate);
        if (p.type == (int) FilterType::bell)
        {
            // The bell detector uses the band's Q, held within 0.1 to 40, as its damping; the
            // shelves use a fixed 1.41421356.
            const auto k = 1.0 / std::clamp ((double) p.q, 0.1, 40.0);
            return makeTwoPoleStage (g, k, 0.0, k, 0.0);
        }
        if (p.type == (int) FilterType::lowShelf)
            return makeTwoPoleStage (g, 1.41421356, 0.0, 0.0, 1.0);
        return makeTwoPoleStage (g, 1.41421356, 1.0, -1.41421356, -1.0);
    }

    void processBand (Band& band, const BandSnapshot& snapshot, juce::AudioBuffer<float>& buffer, int numChannels, int numSamples)
    {
        auto& t = band.target;
        auto& p = band.smoothed;
        t = snapshot;
        if (! band.initialised)
        {
            p = t;
            band.initialised = true;
        }

        // A band that is off and has finished fading drops all filter and detector memory, so
        // switching it on again starts from silence.
        if (! t.active && ! p.active)
        {
            band.filterState = {};
            band.detectorState = {};
            band.envelope = 0.0;
            band.dynamicGainDb = 0.0f;
            return;
        }

        auto* left = buffer.getWritePointer (0);
        auto* right = numChannels > 1 ? buffer.getWritePointer (1) : nullptr;

        for (int start = 0; start < numSamples; start += 16)
        {
            const auto m = std::min (16, numSamples - start);

            p.freq = smoothLog (p.freq, t.freq);
            p.gain = p.gain + 0.3f * (t.gain - p.gain);
            p.q = smoothLog (p.q, t.q);
            p.type = t.type;
            p.slope = t.slope;
            p.range = t.range;
            p.thresh = t.thresh;
            p.attack = t.attack;
            p.release = t.release;
            // A changed place would feed the old states a different signal, so they are cleared.
            if (p.place != t.place)
            {
                band.filterState = {};
                p.place = t.place;
            }

            // The detector runs only for gain types whose range is at least 0.01 dB in size;
            // otherwise the dynamic gain eases back toward 0 by 30% per chunk.
            if (hasGain (p.type) && std::abs (p.range) >= 0.01f)
            {
                const auto stage = detectorStage (p, sampleRate);
                // One-pole coefficients exp(-1 / (ms * 0.001 * rate)), with attack held at 0.1 ms
                // or more and release at 1 ms or more; 10 ms at 48000 Hz gives exp(-1/480), about
                // 0.99792.
                const auto attack = std::exp (-1.0 / (std::max ((double) p.attack, 0.1) * 0.001 * sampleRate));
                const auto release = std::exp (-1.0 / (std::max ((double) p.release, 1.0) * 0.001 * sampleRate));

                for (int i = start; i < start + m; ++i)
                {
                    const auto l = left[i];
                    const auto r = right != nullptr ? right[i] : left[i];
                    double y = 0.0;
                    // Stereo placement with two channels follows the louder of the two filtered
                    // channels. Every other case detects one signal picked from in by the place
                    // value; in mono, r equals l.
                    if (p.place == (int) BandPlace::stereo && right != nullptr)
                        y = std::max (std::abs (processSvfStage (band.detectorState[0], stage, (double) l)),
                                      std::abs (processSvfStage (band.detectorState[1], stage, (double) r)));
                    else
                    {
                        const float in[] { l, l, r, (l + r) * 0.5f, (l - r) * 0.5f };
                        y = std::abs (processSvfStage (band.detectorState[0], stage, (double) in[p.place]));
                    }
                    // The attack coefficient applies when the rectified level is above the
                    // envelope, the release coefficient when it is not.
                    band.envelope = y + (band.envelope - y) * (y > band.envelope ? attack : release);
                }

                const auto levelDb = (float) (20.0 * std::log10 (std::max (band.envelope, 1e-7)));
                // Above threshold the gain moves 0.75 dB per dB, capped at |range|, and range's
                // sign picks boost or cut. For example, a level of -10 dB against a threshold of
                // -20 gives 7.5, which a range of -6 caps to -6 dB.
                const auto amount = std::min (0.75f * std::max (levelDb - p.thresh, 0.0f), std::abs (p.range));
                band.dynamicGainDb = p.range < 0.0f ? -amount : amount;
            }
            else
            {
                band.dynamicGainDb = band.dynamicGainDb + 0.3f * (0.0f - band.dynamicGainDb);
            }

            // The cascade is designed once per chunk from the smoothed values, so parameter
            // changes reach the audio in 16-sample steps.
            const auto cascade = designBandFilter (p, hasGain (p.type) ? p.gain + band.dynamicGainDb : p.gain, sampleRate);
            const auto oldMix = band.mix;
            // Mix moves 0.25 per chunk, so a full fade in or out takes four chunks.
            const auto newMix = t.active ? std::min (oldMix + 0.25f, 1.0f) : std::max (oldMix - 0.25f, 0.0f);
            band.mix = newMix;

            // When both ends of the mix are zero, the chunk stays fully dry and the smoothed band
            // is marked inactive, so the next call can reset the band if the target is still off.
            if (newMix <= 0.0f && oldMix <= 0.0f)
            {
                p.active = false;
                continue;
            }
            p.active = true;

            const auto F = [&] (int slot, double x) { return processCascade (cascade, band.filterState[(size_t) slot].data(), x); };
            for (int i = 0; i < m; ++i)
            {
                // w ramps linearly across the chunk and reaches newMix on its last sample: going
                // from 0 to 0.25 over 16 samples, the first sample gets 0.015625.
                const auto w = oldMix + (float) (i + 1) * (newMix - oldMix) / (float) m;
                const auto xL = (double) left[start + i];
                // In mono the missing right input reads as 0, and nothing is written for it.
                const auto xR = right != nullptr ? (double) right[start + i] : 0.0;
                auto yL = xL, yR = xR;
                const auto mid = (xL + xR) * 0.5, side = (xL - xR) * 0.5;

                switch ((BandPlace) p.place)
                {
                    case BandPlace::stereo:
                        yL = F (0, xL);
                        if (right != nullptr)
                            yR = F (1, xR);
                        break;
                    case BandPlace::left: yL = F (0, xL); break;
                    case BandPlace::right:
                        if (right != nullptr)
                            yR = F (1, xR);
                        break;
                    // Mono mid falls back to filtering the left channel, and mono side leaves the
                    // sample dry.
                    case BandPlace::mid:
                        if (right == nullptr)
                        {
                            yL = F (0, xL);
                            break;
                        }
                        {
                            const auto filtered = F (0, mid);
                            // Mid is filtered and recombined with the unchanged side, so the
                            // left/right difference survives.
                            yL = filtered + side;
                            yR = filtered - side;
                        }
                        break;
                    case BandPlace::side:
                        if (right == nullptr)
                            break;
                        {
                            const auto filtered = F (0, side);
                            yL = mid + filtered;
                            yR = mid - filtered;
                        }
                        break;
                }

                // Dry plus a w share of the difference to wet, so w = 0 returns the input and w =
                // 1 the filtered signal.
                left[start + i] = (float) (xL + (yL - xL) * (double) w);
                if (right != nullptr)
                    right[start + i] = (float) (xR + (yR - xR) * (double) w);
            }
        }
    }

    std::array<Band, numBands> bands {};
    double sampleRate = 44100.0;
};
