// Measures what the editor costs the message thread while a session plays: one analyser
// tick and one paint of the EQ display (it does both every 33 ms), the whole editor painted
// at its design size and at its largest, and one tick of the editor's own timer when
// nothing changed. The editor is whatever createEditor makes, found through the framework's
// interfaces only, so the figures follow the editor as it grows.
//
//     WellenbildmeisterGuiBenchmark [runs, default 300]
//
// Times are the calling thread's CPU time, so waiting for other processes on a busy
// machine does not count; pin it to one core (taskset -c 3 ...) all the same.

#include "BandSetting.h"
#include "EqDisplay.h"
#include "WellenbildmeisterEditor.h"
#include "WellenbildmeisterPlugin.h"

#include <juce_events/juce_events.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <functional>
#include <memory>
#include <vector>

namespace
{
constexpr double sampleRate = 48000.0;
constexpr int blockSize = 512;
constexpr int blocksPerTick = 3; // 32 ms of audio between two display ticks
constexpr int warmUpRuns = 10;
constexpr int defaultRuns = 300;

// Goals in milliseconds: the display's work per tick at the design size and in the largest
// window, and the whole editor painted at its design size.
constexpr double displayGoal = 3.0;
constexpr double largeDisplayGoal = 7.0;
constexpr double editorPaintGoal = 4.0;

double threadMilliseconds()
{
    timespec now {};
    clock_gettime (CLOCK_THREAD_CPUTIME_ID, &now);
    return (double) now.tv_sec * 1.0e3 + (double) now.tv_nsec * 1.0e-6;
}

struct Figures
{
    double median = 0.0, worst = 0.0;
};

// Runs prepare (untimed) and work (timed) for the warm-up and then the counted runs.
Figures measure (int runs, const std::function<void()>& prepare, const std::function<void()>& work)
{
    std::vector<double> times;
    times.reserve ((size_t) runs);
    for (int run = 0; run < warmUpRuns + runs; ++run)
    {
        prepare();
        const auto start = threadMilliseconds();
        work();
        const auto elapsed = threadMilliseconds() - start;
        if (run >= warmUpRuns)
            times.push_back (elapsed);
    }
    std::sort (times.begin(), times.end());
    return { times[times.size() / 2], times.back() };
}

void setParameter (WellenbildmeisterProcessor& processor, const juce::String& id, float value)
{
    auto* parameter = processor.apvts.getParameter (id);
    parameter->setValueNotifyingHost (parameter->convertTo0to1 (value));
}

// Eight bands in use, one of every type and one dynamic bell that acts on the noise, the
// analyser showing both spectra; white noise played through the processor as a host would.
struct Session
{
    Session()
    {
        applyBandSettings (processor, {
                                          { FilterType::lowCut, 30.0f, 0.0f, 0.7f, 3, 0.0f, -40.0f },
                                          { FilterType::lowShelf, 120.0f, 3.0f, 0.7f, 3, 0.0f, -40.0f },
                                          { FilterType::bell, 400.0f, -4.0f, 1.2f, 3, 0.0f, -40.0f },
                                          { FilterType::bell, 1000.0f, 2.0f, 1.0f, 3, -8.0f, -40.0f },
                                          { FilterType::notch, 3000.0f, 0.0f, 6.0f, 3, 0.0f, -40.0f },
                                          { FilterType::bell, 6000.0f, 4.0f, 1.5f, 3, 0.0f, -40.0f },
                                          { FilterType::highShelf, 12000.0f, -3.0f, 0.7f, 3, 0.0f, -40.0f },
                                          { FilterType::highCut, 18000.0f, 0.0f, 0.7f, 1, 0.0f, -40.0f },
                                      });
        setParameter (processor, "analyzer", (float) AnalyserMode::both);

        processor.setRateAndBufferSizeDetails (sampleRate, blockSize);
        processor.prepareToPlay (sampleRate, blockSize);
        play ((int) sampleRate / blockSize); // a second, so the dynamics settle
    }

