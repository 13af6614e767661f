#pragma once

#include <atomic>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <iosfwd>
#include <string>
#include <vector>

namespace stk
{

// A scalar that one thread writes and another reads. Reads and writes look like those of a plain
// field, but each is a single relaxed atomic access, so no torn or racy value is ever seen.
template <typename T>
class RelaxedAtomic
{
public:
    RelaxedAtomic (T initial = T()) noexcept : value (initial) {}
    RelaxedAtomic (const RelaxedAtomic& other) noexcept : value (other.load()) {}
    RelaxedAtomic& operator= (const RelaxedAtomic& other) noexcept
    {
        store (other.load());
        return *this;
    }
    RelaxedAtomic& operator= (T newValue) noexcept
    {
        store (newValue);
        return *this;
    }

    operator T() const noexcept { return load(); }
    T load() const noexcept { return value.load (std::memory_order_relaxed); }
    void store (T newValue) noexcept { value.store (newValue, std::memory_order_relaxed); }

private:
    std::atomic<T> value;
};

//==============================================================================
// The bound of the cores' inputs. A finite sample far beyond any signal would overflow their
// single-precision stages, and the NaN that follows would stay in their feedback for good. No
// signal of a plausible level reaches the bound (those pass bit for bit); within it every state
// of the cores stays finite.
constexpr double signalLimit = 1.0e9;

// An input as a core takes it: a NaN or an infinity from outside counts as silence, a finite
// sample beyond the bound is held at it.
inline double boundedInput (double x) noexcept
{
    if (! (std::abs (x) <= signalLimit))
        x = std::isfinite (x) ? std::copysign (signalLimit, x) : 0.0;

    return x;
}

//==============================================================================
class StkError
{
public:
    // 0 and 1 are warnings, 2 is ignored, 3 and above are errors.
    enum Type
    {
        Status = 0,
        Warning = 1,
        Ignored = 2,
        AllocationError = 3,
        AccessError = 4,
        ArgumentError = 5
    };

    StkError (const std::string& message, Type type = ArgumentError);
    virtual ~StkError() = default;

    virtual void printMessage();
    virtual Type getType() { return type; }
    virtual const std::string& getMessage() { return message; }
    virtual const char* getMessageCString() { return message.c_str(); }

private:
    std::string message;
    Type type;
};

//==============================================================================
// Interleaved block of double samples: (frame f, channel c) lies at data[f * nChannels + c].
class StkFrames
{
public:
    StkFrames (size_t frames = 0, unsigned int channels = 0);
    StkFrames (double value, size_t frames, unsigned int channels);
    StkFrames (const StkFrames& other);
    StkFrames& operator= (const StkFrames& other);
    ~StkFrames();

    // Sets the counts and every sample to value; reallocates only when the new size exceeds the
    // capacity, so shrinking and growing back never allocates. New storage for zeros comes from
    // the system already zero and is not written here: a long delay ring sized at construction
    // and replaced when it is prepared for a higher rate is never cleared twice.
    void resize (size_t frames, unsigned int channels = 1, double value = 0.0);

    // Brings storage that resize left unwritten into memory (keeping every sample), so that the
    // thread that later ticks through it takes no page faults. Does nothing the second time.
    void touchPages() noexcept;

    double& operator[] (size_t n) noexcept { return data[n]; }
    double operator[] (size_t n) const noexcept { return data[n]; }
    double& operator() (size_t frame, unsigned int channel) noexcept { return data[frame * nChannels + channel]; }
    double operator() (size_t frame, unsigned int channel) const noexcept { return data[frame * nChannels + channel]; }

    void fill (double value) noexcept;

    double* data = nullptr;
    size_t nFrames = 0;
    unsigned int nChannels = 0;
    size_t size = 0;
    size_t bufferSize = 0;

private:
    bool untouchedPages = false;
};

class DSPClient;

//==============================================================================
// Per-instance processing context: every unit keeps a pointer to its instance's context and
// reads the sample rate from it, so instances never share a rate.
class Stk
{
public:
    Stk() = default;
    ~Stk() = default;

