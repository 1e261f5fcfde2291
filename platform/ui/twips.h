#pragma once

#include <QPoint>
#include <QRect>
#include <QSize>

// The classic windows give positions and sizes in twips: 15 twips make one
// pixel (1/1440 inch at 96 dots per inch).
namespace twips {

constexpr int kPorPixel = 15;

// Pixels for a length in twips, rounded to the nearest pixel (halves away
// from zero, so -15 is -1 and 7 is 0).
constexpr int px(int twips)
{
    return twips >= 0 ? (twips + kPorPixel / 2) / kPorPixel : -((-twips + kPorPixel / 2) / kPorPixel);
}

// Twips for a length in pixels.
constexpr int desdePx(int pixels)
{
    return pixels * kPorPixel;
}

constexpr QPoint punto(int left, int top)
{
    return QPoint(px(left), px(top));
}

constexpr QSize tamano(int width, int height)
{
    return QSize(px(width), px(height));
}

// A rectangle given as left, top, width and height in twips.
constexpr QRect rect(int left, int top, int width, int height)
{
    return QRect(punto(left, top), tamano(width, height));
}

} // namespace twips
