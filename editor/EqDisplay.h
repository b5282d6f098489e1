#pragma once

#include "WellenbildmeisterProcessor.h"

#include <juce_dsp/juce_dsp.h>
#include <juce_gui_basics/juce_gui_basics.h>

#include <array>
#include <functional>
#include <optional>
#include <vector>

// Band colours, shared by the band buttons, the curves, the handles and the info box.
constexpr std::array<juce::uint32, numBands> bandColours { 0xffffcf3f, 0xffff7a2a, 0xffff6b8a, 0xffe08ad8,
                                                           0xff7f8cff, 0xff2aa7ff, 0xff3fd0c0, 0xff9be36b };

// Half range of the display's gain axis in dB, by DisplayScale.
constexpr std::array<float, 4> scaleRangeDb { 6.0f, 12.0f, 24.0f, 30.0f };

// Bell and shelves have a gain (and dynamics); the other types ignore both.
constexpr bool filterHasGain (int type)
{
    return type <= (int) FilterType::highShelf;
}

// The name of the modifier key that the hints and tooltips mention.
constexpr const char* altKeyName = "Alt";

// The colour of a band (its index is taken modulo 8).
juce::Colour bandColour (int band);

// A frequency as the user reads it: "60 Hz", "2.50 kHz", "12.0 kHz".
juce::String formatFrequency (float frequency);

// The response curves over the analysed spectrum, with a draggable handle per band in use.
// The display keeps no copy of the band parameters: it reads and writes the processor's
// parameters whenever it needs a value. Everything runs on the message thread.
class EqDisplay : public juce::Component, public juce::SettableTooltipClient, public juce::Timer
{
public:
    explicit EqDisplay (WellenbildmeisterProcessor& processorToShow);
    ~EqDisplay() override;

    void mouseMove (const juce::MouseEvent& event) override;
    void mouseExit (const juce::MouseEvent& event) override;
    void mouseDown (const juce::MouseEvent& event) override;
    void mouseDrag (const juce::MouseEvent& event) override;
    void mouseUp (const juce::MouseEvent& event) override;
    void mouseDoubleClick (const juce::MouseEvent& event) override;
    void mouseWheelMove (const juce::MouseEvent& event, const juce::MouseWheelDetails& wheel) override;
    void paint (juce::Graphics& g) override;
    void timerCallback() override;

    // Selects a band (0..7, or -1 for none); tells onBandSelected and repaints when it changes.
    void setSelectedBand (int band);

    // Plot coordinates, from the display's current size.
    juce::Rectangle<float> getPlotArea() const;
    float getScaleDb() const;
    double xToFrequency (float x) const;
    float frequencyToX (double frequency) const;
    float gainToY (float gainDb) const;
    float gainToY (float gainDb, float scaleDb) const; // with the scale read once by the caller
    float yToGain (float y) const;
    float spectrumDbToY (float levelDb) const;

    // Where a band's handle is drawn and hit, and the used band whose handle is at a point.
    juce::Point<float> handlePosition (int band) const;
    juce::Point<float> handlePosition (const BandSnapshot& band, float scaleDb) const;
    int bandAtPosition (juce::Point<float> position) const;

    // Band parameter access; field is a band parameter name such as "freq" or "gain".
    void beginBandGesture (int band, const char* field);
    void setBandParameter (int band, const char* field, float value);
    void endBandGesture (int band, const char* field);
    float getBandParameter (int band, const char* field) const;
    void setBandParameterGesture (int band, const char* field, float value);
    // Closes the gestures of a drag under way, if any: on mouse up, and when the display goes.
    void endDrag();

    // Puts the lowest free band at a plot position; returns it, or -1 when all are in use.
    int addBandAt (juce::Point<float> position);
    // Opens the band menu of a band at the mouse position; returns at once.
    void showBandMenu (int band);
    // The band menu as showBandMenu shows it, built from the band's current values.
    juce::PopupMenu buildBandMenu (int band) const;
    // The band menu's answer; ignored when the display is gone or nothing was chosen.
    static void onBandMenuResult (int result, juce::Component::SafePointer<EqDisplay> display, int band);

    // Turns the newest samples of a history into one smoothed level per plot column.
    void updateSpectrum (const std::vector<float>& history, std::vector<float>& spectrum);

