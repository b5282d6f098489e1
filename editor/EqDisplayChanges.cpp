#include "EqDisplay.h"

#include <algorithm>
#include <limits>

namespace
{
// A spectrum column's outline reaches into the pixel columns beside it, and its anti-aliased
// edges one further.
constexpr int spectrumColumnReach = 3;
} // namespace

float EqDisplay::spectrumTop (float levelDb) const
{
    const auto plot = getPlotArea();
    return juce::jlimit (plot.getY(), plot.getBottom(), spectrumDbToY (levelDb));
}

juce::Rectangle<int> EqDisplay::takeChangedArea()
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

    // The spectra: only the columns whose drawn top moved. Spectra that have settled, at the
    // floor in silence say, repaint nothing.
    int first = std::numeric_limits<int>::max(), last = -1;
    const auto takeTops = [&] (const std::vector<float>& spectrum, std::vector<float>& tops) {
        if (tops.size() != spectrum.size())
        {
            // Appeared, vanished or changed its width: every column.
            first = 0;
            last = std::max ({ last, (int) tops.size() - 1, (int) spectrum.size() - 1 });
            tops.resize (spectrum.size());
        }
        for (size_t i = 0; i < spectrum.size(); ++i)
        {
            const float top = spectrumTop (spectrum[i]);
            if (top != tops[i])
            {
                first = std::min (first, (int) i);
                last = std::max (last, (int) i);
                tops[i] = top;
            }
        }
    };
    takeTops (preSpectrum, shown.preTops);
    takeTops (postSpectrum, shown.postTops);

    if (everything)
        return bounds;
    if (last < 0)
        return {};

    const int plotX = (int) getPlotArea().getX();
    const int left = plotX + first - spectrumColumnReach;
    const int right = plotX + last + 1 + spectrumColumnReach;
    return bounds.getIntersection ({ left, 0, right - left, bounds.getHeight() });
}
