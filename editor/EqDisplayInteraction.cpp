#include "EqDisplay.h"

void EqDisplay::mouseMove (const juce::MouseEvent&) {}

void EqDisplay::mouseExit (const juce::MouseEvent&) {}

void EqDisplay::mouseDown (const juce::MouseEvent&) {}

void EqDisplay::mouseDrag (const juce::MouseEvent&) {}

void EqDisplay::mouseUp (const juce::MouseEvent&) {}

void EqDisplay::mouseDoubleClick (const juce::MouseEvent&) {}

void EqDisplay::mouseWheelMove (const juce::MouseEvent&, const juce::MouseWheelDetails&) {}
