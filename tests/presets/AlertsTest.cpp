/*
 * Checks that an alert goes only to the innermost live recorder, and that once the inner recorder
 * is destroyed at the end of its block, the next alert reaches the outer one instead.
 */
#include <gtest/gtest.h>

#include "support/AlertRecorder.h"

TEST (Alerts, GoToTheInnermostSinkAndBackToTheOuterOneWhenItEnds)
{
    testsupport::AlertRecorder outer;
    {
        testsupport::AlertRecorder inner;
        Alerts::show ("Move Folder", "Move failed. Check permissions or disk.");
        ASSERT_EQ (inner.alerts.size(), 1u);
        EXPECT_EQ (inner.alerts[0].first, "Move Folder");
        EXPECT_EQ (inner.alerts[0].second, "Move failed. Check permissions or disk.");
    }
    Alerts::show ("Import Preset", "Some files could not be copied.");
    ASSERT_EQ (outer.alerts.size(), 1u);
    EXPECT_EQ (outer.alerts[0].first, "Import Preset");
}
