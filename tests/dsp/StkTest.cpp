/*
 * Tests for the shared context's list of sample-rate clients, which ignores duplicate adds,
 * notifies clients in the order they were added and removes an entry without reordering the rest.
 * Rates that are unchanged, zero, negative or NaN are rejected. The tests also check how
 * handleError prints or throws for each error type and switch, how deferred warnings are counted
 * and reported once, the message format of StkError, and how StkFrames resizes and copies.
 */
#include <gtest/gtest.h>

#include "dsp/Stk.h"

#include <cmath>
#include <sstream>
#include <string>
#include <vector>

namespace
{
// Records every rate change it is told about, in one log shared by several clients.
struct RecordingClient : stk::DSPClient
{
    RecordingClient (stk::Stk& ctx, int idIn, std::vector<std::string>& logIn)
        : DSPClient (ctx), id (idIn), log (logIn) {}

    void sampleRateChanged (double newRate, double oldRate) override
    {
        // Each entry reads "id:new<-old", with both rates truncated to int, for example
        // "2:48000<-44100".
        log.push_back (std::to_string (id) + ":" + std::to_string ((int) newRate) + "<-" + std::to_string ((int) oldRate));
    }

    int id;
    std::vector<std::string>& log;
};
} // namespace

TEST (StkContext, NotifiesRegisteredClientsOnceInOrder)
{
    stk::Stk ctx;
    std::vector<std::string> log;
    RecordingClient c1 (ctx, 1, log), c2 (ctx, 2, log), c3 (ctx, 3, log);

    // The notification order follows these calls (2, 1, 3), not the order the clients were built
    // in.
    ctx.addSampleRateAlert (&c2);
    ctx.addSampleRateAlert (&c1);
    ctx.addSampleRateAlert (&c2); // duplicate: ignored
    ctx.addSampleRateAlert (&c3);
    ASSERT_EQ (ctx.alertList.size(), 3u);

    ctx.setSampleRate (48000.0);
    EXPECT_EQ (log, (std::vector<std::string> { "2:48000<-44100", "1:48000<-44100", "3:48000<-44100" }));
    EXPECT_EQ (ctx.sampleRate, 48000.0);

    // Removing the middle entry keeps the order of the others; an unknown pointer changes nothing.
    ctx.removeSampleRateAlert (&c1);
    // c1 is already gone, so this call changes nothing.
    ctx.removeSampleRateAlert (&c1);
    log.clear();
    ctx.setSampleRate (96000.0);
    EXPECT_EQ (log, (std::vector<std::string> { "2:96000<-48000", "3:96000<-48000" }));
}

TEST (StkContext, IgnoresSameZeroNegativeAndNaNRates)
{
    stk::Stk ctx;
    std::vector<std::string> log;
    RecordingClient c (ctx, 1, log);
    ctx.addSampleRateAlert (&c);

    // 44100 is the current rate, so it counts as no change; none of these values reaches the
    // client or moves the rate.
    for (double rate : { 44100.0, 0.0, -48000.0, std::nan ("") })
        ctx.setSampleRate (rate);

    EXPECT_TRUE (log.empty());
    EXPECT_EQ (ctx.sampleRate, 44100.0);
}

TEST (StkContext, HandleErrorPrintsAndThrowsByTypeAndSwitch)
{
    struct Case
    {
        stk::StkError::Type type;
        bool switchOn;
        bool printed;
        bool thrown;
    };

    // Status and Warning messages print only when their switch is on and never throw. Ignored
    // messages do neither. Both error types throw every time, but print only when printErrors is
    // on.
    const Case cases[] = {
        { stk::StkError::Status, true, true, false },
        { stk::StkError::Warning, true, true, false },
        { stk::StkError::Warning, false, false, false },
        { stk::StkError::Ignored, true, false, false },
        { stk::StkError::AllocationError, true, true, true },
        { stk::StkError::ArgumentError, true, true, true },
        { stk::StkError::ArgumentError, false, false, true },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (::testing::Message() << "type " << c.type << " switch " << c.switchOn);
        stk::Stk ctx;
        ctx.showWarnings = c.switchOn;
        // Both switches are set alike, so each case's `switchOn` governs whichever switch applies
        // to its type.
        ctx.printErrors = c.switchOn;

        bool thrown = false;
        ::testing::internal::CaptureStderr();
        try
        {
            ctx.handleError ("something odd", c.type);
        }
        catch (stk::StkError& e)
        {
            thrown = true;
            EXPECT_EQ (e.getType(), c.type);
            EXPECT_EQ (e.getMessage(), "something odd");
            EXPECT_STREQ (e.getMessageCString(), "something odd");
        }
        const auto printed = ::testing::internal::GetCapturedStderr();

        EXPECT_EQ (thrown, c.thrown);
        // A printed message is framed as a newline, the text, and two newlines.
        EXPECT_EQ (printed, c.printed ? "\nsomething odd\n\n" : "");
    }
}

