#pragma once

#include <limits>

// Sample rates that a host may hand over and that are no usable number of samples per second:
// the processor runs as at its fallback rate. The host session fuzzer's bytes pick them by
// their place here, so the order stays.
inline const double unusableSampleRates[] { 0.0,
                                            -0.0,
                                            -44100.0,
                                            std::numeric_limits<double>::quiet_NaN(),
                                            std::numeric_limits<double>::infinity(),
                                            -std::numeric_limits<double>::infinity(),
                                            std::numeric_limits<double>::denorm_min(),
                                            0.5,
                                            2.0e9,
                                            1.0e300,
                                            -1.0e300 };
