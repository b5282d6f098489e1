#pragma once

#include "Parameters.h"
#include "WellenbildmeisterProcessor.h"

#include <vector>

// One band of a benchmark setup; bands 1, 2, ... of a setup are in use and on, the rest unused.
struct BandSetting
{
    FilterType type = FilterType::bell;
    float freq = 1000.0f;
    float gain = 0.0f;
    float q = 1.0f;
    int slope = 3;
    float range = 0.0f;
    float thresh = -24.0f;
    BandPlace place = BandPlace::stereo;
};

// Sets the bands' parameters as a host would; throws when a parameter does not take its value.
void applyBandSettings (WellenbildmeisterProcessor& processor, const std::vector<BandSetting>& bands);
