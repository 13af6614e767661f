// quillmoor_resgen: draws the interface's images and writes the source that embeds them.
//
//   quillmoor_resgen generate <output folder> <font folder> [--print-workers]
//   quillmoor_resgen contact-sheet <output folder> <font folder> <sheet.png>
//   quillmoor_resgen preview <output folder> <preview.png> [x y width height]
//
// The output is the same bytes on every run: files are rewritten only when their content
// changes, so an unchanged generator leaves the build untouched.

#include "Art.h"
#include "Images.h"
#include "Layout.h"

#include <juce_events/juce_events.h>

#include <libdeflate.h>

#include <atomic>
#include <cstdio>
#include <thread>

namespace
{
using R = juce::Rectangle<float>;

juce::File imageFile (const juce::File& folder, int id) { return folder.getChildFile ("img" + juce::String (id) + ".png"); }

bool writeIfChanged (const juce::File& file, const juce::MemoryBlock& data)
{
    juce::MemoryBlock existing;
    if (file.existsAsFile() && file.loadFileAsData (existing) && existing == data)
        return true;
    return file.replaceWithData (data.getData(), data.getSize());
}

juce::MemoryBlock encodePng (const juce::Image& image)
{
    juce::MemoryOutputStream out;
    juce::PNGImageFormat().writeImageToStream (image, out);
    return out.getMemoryBlock();
}

void appendChunk (juce::MemoryOutputStream& out, const char* type, const void* data, size_t size)
{
    out.writeIntBigEndian ((int) size);
    const auto typeAt = out.getDataSize();
    out.write (type, 4);
    out.write (data, size);
    const auto crc = libdeflate_crc32 (0, static_cast<const char*> (out.getData()) + typeAt, size + 4);
    out.writeIntBigEndian ((int) crc);
}

/** The embedded images: the same pixel values the framework's PNG writer stores (unpremultiplied
    RGBA, or RGB for an image without alpha), but every row unfiltered and the whole compressed
    by libdeflate. Flat art compresses smaller so than with adaptive filters, and the editor's
    reader then copies rows instead of undoing filters. */
juce::MemoryBlock encodeEmbeddedPng (const juce::Image& image)
{
    const int width = image.getWidth(), height = image.getHeight();
    const bool alpha = image.hasAlphaChannel();
    const size_t rowBytes = (size_t) width * (alpha ? 4 : 3);

    std::vector<juce::uint8> rows ((rowBytes + 1) * (size_t) height);
    const juce::Image::BitmapData pixels (image, juce::Image::BitmapData::readOnly);

    for (int y = 0; y < height; ++y)
    {
        auto* row = rows.data() + (rowBytes + 1) * (size_t) y;
        *row++ = 0; // filter: none

        for (int x = 0; x < width; ++x)
        {
            const auto* pixel = pixels.getPixelPointer (x, y);

            if (alpha)
            {
                auto p = *reinterpret_cast<const juce::PixelARGB*> (pixel);
                p.unpremultiply();
                *row++ = p.getRed();
                *row++ = p.getGreen();
                *row++ = p.getBlue();
                *row++ = p.getAlpha();
            }
            else
            {
                const auto& p = *reinterpret_cast<const juce::PixelRGB*> (pixel);
                *row++ = p.getRed();
                *row++ = p.getGreen();
                *row++ = p.getBlue();
            }
        }
    }

    auto* compressor = libdeflate_alloc_compressor (9);
    std::vector<juce::uint8> zlib (libdeflate_zlib_compress_bound (compressor, rows.size()));
    zlib.resize (libdeflate_zlib_compress (compressor, rows.data(), rows.size(), zlib.data(), zlib.size()));
    libdeflate_free_compressor (compressor);

    juce::MemoryOutputStream out;
    const juce::uint8 signature[] = { 0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n' };
    out.write (signature, sizeof (signature));

    juce::MemoryOutputStream header;
    header.writeIntBigEndian (width);
    header.writeIntBigEndian (height);
    const juce::uint8 format[] = { 8, (juce::uint8) (alpha ? 6 : 2), 0, 0, 0 }; // depth, colour type, compression, filter, interlace
    header.write (format, sizeof (format));
    appendChunk (out, "IHDR", header.getData(), header.getDataSize());

    constexpr size_t chunkBytes = 1 << 20;
    for (size_t at = 0; at < zlib.size(); at += chunkBytes)
        appendChunk (out, "IDAT", zlib.data() + at, std::min (chunkBytes, zlib.size() - at));

    appendChunk (out, "IEND", nullptr, 0);
    return out.getMemoryBlock();
}

juce::uint64 fnv1a (const juce::MemoryBlock& data)
{
    juce::uint64 h = 14695981039346656037ull;
    for (size_t i = 0; i < data.getSize(); ++i)
        h = (h ^ (juce::uint8) data[i]) * 1099511628211ull;
    return h;
}

juce::String asmPath (const juce::File& f)
{
    return f.getFullPathName().replace ("\\", "\\\\").replace ("\"", "\\\"");
}

struct Embedded
{
    int id;
    juce::File file;
    juce::MemoryBlock data;
};

/** One translation unit: the files are pulled in by the assembler, which is far quicker to
    build than the same bytes spelt out as a C++ array. The digests make the text change
    whenever an embedded file does. */
juce::String embeddingSource (const std::vector<Embedded>& items)
{
    juce::String s;
    s << "// Generated by quillmoor_resgen: the interface's images and font. Do not edit.\n\n"
      << "#include \"resources/Resources.h\"\n\n"
      << "asm (\".pushsection .rodata.quillmoor_resources, \\\"a\\\", @progbits\\n\"\n";
    for (const auto& e : items)
    {
        const juce::String sym = "quillmoor_resource_" + juce::String (e.id);
        s << "     \".balign 16\\n\"\n"
          << "     \".globl " << sym << "\\n\"\n"
          << "     \".hidden " << sym << "\\n\"\n"
          << "     \"" << sym << ":\\n\"\n"
          << "     \".incbin \\\"" << asmPath (e.file).replace ("\\", "\\\\").replace ("\"", "\\\"") << "\\\"\\n\"\n"
          << "     \".byte 0\\n\"\n";
    }
    s << "     \".popsection\\n\");\n\n";

    for (const auto& e : items)
        s << "extern \"C\" __attribute__ ((visibility (\"hidden\"))) const char quillmoor_resource_" << e.id << "[];\n";

    s << "\nnamespace BinaryData\n{\n";
    for (const auto& e : items)
        s << "const char* const temp_binary_data_" << e.id << " = quillmoor_resource_" << e.id << ";\n"
          << "const int temp_binary_data_" << e.id << "Size = " << (int) e.data.getSize() << ";\n";
    s << "} // namespace BinaryData\n\n";

    s << "[[maybe_unused]] static const char* const quillmoorResourceDigests[] = {\n";
    for (const auto& e : items)
        s << "    \"" << e.id << ":" << juce::String::toHexString ((juce::int64) fnv1a (e.data)) << "\",\n";
    s << "};\n";
    return s;
}

int generate (const juce::File& outFolder, const juce::File& fontFolder, bool printWorkers)
{
    if (! art::loadFonts (fontFolder))
    {
        std::fprintf (stderr, "quillmoor_resgen: cannot load the fonts from %s\n", fontFolder.getFullPathName().toRawUTF8());
        return 1;
    }
    if (! outFolder.createDirectory())
    {
        std::fprintf (stderr, "quillmoor_resgen: cannot create %s\n", outFolder.getFullPathName().toRawUTF8());
        return 1;
    }

    const auto list = images::inventory();
    std::vector<juce::MemoryBlock> pngs (list.size());
    std::vector<juce::String> errors (list.size());
    std::atomic<size_t> next { 0 };
    std::atomic<int> workersThatDrew { 0 };

    // The biggest strips first, so the workers finish together.
    std::vector<size_t> order (list.size());
    for (size_t i = 0; i < order.size(); ++i)
        order[i] = i;
    std::sort (order.begin(), order.end(), [&] (size_t a, size_t b) {
        return (juce::int64) list[a].width * list[a].height > (juce::int64) list[b].width * list[b].height;
    });

    auto worker = [&] {
        bool drew = false;
        for (size_t k; (k = next++) < order.size();)
        {
            const auto& r = list[order[k]];
            const auto image = r.draw();
            drew = true;
            if (image.getWidth() != r.width || image.getHeight() != r.height || r.height % r.frames != 0)
                errors[order[k]] << "image " << r.id << " is " << image.getWidth() << "x" << image.getHeight();
            else
                pngs[order[k]] = encodeEmbeddedPng (image);
        }
        if (drew)
            ++workersThatDrew;
    };

    // Two workers at least, even on one core: the ThreadSanitizer run checks their drawing for
    // races, which one worker alone could never show.
    const auto threads = (size_t) juce::jlimit (2, 4, (int) std::thread::hardware_concurrency());
    std::vector<std::thread> pool;
    for (size_t i = 0; i < threads; ++i)
        pool.emplace_back (worker);
    for (auto& t : pool)
        t.join();

    if (printWorkers)
        std::printf ("%d images drawn by %d of %d workers\n", (int) list.size(), workersThatDrew.load(), (int) threads);

    std::vector<Embedded> embedded;
    for (size_t i = 0; i < list.size(); ++i)
    {
        if (errors[i].isNotEmpty())
        {
            std::fprintf (stderr, "quillmoor_resgen: %s\n", errors[i].toRawUTF8());
            return 1;
        }
        const auto file = imageFile (outFolder, list[i].id);
        if (! writeIfChanged (file, pngs[i]))
        {
            std::fprintf (stderr, "quillmoor_resgen: cannot write %s\n", file.getFullPathName().toRawUTF8());
            return 1;
        }
        embedded.push_back ({ list[i].id, file, std::move (pngs[i]) });
    }

    const auto fontFile = fontFolder.getChildFile ("DejaVuSans.ttf");
    juce::MemoryBlock fontData;
    fontFile.loadFileAsData (fontData);
    embedded.push_back ({ images::fontResource, fontFile, std::move (fontData) });
    std::sort (embedded.begin(), embedded.end(), [] (const Embedded& a, const Embedded& b) {
        return a.id < b.id;
    });

    const auto source = embeddingSource (embedded);
    juce::MemoryBlock sourceData (source.toRawUTF8(), source.getNumBytesAsUTF8());
    if (! writeIfChanged (outFolder.getChildFile ("ResourcesData.cpp"), sourceData))
    {
        std::fprintf (stderr, "quillmoor_resgen: cannot write ResourcesData.cpp\n");
        return 1;
    }
    return 0;
}

int writePng (const juce::Image& image, const juce::File& file)
{
    const auto data = encodePng (image);
    if (data.getSize() > 0 && file.replaceWithData (data.getData(), data.getSize()))
        return 0;
    std::fprintf (stderr, "quillmoor_resgen: cannot write %s\n", file.getFullPathName().toRawUTF8());
    return 1;
}

juce::Image loadImage (const juce::File& folder, int id)
{
    return juce::ImageFileFormat::loadFrom (imageFile (folder, id));
}

juce::Image frameOf (const juce::Image& strip, int frames, int frame)
{
    const int fh = strip.getHeight() / frames;
    return strip.getClippedImage ({ 0, fh * juce::jlimit (0, frames - 1, frame), strip.getWidth(), fh });
}

void checker (juce::Graphics& g, R r)
{
    g.setColour (juce::Colour (0xff2b2f36));
    g.fillRect (r);
    g.setColour (juce::Colour (0xff353a42));
    for (float y = r.getY(); y < r.getBottom(); y += 10)
        for (float x = r.getX() + (((int) ((y - r.getY()) / 10)) % 2) * 10; x < r.getRight(); x += 20)
            g.fillRect (R (x, y, 10, 10).getIntersection (r));
}

int contactSheet (const juce::File& folder, const juce::File& out)
{
    // Each strip shows up to five frames spread over its range, side by side, on a checker so
    // that transparent parts show.
    const auto list = images::inventory();
    const int cellW = 480, cellH = 200, columns = 4;
    const int rows = ((int) list.size() + columns - 1) / columns;
    juce::Image sheet (juce::Image::RGB, cellW * columns, cellH * rows, true, juce::SoftwareImageType());
    juce::Graphics g (sheet);
    g.fillAll (art::colour::window);

    for (size_t i = 0; i < list.size(); ++i)
    {
        const auto& r = list[i];
        const auto strip = loadImage (folder, r.id);
        const R cell ((float) ((int) i % columns * cellW), (float) ((int) i / columns * cellH), (float) cellW, (float) cellH);
        const auto area = cell.reduced (8.0f).withTrimmedTop (24.0f);
        art::text (g, "#" + juce::String (r.id) + "  " + juce::String (r.width) + "x" + juce::String (r.height) + "  " + juce::String (r.frames) + (r.frames == 1 ? " frame" : " frames"),
                   cell.reduced (8.0f).withHeight (22.0f), 16.0f, art::colour::caption, true, juce::Justification::centredLeft);
        if (! strip.isValid())
            continue;

        const int shown = juce::jmin (r.frames, 5);
        const float fw = (float) r.width, fh = (float) r.height / (float) r.frames;
        const float scale = juce::jmin (1.0f, (area.getWidth() - 6.0f * (float) (shown - 1)) / (fw * (float) shown), area.getHeight() / fh);
        for (int k = 0; k < shown; ++k)
        {
            const int frame = shown == 1 ? 0 : (r.frames - 1) * k / (shown - 1);
            const R dest (area.getX() + (float) k * (fw * scale + 6.0f), area.getY(), fw * scale, fh * scale);
            checker (g, dest);
            g.drawImage (frameOf (strip, r.frames, frame), dest, juce::RectanglePlacement::stretchToFit);
        }
    }
    return writePng (sheet, out);
}

void placeControl (juce::Graphics& g, const juce::File& folder, const layout::Control& c, float dx)
{
    const auto list = images::inventory();
    auto framesOf = [&] (int id) {
        for (const auto& r : list)
            if (r.id == id)
                return r.frames;
        return 1;
    };
    const auto b = c.bounds.translated (dx, 0.0f);

    if (! c.zoneResources.empty())
    {
        const float w = b.getWidth();
        std::vector<R> zones;
        if (c.draw == layout::Draw::zones3)
            zones = { { b.getX(), b.getY(), 0.33f * w, b.getHeight() }, { b.getX() + 0.33f * w, b.getY(), 0.33f * w, b.getHeight() }, { b.getX() + 0.66f * w, b.getY(), 0.33f * w, b.getHeight() } };
        else
        {
            const float size = c.draw == layout::Draw::zones2Wide ? 0.6334f : 0.6055f, second = c.draw == layout::Draw::zones2Wide ? 0.366f : 0.3944f;
            zones = { { b.getX(), b.getY(), size * w, b.getHeight() }, { b.getX() + second * w, b.getY(), size * w, b.getHeight() } };
        }
        for (size_t z = 0; z < zones.size(); ++z)
            if ((int) z + 1 != c.frame)
                g.drawImage (frameOf (loadImage (folder, c.zoneResources[z]), 2, 0), zones[z], juce::RectanglePlacement::stretchToFit);
        if (c.frame >= 1 && c.frame <= (int) zones.size())
            g.drawImage (frameOf (loadImage (folder, c.zoneResources[(size_t) c.frame - 1]), 2, 1), zones[(size_t) c.frame - 1], juce::RectanglePlacement::stretchToFit);
        return;
    }

    const auto frame = frameOf (loadImage (folder, c.resource), framesOf (c.resource), c.frame);
    g.drawImage (frame, layout::frameArea (c, frame.getWidth(), frame.getHeight(), dx), juce::RectanglePlacement::stretchToFit);
}

int preview (const juce::File& folder, const juce::File& out, juce::Rectangle<int> crop)
{
    // The editor's look, composed as the panels draw it: background, then the strips at the
    // frames listed in the layout.
    auto image = loadImage (folder, 3).convertedToFormat (juce::Image::ARGB);
    if (! image.isValid())
        return 1;
    juce::Graphics g (image);
    for (const auto& c : layout::delayControls())
        placeControl (g, folder, c, layout::leftPanelX);
    for (const auto& c : layout::reverbControls())
        placeControl (g, folder, c, layout::rightPanelX);
    for (const auto& c : layout::mainControls())
        placeControl (g, folder, c, 0.0f);
    if (! crop.isEmpty())
        return writePng (image.getClippedImage (crop.getIntersection (image.getBounds())), out);

    // Also at the reference size, where every caption must still be readable.
    const auto small = out.getSiblingFile (out.getFileNameWithoutExtension() + "-1001x609.png");
    return writePng (image, out) + writePng (image.rescaled (1001, 609, juce::Graphics::highResamplingQuality), small);
}
} // namespace

int main (int argc, char* argv[])
{
    juce::ScopedJuceInitialiser_GUI juce;

    auto path = [&] (int i) {
        return juce::File::getCurrentWorkingDirectory().getChildFile (argv[i]);
    };
    const juce::String command (argc > 1 ? argv[1] : "");

    if (command == "generate" && (argc == 4 || (argc == 5 && juce::String (argv[4]) == "--print-workers")))
        return generate (path (2), path (3), argc == 5);
    if (command == "contact-sheet" && argc == 5)
        return art::loadFonts (path (3)) ? contactSheet (path (2), path (4)) : 1;
    if (command == "preview" && (argc == 4 || argc == 8))
        return preview (path (2), path (3), argc == 8 ? juce::Rectangle<int> (atoi (argv[4]), atoi (argv[5]), atoi (argv[6]), atoi (argv[7])) : juce::Rectangle<int>());

    std::fprintf (stderr, "usage: quillmoor_resgen generate <output folder> <font folder> [--print-workers]\n"
                          "       quillmoor_resgen contact-sheet <output folder> <font folder> <sheet.png>\n"
                          "       quillmoor_resgen preview <output folder> <preview.png> [x y width height]\n");
    return 2;
}
