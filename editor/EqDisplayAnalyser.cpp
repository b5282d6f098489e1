#include "EqDisplay.h"

#include <algorithm>
#include <cmath>

namespace
{
constexpr float silenceDb = -200.0f;            // level floor, and the value a fresh spectrum starts from
constexpr float magnitudeScale = 0.0009765625f; // 1 / 1024: a full-scale sine on a bin reads 0 dB
constexpr float tiltDbPerOctave = 4.5f;         // 0 dB at 1 kHz
constexpr float riseFraction = 0.7f;            // of the distance to a higher level, per tick
constexpr float fallDbPerTick = 1.6f;
constexpr int highestBin = 2047;
} // namespace

void EqDisplay::timerCallback()
{
    const auto mode = processor.readAnalyserMode();

    // Both queues are drained on every tick, so neither fills while a spectrum is hidden.
    pullAnalyserSamples (processor.preAnalyserFifo, preHistory);
    pullAnalyserSamples (processor.postAnalyserFifo, postHistory);

    const bool showsPre = mode == (int) AnalyserMode::pre || mode == (int) AnalyserMode::both;
    const bool showsPost = mode >= (int) AnalyserMode::post;

    if (showsPre)
        updateSpectrum (preHistory, preSpectrum);
    if (showsPost)
        updateSpectrum (postHistory, postSpectrum);

    // clear() keeps the storage, so showing a spectrum again allocates nothing.
    if (! showsPre)
        preSpectrum.clear();
    if (! showsPost)
        postSpectrum.clear();

    // Also what makes the curves and handles follow host automation.
    for (const auto& area : takeChangedArea())
        repaint (area);
}

void EqDisplay::updateSpectrumColumns (double sampleRate)
{
    const auto numColumns = (size_t) getPlotArea().getWidth();
    if (spectrumColumns.size() == numColumns && spectrumColumnsSampleRate == sampleRate)
        return;

    spectrumColumns.resize (numColumns);
    spectrumColumnsSampleRate = sampleRate;
    const auto binWidth = sampleRate / fftSize;
    const auto nyquist = sampleRate * 0.5;

    for (size_t i = 0; i < numColumns; ++i)
    {
        const auto lowFrequency = xToFrequency ((float) (1 + i));
        const auto highFrequency = xToFrequency ((float) (2 + i));
        const auto lowBin = lowFrequency / binWidth;
        const auto highBin = highFrequency / binWidth;
        const auto centreFrequency = (lowFrequency + highFrequency) * 0.5;

        auto& column = spectrumColumns[i];
        column.interpolates = highBin - lowBin < 1.0;
        if (column.interpolates)
        {
            // Narrower than a bin: between the two bins around the column's centre.
            const auto centre = juce::jlimit (0.0, (double) (highestBin - 1), (lowBin + highBin) * 0.5);
            column.firstBin = (int) centre;
            column.lastBin = column.firstBin + 1;
            column.fraction = (float) (centre - column.firstBin);
        }
        else
        {
            // Wider: every bin the column covers; none when it starts above the highest.
            column.firstBin = (int) lowBin;
            column.lastBin = juce::jmin ((int) highBin, highestBin);
            column.fraction = 0.0f;
        }
        column.octavesFrom1k = (float) std::log2 (centreFrequency / 1000.0);
        column.aboveNyquist = centreFrequency > nyquist;
    }
}

void EqDisplay::updateSpectrum (const std::vector<float>& history, std::vector<float>& spectrum)
{
    const auto numColumns = (size_t) juce::jmax (1, (int) getPlotArea().getWidth());
    if (spectrum.size() != numColumns)
        spectrum.assign (numColumns, silenceDb);

    // A plot without width (a display 42 pixels wide or less) has no frequency axis to read
    // the transform along: its single column stays silent.
    if (getPlotArea().getWidth() <= 0.0f)
    {
        spectrum.front() = silenceDb;
        return;
    }

    updateSpectrumColumns (displaySampleRate());

    // Silence gives every column its floor, and a spectrum that has sunk to it stays there:
    // the transform would change nothing.
    const auto isZero = [] (float sample) { return sample == 0.0f; };
    if (std::all_of (history.begin(), history.begin() + fftSize, isZero))
    {
        bool settled = true;
        for (size_t i = 0; i < numColumns && settled; ++i)
        {
            const auto& column = spectrumColumns[i];
            settled = spectrum[i] == (column.aboveNyquist ? silenceDb : column.octavesFrom1k * tiltDbPerOctave + silenceDb);
        }
        if (settled)
            return;
    }

    // The transform reads only the first half of its buffer; the second half is room for its
    // output, which it fills completely.
    for (size_t i = 0; i < (size_t) fftSize; ++i)
        fftBuffer[i] = hannWindow[i] * history[i];

    fft.performFrequencyOnlyForwardTransform (fftBuffer.data(), true);

    for (size_t i = 0; i < numColumns; ++i)
    {
        const auto& column = spectrumColumns[i];
        auto& displayed = spectrum[i];
        if (column.aboveNyquist)
        {
            displayed = silenceDb;
            continue;
        }

        float magnitude = 0.0f;
        if (column.interpolates)
        {
            magnitude = (1.0f - column.fraction) * fftBuffer[(size_t) column.firstBin]
                        + column.fraction * fftBuffer[(size_t) column.lastBin];
        }
        else
        {
            for (int bin = column.firstBin; bin <= column.lastBin; ++bin)
                magnitude = juce::jmax (magnitude, fftBuffer[(size_t) bin]);
        }

        magnitude *= magnitudeScale;
        // A sample that was not finite gives no reading; an infinite level would never fall.
        const float level = magnitude > 0.0f && std::isfinite (magnitude) ? juce::jmax (20.0f * std::log10 (magnitude), silenceDb) : silenceDb;
        const float target = column.octavesFrom1k * tiltDbPerOctave + level;

        // Quick rise, slow fall.
        displayed = target > displayed ? displayed + (target - displayed) * riseFraction
                                       : juce::jmax (displayed - fallDbPerTick, target);
    }
}