    Stk (const Stk&) = delete;
    Stk& operator= (const Stk&) = delete;

    void addSampleRateAlert (DSPClient* client);
    void removeSampleRateAlert (DSPClient* client);

    // Ignores rates that are not positive or not different from the current one. Clients are told
    // in registration order, which the plate core relies on.
    void setSampleRate (double rate);

    // Warnings (types 0 and 1) are printed when showWarnings is set and then return; once
    // deferWarnings is set they are only counted, for reportWarnings. Type 2 does nothing; every
    // other type is printed when printErrors is set and then thrown as StkError.
    void handleError (const char* message, StkError::Type type);

    // Prints each warning counted since the last report once, with its count. For a thread that
    // may write to a stream: the counting is lock-free, so the audio thread writes nothing.
    void reportWarnings (std::ostream& out);

    bool ignoreSampleRateChange = false;
    RelaxedAtomic<double> sampleRate { 44100.0 };
    uint32_t divisor = 1;
    RelaxedAtomic<bool> showWarnings { true };
    bool printErrors = true;
    RelaxedAtomic<bool> deferWarnings { false };
    std::vector<DSPClient*> alertList;

private:
    // A warning's text (the caller's literal, told apart by its address) and how often it came.
    struct CountedWarning
    {
        std::atomic<const char*> message { nullptr };
        std::atomic<uint32_t> count { 0 };
    };

    void countWarning (const char* message) noexcept;

    CountedWarning countedWarnings[4];
    std::atomic<uint32_t> otherWarnings { 0 }; // once every slot holds another text
};

//==============================================================================
class DSPClient
{
public:
    explicit DSPClient (Stk& ctx) noexcept : context (&ctx) {}
    DSPClient (const DSPClient&) = default;
    DSPClient& operator= (const DSPClient&) = default;
    virtual ~DSPClient() = default;
    virtual void sampleRateChanged (double newRate, double oldRate)
    {
        (void) newRate;
        (void) oldRate;
    }

    Stk* context;

protected:
    // Frame-block processing of one channel; a channel the block does not have is an argument error.
    void checkChannel (const StkFrames& frames, unsigned int channel, const char* message);

    // Checks the channel, then replaces each of its samples by next (sample), frame by frame.
    template <typename Next>
    StkFrames& tickFrames (StkFrames& frames, unsigned int channel, const char* message, Next&& next)
    {
        checkChannel (frames, channel, message);

        for (size_t f = 0; f < frames.nFrames; ++f)
            frames (f, channel) = next (frames (f, channel));

        return frames;
    }
};

//==============================================================================
class Filter : public DSPClient
{
public:
    explicit Filter (Stk& ctx) : DSPClient (ctx), lastFrame (0.0, 1, 1) {}

    virtual void clear();
    virtual StkFrames& tick (StkFrames& frames, unsigned int channel) = 0;

    uint32_t channelsIn = 1;
    StkFrames lastFrame;
    RelaxedAtomic<double> gain { 1.0 };
    std::vector<double> b;
    std::vector<double> a;
    StkFrames outputs;
    StkFrames inputs;
};

class Generator : public DSPClient
{
public:
    explicit Generator (Stk& ctx) : DSPClient (ctx), lastFrame (0.0, 1, 1) {}

    virtual StkFrames& tick (StkFrames& frames, unsigned int channel) = 0;

    StkFrames lastFrame;
};

class Effect : public DSPClient
{
public:
    explicit Effect (Stk& ctx) : DSPClient (ctx), lastFrame (0.0, 1, 2) {}

    virtual void clear() = 0;

    StkFrames lastFrame;
    RelaxedAtomic<double> effectMix { 0.0 };
};

} // namespace stk
