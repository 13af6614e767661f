#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

// The interface's images, decoded once per process on background threads and kept until the
// framework shuts down, so that opening an editor never waits for a decode and reopening one
// decodes nothing. Everything but the decoding itself happens on the message thread.

namespace ImageStore
{
/** An embedded PNG: its bytes and their count; null when a control has no image. */
struct Embedded
{
    const char* data = nullptr;
    int size = 0;
};

/** Decodes a PNG into the framework's image formats with exactly the pixels the framework's own
    reader gives (premultiplied ARGB, or RGB for an image without alpha). The embedded images
    (8-bit RGB or RGBA, not interlaced) take a fast path; any other whole PNG goes to the
    framework's reader. Anything that is not a whole PNG, or does not decode, gives a null image. */
juce::Image decodePng (const void* data, size_t size);

/** The frames of a vertical strip that is mostly transparent, kept as the runs of pixels that are
    not: a fraction of the decoded strip's memory. A frame is rebuilt into an image on demand. */
class SparseFrames
{
public:
    SparseFrames (const juce::Image& strip, int frameCount);

    int getNumFrames() const noexcept { return (int) frames.size(); }
    int getFrameWidth() const noexcept { return width; }
    int getFrameHeight() const noexcept { return frameHeight; }

    /** Writes frame index into target, an ARGB image of one frame's size, pixel for pixel as
        the strip holds it. Returns false (and leaves target alone) for a bad index or target. */
    bool copyFrame (int index, juce::Image& target) const;

    size_t getMemoryBytes() const noexcept;

private:
    struct Run
    {
        uint32_t offset, length; // in pixels from the frame's start, and into pixels
    };

    struct Frame
    {
        std::vector<Run> runs;
        std::vector<uint32_t> pixels;
    };

    int width = 0, frameHeight = 0;
    std::vector<Frame> frames;
};

/** What a request receives: the decoded image, or for a sparse request the sparse frames
    (either may be null when the data does not decode). */
struct Decoded
{
    juce::Image image;
    std::shared_ptr<const SparseFrames> sparse;
};

/** A pending delivery. Destroying it (on the message thread) cancels the delivery, so an owner
    that goes away while its image is still decoding is never called. */
class Request
{
public:
    ~Request();

private:
    friend struct Store;
    Request() = default;
    const char* key = nullptr;
    int sparseFrameCount = 0;
    std::function<void (const Decoded&)> onReady;

    JUCE_DECLARE_NON_COPYABLE (Request)
};

/** The requests of one owner, which cancel together when it goes. */
using Requests = std::vector<std::unique_ptr<Request>>;

/** Calls onReady on the message thread with the decoded image: at once, before returning, when it
    is already decoded, or later, once a background thread has decoded it. Keep the request for
    as long as the callback may run. Null data calls nothing and gives no request. */
std::unique_ptr<Request> whenReady (Embedded, std::function<void (const Decoded&)> onReady);

/** As whenReady, for a strip of frameCount frames that is kept as SparseFrames; the decoded
    strip itself is not kept. */
std::unique_ptr<Request> whenSparseReady (Embedded, int frameCount, std::function<void (const Decoded&)> onReady);

/** whenReady for the common case: stores the image in target, then repaints toRepaint (if not
    null). Both must live as long as the request. */
std::unique_ptr<Request> fetchInto (Embedded, juce::Image& target, juce::Component* toRepaint);

/** Queues images for decoding ahead of the others, in the order given. */
void prefetchFirst (std::initializer_list<Embedded>);

/** For tests and benchmarks, on the message thread: waits until every image asked for so far is
    decoded, then delivers what is still pending. Returns false if that took longer than
    timeoutMs. */
bool finishAll (int timeoutMs = 60000);

/** For benchmarks: forgets every decoded image that nothing else holds, as a fresh process has
    none; waits for decodes in flight first. */
void releaseUnused();

/** The decoded pixels held by the store, in bytes. */
size_t getMemoryBytes();
} // namespace ImageStore
