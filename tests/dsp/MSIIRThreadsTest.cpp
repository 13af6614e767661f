#include "dsp/MSIIR.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>
#include <vector>

TEST (SmaCoefficientsThreads, ReadersSeeOnlyCompleteSets)
{
    // One thread keeps reassigning between two filters while another reads: every read is
    // either refused or exactly one of the two sets, never empty or mixed.
    const double setA[] = { 0.1, 0.2, 0.3, 1.0, 0.4, 0.5 };
    const double setB[] = { 2.0, 4.0, 6.0, 2.0, 8.0, 10.0 };
    const std::vector<double> normalA { 0.1, 0.2, 0.3, 0.4, 0.5 };
    const std::vector<double> normalB { 1.0, 2.0, 3.0, 4.0, 5.0 };

    smacore::Coefficients coefficients;
    coefficients.assignImpl<6> (setA);
    std::atomic<bool> done { false };

    std::thread writer ([&] {
        for (int i = 0; ! done.load(); ++i)
            coefficients.assignImpl<6> (i % 2 == 0 ? setB : setA);
    });

    // Reads go on until enough of them got through: on a loaded machine the writer may be
    // preempted mid-assignment, and every read is refused for as long as that lasts.
    int complete = 0, bad = 0;
    for (int i = 0; complete < 2000 && i < 100000000; ++i)
    {
        double v[smacore::Coefficients::capacity];
        const auto n = coefficients.tryRead (v);
        if (n == 0)
            continue;
        const std::vector<double> got (v, v + n);
        if (got == normalA || got == normalB)
            ++complete;
        else
            ++bad;
    }
    done = true;
    writer.join();

    EXPECT_EQ (bad, 0);
    EXPECT_GT (complete, 0);
}
