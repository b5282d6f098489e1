#pragma once

#include "WellenbildmeisterProcessor.h"

// The processor as the plug-in and the standalone program create it (createPluginFilter):
// the engine's processor with the editor as its window. The engine alone has none, so that
// it links and runs without the editor.
class WellenbildmeisterPlugin final : public WellenbildmeisterProcessor
{
public:
    juce::AudioProcessorEditor* createEditor() override;
    bool hasEditor() const override;
};
