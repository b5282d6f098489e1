/*
 * Builds the processor and checks it exposes exactly 99 parameters.
 */
#include "WellenbildmeisterProcessor.h"

#include <gtest/gtest.h>

TEST (Smoke, ProcessorConstructs)
{
    WellenbildmeisterProcessor processor;
    EXPECT_EQ (processor.getParameters().size(), 99);
}
