#pragma once

#include "LaneWidths.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <ostream>
#include <string>

// How test names and messages show a lane width.
inline void PrintTo (LaneWidth width, std::ostream* stream)
{
    *stream << lane_widths::nameOf (width);
}

// A test that runs once for each lane width the engine is compiled for. Where this processor
// cannot run a width, that run is skipped, and the test summary lists it among the skipped.
class EachLaneWidth : public ::testing::TestWithParam<LaneWidth>
{
protected:
    void SetUp() override
    {
        if (! canRun (GetParam()))
            GTEST_SKIP() << lane_widths::nameOf (GetParam()) << " lanes: this processor cannot run them";
    }

public:
    static std::string nameOfRun (const ::testing::TestParamInfo<LaneWidth>& run)
    {
        auto name = std::string (lane_widths::nameOf (run.param));
        name.erase (std::remove (name.begin(), name.end(), '-'), name.end()); // test names are alphanumeric
        return name;
    }
};

// Runs every test of a suite derived from EachLaneWidth on every lane width.
#define RUN_ON_EACH_LANE_WIDTH(suite) \
    INSTANTIATE_TEST_SUITE_P (Lanes, suite, ::testing::ValuesIn (lane_widths::all), EachLaneWidth::nameOfRun)
