#pragma once

// A desktop window that keeps, in an image, what a screen would show of it: the window's peer
// paints only the areas its components asked to repaint, as a windowing system does, so a
// component that changed without asking to be repainted still shows its old picture there. A
// snapshot (createComponentSnapshot) paints everything afresh and cannot tell.

#include <juce_gui_basics/juce_gui_basics.h>

namespace testsupport
{
class ScreenWindow : public juce::Component
{
public:
    ScreenWindow() { setOpaque (true); }

    ~ScreenWindow() override { removeFromDesktop(); }

    /** Paints, on the kept picture, the areas asked for since the last paint. */
    void paintPending()
    {
        if (auto* peer = getPeer())
            peer->performAnyPendingRepaintsNow();
    }

    /** The picture as the screen shows it now, after paintPending(). */
    juce::Image screen;

    juce::ComponentPeer* createNewPeer (int styleFlags, void*) override { return new Peer (*this, styleFlags); }

    void paint (juce::Graphics& g) override { g.fillAll (juce::Colours::black); }

private:
    // No native window behind it: no pointer or key ever reaches it, and it paints only when
    // the message loop comes round or paintPending() asks.
    class Peer : public juce::ComponentPeer,
                 private juce::AsyncUpdater
    {
    public:
        Peer (ScreenWindow& windowToShow, int windowStyle) : juce::ComponentPeer (windowToShow, windowStyle), window (windowToShow) {}
        ~Peer() override { cancelPendingUpdate(); }

        void* getNativeHandle() const override { return nullptr; }
        void setVisible (bool) override {}
        void setTitle (const juce::String&) override {}
        void setBounds (const juce::Rectangle<int>& newBounds, bool) override { bounds = newBounds; }
        juce::Rectangle<int> getBounds() const override { return bounds; }
        juce::Point<float> localToGlobal (juce::Point<float> p) override { return p + bounds.getPosition().toFloat(); }
        juce::Point<float> globalToLocal (juce::Point<float> p) override { return p - bounds.getPosition().toFloat(); }
        using juce::ComponentPeer::globalToLocal;
        using juce::ComponentPeer::localToGlobal;
        void setMinimised (bool) override {}
        bool isMinimised() const override { return false; }
        void setFullScreen (bool) override {}
        bool isFullScreen() const override { return false; }
        void setIcon (const juce::Image&) override {}
        bool contains (juce::Point<int>, bool) const override { return false; }
        OptionalBorderSize getFrameSizeIfPresent() const override { return OptionalBorderSize (juce::BorderSize<int>()); }
        juce::BorderSize<int> getFrameSize() const override { return {}; }
        bool setAlwaysOnTop (bool) override { return false; }
        void toFront (bool) override {}
        void toBehind (juce::ComponentPeer*) override {}
        bool isFocused() const override { return false; }
        void grabFocus() override {}
        void textInputRequired (juce::Point<int>, juce::TextInputTarget&) override {}
        void setAlpha (float) override {}
        juce::StringArray getAvailableRenderingEngines() override { return { "Software Renderer" }; }

        void repaint (const juce::Rectangle<int>& area) override
        {
            pending.add (area.getIntersection (bounds.withZeroOrigin()));
            triggerAsyncUpdate();
        }

        void performAnyPendingRepaintsNow() override
        {
            cancelPendingUpdate();
            handleAsyncUpdate();
        }

    private:
        void handleAsyncUpdate() override
        {
            if (window.screen.getBounds() != bounds.withZeroOrigin())
            {
                window.screen = juce::Image (juce::Image::ARGB, juce::jmax (1, bounds.getWidth()), juce::jmax (1, bounds.getHeight()), true);
                pending = bounds.withZeroOrigin();
            }

            if (pending.isEmpty())
                return;

            juce::LowLevelGraphicsSoftwareRenderer context (window.screen, {}, pending);
            pending.clear();
            handlePaint (context);
        }

        ScreenWindow& window;
        juce::Rectangle<int> bounds;
        juce::RectangleList<int> pending;
    };
};
} // namespace testsupport
