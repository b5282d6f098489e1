/*
 * Paints the equaliser display back to front: the rounded panel with frequency and decibel grids,
 * the two spectra, each used band's shaded area, the dashed static sum while dynamics act, the
 * total curve, the band handles with an info box, and the outline. computeResponseCurves keeps
 * every band's dB curve between paints. It redesigns only bands whose filter settings, dynamic
 * gain or use changed, or all of them after a plot width or sample rate change, then re-sums the
 * totals. Paths are built only over point runs that paintedPoints derives from the columns
 * findPaintedColumns last found in the clip, so that call must come first.
 */
#include "EqDisplay.h"

#include "BandFilter.h"
#include "Palette.h"
#include "VorlaLookAndFeel.h"

#include <algorithm>
#include <array>
#include <cmath>

namespace
{
constexpr float panelCornerSize = 12.0f;
// How far beyond the painted columns paths run: past the widest stroke (the total curve's
// glow, 2.5 on either side), the longest mitre (three stroke widths) and the anti-aliasing,
// so that a path's cut ends draw nothing in the painted columns.
constexpr float pathReach = 8.0f;
// The clip is probed in strips this many columns wide; a strip that touches the clip anywhere
// counts whole, so a run of painted columns can reach up to three columns past the clip.
constexpr int columnsPerClipTest = 4;
constexpr float curveOvershoot = 4.0f;      // off-scale curves are held this far beyond the plot
constexpr float audibleGainDb = 0.05f;      // smaller dynamic gains and ranges are not shown
constexpr double quietestResponse = 1.0e-9; // -180 dB: keeps a notch's centre finite

// Level of a cascade at one frequency in dB, from the magnitude of cascadeResponse's complex
// result; a magnitude of 0.5 gives about -6.02 dB, and anything below 1e-9 counts as -180 dB.
float responseDb (const FilterCascade& cascade, double frequency, double sampleRate)
{
    const auto magnitude = std::abs (cascadeResponse (cascade, frequency, sampleRate));
    return (float) (20.0 * std::log10 (std::max (magnitude, quietestResponse)));
}

// "+3.5", "0.0", "-6.0": a signed dB figure with one decimal.
juce::String signedDb (float value, float plusAbove)
{
    // bandLabelText passes 0.04 for gains, so a gain of 0.04 or less gets no plus sign, and 0 for
    // ranges, so any positive range gets one.
    return (value > plusAbove ? "+" : "") + decimalText (value, 1);
}

// Circles as polygons fine enough to pass for them (under a tenth of a pixel off at four
// times the handles' size). The framework would flatten curves where they land on the
// device, and rounding splits them differently at different places there: a kept picture
// and the window would then disagree on the anti-aliased edges of the handles.
constexpr int circleCorners = 64;

// Appends one closed 64-corner polygon; the unit circle is built once, on the first call, and each
// call scales it by radius about centre, starting at centre + (radius, 0) and going round by
// angle.
void addCircle (juce::Path& path, juce::Point<float> centre, float radius)
{
    static const auto unitCircle = [] {
        std::array<juce::Point<float>, circleCorners> points;
        for (size_t i = 0; i < points.size(); ++i)
        {
            const double angle = juce::MathConstants<double>::twoPi * (double) i / (double) circleCorners;
            points[i] = { (float) std::cos (angle), (float) std::sin (angle) };
        }
        return points;
    }();
    path.startNewSubPath (centre + unitCircle[0] * radius);
    for (size_t i = 1; i < unitCircle.size(); ++i)
        path.lineTo (centre + unitCircle[i] * radius);
    path.closeSubPath();
}

void fillCircle (juce::Graphics& g, juce::Point<float> centre, float radius)
{
    juce::Path circle;
    addCircle (circle, centre, radius);
    g.fillPath (circle);
}

// A ring of the given line width centred on the circle, as the framework draws circles.
void drawCircle (juce::Graphics& g, juce::Point<float> centre, float radius, float lineWidth)
{
    // Two polygons at radius plus and minus half the line width; with radius 9 and width 1.2 the
    // ring runs from 8.4 to 9.6.
    juce::Path ring;
    addCircle (ring, centre, radius + lineWidth * 0.5f);
    addCircle (ring, centre, radius - lineWidth * 0.5f);
    // Both polygons turn the same way, so non-zero winding would fill the inner disc too; even-odd
    // filling leaves only the band between them.
    ring.setUsingNonZeroWinding (false);
    g.fillPath (ring);
}

void drawFrequencyGrid (juce::Graphics& g, const EqDisplay& display, juce::Rectangle<float> plot)
{
    // Decades 10, 100, 1000 and 10000 times 1 to 9 reach up to 90 kHz; the test below drops those
    // above 30 kHz, leaving 10 to 90, 100 to 900, 1k to 9k and 10k to 30k.
    for (int decade = 10; decade < 30000; decade *= 10)
    {
        for (int i = 1; i <= 9; ++i)
        {
            const int frequency = i * decade;
            if (frequency < 10 || frequency > 30000)
                continue;

            const float x = display.frequencyToX (frequency);
            // The line at each decade's first multiple is twice as opaque as the others.
            g.setColour (palette::darkBlue.withAlpha (i == 1 ? 0.9f : 0.45f));
            g.fillRect (x, plot.getY(), 1.0f, plot.getHeight());

            // Labels go only on multiples 1, 2 and 5, and not on 10 Hz, giving 20, 50, 100, 200,
            // 500, 1k, 2k, 5k, 10k and 20k; integer division turns 2000 into "2k".
            if ((i == 1 || i == 2 || i == 5) && frequency > 15)
            {
                const auto text = frequency >= 1000 ? juce::String (frequency / 1000) + "k" : juce::String (frequency);
                g.setColour (palette::greyBlue.withAlpha (0.75f));
                g.drawText (text, juce::Rectangle<float> (x - 20.0f, plot.getBottom() + 3.0f, 40.0f, 14.0f),
                            juce::Justification::centred, true);
            }
        }
    }
}

void drawDecibelGrid (juce::Graphics& g, const EqDisplay& display, juce::Rectangle<float> plot, float scale)
{
    // Finer steps on smaller scales: a scale of 6 dB gets lines every 2 dB, 12 dB every 3 dB (-12,
    // -9, ... +12, nine lines), anything wider every 6 dB.
    const float step = scale <= 6.0f ? 2.0f : (scale <= 12.0f ? 3.0f : 6.0f);

    // The 0.01 tolerance lets the last line at +scale through even if summing the steps lands
    // slightly above it.
    for (float value = -scale; value <= scale + 0.01f; value += step)
    {
        const float y = display.gainToY (value, scale);
        // Tested with a tolerance for the same reason; the 0 dB line is drawn thicker and brighter
        // than the rest.
        const bool isZero = std::abs (value) < 0.01f;

        if (isZero)
        {
            g.setColour (palette::outlineBlue);
            g.fillRect (plot.getX(), y, plot.getWidth(), 1.2f);
        }
        else
        {
            g.setColour (palette::darkBlue.withAlpha (0.55f));
            g.fillRect (plot.getX(), y, plot.getWidth(), 1.0f);
        }

        g.setColour (isZero ? palette::lightBlue : palette::greyBlue.withAlpha (0.75f));
        // The label is the value cut to an integer, with a plus sign above zero.
        g.drawText ((value > 0.0f ? "+" : "") + juce::String ((int) value),
                    juce::Rectangle<float> (plot.getRight() + 2.0f, y - 7.0f, 34.0f, 14.0f),
                    juce::Justification::centredLeft, true);
    }
}

// A two-line hint shown only while no band is in use: the bold line sits on the bottom of the
// plot's upper 42 %, the smaller line in a 20 px strip starting at 44 % of the plot's height.
void drawEmptyState (juce::Graphics& g, juce::Rectangle<float> plot)
{
    g.setColour (palette::paleBlue.withAlpha (0.85f));
    g.setFont (makeFont (15.0f, juce::Font::bold));
    g.drawText ("Doppelklick in die Kurve setzt ein Band",
                plot.withHeight (std::max (0.0f, 0.42f * plot.getHeight())), juce::Justification::centredBottom, true);

    g.setColour (palette::greyBlue);
    g.setFont (makeFont (12.0f, juce::Font::plain));
    g.drawText (juce::String::fromUTF8 ("Ziehen: Frequenz und Gain \xc2\xb7 Mausrad: Q \xc2\xb7 ") + altKeyName
                    + juce::String::fromUTF8 (" ziehen: Dynamik \xc2\xb7 Rechtsklick: Typ und Kanal \xc2\xb7 "
                                              "Doppelklick auf Band: l\xc3\xb6schen"),
                juce::Rectangle<float> (plot.getX(), plot.getY() + 0.44f * plot.getHeight(), plot.getWidth(), 20.0f),
                juce::Justification::centred, true);
}
} // namespace