    void play (int numBlocks)
    {
        juce::MidiBuffer midi;
        for (int block = 0; block < numBlocks; ++block)
        {
            for (int ch = 0; ch < buffer.getNumChannels(); ++ch)
                for (int i = 0; i < blockSize; ++i)
                    buffer.setSample (ch, i, 0.5f * (random.nextFloat() - 0.5f));
            processor.processBlock (buffer, midi);
        }
    }

    WellenbildmeisterPlugin processor;
    juce::AudioBuffer<float> buffer { 2, blockSize };
    juce::Random random { 20240611 };
};

void paintInto (juce::Component& component, juce::Image& image, float scale, const juce::RectangleList<int>* area = nullptr)
{
    juce::Graphics g (image);
    g.addTransform (juce::AffineTransform::scale (scale));
    if (area != nullptr && ! g.reduceClipRegion (*area))
        return;
    component.paintEntireComponent (g, true);
}

// The areas a component asks to repaint, which a window collects and then paints.
struct RepaintedArea : juce::CachedComponentImage
{
    explicit RepaintedArea (juce::Component& c)
        : component (c)
    {
    }
    void paint (juce::Graphics&) override {}
    bool invalidateAll() override { return invalidate (component.getLocalBounds()); }
    bool invalidate (const juce::Rectangle<int>& rectangle) override
    {
        area.add (rectangle);
        return false;
    }
    void releaseResources() override {}

    juce::Component& component;
    juce::RectangleList<int> area;
};

void printRow (const char* what, Figures figures, double goal = 0.0)
{
    std::printf ("%-52s %9.3f %9.3f", what, figures.median, figures.worst);
    if (goal > 0.0)
        std::printf ("   < %.1f ms  %s", goal, figures.median < goal ? "met" : "NOT MET");
    std::printf ("\n");
}
} // namespace

