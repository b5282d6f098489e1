#include "EqDisplay.h"

#include <cmath>

namespace
{
// Beyond this pixel scale the kept pictures would cost more memory than they save time.
constexpr float largestKeptScale = 4.0f;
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

void EqDisplay::KeptLayer::findDrawnArea()
{
    // In tiles of device pixels, each taken whole where any of its pixels shows.
    constexpr int tileWidth = 64, tileHeight = 8;
    const juce::Image::BitmapData pixels (image, juce::Image::BitmapData::readOnly);
    const auto toDisplay = juce::AffineTransform::translation (-placement.phase).scaled (1.0f / placement.scale);
    drawnArea.emplace();
    const auto addTiles = [&] (juce::Rectangle<int> tiles) {
        // A pixel wider on every side: the clip rounds the area onto the device's pixels.
        drawnArea->add (tiles.toFloat().transformedBy (toDisplay).getSmallestIntegerContainer().expanded (1));
    };
    for (int top = 0; top < pixels.height; top += tileHeight)
    {
        juce::Rectangle<int> run; // neighbouring tiles that show, taken as one
        for (int left = 0; left < pixels.width; left += tileWidth)
        {
            const auto tile = juce::Rectangle<int> (left, top, tileWidth, tileHeight).getIntersection ({ pixels.width, pixels.height });
            bool shows = false;
            for (int y = tile.getY(); y < tile.getBottom() && ! shows; ++y)
                for (int x = tile.getX(); x < tile.getRight() && ! shows; ++x)
                    shows = pixels.getPixelPointer (x, y)[juce::PixelARGB::indexA] != 0;
            if (shows)
                run = run.isEmpty() ? tile : run.getUnion (tile);
            if ((! shows || tile.getRight() == pixels.width) && ! run.isEmpty())
            {
                addTiles (run);
                run = {};
            }
        }
    }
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
        if (drawnArea && (drawnArea->isEmpty() || ! g.reduceClipRegion (*drawnArea)))
            return;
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

void EqDisplay::describeBands (const ResponseCurves& curves, float scaleDb)
{
    bandContent.assign ({ (float) getWidth(), (float) getHeight(), scaleDb, (float) curvesSampleRate, (float) selectedBand,
                          (float) hoverBand, (float) dragBand });
    for (size_t band = 0; band < (size_t) numBands; ++band)
    {
        const auto& s = curves.snapshots[band];
        bandContent.insert (bandContent.end(), { curves.used[band] ? 1.0f : 0.0f, s.active ? 1.0f : 0.0f, (float) s.type, s.freq,
                                                 s.gain, s.q, (float) s.slope, s.range, s.thresh, curves.dynamicGainDb[band] });
    }
}

void EqDisplay::paint (juce::Graphics& g)
{
    const auto placement = findDevicePlacement (g);
    if (! placement)
    {
        paintWithoutKeptLayers (g);
        return;
    }

    // A repaint's clip is often many strips. The renderer cuts each image and fill to a list
    // of rectangles one rectangle at a time over all the lines of what it draws, but to a
    // shape line by line: as a shape (one beyond the display's edges, so that it covers
    // every pixel of the display wholly), the strips cost about what one rectangle does.
    findPaintedColumns (g); // while the clip still tells its rectangles apart
    const juce::Graphics::ScopedSaveState clipAsShape (g);
    juce::Path beyondBounds;
    beyondBounds.addRectangle (getLocalBounds().expanded (1));
    if (! g.reduceClipRegion (beyondBounds))
        return;

    const float scaleDb = getScaleDb(); // once, so that one picture has one gain axis
    panelContent.assign ({ (float) getWidth(), (float) getHeight(), scaleDb });
    if (keepLayer (panelLayer, *placement, panelContent, [&] (juce::Graphics& layer) { paintPanel (layer, scaleDb); }))
        panelLayer.keepOpaqueCopy (juce::RectangleList<int> (getLocalBounds())); // the backdrop fills the corners
    panelLayer.draw (g);

    // The panel with its grids and their labels changes only with the size, the scale and
    // the pixel grid; the bands and all that is drawn over them only with the bands, the
    // selection and the mouse. Only the spectra between them are drawn every time. Blended
    // as one picture, the bands' translucent layers come out a few levels off drawing them
    // one by one, at most where anti-aliased edges meet.
    const auto& curves = computeResponseCurves();
    {
        const juce::Graphics::ScopedSaveState insidePanel (g);
        clipToPanel (g);
        paintSpectra (g);
    }
    describeBands (curves, scaleDb);
    if (keepLayer (bandLayer, *placement, bandContent, [&] (juce::Graphics& layer) { paintBands (layer, curves, scaleDb); }))
        bandLayer.findDrawnArea();
    bandLayer.draw (g);
}