float EqDisplay::curvePointX (int point, int numPoints) const
{
    const auto plot = getPlotArea();
    // Points spread evenly from the plot's left edge (point 0) to its right edge (point numPoints
    // - 1); numPoints must be at least 2, which computeResponseCurves guarantees.
    return plot.getX() + (float) point * plot.getWidth() / (float) (numPoints - 1);
}

bool EqDisplay::bandCurveIsCurrent (int band, const BandSnapshot& snapshot, bool used, float dynamicGainDb) const
{
    // A band that switched between used and unused needs a new curve either way.
    if (used != responseCurves.used[(size_t) band])
        return false;
    if (! used)
        return true; // a band not in use has no curve

    // Only what the filter design and the sums read; range, threshold and times do not count.
    const auto& last = responseCurves.snapshots[(size_t) band];
    // Exact float comparison: any change in the published dynamic gain, however small, redesigns
    // the band.
    return dynamicGainDb == responseCurves.dynamicGainDb[(size_t) band] && snapshot.active == last.active
           && snapshot.type == last.type && snapshot.freq == last.freq && snapshot.gain == last.gain
           && snapshot.q == last.q && snapshot.slope == last.slope;
}

const EqDisplay::ResponseCurves& EqDisplay::computeResponseCurves()
{
    auto& curves = responseCurves;
    const auto sampleRate = displaySampleRate();
    const auto plotWidth = getPlotArea().getWidth();

    // A new frequency axis invalidates every band's curve.
    const bool axisChanged = plotWidth != curvesPlotWidth || sampleRate != curvesSampleRate;
    if (axisChanged)
    {
        curvesPlotWidth = plotWidth;
        curvesSampleRate = sampleRate;

        // Half a point per pixel column is as smooth as these curves get.
        curves.numPoints = juce::jmax (2, (int) (plotWidth * 0.5f));
        // Each point's frequency is fixed once per axis, so later paints only evaluate responses.
        curveFrequencies.resize ((size_t) curves.numPoints);
        for (size_t k = 0; k < curveFrequencies.size(); ++k)
            curveFrequencies[k] = xToFrequency (curvePointX ((int) k, curves.numPoints));
    }
    const auto numPoints = (size_t) curves.numPoints;

    // After an axis change every band is redesigned, so the totals must be re-summed.
    bool anyCurveChanged = axisChanged;
    // Both flags are rebuilt from every band on each call.
    curves.anyBandUsed = false;
    curves.dynamicsActing = false;

    for (size_t band = 0; band < (size_t) numBands; ++band)
    {
        const auto snapshot = processor.getBandSnapshot ((int) band);
        const bool used = processor.isBandUsed ((int) band);
        // Only types with gain read the published dynamic gain; the rest use 0, so changes in that
        // value never invalidate their curves.
        const float dynamicGain = filterHasGain (snapshot.type) ? processor.bandDynamicGainDb[band].load (std::memory_order_relaxed) : 0.0f;
        const bool current = ! axisChanged && bandCurveIsCurrent ((int) band, snapshot, used, dynamicGain);

        // Stored even when the curve is current: fields that bandCurveIsCurrent ignores, such as
        // range, still reach the handles, and the next call compares against these values.
        curves.snapshots[band] = snapshot;
        curves.dynamicGainDb[band] = dynamicGain;
        curves.used[band] = used;
        curves.anyBandUsed = curves.anyBandUsed || used;
        // Dynamics count as acting only for an active band whose dynamic gain exceeds 0.05 dB
        // either way.
        curves.dynamicsActing = curves.dynamicsActing || (snapshot.active && std::abs (dynamicGain) > audibleGainDb);

        if (current)
            continue;
        anyCurveChanged = true;

        auto& bandDb = curves.bandDb[band];
        auto& staticDb = bandStaticDb[band];
        // An unused band keeps no curve at all; the sums and paintBandAreas skip it.
        if (! used)
        {
            bandDb.clear();
            staticDb.clear();
            continue;
        }

        // The very cascades the audio thread runs: with the published dynamic gain, and without.
        const auto dynamicCascade = designBandFilter (snapshot, snapshot.gain + dynamicGain, sampleRate);
        const auto staticCascade = designBandFilter (snapshot, snapshot.gain, sampleRate);

        bandDb.resize (numPoints);
        // An inactive band still shows its area but adds nothing to the sums, so only active bands
        // get a static curve; the sum below reads bandStaticDb only for used, active bands.
        staticDb.resize (snapshot.active ? numPoints : 0);
        for (size_t k = 0; k < numPoints; ++k)
            bandDb[k] = responseDb (dynamicCascade, curveFrequencies[k], sampleRate);
        for (size_t k = 0; k < staticDb.size(); ++k)
            staticDb[k] = responseDb (staticCascade, curveFrequencies[k], sampleRate);
    }

    // Summed band after band at each point.
    if (anyCurveChanged)
    {
        // Rebuilt from zero; adding dB values band by band multiplies the cascaded bands'
        // magnitudes, e.g. +3 dB and -1 dB at one point sum to +2 dB.
        curves.total.assign (numPoints, 0.0f);
        curves.staticTotal.assign (numPoints, 0.0f);
        for (size_t band = 0; band < (size_t) numBands; ++band)
        {
            // Unused and switched-off bands leave both sums untouched.
            if (! curves.used[band] || ! curves.snapshots[band].active)
                continue;
            for (size_t k = 0; k < numPoints; ++k)
            {
                curves.total[k] += curves.bandDb[band][k];
                curves.staticTotal[k] += bandStaticDb[band][k];
            }
        }
    }

    return curves;
}

