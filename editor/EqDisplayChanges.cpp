#include "EqDisplay.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace
{
// A spectrum column's outline reaches into the pixel columns beside it, its mitred joins
// half a pixel further and its anti-aliased edges one further, and as far up and down.
constexpr int spectrumColumnReach = 3;
// The spectra repaint in strips of this many columns, each as high as its columns moved:
// fewer, taller strips cost the renderer more pixels, many thin ones more clipping.
constexpr int spectrumColumnsPerStrip = 16;
} // namespace

float EqDisplay::spectrumTop (float levelDb) const
{
    const auto plot = getPlotArea();
    return juce::jlimit (plot.getY(), plot.getBottom(), spectrumDbToY (levelDb));
}

juce::RectangleList<int> EqDisplay::takeChangedArea()
{
    const auto bounds = getLocalBounds();
    const int scale = processor.readDisplayScale();
    const double sampleRate = displaySampleRate();
    bool everything = bounds != shown.bounds || scale != shown.scale || sampleRate != shown.sampleRate;
    shown.bounds = bounds;
    shown.scale = scale;
    shown.sampleRate = sampleRate;

    // Anything a band shows (curve, handle, dynamics marker, info text) spans the whole plot
    // through the total curve, so a changed band repaints everything.
    for (size_t band = 0; band < (size_t) numBands; ++band)
    {
        const auto snapshot = processor.getBandSnapshot ((int) band);
        const bool used = processor.isBandUsed ((int) band);
        const float dynamicGain = filterHasGain (snapshot.type) ? processor.bandDynamicGainDb[band].load (std::memory_order_relaxed) : 0.0f;
        everything = everything || used != shown.used[band] || ! sameSnapshot (snapshot, shown.snapshots[band])
                     || ! sameBits (dynamicGain, shown.dynamicGainDb[band]);
        shown.snapshots[band] = snapshot;
        shown.used[band] = used;
        shown.dynamicGainDb[band] = dynamicGain;
    }

    // The spectra: only where a column's drawn top moved, and there only between its old and
    // new outline. Spectra that have settled, at the floor in silence say, repaint nothing.
    const auto plot = getPlotArea();
    const int plotX = (int) plot.getX();
    juce::RectangleList<int> changed;
    const auto takeTops = [&] (const std::vector<float>& spectrum, std::vector<float>& tops) {
        const int numColumns = (int) spectrum.size();
        if ((int) tops.size() != numColumns)
        {
            // Appeared, vanished or changed its width: every column, all the way down.
            const int columns = std::max (numColumns, (int) tops.size());
            changed.add ({ plotX - spectrumColumnReach, 0, columns + 2 * spectrumColumnReach, bounds.getHeight() });
            tops.resize (spectrum.size());
            for (size_t i = 0; i < spectrum.size(); ++i)
                tops[i] = spectrumTop (spectrum[i]);
            return;
        }

        newSpectrumTops.resize (spectrum.size());
        for (size_t i = 0; i < spectrum.size(); ++i)
            newSpectrumTops[i] = spectrumTop (spectrum[i]);

        // The outline runs from the plot's bottom left through each column's top down to its
        // bottom right, so a moved top moves the segments to both neighbours.
        const auto topAt = [&] (const std::vector<float>& columnTops, int i) {
            return i < 0 || i >= numColumns ? plot.getBottom() : columnTops[(size_t) i];
        };
        for (int strip = 0; strip < numColumns; strip += spectrumColumnsPerStrip)
        {
            const int stripEnd = std::min (numColumns, strip + spectrumColumnsPerStrip);
            float high = std::numeric_limits<float>::max(), low = std::numeric_limits<float>::lowest();
            int first = -1, last = -1;
            for (int i = strip; i < stripEnd; ++i)
            {
                if (newSpectrumTops[(size_t) i] == tops[(size_t) i])
                    continue;
                first = first < 0 ? i : first;
                last = i;
                for (int j = i - 1; j <= i + 1; ++j)
                {
                    high = std::min ({ high, topAt (tops, j), topAt (newSpectrumTops, j) });
                    low = std::max ({ low, topAt (tops, j), topAt (newSpectrumTops, j) });
                }
            }
            if (last >= 0)
                changed.add (juce::Rectangle<int>::leftTopRightBottom (
                    plotX + first - spectrumColumnReach, (int) std::floor (high) - spectrumColumnReach,
                    plotX + last + 1 + spectrumColumnReach, (int) std::ceil (low) + 1 + spectrumColumnReach));
        }
        tops.swap (newSpectrumTops);
    };
    takeTops (preSpectrum, shown.preTops);
    takeTops (postSpectrum, shown.postTops);

    if (everything)
        return juce::RectangleList<int> (bounds);
    changed.clipTo (bounds);
    return changed;
}
