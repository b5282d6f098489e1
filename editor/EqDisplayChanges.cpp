#include "EqDisplay.h"

#include <algorithm>
#include <cmath>

namespace
{
// A spectrum column's outline reaches into the pixel columns beside it, its mitred joins
// half a pixel further and its anti-aliased edges one further, and as far up and down.
constexpr int spectrumColumnReach = 3;
// The spectra repaint in strips of this many pixel columns, each as high as its columns moved:
// fewer, taller strips cost the renderer more pixels, many thin ones more clipping.
constexpr int spectrumColumnsPerStrip = 16;
} // namespace

float EqDisplay::spectrumTop (float levelDb) const
{
    const auto plot = getPlotArea();
    return juce::jlimit (plot.getY(), plot.getBottom(), spectrumDbToY (levelDb));
}

const juce::RectangleList<int>& EqDisplay::takeChangedArea()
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
    changedRows.assign (std::max (preSpectrum.size(), postSpectrum.size()) + 2 * spectrumColumnReach, {});
    const auto takeTops = [&] (const std::vector<float>& spectrum, std::vector<float>& tops) {
        const int numColumns = (int) spectrum.size();
        // Appeared, vanished or changed its width: the analyser or the size changed.
        everything = everything || (int) tops.size() != numColumns;

        newSpectrumTops.resize (spectrum.size());
        for (size_t i = 0; i < spectrum.size(); ++i)
            newSpectrumTops[i] = spectrumTop (spectrum[i]);
        if ((int) tops.size() != numColumns)
            tops.resize (spectrum.size());

        // The outline runs from the plot's bottom left through each column's top down to its
        // bottom right, so a moved top moves the segments to both neighbours.
        const auto topAt = [&] (const std::vector<float>& columnTops, int i) {
            return i < 0 || i >= numColumns ? plot.getBottom() : columnTops[(size_t) i];
        };
        for (int i = 0; i < numColumns; ++i)
        {
            if (newSpectrumTops[(size_t) i] == tops[(size_t) i])
                continue;
            float high = plot.getBottom(), low = plot.getY();
            for (int j = i - 1; j <= i + 1; ++j)
            {
                high = std::min ({ high, topAt (tops, j), topAt (newSpectrumTops, j) });
                low = std::max ({ low, topAt (tops, j), topAt (newSpectrumTops, j) });
            }
            const auto rows = juce::Range<int> ((int) std::floor (high) - spectrumColumnReach, (int) std::ceil (low) + 1 + spectrumColumnReach);
            // Index 0 is the pixel column spectrumColumnReach left of the plot.
            for (int x = i; x <= i + 2 * spectrumColumnReach; ++x)
            {
                auto& span = changedRows[(size_t) x];
                span = span.isEmpty() ? rows : span.getUnionWith (rows);
            }
        }
        tops.swap (newSpectrumTops);
    };
    takeTops (preSpectrum, shown.preTops);
    takeTops (postSpectrum, shown.postTops);

    changedArea.clear();
    changedArea.ensureStorageAllocated ((int) changedRows.size() / spectrumColumnsPerStrip + 1);
    if (everything)
    {
        changedArea.add (bounds);
        return changedArea;
    }
    const int numPixelColumns = (int) changedRows.size();
    for (int strip = 0; strip < numPixelColumns; strip += spectrumColumnsPerStrip)
    {
        juce::Range<int> rows;
        int first = -1, last = -1;
        for (int x = strip; x < std::min (numPixelColumns, strip + spectrumColumnsPerStrip); ++x)
        {
            const auto span = changedRows[(size_t) x];
            if (span.isEmpty())
                continue;
            rows = rows.isEmpty() ? span : rows.getUnionWith (span);
            first = first < 0 ? x : first;
            last = x;
        }
        const int left = plotX - spectrumColumnReach;
        const auto area = bounds.getIntersection ({ left + first, rows.getStart(), last + 1 - first, rows.getLength() });
        if (last >= 0 && ! area.isEmpty())
            changedArea.addWithoutMerging (area);
    }
    return changedArea;
}