int main (int argc, char** argv)
{
    const int runs = argc > 1 ? std::max (1, std::atoi (argv[1])) : defaultRuns;
    juce::ScopedJuceInitialiser_GUI juce;
    Session session;

    std::printf ("GUI benchmark: CPU time of the message thread per call in ms, median and worst of %d runs\n"
                 "after %d warm-up runs. Scene: eight bands in use (one dynamic, acting), analyser \"Beide\",\n"
                 "white noise through the processor at 48 kHz (32 ms of audio before every tick).\n\n",
                 runs, warmUpRuns);
    std::printf ("%-52s %9s %9s   %s\n", "what", "median", "worst", "goal");
    std::printf ("------------------------------------------------------------------------------------------\n");

    // The display as the editor lays it out, with the mouse over the dynamic band's handle.
    EqDisplay display (session.processor);
    display.setSize (1068, 392);
    display.setSelectedBand (3);
    display.hoverBand = 3;
    juce::Image designImage (juce::Image::ARGB, 1068, 392, true);
    juce::Image largeImage (juce::Image::ARGB, 2136, 784, true);
    const auto feed = [&] { session.play (blocksPerTick); };
    const auto nothing = [] {};

    printRow ("analyser tick (both spectra)", measure (runs, feed, [&] { display.timerCallback(); }));
    printRow ("display paint 1068 x 392", measure (runs, nothing, [&] { paintInto (display, designImage, 1.0f); }));
    printRow ("tick + display paint, design size", measure (runs, feed, [&] {
                  display.timerCallback();
                  paintInto (display, designImage, 1.0f);
              }),
              displayGoal);

    // As a window does: each tick, only the area it asked to repaint.
    auto* repainted = new RepaintedArea (display); // the display owns it
    display.setVisible (true);
    display.setCachedComponentImage (repainted);
    const auto tickAndPaintChanges = [&] (juce::Image& image, float scale) {
        repainted->area.clear();
        display.timerCallback();
        paintInto (display, image, scale, &repainted->area);
    };
    printRow ("tick + paint of what changed, design size", measure (runs, feed, [&] { tickAndPaintChanges (designImage, 1.0f); }));
    printRow ("tick + paint of what changed, window 2200 x 1520", measure (runs, feed, [&] { tickAndPaintChanges (largeImage, 2.0f); }));
    display.setCachedComponentImage (nullptr);

    printRow ("display paint in a 2200 x 1520 window (2136 x 784)", measure (runs, nothing, [&] { paintInto (display, largeImage, 2.0f); }));
    printRow ("tick + display paint, window 2200 x 1520", measure (runs, feed, [&] {
                  display.timerCallback();
                  paintInto (display, largeImage, 2.0f);
              }),
              largeDisplayGoal);

    // The curves alone: computed for every band (a new plot width), after a tick in which
    // only the acting dynamic band moved, and with nothing changed.
    const auto curves = [&] { display.computeResponseCurves(); };
    const auto otherWidth = [&] { display.setSize (display.getWidth() == 1068 ? 1067 : 1068, 392); };
    printRow ("response curves, every band computed", measure (runs, otherWidth, curves));
    display.setSize (1068, 392);
    printRow ("response curves, after a tick of audio", measure (runs, feed, curves));
    printRow ("response curves, nothing changed", measure (runs, nothing, curves));

    // Where a display paint's time goes: the same paint with layers taken away.
    const auto useBands = [&] (bool used) {
        for (int b = 0; b < numBands; ++b)
            setParameter (session.processor, bandParamId (b, "used"), used ? 1.0f : 0.0f);
    };
    useBands (false);
    printRow ("  of which panel, grids, spectra, flat total", measure (runs, nothing, [&] { paintInto (display, designImage, 1.0f); }));
    setParameter (session.processor, "analyzer", (float) AnalyserMode::off);
    display.timerCallback();
    printRow ("  of which panel, grids, flat total", measure (runs, nothing, [&] { paintInto (display, designImage, 1.0f); }));
    useBands (true);
    printRow ("  of which panel, grids, bands (no spectra)", measure (runs, nothing, [&] { paintInto (display, designImage, 1.0f); }));
    setParameter (session.processor, "analyzer", (float) AnalyserMode::both);
    for (int tick = 0; tick < 20; ++tick)
    {
        feed();
        display.timerCallback();
    }

    // The whole editor, with its own display's spectra filled by a few ticks.
    std::unique_ptr<juce::AudioProcessorEditor> editor (session.processor.createEditorIfNeeded());
    auto& eqEditor = dynamic_cast<WellenbildmeisterEditor&> (*editor);
    for (int tick = 0; tick < 20; ++tick)
    {
        feed();
        eqEditor.display.timerCallback();
    }

    const struct
    {
        int width, height;
        double goal;
    } editorSizes[] = { { 1100, 760, editorPaintGoal }, { 2200, 1520, 0.0 } };
    for (const auto& size : editorSizes)
    {
        editor->setSize (size.width, size.height);
        juce::Image image (juce::Image::ARGB, size.width, size.height, true);
        const auto label = juce::String ("editor paint ") + juce::String (size.width) + " x " + juce::String (size.height);
        printRow (label.toRawUTF8(), measure (runs, nothing, [&] { paintInto (*editor, image, 1.0f); }), size.goal);
    }

    // The rest of the editor alone: the same paint with the EQ display hidden.
    {
        editor->setSize (1100, 760);
        juce::Image image (juce::Image::ARGB, 1100, 760, true);
        eqEditor.display.setVisible (false);
        printRow ("  of which all but the EQ display, 1100 x 760", measure (runs, nothing, [&] { paintInto (*editor, image, 1.0f); }));
        eqEditor.display.setVisible (true);
    }

    const auto editorTick = [&eqEditor] { eqEditor.timerCallback(); };
    editorTick(); // takes in the current state
    printRow ("editor timer tick, unchanged state key", measure (runs, nothing, editorTick));

    session.processor.editorBeingDeleted (editor.get());
    editor.reset();
    return 0;
}
