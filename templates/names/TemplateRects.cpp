/*
 * Converts, moves and fits rectangles held as four edges. Edges go to pixels one by one, not
 * through a converted width, so rectangles that share a millimetre edge share its pixel edge.
 */
#include "templates/names/TemplateRects.h"

#include "core/templates/TemplateUnits.h"

#include <algorithm>

namespace {

int scaled(int Value, int Num, int Den)
{
    return Den == 0 ? 0 : RoundHalfEven(double(Value) / double(Den) * double(Num));
}

} // namespace

TRect MmToPxRect(const TRect& R)
{
    return TRect{MmToPxX(R.Left), MmToPxY(R.Top), MmToPxX(R.Right), MmToPxY(R.Bottom)};
}

void OffsetRectBy(const TRect& Src, int DX, int DY, TRect& Dst)
{
    // The new rectangle is complete before it is assigned, so Dst may be Src itself.
    Dst = MakeTRect(Src.Left + DX, Src.Top + DY, Src.Right + DX, Src.Bottom + DY);
}

void FitRect(int SrcWidth, int SrcHeight, int MaxWidth, int MaxHeight, TRect& Rect)
{
    int w = 0;
    int h = 0;
    if (SrcWidth > SrcHeight) {
        w = MaxWidth;
        h = scaled(SrcHeight, MaxWidth, SrcWidth);
        // For 400 x 300 in a 100 x 50 box the full width gives h = 75, too high, so h becomes 50
        // and w 67.
        if (h > MaxHeight) {
            h = MaxHeight;
            w = scaled(SrcWidth, MaxHeight, SrcHeight);
        }
    } else if (SrcHeight > SrcWidth) {
        h = MaxHeight;
        w = scaled(SrcWidth, MaxHeight, SrcHeight);
        if (w > MaxWidth) {
            w = MaxWidth;
            h = scaled(SrcHeight, MaxWidth, SrcWidth);
        }
    } else {
        w = h = std::min(MaxWidth, MaxHeight);
    }
    Rect = MakeTRect(0, 0, w, h);
}