// Warnings from the audio thread, which must not write to a stream: counted there, and written
// once each, with the count, by whoever reports them.
TEST (StkContext, DeferredWarningsAreCountedAndReportedOnce)
{
    stk::Stk ctx;
    // With deferral on, warnings go to slots for a later report instead of to stderr.
    ctx.deferWarnings = true;

    const char* const tooBig = "line: too big";
    const char* const others[] = { "a", "b", "c", "d" };

    ::testing::internal::CaptureStderr();
    // Repeats of one text share a slot, so this slot counts 3.
    for (int i = 0; i < 3; ++i)
        ctx.handleError (tooBig, stk::StkError::Warning);
    // This Status message shares a slot with the Warning "a" that follows, so "a" reports 2 times.
    ctx.handleError (others[0], stk::StkError::Status);
    // There are four slots, taken by "too big", "a", "b" and "c", so "d" is only counted as one
    // other warning.
    for (const auto* other : others) // one slot too many: counted apart
        ctx.handleError (other, stk::StkError::Warning);
    ctx.handleError ("ignored", stk::StkError::Ignored);
    EXPECT_EQ (::testing::internal::GetCapturedStderr(), "");

    std::ostringstream report;
    ctx.reportWarnings (report);
    // Each slot is printed in the printMessage frame with "(n times)", or "(1 time)" for one,
    // followed by the overflow count.
    EXPECT_EQ (report.str(), "\nline: too big (3 times)\n\n\na (2 times)\n\n\nb (1 time)\n\n\nc (1 time)\n\n\n1 other warning\n\n");

    std::ostringstream again;
    // A report empties the slots, so a second report prints nothing.
    ctx.reportWarnings (again);
    EXPECT_EQ (again.str(), "");

    // With showWarnings off, a warning is not even recorded for later.
    ctx.showWarnings = false;
    ctx.handleError (tooBig, stk::StkError::Warning);
    ctx.reportWarnings (again);
    EXPECT_EQ (again.str(), "");

    // Errors still print and throw.
    ::testing::internal::CaptureStderr();
    // Deferral covers only warnings; errors still print at once and throw.
    EXPECT_THROW (ctx.handleError ("bad", stk::StkError::ArgumentError), stk::StkError);
    EXPECT_EQ (::testing::internal::GetCapturedStderr(), "\nbad\n\n");
}

TEST (StkContext, ErrorPrintMessageFormat)
{
    stk::StkError e ("bad thing", stk::StkError::ArgumentError);
    ::testing::internal::CaptureStderr();
    e.printMessage();
    EXPECT_EQ (::testing::internal::GetCapturedStderr(), "\nbad thing\n\n");
}

TEST (StkFrames, ResizeKeepsCapacityAndFills)
{
    // The arguments are a fill value, 4 frames and 2 channels, giving a size of 8; f(3, 1) is
    // frame 3, channel 1.
    stk::StkFrames f (0.5, 4, 2);
    EXPECT_EQ (f.size, 8u);
    EXPECT_EQ (f (3, 1), 0.5);

    const double* before = f.data;
    // Shrinking to 2 × 1 keeps the 8-entry buffer but still fills the frames in use with 7.
    f.resize (2, 1, 7.0);
    EXPECT_EQ (f.data, before); // shrinking keeps the buffer
    EXPECT_EQ (f.bufferSize, 8u);
    EXPECT_EQ (f.nFrames, 2u);
    EXPECT_EQ (f.size, 2u);
    EXPECT_EQ (f[1], 7.0);

    // Growing past the buffer reallocates to exactly the new size, 10.
    f.resize (10, 1, 1.0);
    EXPECT_EQ (f.bufferSize, 10u);
    EXPECT_EQ (f[9], 1.0);

    // The copy owns its own data, so writing to it leaves f unchanged.
    stk::StkFrames copy (f);
    copy[0] = 3.0;
    EXPECT_EQ (f[0], 1.0);
    EXPECT_EQ (copy.size, 10u);
}