// Builds the info box's text from the processor's current snapshot, fields joined by the
// separator: the 1-based band number, type name and frequency, then the signed gain for types with
// gain, the slope for low and high cuts or Q with two decimals otherwise, range and threshold when
// the range passes 0.05 dB, and " (aus)" when the band is off.
juce::String EqDisplay::bandLabelText (int band) const
{
    const auto snapshot = processor.getBandSnapshot (band);
    const auto separator = juce::String::fromUTF8 (" \xc2\xb7 ");

    auto text = "Band " + juce::String (band + 1) + separator + filterTypeNames[(size_t) snapshot.type] + separator
                + formatFrequency (snapshot.freq);

    if (filterHasGain (snapshot.type))
        text << separator << signedDb (snapshot.gain, 0.04f) << " dB";

    if (snapshot.type == (int) FilterType::lowCut || snapshot.type == (int) FilterType::highCut)
        text << separator << slopeText (snapshot.slope);
    else
        text << separator << "Q " << juce::String (snapshot.q, 2);

    if (filterHasGain (snapshot.type) && std::abs (snapshot.range) > audibleGainDb)
        text << separator << "Dynamik " << signedDb (snapshot.range, 0.0f) << " dB ab " << decimalText (snapshot.thresh, 1) << " dB";

    if (! snapshot.active)
        text << " (aus)";

    return text;
}

