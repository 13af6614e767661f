#include <gtest/gtest.h>

#include <juce_gui_basics/juce_gui_basics.h>

#include "resources/ImageStore.h"
#include "support/PngTestPictures.h"
#include "support/ComponentRender.h"

using namespace testsupport;

// Decoded on worker threads and delivered on this one (also run under ThreadSanitizer).
TEST (ImageStoreThreads, DeliversOnTheMessageThreadAndNeverToACancelledRequest)
{
    // A PNG of its own, so that no other test has decoded it before.
    const auto png = asPng (testPicture (juce::Image::ARGB, 64, 48));
    const ImageStore::Embedded source { static_cast<const char*> (png.getData()), (int) png.getSize() };

    // The first request of a new image is always pending: only the message loop delivers.
    int delivered = 0, cancelledCalls = 0;
    auto cancelled = ImageStore::whenReady (source, [&] (const ImageStore::Decoded&) { ++cancelledCalls; });
    ASSERT_NE (cancelled, nullptr);
    cancelled.reset();

    // Pending too, or answered at once if the decode has finished meanwhile: called once either way.
    juce::Image received;
    const auto first = ImageStore::whenReady (source, [&] (const ImageStore::Decoded& d) {
        ++delivered;
        received = d.image;
    });

    ASSERT_TRUE (ImageStore::finishAll());
    juce::MessageManager::getInstance()->runDispatchLoopUntil (30);
    EXPECT_EQ (delivered, 1);
    EXPECT_EQ (cancelledCalls, 0);
    EXPECT_TRUE (testsupport::sameBitmap (received, frameworkRead (png)));

    // Decoded once: a later request is answered before it returns, with the same pixels.
    int later = 0;
    const auto none = ImageStore::whenReady (source, [&] (const ImageStore::Decoded& d) {
        ++later;
        EXPECT_EQ (d.image.getPixelData(), received.getPixelData());
    });
    EXPECT_EQ (none, nullptr);
    EXPECT_EQ (later, 1);
}
