/*
 * Decodes embedded PNGs on a pool of background threads and hands each result to callbacks on the
 * message thread, caching it per data pointer and sparse frame count. One singleton Store keeps a
 * map of entries, each moving from idle to queued to decoding to ready. A request for a ready
 * entry calls back at once; otherwise it registers a Request as a waiter and queues the entry.
 * Workers take entries from a deque under one mutex, decode outside it, then post a message-thread
 * call that hands the result to each waiter in turn. For sparse requests, SparseFrames keeps a
 * strip as per-frame runs of non-transparent pixels.
 */
#include "resources/ImageStore.h"

#include <algorithm>
#include <cstring>
#include <chrono>
#include <condition_variable>
#include <deque>
#include <map>
#include <mutex>
#include <thread>

#if JUCE_LINUX
 #include <sched.h>
#endif

namespace ImageStore
{
//==============================================================================
SparseFrames::SparseFrames (const juce::Image& source, int frameCount)
{
    // An invalid source or a count of zero or less leaves frames empty, so getNumFrames gives 0
    // and copyFrame rejects every index.
    if (! source.isValid() || frameCount <= 0)
        return;

    // ARGB makes every pixel one 32-bit word, which the scan below compares with zero and copies
    // as uint32_t.
    const auto strip = source.getFormat() == juce::Image::ARGB ? source : source.convertedToFormat (juce::Image::ARGB);

    // Frames as the overlays cut them: the height divided in float, each start truncated; for a
    // height that is a whole multiple of the count, the knobs' integer cut gives the same.
    const auto exactHeight = (float) strip.getHeight() / (float) frameCount;
    width = strip.getWidth();
    // Example: a strip 1000 high in 3 frames gives exactHeight 333.33, frameHeight 333 and tops 0,
    // 333 and 666, so the last row is in no frame.
    frameHeight = (int) exactHeight;

    // A strip shorter than its frame count gives frameHeight 0 and leaves frames empty.
    if (frameHeight <= 0)
        return;

    const juce::Image::BitmapData pixels (strip, juce::Image::BitmapData::readOnly);
    frames.resize ((size_t) frameCount);

    // Two passes over each frame, counting and then copying, so that every list is allocated
    // once at its final size: growing them would leave the heap strewn with the copies.
    auto scan = [&] (int top, auto&& onRun) {
        for (int y = 0; y < frameHeight; ++y)
        {
            // Each row is fetched by its own pointer, as the bitmap's line stride may be wider
            // than width pixels.
            const auto* line = reinterpret_cast<const uint32_t*> (pixels.getLinePointer (top + y));

            for (int x = 0; x < width;)
            {
                if (line[x] == 0) // transparent: premultiplied, every component is zero
                {
                    ++x;
                    continue;
                }

                // A run spans start up to end exclusive: a row 0,a,b,0,c gives runs 1..3 and 4..5.
                const int start = x;
                while (x < width && line[x] != 0)
                    ++x;

                onRun (y, start, x, line);
            }
        }
    };

    for (int i = 0; i < frameCount; ++i)
    {
        auto& frame = frames[(size_t) i];
        // Each top comes from the float height, as in the knobs' cut: i = 2 with 333.33 gives 666.
        const int top = (int) ((float) i * exactHeight);
        size_t runCount = 0, pixelCount = 0;

        scan (top, [&] (int, int start, int end, const uint32_t*) {
            ++runCount;
            pixelCount += (size_t) (end - start);
        });

        frame.runs.reserve (runCount);
        frame.pixels.reserve (pixelCount);

        scan (top, [&] (int y, int start, int end, const uint32_t* line) {
            // Row and column are packed as y * width + start, which copyFrame splits again by
            // division and modulo: width 100, row 3, column 7 gives 307. Pixels are appended in
            // run order, so one cursor walks them back out.
            frame.runs.push_back ({ (uint32_t) (y * width + start), (uint32_t) (end - start) });
            frame.pixels.insert (frame.pixels.end(), line + start, line + end);
        });
    }
}

bool SparseFrames::copyFrame (int index, juce::Image& target) const
{
    // These checks keep every run's copy inside the target's rows.
    if (index < 0 || index >= getNumFrames() || target.getFormat() != juce::Image::ARGB
        || target.getWidth() != width || target.getHeight() != frameHeight)
        return false;

    const juce::Image::BitmapData pixels (target, juce::Image::BitmapData::writeOnly);

    // The whole target is zeroed first, as the runs cover only the non-transparent pixels and
    // every other pixel must read as transparent.
    for (int y = 0; y < frameHeight; ++y)
        std::memset (pixels.getLinePointer (y), 0, (size_t) width * sizeof (uint32_t));

    const auto& frame = frames[(size_t) index];
    const auto* source = frame.pixels.data();

    for (const auto& run : frame.runs)
    {
        auto* line = reinterpret_cast<uint32_t*> (pixels.getLinePointer ((int) (run.offset / (uint32_t) width)));
        // The source cursor advances run by run, relying on the pixels being stored in the same
        // order as the runs.
        std::memcpy (line + run.offset % (uint32_t) width, source, run.length * sizeof (uint32_t));
        source += run.length;
    }

    return true;
}

size_t SparseFrames::getMemoryBytes() const noexcept
{
    size_t bytes = sizeof (*this);
    for (const auto& f : frames)
        bytes += f.runs.capacity() * sizeof (Run) + f.pixels.capacity() * sizeof (uint32_t);
    return bytes;
}

//==============================================================================
namespace
{
using Key = std::pair<const char*, int>; // the data, and the sparse frame count (0: whole image)

// idle: nothing decoded, whether never asked for or released; queued: in the queue; decoding: held
// by a worker; ready: decoded holds the result.
enum class State
{
    idle,
    queued,
    decoding,
    ready
};

struct Entry
{
    Embedded source;
    int sparseFrameCount = 0;
    State state = State::idle;
    Decoded decoded;
    // Raw pointers to Requests their callers own; each is removed by cancel when it is destroyed,
    // or by deliver before its callback runs.
    std::vector<Request*> waiters;
    // The estimate from the PNG header that orders the queue, largest first.
    size_t decodedBytes = 0;
};

// On Linux the process's affinity mask is counted, so a process limited to fewer cores starts
// fewer workers; hardware_concurrency may give 0, hence the floor of 1.
int availableCores()
{
#if JUCE_LINUX
    cpu_set_t set;
    if (sched_getaffinity (0, sizeof (set), &set) == 0)
        return juce::jmax (1, CPU_COUNT (&set));
#endif
    return juce::jmax (1, (int) std::thread::hardware_concurrency());
}

/** The size of a PNG's pixels from its header, to order the decodes; 0 for anything else. */
size_t decodedBytes (Embedded source)
{
    const auto* p = reinterpret_cast<const juce::uint8*> (source.data);

    // After the 8-byte signature and the 4-byte chunk length, bytes 12 to 15 name the first chunk;
    // width and height follow as big-endian words at 16 and 20. Example: 200 x 3000 gives
    // 2,400,000 bytes.
    if (source.size < 24 || std::memcmp (p + 12, "IHDR", 4) != 0)
        return 0;

    auto bigEndian = [] (const juce::uint8* b) { return (size_t) b[0] << 24 | (size_t) b[1] << 16 | (size_t) b[2] << 8 | (size_t) b[3]; };
    return bigEndian (p + 16) * bigEndian (p + 20) * 4;
}

size_t bytesOf (const juce::Image& image)
{
    if (! image.isValid())
        return 0;

    const juce::Image::BitmapData pixels (image, juce::Image::BitmapData::readOnly);
    // Line stride times height counts any row padding as well as the pixels.
    return (size_t) pixels.lineStride * (size_t) pixels.height;
}
} // namespace

struct Store : public juce::DeletedAtShutdown
{
    Store() = default;