void EqDisplay::findPaintedColumns (juce::Graphics& g)
{
    // Rebuilds paintedColumns as runs of x positions, merged where strips touch; a clip spanning x
    // 10 to 25 whose strips all meet the clip region gives strips 10-14, 14-18, 18-22 and 22-25,
    // merged into one run [10, 25), while a strip outside a region of several rectangles splits
    // the runs.
    paintedColumns.clear();
    // Only columns inside both the clip bounds and the component can be painted.
    const auto clip = g.getClipBounds().getIntersection (getLocalBounds());
    for (int x = clip.getX(); x < clip.getRight(); x += columnsPerClipTest)
    {
        // The last strip is cut at the clip's right edge, 3 columns wide in the example above.
        const auto strip = clip.withX (x).withWidth (std::min (columnsPerClipTest, clip.getRight() - x));
        if (! g.clipRegionIntersects (strip))
            continue;
        if (! paintedColumns.empty() && paintedColumns.back().getEnd() == x)
            paintedColumns.back().setEnd (strip.getRight());
        else
            paintedColumns.emplace_back (x, strip.getRight());
    }
}

const std::vector<juce::Range<int>>& EqDisplay::paintedPoints (int numPoints, float spacing) const
{
    paintedPointRuns.clear();
    const float plotX = getPlotArea().getX();
    for (const auto& columns : paintedColumns)
    {
        // Widened by pathReach on both sides so a path's cut ends fall outside the painted
        // columns; with the plot at x 40, spacing 2 and columns [100, 120), first = floor(52 / 2)
        // = 26 and last = ceil(88 / 2) = 44, giving the run [26, 45).
        const int first = std::max (0, (int) std::floor (((float) columns.getStart() - pathReach - plotX) / spacing));
        const int last = std::min (numPoints - 1, (int) std::ceil (((float) columns.getEnd() + pathReach - plotX) / spacing));
        // A column run lying wholly beyond the curve's ends yields no points.
        if (first > last)
            continue;
        // Runs that overlap or touch after widening merge into one, so the curve neither draws a
        // point twice nor breaks between them.
        if (! paintedPointRuns.empty() && first <= paintedPointRuns.back().getEnd())
            paintedPointRuns.back().setEnd (std::max (paintedPointRuns.back().getEnd(), last + 1));
        else
            paintedPointRuns.emplace_back (first, last + 1);
    }
    // The returned runs live in a member buffer that the next call rewrites.
    return paintedPointRuns;
}

