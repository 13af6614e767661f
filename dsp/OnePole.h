#pragma once

#include "dsp/Stk.h"

// One-pole low-pass in double precision. With its initial coefficient of 1 it holds its state:
// set the cutoff before use.
class OnePoleLP : public stk::DSPClient
{
public:
    explicit OnePoleLP (stk::Stk& ctx) : DSPClient (ctx) {}

    void setCutoff (double hz) noexcept;

    double process (double input) noexcept
    {
        state = next (coefficient, state, input);
        return state;
    }

    // The state after one input, for owners that hold the state in a local.
    static double next (double c, double previous, double input) noexcept { return c * previous + (1.0 - c) * input; }

    stk::RelaxedAtomic<double> coefficient { 1.0 };
    double state = 0.0;
};

// One-pole high-pass (input minus its low-passed self), in single precision.
class OnePoleHP : public stk::DSPClient
{
public:
    explicit OnePoleHP (stk::Stk& ctx) : DSPClient (ctx) {}

    void setCutoff (double hz) noexcept;

    double process (double input) noexcept
    {
        const float xs = static_cast<float> (input);
        state = next (coefficient, state, xs);
        return static_cast<double> (xs - state);
    }

    // The low-passed state after one input, for owners that hold the state in a local.
    static float next (float c, float previous, float xs) noexcept { return c * previous + (1.0f - c) * xs; }

    stk::RelaxedAtomic<float> coefficient { 1.0f };
    float state = 0.0f;
};