    // A band's info text: type, frequency, gain or slope, Q, dynamics, "(aus)".
    juce::String bandLabelText (int band) const;

    // The bands as one paint draws them: each band read once, and the response in dB at the
    // curve's points, evenly spaced across the plot from its left to its right edge.
    struct ResponseCurves
    {
        int numPoints = 0;
        std::array<BandSnapshot, numBands> snapshots;
        std::array<bool, numBands> used {};
        std::array<float, numBands> dynamicGainDb {};    // as published by the audio thread; 0 without a gain
        std::array<std::vector<float>, numBands> bandDb; // dynamic response; empty while not in use
        std::vector<float> total;                        // summed over the active bands
        std::vector<float> staticTotal;                  // the same without the dynamic gains
        bool anyBandUsed = false;
        bool dynamicsActing = false; // some active band's dynamic gain is above 0.05 dB in size
    };
    // Reads the bands and brings the curves up to date. A band's responses are computed again
    // only when something they depend on changed: its filter settings, its published dynamic
    // gain, the plot width or the sample rate. The result stays valid until the next call.
    const ResponseCurves& computeResponseCurves();
    float curvePointX (int point, int numPoints) const;

    // The whole picture drawn layer by layer, as paint draws it where it cannot keep
    // pictures of its layers (and as tests draw it, to compare).
    void paintWithoutKeptLayers (juce::Graphics& g);

    // What lies behind the display's rounded corners, in the display's own coordinates. The
    // display is opaque, so nothing is drawn under it: it fills its corners with this itself.
    void setBackdrop (const juce::FillType& fill);

    // The display's state. The editor reads selectedBand; only the display writes these.
    std::function<void (int)> onBandSelected;
    WellenbildmeisterProcessor& processor;
    int selectedBand = -1;
    int hoverBand = -1;
    int dragBand = -1;
    bool dragRange = false;
    juce::Point<float> dragStart;
    float dragStartFreq = 0.0f;
    float dragStartGain = 0.0f;
    float dragStartRange = 0.0f;

    // Analyser: transform, the newest samples of each queue, and one level per plot column.
    static constexpr int fftOrder = 12;
    static constexpr int fftSize = 1 << fftOrder;
    juce::dsp::FFT fft { fftOrder };
    std::vector<float> preHistory;
    std::vector<float> postHistory;
    std::vector<float> fftBuffer;
    std::vector<float> hannWindow;
    std::vector<float> preSpectrum;
    std::vector<float> postSpectrum;

private:
    juce::RangedAudioParameter* findBandParameter (int band, const char* field) const;
    bool bandCurveIsCurrent (int band, const BandSnapshot& snapshot, bool used, float dynamicGainDb) const;

    // The curves as last computed, what they were computed for, and each active band's
    // response without its dynamic gain, which goes into the static total.
    ResponseCurves responseCurves;
    std::array<std::vector<float>, numBands> bandStaticDb;
    std::vector<double> curveFrequencies;
    float curvesPlotWidth = 0.0f;
    double curvesSampleRate = 0.0; // 0 until the first computation

    // The column mapping of the spectra, kept until the plot width or the sample rate changes.
    struct SpectrumColumn
    {
        bool interpolates = false;      // narrower than a bin: between firstBin and lastBin, the next
        int firstBin = 0, lastBin = -1; // otherwise: the loudest of these bins
        float fraction = 0.0f;          // weight of the upper bin when interpolating
        float octavesFrom1k = 0.0f;     // log2 of the column's centre frequency / 1 kHz
        bool aboveNyquist = false;
    };
    // The processor's sample rate, or 48 kHz before the host has set one.
    double displaySampleRate() const;
    void updateSpectrumColumns (double sampleRate);
    std::vector<SpectrumColumn> spectrumColumns;
    double spectrumColumnsSampleRate = 0.0;

