#include "resources/ImageStore.h"

#include "dsp/LargeMemory.h"

#include <libdeflate.h>

#include <cstring>

// The framework's PNG reader spends most of a decode outside inflating: it copies every row
// twice, converts pixel by pixel through a branch, and its zlib inflates the long repeats of flat
// art a byte at a time. Here libdeflate inflates the whole stream at once and each row is
// unfiltered and converted in one pass, with the framework's premultiplication to the bit.

namespace ImageStore
{
namespace
{
uint32_t bigEndian (const juce::uint8* p) noexcept
{
    return (uint32_t) p[0] << 24 | (uint32_t) p[1] << 16 | (uint32_t) p[2] << 8 | (uint32_t) p[3];
}

struct Header
{
    uint32_t width = 0, height = 0;
    int depth = 0, colourType = 0, compression = 0, filter = 0, interlace = 0;
};

/** The image data of a PNG this reader takes: the header and the compressed stream, whole. */
struct Parsed
{
    Header header;
    std::vector<std::pair<const juce::uint8*, size_t>> data; // the IDAT chunks' contents, in order
    bool otherTransparency = false;                          // tRNS: left to the framework's reader
};

bool parse (const juce::uint8* bytes, size_t size, Parsed& out)
{
    static const juce::uint8 signature[] = { 0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n' };

    if (size < 8 || std::memcmp (bytes, signature, 8) != 0)
        return false;

    bool haveHeader = false;

    for (size_t at = 8; at + 12 <= size;)
    {
        const auto length = (size_t) bigEndian (bytes + at);
        const auto* type = bytes + at + 4;
        const auto* content = bytes + at + 8;

        if (length > size - at - 12)
            return false;

        if (! haveHeader)
        {
            if (std::memcmp (type, "IHDR", 4) != 0 || length != 13)
                return false;

            auto& h = out.header;
            h.width = bigEndian (content);
            h.height = bigEndian (content + 4);
            h.depth = content[8];
            h.colourType = content[9];
            h.compression = content[10];
            h.filter = content[11];
            h.interlace = content[12];
            haveHeader = true;
        }
        else if (std::memcmp (type, "IDAT", 4) == 0)
        {
            out.data.emplace_back (content, length);
        }
        else if (std::memcmp (type, "tRNS", 4) == 0)
        {
            out.otherTransparency = true;
        }
        else if (std::memcmp (type, "IEND", 4) == 0)
        {
            return ! out.data.empty();
        }

        at += length + 12;
    }

    return false;
}

bool takesFastPath (const Parsed& p)
{
    const auto& h = p.header;
    return h.depth == 8 && (h.colourType == 2 || h.colourType == 6) && h.compression == 0 && h.filter == 0
        && h.interlace == 0 && h.width > 0 && h.height > 0 && h.width <= (1u << 16) && h.height <= (1u << 20)
        && ! p.otherTransparency;
}

juce::uint8 paeth (int a, int b, int c) noexcept
{
    const int p = a + b - c;
    const int pa = std::abs (p - a), pb = std::abs (p - b), pc = std::abs (p - c);
    return (juce::uint8) (pa <= pb && pa <= pc ? a : pb <= pc ? b : c);
}

/** Undoes a row's filter in place; previous is the unfiltered row above, or null for the first. */
bool unfilter (int type, juce::uint8* row, const juce::uint8* previous, size_t bytes, size_t bpp) noexcept
{
    switch (type)
    {
        case 0:
            return true;

        case 1:
            for (size_t i = bpp; i < bytes; ++i)
                row[i] = (juce::uint8) (row[i] + row[i - bpp]);
            return true;

        case 2:
            if (previous != nullptr)
                for (size_t i = 0; i < bytes; ++i)
                    row[i] = (juce::uint8) (row[i] + previous[i]);
            return true;

        case 3:
            for (size_t i = 0; i < bytes; ++i)
            {
                const int left = i >= bpp ? row[i - bpp] : 0;
                const int up = previous != nullptr ? previous[i] : 0;
                row[i] = (juce::uint8) (row[i] + ((left + up) >> 1));
            }
            return true;

        case 4:
            for (size_t i = 0; i < bytes; ++i)
            {
                const int left = i >= bpp ? row[i - bpp] : 0;
                const int up = previous != nullptr ? previous[i] : 0;
                const int upLeft = i >= bpp && previous != nullptr ? previous[i - bpp] : 0;
                row[i] = (juce::uint8) (row[i] + paeth (left, up, upLeft));
            }
            return true;

        default:
            return false;
    }
}

/** RGBA to premultiplied ARGB as PixelARGB::premultiply does: (c * a + 0x7f) >> 8 below full
    alpha, which a factor of 256 turns into the identity at full alpha, without a branch. The
    rows may overlap when the destination lies before the source. */
void convertRow (const juce::uint8* rgba, juce::uint8* destination, int width) noexcept
{
    for (int x = 0; x < width; ++x, rgba += 4, destination += 4)
    {
        const uint32_t a = rgba[3];
        const uint32_t factor = a + (a == 255 ? 1u : 0u);
        const juce::PixelARGB pixel ((juce::uint8) a,
                                     (juce::uint8) ((rgba[0] * factor + 0x7f) >> 8),
                                     (juce::uint8) ((rgba[1] * factor + 0x7f) >> 8),
                                     (juce::uint8) ((rgba[2] * factor + 0x7f) >> 8));
        std::memcpy (destination, &pixel, sizeof (pixel));
    }
}

void convertRgbRow (const juce::uint8* rgb, juce::uint8* destination, int width, int pixelStride) noexcept
{
    for (int x = 0; x < width; ++x, rgb += 3, destination += pixelStride)
        reinterpret_cast<juce::PixelRGB*> (destination)->setARGB (0, rgb[0], rgb[1], rgb[2]);
}

struct ReleaseMemory
{
    size_t bytes = 0;
    void operator() (juce::uint8* p) const noexcept { LargeMemory::release (p, bytes); }
};

using PixelMemory = std::unique_ptr<juce::uint8, ReleaseMemory>;

PixelMemory allocatePixels (size_t bytes)
{
    return PixelMemory (static_cast<juce::uint8*> (LargeMemory::allocateZeroed (bytes)), ReleaseMemory { bytes });
}

/** An ARGB image whose pixels were inflated and converted in place in one buffer, which holds
    the compressed rows' filter bytes at first and so is a little larger than the pixels. */
class DecodedPixelData : public juce::ImagePixelData
{
public:
    DecodedPixelData (int w, int h, PixelMemory memory)
        : juce::ImagePixelData (juce::Image::ARGB, w, h),
          pixels (std::move (memory))
    {
    }

    std::unique_ptr<juce::LowLevelGraphicsContext> createLowLevelContext() override
    {
        sendDataChangeMessage();
        return std::make_unique<juce::LowLevelGraphicsSoftwareRenderer> (juce::Image (*this));
    }

    void initialiseBitmapData (juce::Image::BitmapData& bitmap, int x, int y, juce::Image::BitmapData::ReadWriteMode mode) override
    {
        const auto offset = (size_t) x * 4 + (size_t) y * lineStride();
        bitmap.data = pixels.get() + offset;
        bitmap.size = lineStride() * (size_t) height - offset;
        bitmap.pixelFormat = pixelFormat;
        bitmap.lineStride = (int) lineStride();
        bitmap.pixelStride = 4;

        if (mode != juce::Image::BitmapData::readOnly)
            sendDataChangeMessage();
    }

    juce::ImagePixelData::Ptr clone() override
    {
        auto copy = juce::SoftwareImageType().create (pixelFormat, width, height, false);
        const juce::Image target (copy);
        const juce::Image::BitmapData out (target, juce::Image::BitmapData::writeOnly);

        for (int y = 0; y < height; ++y)
            std::memcpy (out.getLinePointer (y), pixels.get() + lineStride() * (size_t) y, lineStride());

        return copy;
    }

    std::unique_ptr<juce::ImageType> createType() const override { return std::make_unique<juce::SoftwareImageType>(); }

private:
    size_t lineStride() const noexcept { return (size_t) width * 4; }

    PixelMemory pixels;
};

bool inflate (const Parsed& p, juce::uint8* out, size_t outSize)
{
    // One stream, as libdeflate inflates it whole: the chunks' contents side by side.
    juce::HeapBlock<juce::uint8> joined;
    const juce::uint8* stream = p.data.front().first;
    size_t streamSize = p.data.front().second;

    if (p.data.size() > 1)
    {
        streamSize = 0;
        for (const auto& chunk : p.data)
            streamSize += chunk.second;

        joined.malloc (streamSize);
        size_t at = 0;
        for (const auto& chunk : p.data)
        {
            std::memcpy (joined + at, chunk.first, chunk.second);
            at += chunk.second;
        }
        stream = joined;
    }

    auto* inflater = libdeflate_alloc_decompressor();

    if (inflater == nullptr)
        return false;

    const auto result = libdeflate_zlib_decompress (inflater, stream, streamSize, out, outSize, nullptr);
    libdeflate_free_decompressor (inflater);
    return result == LIBDEFLATE_SUCCESS;
}

/** The image's rows as stored, each led by its filter byte; null when the stream is broken. */
PixelMemory inflateRows (const Parsed& p, size_t stride)
{
    auto memory = allocatePixels (stride * p.header.height);

    if (memory == nullptr || ! inflate (p, memory.get(), stride * p.header.height))
        return {};

    return memory;
}

juce::Image decodeRgba (const Parsed& p)
{
    const auto& h = p.header;
    const size_t rowBytes = (size_t) h.width * 4;
    const size_t stride = rowBytes + 1;
    auto memory = inflateRows (p, stride);

    if (memory == nullptr)
        return {};

    // Row y's pixels go to y * rowBytes, never past where its filtered bytes start, so rows are
    // converted in place, top down. A row that the next one's filter reads is kept first, as
    // the conversion overwrites it.
    auto* base = memory.get();
    juce::HeapBlock<juce::uint8> previous (rowBytes);
    bool havePrevious = false;

    for (uint32_t y = 0; y < h.height; ++y)
    {
        auto* row = base + stride * y;

        if (! unfilter (row[0], row + 1, havePrevious ? previous.get() : nullptr, rowBytes, 4))
            return {};

        const bool nextReadsAbove = y + 1 < h.height && row[stride] >= 2;

        if (nextReadsAbove)
            std::memcpy (previous, row + 1, rowBytes);

        havePrevious = nextReadsAbove;
        convertRow (row + 1, base + rowBytes * y, (int) h.width);
    }

    juce::Image image (new DecodedPixelData ((int) h.width, (int) h.height, std::move (memory)));
    image.getProperties()->set ("originalImageHadAlpha", true);
    return image;
}

juce::Image decodeRgb (const Parsed& p)
{
    const auto& h = p.header;
    const size_t rowBytes = (size_t) h.width * 3;
    const size_t stride = rowBytes + 1;
    const auto raw = inflateRows (p, stride);

    if (raw == nullptr)
        return {};

    juce::Image image (juce::Image::RGB, (int) h.width, (int) h.height, false);
    image.getProperties()->set ("originalImageHadAlpha", false);

    const juce::Image::BitmapData pixels (image, juce::Image::BitmapData::writeOnly);
    const juce::uint8* previous = nullptr;

    for (uint32_t y = 0; y < h.height; ++y)
    {
        auto* row = raw.get() + stride * y;

        if (! unfilter (row[0], row + 1, previous, rowBytes, 3))
            return {};

        convertRgbRow (row + 1, pixels.getLinePointer ((int) y), (int) h.width, pixels.pixelStride);
        previous = row + 1;
    }

    return image;
}
} // namespace

juce::Image decodePng (const void* data, size_t size)
{
    if (data == nullptr || size == 0)
        return {};

    // Only a whole PNG reaches the framework's reader, whose error path is not safe on data
    // that is cut short.
    Parsed parsed;

    if (! parse (static_cast<const juce::uint8*> (data), size, parsed))
        return {};

    if (takesFastPath (parsed))
        return parsed.header.colourType == 6 ? decodeRgba (parsed) : decodeRgb (parsed);

    juce::MemoryInputStream in (data, size, false);
    return juce::PNGImageFormat().decodeImage (in);
}
} // namespace ImageStore