    // stopping is set under the lock so a waiting worker cannot miss it; workers return even with
    // work still queued, and all are joined before the instance is cleared, so a delivery posted
    // earlier finds no store.
    ~Store() override
    {
        {
            const std::lock_guard<std::mutex> guard (lock);
            stopping = true;
        }
        workToDo.notify_all();

        for (auto& t : workers)
            t.join();

        // Requests still alive find no store and leave quietly.
        clearSingletonInstance();
    }

    JUCE_DECLARE_SINGLETON (Store, false)

    std::unique_ptr<Request> request (Embedded source, int sparseFrameCount, std::function<void (const Decoded&)> onReady)
    {
        // Null or empty data gives no request and no callback.
        if (source.data == nullptr || source.size <= 0)
            return nullptr;

        // Entries are keyed by pointer, not contents; the whole image and a sparse strip of the
        // same data are separate entries and decode separately.
        const Key key { source.data, sparseFrameCount };
        Decoded ready;
        {
            const std::lock_guard<std::mutex> guard (lock);
            auto& entry = entryFor (key, source);

            if (entry.state != State::ready)
            {
                std::unique_ptr<Request> pending (new Request());
                pending->key = source.data;
                pending->sparseFrameCount = sparseFrameCount;
                pending->onReady = std::move (onReady);
                entry.waiters.push_back (pending.get());
                // Queuing does nothing when the entry is already queued or decoding, so a repeated
                // request only adds a waiter.
                enqueue (entry, false);
                return pending;
            }

            // The result is copied out so the callback runs after the lock is released; std::mutex
            // is not recursive, and the callback may well request again.
            ready = entry.decoded;
        }

        onReady (ready);
        return nullptr;
    }