float EqDisplay::curvePointSpacing (int numPoints) const
{
    // The same spacing curvePointX steps by; numPoints must be at least 2.
    return getPlotArea().getWidth() / (float) (numPoints - 1);
}

juce::Path EqDisplay::makeCurvePath (const std::vector<float>& values, int numPoints, float scaleDb,
                                     const std::vector<juce::Range<int>>& runs) const
{
    juce::Path path;
    // Room for every point of the curve, enough for any set of runs.
    path.preallocateSpace (3 * numPoints);
    for (const auto& run : runs)
    {
        // Each run starts its own sub-path, so the curve breaks between runs instead of drawing a
        // line across unpainted columns.
        path.startNewSubPath (curvePointX (run.getStart(), numPoints), curveY (values[(size_t) run.getStart()], scaleDb));
        for (int k = run.getStart() + 1; k < run.getEnd(); ++k)
            path.lineTo (curvePointX (k, numPoints), curveY (values[(size_t) k], scaleDb));
    }
    return path;
}

float EqDisplay::curveY (float gainDb, float scaleDb) const
{
    const auto plot = getPlotArea();
    // Off-scale gains are held 4 px outside the plot: on a 12 dB scale a +20 dB peak flattens 4 px
    // above the plot's top instead of running off the panel.
    return juce::jlimit (plot.getY() - curveOvershoot, plot.getBottom() + curveOvershoot, gainToY (gainDb, scaleDb));
}

void EqDisplay::paintPanel (juce::Graphics& g, float scaleDb) const
{
    const auto width = (float) getWidth();
    const auto height = (float) getHeight();
    const auto plot = getPlotArea();

    {
        // The corners outside the rounded panel show what lies behind the display.
        const juce::Graphics::ScopedSaveState corners (g);
        const auto bounds = getLocalBounds();
        // Excluding the bounds inset horizontally and then vertically by the corner size leaves
        // only the four corner squares; the backdrop fills those, and the rounded panel then
        // covers all but the parts outside its rounding.
        g.excludeClipRegion (bounds.reduced ((int) panelCornerSize, 0));
        g.excludeClipRegion (bounds.reduced (0, (int) panelCornerSize));
        g.setFillType (backdrop);
        g.fillRect (bounds);
    }

    g.setGradientFill (juce::ColourGradient (palette::displayTop, 0.0f, 0.0f, palette::displayBottom, 0.0f, height, false));
    // A vertical gradient over the whole height.
    g.fillRoundedRectangle (0.0f, 0.0f, width, height, panelCornerSize);

    // The grids are clipped to the rounded panel; the save state restores the clip when the
    // function returns.
    const juce::Graphics::ScopedSaveState insidePanel (g);
    clipToPanel (g);
    g.setFont (makeFont (10.5f, juce::Font::plain));
    drawFrequencyGrid (g, *this, plot);
    drawDecibelGrid (g, *this, plot, scaleDb);
}

