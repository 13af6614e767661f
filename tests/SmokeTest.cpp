/*
 * Checks that the plugin processor constructs and reports its expected name.
 */
#include <gtest/gtest.h>

#include "processor/PluginProcessor.h"

TEST (Smoke, ProcessorConstructs)
{
    PluginProcessor p;
    EXPECT_EQ (p.getName(), "K480 Quillmoor");
}
