// Rectangles of the template model: millimetre and pixel rectangles are core's TRect with the right
// and bottom edges at left + width and top + height (as the page, the objects and the frame hit
// test count them), and the two small rectangle routines the objects share.
#pragma once

#include "core/base/Types.h"

#include <QRect>

inline TRect MakeTRect(int Left, int Top, int Right, int Bottom)
{
    return TRect{Left, Top, Right, Bottom};
}
inline int RectWidth(const TRect& R)
{
    return R.Right - R.Left;
}
inline int RectHeight(const TRect& R)
{
    return R.Bottom - R.Top;
}
// The Qt rectangle of the same place and size (width Right - Left).
inline QRect ToQRect(const TRect& R)
{
    return QRect(R.Left, R.Top, R.Right - R.Left, R.Bottom - R.Top);
}

// A millimetre rectangle as pixels of the unit scale in force (core/templates/TemplateUnits.h).
TRect MmToPxRect(const TRect& R);
// Dst := Src moved by (DX, DY).
void OffsetRectBy(const TRect& Src, int DX, int DY, TRect& Dst);
// Rect := (0, 0, W, H): a source of SrcWidth x SrcHeight scaled to fit MaxWidth x MaxHeight with its
// proportions (rounded halves to even). A wide source takes the full width unless its height would
// then exceed the box, a tall one the full height likewise; a square one the smaller box side.
void FitRect(int SrcWidth, int SrcHeight, int MaxWidth, int MaxHeight, TRect& Rect);
