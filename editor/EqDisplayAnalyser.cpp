#include "EqDisplay.h"

void EqDisplay::timerCallback()
{
    // Both queues are drained on every tick, so neither fills while a spectrum is hidden.
    pullAnalyserSamples (processor.preAnalyserFifo, preHistory);
    pullAnalyserSamples (processor.postAnalyserFifo, postHistory);
    repaint();
}
