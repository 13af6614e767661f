#pragma once

#include <gtest/gtest.h>

#include <string>

namespace testsupport
{
// What the synthesis toolkit prints, once per call, when a delay line cannot hold a length.
inline const std::string delayTooBig = "DelayL::setDelay: argument too big ... setting to maximum!";

inline int occurrences (const std::string& text, const std::string& what)
{
    int n = 0;
    for (auto p = text.find (what); p != std::string::npos; p = text.find (what, p + 1))
        ++n;
    return n;
}

template <typename Fn>
std::string stderrOf (Fn&& fn)
{
    ::testing::internal::CaptureStderr();
    fn();
    return ::testing::internal::GetCapturedStderr();
}
} // namespace testsupport