void EqDisplay::clipToPanel (juce::Graphics& g) const
{
    juce::Path panelShape;
    panelShape.addRoundedRectangle (0.0f, 0.0f, (float) getWidth(), (float) getHeight(), panelCornerSize);
    // Restricts all later drawing to the rounded panel; the callers here wrap it in a
    // ScopedSaveState to undo it.
    g.reduceClipRegion (panelShape);
}

void EqDisplay::paintSpectra (juce::Graphics& g)
{
    const auto plot = getPlotArea();
    // Draws one spectrum, holding one value per pixel column from the plot's left edge, hence the
    // point spacing of 1 passed to paintedPoints.
    const auto drawSpectrum = [&] (const std::vector<float>& spectrum, juce::Colour fill, juce::Colour outline) {
        if (spectrum.empty())
            return;

        // From the plot's bottom up to each column's top and down again, in pieces over the
        // painted columns; a piece that ends inside the plot goes down to the bottom there.
        const int numColumns = (int) spectrum.size();
        juce::Path path;
        path.preallocateSpace (3 * numColumns + 10);
        for (const auto& run : paintedPoints (numColumns, 1.0f))
        {
            path.startNewSubPath (plot.getX() + (float) run.getStart(), plot.getBottom());
            for (int i = run.getStart(); i < run.getEnd(); ++i)
                path.lineTo (plot.getX() + (float) i, spectrumTop (spectrum[(size_t) i]));
            // A run that reaches the spectrum's last value closes at the plot's right edge; any
            // other run drops straight down at its own last column.
            path.lineTo (run.getEnd() == numColumns ? plot.getRight() : plot.getX() + (float) (run.getEnd() - 1), plot.getBottom());
            path.closeSubPath();
        }
        // Nothing to draw when no painted column touches the spectrum.
        if (path.isEmpty())
            return;

        // Fades from the fill colour at the plot's top to near transparency (alpha 5 of 255) at
        // its bottom.
        g.setGradientFill (juce::ColourGradient (fill, 0.0f, plot.getY(), fill.withAlpha ((juce::uint8) 0x05), 0.0f,
                                                 plot.getBottom(), false));
        g.fillPath (path);
        g.setColour (outline);
        g.strokePath (path, juce::PathStrokeType (1.0f));
    };

    // The input spectrum first, so the output spectrum lies on top of it.
    drawSpectrum (preSpectrum, palette::greyBlue.withAlpha ((juce::uint8) 0x30), palette::greyBlue.withAlpha ((juce::uint8) 0x40));
    drawSpectrum (postSpectrum, palette::accentBlue.withAlpha (0.32f), palette::lightBlue.withAlpha (0.55f));
}

void EqDisplay::paintBandAreas (juce::Graphics& g, const ResponseCurves& curves, float scaleDb) const
{
    const auto plot = getPlotArea();
    const auto numPoints = curves.numPoints;
    // Areas are closed against the 0 dB line, so a cut fills below it and a boost above.
    const float zeroY = gainToY (0.0f, scaleDb);
    // Computed once for all bands, since every band's curve has the same points.
    const auto& runs = paintedPoints (numPoints, curvePointSpacing (numPoints));

    // Each band's area between its curve and the 0 dB line, in pieces over the painted
    // columns as the spectra.
    for (size_t band = 0; band < (size_t) numBands; ++band)
    {
        // Unused bands have no curve to fill.
        if (! curves.used[band])
            continue;

        juce::Path path;
        path.preallocateSpace (3 * numPoints + 10);
        for (const auto& run : runs)
        {
            path.startNewSubPath (curvePointX (run.getStart(), numPoints), zeroY);
            for (int k = run.getStart(); k < run.getEnd(); ++k)
                path.lineTo (curvePointX (k, numPoints), curveY (curves.bandDb[band][(size_t) k], scaleDb));
            // The same closing rule as the spectra: only the run ending at the last point reaches
            // the plot's right edge.
            path.lineTo (run.getEnd() == numPoints ? plot.getRight() : curvePointX (run.getEnd() - 1, numPoints), zeroY);
            path.closeSubPath();
        }
        if (path.isEmpty())
            continue;

        // A switched-off band keeps its area in grey; the selected band is filled and outlined
        // more strongly.
        const auto colour = curves.snapshots[band].active ? bandColour ((int) band) : palette::greyBlue;
        const bool selected = (int) band == selectedBand;
        g.setColour (colour.withAlpha (selected ? 0.22f : 0.09f));
        g.fillPath (path);
        g.setColour (colour.withAlpha (selected ? 0.9f : 0.35f));
        g.strokePath (path, juce::PathStrokeType (selected ? 1.5f : 1.0f));
    }
}

