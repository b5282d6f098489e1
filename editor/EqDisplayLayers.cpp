#include "EqDisplay.h"

#include <cmath>

namespace
{
// Beyond this pixel scale the kept pictures would cost more memory than they save time.
constexpr float largestKeptScale = 4.0f;
constexpr int panelCornerInset = 13; // past the panel's rounded corners (12) and their edge
} // namespace

std::optional<EqDisplay::DevicePlacement> EqDisplay::findDevicePlacement (juce::Graphics& g) const
{
    const float scale = g.getInternalContext().getPhysicalPixelScaleFactor();
    if (! (scale > 0.0f && scale <= largestKeptScale))
        return {};

    // The component at the top of the hierarchy (a window, or whatever is rendered into an
    // image) stands on whole device pixels; the display's origin lies where its position
    // inside that component falls at the device's scale.
    const auto* top = getTopLevelComponent();
    const auto origin = top->getLocalPoint (this, juce::Point<float>());
    const float scaleInTop = top->getLocalPoint (this, juce::Point<float> (1.0f, 0.0f)).getDistanceFrom (origin);
    if (! (scaleInTop > 0.0f))
        return {};

    const auto onDevice = origin * (scale / scaleInTop);
    return DevicePlacement { scale, { onDevice.x - std::floor (onDevice.x), onDevice.y - std::floor (onDevice.y) } };
}

bool EqDisplay::keepLayer (KeptLayer& layer, const DevicePlacement& placement, const std::vector<float>& content,
                           const std::function<void (juce::Graphics&)>& paintLayers) const
{
    if (layer.image.isValid() && layer.placement == placement && layer.content == content)
        return false;

    const int width = (int) std::ceil ((float) getWidth() * placement.scale + placement.phase.x);
    const int height = (int) std::ceil ((float) getHeight() * placement.scale + placement.phase.y);
    if (layer.image.getWidth() != width || layer.image.getHeight() != height)
        layer.image = juce::Image (juce::Image::ARGB, juce::jmax (1, width), juce::jmax (1, height), true);
    else
        layer.image.clear (layer.image.getBounds());

    {
        juce::Graphics layerGraphics (layer.image);
        layerGraphics.addTransform (juce::AffineTransform::scale (placement.scale).translated (placement.phase));
        paintLayers (layerGraphics);
    }
    layer.placement = placement;
    layer.content = content;
    return true;
}

void EqDisplay::KeptLayer::keepOpaqueCopy (const juce::RectangleList<int>& area)
{
    // Only where the area's edges fall on whole device pixels, so that the clips that split
    // the picture into its opaque and its other part cut no pixel in two.
    const bool wholePixels = placement.phase.isOrigin() && placement.scale == std::round (placement.scale);
    opaqueArea = wholePixels ? area : juce::RectangleList<int>();
    opaqueCopy = wholePixels ? image.convertedToFormat (juce::Image::RGB) : juce::Image();
}

void EqDisplay::KeptLayer::draw (juce::Graphics& g) const
{
    // The picture lies on the device's pixel grid: it is copied, not resampled, also where
    // the arithmetic leaves its position a hair off a whole pixel.
    const juce::Graphics::ScopedSaveState state (g);
    g.setOpacity (1.0f); // images are drawn at the opacity of the last colour set
    g.setImageResamplingQuality (juce::Graphics::lowResamplingQuality);
    const auto toDevice = juce::AffineTransform::translation (-placement.phase).scaled (1.0f / placement.scale);
    if (opaqueCopy.isNull())
    {
        g.drawImageTransformed (image, toDevice);
        return;
    }

    {
        const juce::Graphics::ScopedSaveState aroundOpaqueArea (g);
        for (const auto& rectangle : opaqueArea)
            g.excludeClipRegion (rectangle);
        g.drawImageTransformed (image, toDevice);
    }
    g.reduceClipRegion (opaqueArea);
    g.drawImageTransformed (opaqueCopy, toDevice);
}

void EqDisplay::paint (juce::Graphics& g)
{
    const auto placement = findDevicePlacement (g);
    if (! placement)
    {
        paintWithoutKeptLayers (g);
        return;
    }

    // The panel with its grids and their labels changes only with the size, the scale and
    // the pixel grid. What lies above it is drawn directly: kept as pictures of their own,
    // the many translucent layers of bands and curves would be blended in another order and
    // come out some levels off.
    const float scaleDb = getScaleDb(); // once, so that one picture has one gain axis
    panelContent.assign ({ (float) getWidth(), (float) getHeight(), scaleDb });
    if (keepLayer (panelLayer, *placement, panelContent, [&] (juce::Graphics& layer) { paintPanel (layer, scaleDb); }))
    {
        // The panel is opaque but at its rounded corners and the pixels along its edges.
        juce::RectangleList<int> opaque (getLocalBounds().reduced (panelCornerInset, 1));
        opaque.add (getLocalBounds().reduced (1, panelCornerInset));
        panelLayer.keepOpaqueCopy (opaque);
    }
    panelLayer.draw (g);
    paintOverPanel (g, scaleDb);
}