    void prefetchFirst (std::initializer_list<Embedded> sources)
    {
        const std::lock_guard<std::mutex> guard (lock);

        // Each is pushed to the front, so going in reverse leaves them in the given order: A, B, C
        // are pushed C, B, A.
        for (auto it = std::rbegin (sources); it != std::rend (sources); ++it)
            if (it->data != nullptr && it->size > 0)
                enqueue (entryFor ({ it->data, 0 }, *it), true);
    }

    void cancel (Request& r)
    {
        const std::lock_guard<std::mutex> guard (lock);
        const auto found = entries.find ({ r.key, r.sparseFrameCount });

        if (found != entries.end())
        {
            auto& waiters = found->second.waiters;
            waiters.erase (std::remove (waiters.begin(), waiters.end(), &r), waiters.end());
        }
    }

    /** On the message thread: calls every waiter of a decoded entry, one at a time and outside
        the lock, so that a callback may make or drop requests. */
    void deliver (const Key& key)
    {
        // The lock is taken again for every waiter rather than copying the list once, so a waiter
        // cancelled by an earlier callback is never called.
        for (;;)
        {
            std::function<void (const Decoded&)> onReady;
            Decoded decoded;
            {
                const std::lock_guard<std::mutex> guard (lock);
                const auto found = entries.find (key);

                if (found == entries.end() || found->second.state != State::ready || found->second.waiters.empty())
                    return;

                auto* waiter = found->second.waiters.front();
                found->second.waiters.erase (found->second.waiters.begin());
                // With a null key the Request's destructor skips cancel.
                waiter->key = nullptr; // delivered: nothing to cancel any more
                onReady = waiter->onReady;
                decoded = found->second.decoded;
            }

            onReady (decoded);
        }
    }

    bool finishAll (int timeoutMs)
    {
        std::vector<Key> decodedKeys;
        bool finished;
        {
            std::unique_lock<std::mutex> guard (lock);
            // workers notify idle after each decode. Keys are gathered under the lock and
            // delivered after it is released, since deliver takes the lock itself.
            finished = idle.wait_for (guard, std::chrono::milliseconds (timeoutMs), [this] { return queue.empty() && busy == 0; });

            for (const auto& [key, entry] : entries)
                if (entry.state == State::ready && ! entry.waiters.empty())
                    decodedKeys.push_back (key);
        }

        for (const auto& key : decodedKeys)
            deliver (key);

        return finished;
    }

    void releaseUnused()
    {
        std::unique_lock<std::mutex> guard (lock);
        idle.wait (guard, [this] { return queue.empty() && busy == 0; });

        for (auto& [key, entry] : entries)
        {
            // A reference count of one means the entry is the only holder; the entry returns to
            // idle, and a later request decodes it again.
            const bool imageFree = entry.decoded.image.isNull() || entry.decoded.image.getReferenceCount() <= 1;
            const bool sparseFree = entry.decoded.sparse == nullptr || entry.decoded.sparse.use_count() <= 1;

            if (entry.state == State::ready && entry.waiters.empty() && imageFree && sparseFree)
            {
                entry.decoded = {};
                entry.state = State::idle;
            }
        }
    }

    size_t memoryBytes()
    {
        const std::lock_guard<std::mutex> guard (lock);
        size_t bytes = 0;

        for (const auto& [key, entry] : entries)
            bytes += bytesOf (entry.decoded.image) + (entry.decoded.sparse != nullptr ? entry.decoded.sparse->getMemoryBytes() : 0);

        return bytes;
    }

private:
    Entry& entryFor (const Key& key, Embedded source)
    {
        auto& entry = entries[key];

        if (entry.source.data == nullptr) // new: set once, as the workers read it unlocked
        {
            entry.source = source;
            entry.sparseFrameCount = key.second;
            entry.decodedBytes = decodedBytes (source);
        }

        return entry;
    }