void EqDisplay::paintStaticTotal (juce::Graphics& g, const ResponseCurves& curves, float scaleDb) const
{
    // While dynamics act, the static sum shows where the curve returns to.
    if (! curves.dynamicsActing)
        return;

    // Whole: the dashes are counted from the curve's left end.
    const float dashLengths[] { 4.0f, 4.0f };
    const std::vector<juce::Range<int>> wholeCurve { { 0, curves.numPoints } };
    juce::Path dashes;
    // 4 px dashes with 4 px gaps along a 1.2 px line; the dashed outline comes back as a path to
    // fill.
    juce::PathStrokeType (1.2f).createDashedStroke (dashes, makeCurvePath (curves.staticTotal, curves.numPoints, scaleDb, wholeCurve),
                                                    dashLengths, 2, juce::AffineTransform(), 1.0f);
    g.setColour (palette::white.withAlpha (0.35f));
    g.fillPath (dashes);
}

void EqDisplay::paintTotalAndHandles (juce::Graphics& g, const ResponseCurves& curves, float scaleDb) const
{
    const auto width = (float) getWidth();
    const auto height = (float) getHeight();
    const auto plot = getPlotArea();

    const auto totalPath = makeCurvePath (curves.total, curves.numPoints, scaleDb,
                                          paintedPoints (curves.numPoints, curvePointSpacing (curves.numPoints)));
    // A 5 px glow at quarter opacity beneath the 2.2 px stroke.
    const juce::PathStrokeType totalGlow (5.0f, juce::PathStrokeType::curved, juce::PathStrokeType::rounded);
    const juce::PathStrokeType totalStroke (2.2f, juce::PathStrokeType::curved, juce::PathStrokeType::rounded);
    g.setColour (palette::yellow.withAlpha (0.25f));
    g.strokePath (totalPath, totalGlow);
    // Yellow at the plot's left edge to orange at its right.
    g.setGradientFill (juce::ColourGradient (palette::yellow, plot.getX(), 0.0f, palette::orange, plot.getRight(), 0.0f, false));
    g.strokePath (totalPath, totalStroke);

    const auto drawHandle = [&] (int band) {
        // Rejects a band index outside 0 to numBands - 1, such as a negative selectedBand or
        // hoverBand, and bands not in use.
        if (! juce::isPositiveAndBelow (band, numBands) || ! curves.used[(size_t) band])
            return;

        const auto& snapshot = curves.snapshots[(size_t) band];
        const auto p = handlePosition (snapshot, scaleDb);
        const auto colour = snapshot.active ? bandColour (band) : palette::greyBlue;

        // Dynamics: a bar to gain + range with a tick at its end, and a ring at the gain now.
        if (filterHasGain (snapshot.type) && std::abs (snapshot.range) > audibleGainDb)
        {
            // Held inside the plot, unlike curveY, so the bar and ring never leave it.
            const auto plotY = [&] (float gainDb) { return juce::jlimit (plot.getY(), plot.getBottom(), gainToY (gainDb, scaleDb)); };
            const float rangeY = plotY (snapshot.gain + snapshot.range);
            const float dynamicY = plotY (snapshot.gain + curves.dynamicGainDb[(size_t) band]);

            g.setColour (colour.withAlpha (0.35f));
            // The bar runs from the handle to gain + range, up or down by the range's sign.
            g.fillRoundedRectangle (p.x - 3.0f, std::min (rangeY, p.y), 6.0f, std::abs (rangeY - p.y), 3.0f);
            g.setColour (colour);
            g.fillRect (p.x - 7.0f, rangeY - 1.0f, 14.0f, 2.0f);
            // The ring marks the gain the dynamics apply at present, clamped like the bar.
            drawCircle (g, { p.x, dynamicY }, 6.0f, 2.0f);
        }

        const bool selected = band == selectedBand;
        const float radius = selected ? 10.5f : 9.0f;
        const auto body = juce::Rectangle<float> (p.x - radius, p.y - radius, 2.0f * radius, 2.0f * radius);

        g.setColour (palette::black.withAlpha (0.45f));
        // A shadow disc 1.5 px lower, drawn first so the handle covers most of it.
        fillCircle (g, p.translated (0.0f, 1.5f), radius);

        g.setColour (snapshot.active ? colour : colour.withAlpha (0.45f));
        fillCircle (g, p, radius);

        if (selected)
            g.setColour (palette::white);
        else if (band == hoverBand)
            g.setColour (palette::paleBlue);
        else
            g.setColour (juce::Colour::fromRGBA ((juce::uint8) (colour.getRed() * 0.6666667f),
                                                 (juce::uint8) (colour.getGreen() * 0.6666667f),
                                                 (juce::uint8) (colour.getBlue() * 0.6666667f), colour.getAlpha()));
        drawCircle (g, p, radius, selected ? 2.0f : 1.2f);

        g.setColour (palette::nearBlack);
        g.setFont (makeFont (11.5f, juce::Font::bold));
        g.drawText (juce::String (band + 1), body, juce::Justification::centred, true);
    };

    // The selected handle last, on top of the others.
    for (int band = 0; band < numBands; ++band)
        if (band != selectedBand)
            drawHandle (band);
    drawHandle (selectedBand);

    // A band being dragged takes the info box over the hovered one.
    const int infoBand = dragBand >= 0 ? dragBand : hoverBand;
    if (juce::isPositiveAndBelow (infoBand, numBands) && curves.used[(size_t) infoBand])
    {
        const auto font = makeFont (12.0f, juce::Font::bold);
        const auto text = bandLabelText (infoBand);
        const float boxWidth = font.getStringWidthFloat (text) + 20.0f;
        const float boxHeight = 22.0f;

        // Above the handle, or below it where there is no room above.
        const auto p = handlePosition (curves.snapshots[(size_t) infoBand], scaleDb);
        // 37 px above the handle's centre unless that comes within 2 px of the plot's top, else 16
        // px below; with the plot top at 30, a handle at y 50 gives 13 < 32, so the box starts at
        // y 66.
        const float top = p.y - 37.0f < plot.getY() + 2.0f ? p.y + 16.0f : p.y - 37.0f;
        // The box is then moved to stay 4 px inside the plot.
        const auto box = juce::Rectangle<float> (p.x - boxWidth * 0.5f, top, boxWidth, boxHeight).constrainedWithin (plot.reduced (4.0f));

        g.setColour (palette::nearBlack.withAlpha (0.9f));
        g.fillRoundedRectangle (box, 11.0f);
        g.setColour (bandColour (infoBand).withAlpha (0.9f));
        g.drawRoundedRectangle (box.reduced (0.5f), 11.0f, 1.0f);
        g.setColour (palette::white);
        g.setFont (font);
        g.drawText (text, box, juce::Justification::centred, true);
    }

    if (! curves.anyBandUsed)
        drawEmptyState (g, plot);

    g.setColour (palette::darkBlue);
    // Inset half a pixel so the 1 px outline covers whole pixels.
    g.drawRoundedRectangle (0.5f, 0.5f, std::max (0.0f, width - 1.0f), std::max (0.0f, height - 1.0f), panelCornerSize, 1.0f);
}

void EqDisplay::paintWithoutKeptLayers (juce::Graphics& g)
{
    const float scaleDb = getScaleDb(); // once, so that one picture has one gain axis
    paintPanel (g, scaleDb);
    const auto& curves = computeResponseCurves();
    // Must run before paintSpectra, whose paths are cut to the columns found here.
    findPaintedColumns (g);
    {
        const juce::Graphics::ScopedSaveState insidePanel (g);
        clipToPanel (g);
        paintSpectra (g);
    }
    // paintBands finds the columns again itself.
    paintBands (g, curves, scaleDb);
}

// Draws the band layers over whatever lies below; it finds the painted columns from g's clip
// itself, so it depends on no earlier findPaintedColumns call, but curves must come from
// computeResponseCurves.
void EqDisplay::paintBands (juce::Graphics& g, const ResponseCurves& curves, float scaleDb)
{
    findPaintedColumns (g);
    const juce::Graphics::ScopedSaveState insidePanel (g);
    clipToPanel (g);
    paintBandAreas (g, curves, scaleDb);
    paintStaticTotal (g, curves, scaleDb);
    paintTotalAndHandles (g, curves, scaleDb);
}
