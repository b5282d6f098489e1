#pragma once

#include <juce_graphics/juce_graphics.h>

// The editor's colours. Every painted part and the look-and-feel take theirs from here; the
// band colours stay with the EQ display (bandColours).
namespace palette
{
inline const juce::Colour nearBlack { 0xff061430 };     // background edge, meter, info box, handle numbers
inline const juce::Colour deepBlue { 0xff0a2147 };      // background middle, combo box bottom
inline const juce::Colour panelBlue { 0xff12386e };     // background centre, combo box top
inline const juce::Colour displayTop { 0xff081a3a };    // the EQ display's panel, top
inline const juce::Colour displayBottom { 0xff040c1e }; // and bottom
inline const juce::Colour darkBlue { 0xff1d3b66 };      // grid lines, panel outlines, knob track
inline const juce::Colour outlineBlue { 0xff2f5f9e };   // 0 dB lines, combo box and tooltip outlines
inline const juce::Colour ruleBlue { 0xff2f7fc4 };      // the rules beside the title
inline const juce::Colour accentBlue { 0xff2aa7ff };
inline const juce::Colour lightBlue { 0xff8fd0ff };
inline const juce::Colour paleBlue { 0xffcfe3ff }; // control texts, hints, hover outline
inline const juce::Colour greyBlue { 0xffa9bbd6 }; // labels, switched-off bands
inline const juce::Colour yellow { 0xffffcf3f };
inline const juce::Colour orange { 0xffff7a2a };
inline const juce::Colour red { 0xffff4a3a };
inline const juce::Colour white { 0xffffffff };
inline const juce::Colour black { 0xff000000 };
inline const juce::Colour faintWhite { 0x14ffffff }; // buttons without a band
} // namespace palette