    // What the picture showed as of the last repaint that a tick asked for. A tick compares
    // the display's state with it, repaints only the area where the two differ (nothing
    // while nothing moves) and takes the new state in.
    struct ShownState
    {
        juce::Rectangle<int> bounds;
        int scale = -1;
        double sampleRate = 0.0;
        std::array<BandSnapshot, numBands> snapshots;
        std::array<bool, numBands> used {};
        std::array<float, numBands> dynamicGainDb {};
        std::vector<float> preTops, postTops; // each spectrum column's top as drawn; empty while hidden
    };
    const juce::RectangleList<int>& takeChangedArea();
    // A tick's scratch, kept to spare the allocations: the spectra's new tops, the span of
    // rows to repaint in each pixel column along the plot, and the area taken.
    std::vector<float> newSpectrumTops;
    std::vector<juce::Range<int>> changedRows;
    juce::RectangleList<int> changedArea;

    // The picture's layers, bottom to top: the panel with the grids and their labels (and the
    // backdrop in its corners), the spectra, and the bands with everything drawn over them.
    // The panel and the bands are kept as pictures while they stay the same.
    void paintPanel (juce::Graphics& g, float scaleDb) const;
    // Over the painted columns, inside the panel's shape: the caller finds the one and clips
    // to the other.
    void paintSpectra (juce::Graphics& g);
    void paintBands (juce::Graphics& g, const ResponseCurves& curves, float scaleDb);
    // Limits drawing to the panel's rounded shape.
    void clipToPanel (juce::Graphics& g) const;
    void paintBandAreas (juce::Graphics& g, const ResponseCurves& curves, float scaleDb) const;
    void paintStaticTotal (juce::Graphics& g, const ResponseCurves& curves, float scaleDb) const;
    void paintTotalAndHandles (juce::Graphics& g, const ResponseCurves& curves, float scaleDb) const;
    // The curve through the values over runs of its points, one open piece for each run.
    juce::Path makeCurvePath (const std::vector<float>& values, int numPoints, float scaleDb,
                              const std::vector<juce::Range<int>>& runs) const;
    float curveY (float gainDb, float scaleDb) const;

    // The runs of pixel columns that a paint's clip touches, in the display's coordinates:
    // paths are built only over these (and as far beyond as their strokes reach).
    void findPaintedColumns (juce::Graphics& g);
    // The runs of points, evenly spaced from the plot's left edge (point 0) to its right
    // (point numPoints - 1), that draw the painted columns; each run's ends lie beyond them.
    const std::vector<juce::Range<int>>& paintedPoints (int numPoints, float spacing) const;
    float curvePointSpacing (int numPoints) const;
    std::vector<juce::Range<int>> paintedColumns;
    mutable std::vector<juce::Range<int>> paintedPointRuns;

    // Where the display's pixels fall on the device: its physical pixel scale and the
    // fraction of a device pixel by which its origin lies off the device's pixel grid.
    struct DevicePlacement
    {
        float scale = 0.0f;
        juce::Point<float> phase;
        bool operator== (const DevicePlacement& other) const { return scale == other.scale && phase == other.phase; }
    };
    std::optional<DevicePlacement> findDevicePlacement (juce::Graphics& g) const;

    // Some layers drawn into an image on the device's pixel grid, with what they show.
    struct KeptLayer
    {
        juce::Image image;
        DevicePlacement placement;
        std::vector<float> content;
        // Where the picture is opaque, the same pixels without alpha, which the renderer
        // copies instead of blending; empty where the area would not meet whole pixels.
        juce::Image opaqueCopy;
        juce::RectangleList<int> opaqueArea;
        void keepOpaqueCopy (const juce::RectangleList<int>& area);
        // For a mostly transparent picture: the area, in the display's coordinates, outside
        // which it is wholly transparent, so that drawing it blends nothing there.
        std::optional<juce::RectangleList<int>> drawnArea;
        void findDrawnArea();
        void draw (juce::Graphics& g) const;
    };
    // True when the picture was drawn anew.
    bool keepLayer (KeptLayer& layer, const DevicePlacement& placement, const std::vector<float>& content,
                    const std::function<void (juce::Graphics&)>& paintLayers) const;

    KeptLayer panelLayer;
    std::vector<float> panelContent;
    juce::FillType backdrop;
    // The bands' picture: what it shows is every value the band layers draw.
    KeptLayer bandLayer;
    std::vector<float> bandContent;
    void describeBands (const ResponseCurves& curves, float scaleDb);
    float spectrumTop (float levelDb) const;
    ShownState shown;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (EqDisplay)
};
