/*
 * Holds the shared support code: errors that are printed, counted or thrown; interleaved sample
 * blocks whose storage comes from LargeMemory; and the per-instance context that tells registered
 * clients of a new rate. StkFrames keeps its capacity (bufferSize) apart from the samples in use
 * (size), so resize allocates only when growing past capacity, and touchPages later writes pages
 * that resize left as zeroed system memory. Warnings raised on the audio thread can be counted
 * into four fixed slots without a lock, and reportWarnings prints and resets those counts from
 * another thread.
 */
#include "dsp/Stk.h"

#include "dsp/LargeMemory.h"

#include <algorithm>
#include <iostream>
#include <limits>
#include <new>

namespace stk
{

//==============================================================================
StkError::StkError (const std::string& m, Type t) : message (m), type (t) {}

void StkError::printMessage()
{
    std::cerr << '\n'
              << message << "\n\n";
}

//==============================================================================
StkFrames::StkFrames (size_t frames, unsigned int channels)
{
    resize (frames, channels, 0.0);
}

StkFrames::StkFrames (double value, size_t frames, unsigned int channels)
{
    resize (frames, channels, value);
}

StkFrames::StkFrames (const StkFrames& other)
{
    *this = other;
}

StkFrames& StkFrames::operator= (const StkFrames& other)
{
    if (this != &other)
    {
        resize (other.nFrames, other.nChannels, 0.0);
        // Safe only because resize has just given data room for at least other.size samples; a
        // larger existing buffer is kept, not shrunk.
        std::copy (other.data, other.data + other.size, data);
    }

    return *this;
}

StkFrames::~StkFrames()
{
    LargeMemory::release (data, bufferSize * sizeof (double));
}

void StkFrames::resize (size_t frames, unsigned int channels, double value)
{
    // Rejects counts whose byte size would overflow size_t; with zero channels the product is 0
    // and nothing is checked.
    if (channels != 0 && frames > std::numeric_limits<size_t>::max() / sizeof (double) / channels)
        throw std::bad_alloc();

    const auto newSize = frames * channels;

    nFrames = frames;
    nChannels = channels;
    size = newSize;

    // Example: resize (100, 2) on a buffer of 300 keeps it, sets size to 200 and fills only those
    // 200 samples.
    if (newSize > bufferSize)
    {
        auto* newData = static_cast<double*> (LargeMemory::allocateZeroed (newSize * sizeof (double)));

        if (newData == nullptr)
            throw std::bad_alloc();

        LargeMemory::release (data, bufferSize * sizeof (double));
        data = newData;
        bufferSize = newSize;
        // Fresh zero storage stays unwritten, so touchPages has work to do; any other value is
        // written at once by fill below.
        untouchedPages = value == 0.0;

        if (value == 0.0)
            return;
    }

    fill (value);
}

void StkFrames::touchPages() noexcept
{
    if (! untouchedPages)
        return;

    // One read and write of the same value per page of 4 KiB.
    constexpr size_t samplesPerPage = 4096 / sizeof (double);
    // Steps 512 doubles, one 4 KiB page, at a time across the whole capacity, not just size.
    for (size_t i = 0; i < bufferSize; i += samplesPerPage)
    {
        auto* sample = reinterpret_cast<volatile double*> (data + i);
        *sample = *sample;
    }

    untouchedPages = false;
}

void StkFrames::fill (double value) noexcept
{
    std::fill (data, data + size, value);
}

//==============================================================================
void Stk::addSampleRateAlert (DSPClient* client)
{
    // A client already registered is not added again, so it is told of each change once.
    if (std::find (alertList.begin(), alertList.end(), client) == alertList.end())
        alertList.push_back (client);
}

void Stk::removeSampleRateAlert (DSPClient* client)
{
    const auto it = std::find (alertList.begin(), alertList.end(), client);

    if (it != alertList.end())
        alertList.erase (it);
}

void Stk::setSampleRate (double rate)
{
    const double oldRate = sampleRate;

    if (rate > 0.0 && rate != oldRate)
    {
        // Stored before notifying, so each client can read the new rate from the context.
        sampleRate = rate;

        for (auto* client : alertList)
            client->sampleRateChanged (rate, oldRate);
    }
}

void Stk::handleError (const char* message, StkError::Type type)
{
    // Warnings can come from the audio thread: printed, they print straight from the caller's
    // text, so only a thrown error copies it; deferred, they are counted without a lock.
    if (type == StkError::Status || type == StkError::Warning)
    {
        if (showWarnings && deferWarnings)
            countWarning (message);
        else if (showWarnings)
            std::cerr << '\n'
                      << message << '\n'
                      << std::endl;

        return;
    }

    if (type == StkError::Ignored)
        return;

    if (printErrors)
        std::cerr << '\n'
                  << message << '\n'
                  << std::endl;

    // StkError copies the text into its own string, so the caller's buffer need not outlive the
    // throw.
    throw StkError (message, type);
}

void Stk::countWarning (const char* message) noexcept
{
    for (auto& slot : countedWarnings)
    {
        const char* held = slot.message.load (std::memory_order_acquire);

        // Only an empty slot is claimed; if another thread filled it first, held becomes that text
        // and the loop compares against it. Texts match by address, so equal text at two addresses
        // takes two slots.
        if (held == nullptr && slot.message.compare_exchange_strong (held, message, std::memory_order_acq_rel))
            held = message;

        if (held == message)
        {
            slot.count.fetch_add (1, std::memory_order_relaxed);
            return;
        }
    }

    otherWarnings.fetch_add (1, std::memory_order_relaxed);
}

void Stk::reportWarnings (std::ostream& out)
{
    for (auto& slot : countedWarnings)
    {
        const char* message = slot.message.load (std::memory_order_acquire);

        // Slots fill in order, so the first empty one ends the list.
        if (message == nullptr)
            break;

        // Exchanging with 0 means the next report shows only warnings that came after this one.
        if (const auto n = slot.count.exchange (0, std::memory_order_relaxed); n > 0)
            out << '\n'
                << message << " (" << n << (n == 1 ? " time)" : " times)") << '\n'
                << std::endl;
    }

    if (const auto n = otherWarnings.exchange (0, std::memory_order_relaxed); n > 0)
        out << '\n'
            << n << (n == 1 ? " other warning" : " other warnings") << '\n'
            << std::endl;
}

//==============================================================================
void Filter::clear()
{
    inputs.fill (0.0);
    outputs.fill (0.0);
    lastFrame.fill (0.0);
}

void DSPClient::checkChannel (const StkFrames& frames, unsigned int channel, const char* message)
{
    // handleError throws for ArgumentError, so tickFrames never reaches its loop for a missing
    // channel.
    if (channel >= frames.nChannels)
        context->handleError (message, StkError::ArgumentError);
}

} // namespace stk