    // Called with the lock held.
    void enqueue (Entry& entry, bool first)
    {
        // An entry already queued that is now asked for first leaves its place and goes to the
        // front; urgent drops by one if that place was inside the urgent prefix. Example: urgent
        // 2, entry at index 1 gives urgent 1, then 2 again after the push.
        if (entry.state == State::queued && first)
        {
            const auto at = std::find (queue.begin(), queue.end(), &entry);
            urgent -= (size_t) (at - queue.begin()) < urgent ? 1u : 0u;
            queue.erase (at);
        }
        else if (entry.state != State::idle)
        {
            return;
        }

        entry.state = State::queued;

        // Those asked for first go ahead; the others largest first, so that the longest decode
        // starts at once and the workers finish together.
        if (first)
        {
            queue.push_front (&entry);
            ++urgent;
        }
        else
        {
            // Other entries go after the urgent prefix, before the first smaller one, keeping
            // sizes in descending order; equal sizes keep arrival order, and entries estimated at
            // 0 go last.
            const auto from = queue.begin() + (std::ptrdiff_t) juce::jmin (urgent, queue.size());
            queue.insert (std::find_if (from, queue.end(), [&] (const Entry* e) { return e->decodedBytes < entry.decodedBytes; }), &entry);
        }

        // A worker is started only while below maxWorkers and while there are fewer workers than
        // queued and busy entries; workers run until the store is destroyed.
        if (workers.size() < (size_t) maxWorkers && workers.size() < queue.size() + (size_t) busy)
            workers.emplace_back ([this] { work(); });

        workToDo.notify_one();
    }

    void work()
    {
        for (;;)
        {
            Entry* entry;
            {
                std::unique_lock<std::mutex> guard (lock);
                workToDo.wait (guard, [this] { return stopping || ! queue.empty(); });

                if (stopping)
                    return;

                entry = queue.front();
                queue.pop_front();
                // The entry taken was the first urgent one, if there was any.
                urgent -= urgent > 0 ? 1u : 0u;
                entry->state = State::decoding;
                ++busy;
            }

            Decoded decoded;
            // The decode runs unlocked; source may be read without the lock because entryFor sets
            // it only once.
            const auto image = decodePng (entry->source.data, (size_t) entry->source.size);

            if (entry->sparseFrameCount > 0)
                decoded.sparse = std::make_shared<const SparseFrames> (image, entry->sparseFrameCount);
            else
                decoded.image = image;

            bool hasWaiters;
            Key key;
            {
                const std::lock_guard<std::mutex> guard (lock);
                entry->decoded = std::move (decoded);
                entry->state = State::ready;
                hasWaiters = ! entry->waiters.empty();
                key = { entry->source.data, entry->sparseFrameCount };
                --busy;
            }

            // finishAll and releaseUnused wait on idle for the queue to drain.
            idle.notify_all();

            if (hasWaiters)
                juce::MessageManager::callAsync ([key] {
                    if (auto* store = getInstanceWithoutCreating())
                        store->deliver (key);
                });
        }
    }

    std::mutex lock;
    std::condition_variable workToDo, idle;
    std::map<Key, Entry> entries; // nodes never move, so the queue may point at them
    std::deque<Entry*> queue;
    std::vector<std::thread> workers;
    // One core is left to the message thread, which builds and paints the editor meanwhile.
    const int maxWorkers = juce::jlimit (1, 8, availableCores() - 1);
    size_t urgent = 0; // how many at the queue's front were asked for first
    int busy = 0;
    bool stopping = false;
};

JUCE_IMPLEMENT_SINGLETON (Store)

//==============================================================================
Request::~Request()
{
    // A null key means the request was already delivered and no waiter is left to remove.
    if (key != nullptr)
        if (auto* store = Store::getInstanceWithoutCreating())
            store->cancel (*this);
}

std::unique_ptr<Request> whenReady (Embedded source, std::function<void (const Decoded&)> onReady)
{
    return Store::getInstance()->request (source, 0, std::move (onReady));
}

std::unique_ptr<Request> whenSparseReady (Embedded source, int frameCount, std::function<void (const Decoded&)> onReady)
{
    // The count is at least 1, since 0 is the key of the whole-image entry.
    return Store::getInstance()->request (source, juce::jmax (1, frameCount), std::move (onReady));
}

std::unique_ptr<Request> fetchInto (Embedded source, juce::Image& target, juce::Component* toRepaint)
{
    // target is captured by reference, so it must outlive the request, as the header says.
    return whenReady (source, [&target, toRepaint] (const Decoded& decoded) {
        target = decoded.image;

        if (toRepaint != nullptr)
            toRepaint->repaint();
    });
}

void prefetchFirst (std::initializer_list<Embedded> sources)
{
    Store::getInstance()->prefetchFirst (sources);
}

bool finishAll (int timeoutMs)
{
    return Store::getInstance()->finishAll (timeoutMs);
}

void releaseUnused()
{
    Store::getInstance()->releaseUnused();
}

size_t getMemoryBytes()
{
    return Store::getInstance()->memoryBytes();
}
} // namespace ImageStore
