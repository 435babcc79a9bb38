/*
 * Gives template objects their common base: placement, a cached screen picture, hit testing,
 * moving and resizing, and the placement lines of the file format. RebuildMetafile records Render
 * into FMetafile and DrawCached replays it, while PrintAt and RenderToBitmap call Render directly
 * with FToScreen false. The FPx fields carry the pixel geometry to Render; RebuildMetafile and
 * PrintAt set them first, RenderToBitmap draws with what was left there. MoveBy, ResizeBy,
 * SetBounds and SetPosition end in BoundsChanged, which does nothing here.
 */
#include "templates/objects/TTemplCustomObject.h"

#include "core/templates/TemplateUnits.h"
#include "templates/format/TemplLineWriter.h"
#include "templates/names/TemplateValues.h"
#include "templates/objects/TemplateSheet.h"

#include <QPainter>

#include <algorithm>
#include <exception>

namespace {

bool within(int V, int From, int To)
{
    return V >= From && V <= To;
}

} // namespace

TTemplCustomObject::TTemplCustomObject(TTemplateSheet* Template)
    : FTemplate(Template), FPage(Template ? Template->FCurrentPage : 0)
{
}

TTemplCustomObject::~TTemplCustomObject()
{
    // An object that owns continuation pages takes them with it.
    if (FPaginated && FTemplate) {
        // A destructor is noexcept by default, so an exception leaving it would end the program.
        try {
            FTemplate->PaginateOutputFile(this, nullptr, QString());
        } catch (const std::exception&) {
        }
    }
}

void TTemplCustomObject::UpdateDeviceSize()
{
    FPxWidth = MmToPxX(FWidth);
    FPxHeight = MmToPxY(FHeight);
    // The picture is recorded from its own origin 0, 0, and DrawCached supplies the place on
    // replay. PrintAt puts the position on the page into the same fields instead.
    FPxLeft = 0;
    FPxTop = 0;
    FPxRight = FPxWidth;
    FPxBottom = FPxHeight;
    FMetafileSize = QSize(FPxWidth, FPxHeight);
}

const QPicture* TTemplCustomObject::PagePicture() const
{
    // PageOf(true) answers with the current page for an object on all pages, so this test hides
    // only objects bound to another page.
    if (!FMetafile || !FTemplate || PageOf(true) != FTemplate->FCurrentPage)
        return nullptr;
    return FMetafile.get();
}

void TTemplCustomObject::DrawCached(const TRect& Rect)
{
    const QPicture* shown = PagePicture();
    if (shown && FTemplate->FCanvas)
        FTemplate->FCanvas->drawPicture(Rect.Left, Rect.Top, *shown);
}

void TTemplCustomObject::ReadProperties(TTemplLineReader&)
{
}

void TTemplCustomObject::RebuildMetafile()
{
    FMetafile = std::make_unique<QPicture>();
    FToScreen = true;
    GetBounds();
    UpdateDeviceSize();
    QPainter painter(FMetafile.get());
    // FCanvas points to a local painter, so both ways out clear it; left set, it would dangle
    // after the return.
    FCanvas = &painter;
    try {
        Render(painter);
    } catch (...) {
        // The exception goes on to the caller, while FMetafile already holds the new picture with
        // what was recorded before the failure.
        FCanvas = nullptr;
        painter.end();
        throw;
    }
    FCanvas = nullptr;
    painter.end();
}

void TTemplCustomObject::PrintAt(QPainter& Canvas, int OffsetX, int OffsetY)
{
    // The far edges come from FRight and FBottom, not from position plus size, so those two fields
    // have to be current before printing.
    FPxLeft = OffsetX + MmToPxX(FLeft);
    FPxTop = OffsetY + MmToPxY(FTop);
    FPxRight = OffsetX + MmToPxX(FRight);
    FPxBottom = OffsetY + MmToPxY(FBottom);
    FPxWidth = MmToPxX(FWidth);
    FPxHeight = MmToPxY(FHeight);
    FToScreen = false;
    Render(Canvas);
}

QImage TTemplCustomObject::RenderToBitmap()
{
    // A size of 0 is raised to one pixel, because a QImage without area is null. An image that
    // still cannot be allocated goes back undrawn.
    QImage image(std::max(1, FPxWidth), std::max(1, FPxHeight), QImage::Format_RGB32);
    if (image.isNull())
        return image;
    image.fill(Qt::white);
    FToScreen = false;
    QPainter painter(&image);
    try {
        Render(painter);
    } catch (const std::exception&) {
        // what was drawn before the failure stays
    }
    return image;
}

bool TTemplCustomObject::EditProperties()
{
    return false;
}

bool TTemplCustomObject::IntersectsRect(const TRect& A, const TRect& B) const
{
    // Touching edges count as meeting: a Right of 10 meets a Left of 10. Both rectangles must have
    // Left <= Right and Top <= Bottom.
    return A.Right >= B.Left && B.Right >= A.Left && A.Bottom >= B.Top && B.Bottom >= A.Top;
}

int TTemplCustomObject::HitTestFrame(const QPoint& Point, const TRect& Rect) const
{
    const int x = Point.x(), y = Point.y();
    const int l = Rect.Left, t = Rect.Top, r = Rect.Right, b = Rect.Bottom;
    // The frame is a band two units deep inside each edge: with Left 10 and Right 50, x = 10 and
    // 11 hit the left side, 49 and 50 the right.
    const bool atLeft = within(x, l, l + 1), atRight = within(x, r - 1, r);
    const bool atTop = within(y, t, t + 1), atBottom = within(y, b - 1, b);
    // These ranges overlap the corner bands, so the order of the tests matters. In a frame from
    // (10, 20) to (50, 80) the point (10, 21) is already fpLeft, and only y = 20 gives fpTopLeft.
    const bool inHeight = within(y, t + 1, b - 1), inWidth = within(x, l + 1, r - 1);
    if (atLeft && inHeight)
        return fpLeft;
    if (atLeft && atTop)
        return fpTopLeft;
    if (atLeft && atBottom)
        return fpBottomLeft;
    if (atRight && inHeight)
        return fpRight;
    if (atRight && atTop)
        return fpTopRight;
    if (atRight && atBottom)
        return fpBottomRight;
    if (atTop && inWidth)
        return fpTop;
    if (atBottom && inWidth)
        return fpBottom;
    return fpNone;
}

void TTemplCustomObject::MoveBy(int DX, int DY)
{
    FLeft += DX;
    FRight += DX;
    FTop += DY;
    FBottom += DY;
    BoundsChanged();
}

void TTemplCustomObject::ResizeBy(int Part, int DX, int DY)
{
    // Derived anew from position and size, since SetPosition and SetBounds with KeepSize move only
    // FLeft and FTop.
    FRight = FLeft + FWidth;
    FBottom = FTop + FHeight;
    // An edge dragged past its opposite swaps with it, which keeps the size from turning negative:
    // FLeft 10, FRight 30 and DX 25 give 35 and 30, swapped to 30 and 35, a width of 5.
    auto left = [&] {
        FLeft += DX;
        if (FLeft > FRight)
            std::swap(FLeft, FRight);
    };
    auto right = [&] {
        FRight += DX;
        if (FRight < FLeft)
            std::swap(FLeft, FRight);
    };
    auto top = [&] {
        FTop += DY;
        if (FTop > FBottom)
            std::swap(FTop, FBottom);
    };
    auto bottom = [&] {
        FBottom += DY;
        if (FBottom < FTop)
            std::swap(FTop, FBottom);
    };
    // Bit 7 is masked off, so a part with that bit set resizes like the one without it. An unknown
    // part changes no edge but still reaches BoundsChanged.
    switch (Part & 0x7F) {
    case fpLeft:
        left();
        break;
    case fpRight:
        right();
        break;
    case fpTop:
        top();
        break;
    case fpBottom:
        bottom();
        break;
    case fpTopLeft:
        left();
        top();
        break;
    case fpTopRight:
        right();
        top();
        break;
    case fpBottomLeft:
        left();
        bottom();
        break;
    case fpBottomRight:
        right();
        bottom();
        break;
    default:
        break;
    }
    FWidth = FRight - FLeft;
    FHeight = FBottom - FTop;
    BoundsChanged();
}

bool TTemplCustomObject::WriteProperties(TTemplLineWriter&, bool)
{
    return false;
}

TRect TTemplCustomObject::GetBounds()
{
    return TRect{FLeft, FTop, FLeft + FWidth, FTop + FHeight};
}

TTemplObjectPtr TTemplCustomObject::Clone() const
{
    // Null means that there is no copy; CloneObjectList leaves such an object out.
    return nullptr;
}

void TTemplCustomObject::SetBounds(const TRect& Rect, bool KeepSize)
{
    // The corners may come in either order: Left 40 and Right 10 become 10 and 40.
    const int l = std::min(Rect.Left, Rect.Right), r = std::max(Rect.Left, Rect.Right);
    const int t = std::min(Rect.Top, Rect.Bottom), b = std::max(Rect.Top, Rect.Bottom);
    FLeft = l;
    FTop = t;
    if (!KeepSize) {
        FRight = r;
        FBottom = b;
        FWidth = r - l;
        FHeight = b - t;
    }
    BoundsChanged();
}

void TTemplCustomObject::SetPosition(const QPoint& Point)
{
    FLeft = Point.x();
    FTop = Point.y();
    BoundsChanged();
}

void TTemplCustomObject::PageChanged()
{
}

void TTemplCustomObject::BoundsChanged()
{
}

void TTemplCustomObject::PageSetupChanged()
{
}

void TTemplCustomObject::Render(QPainter&)
{
}

QString TTemplCustomObject::ExpressionText() const
{
    return QString();
}

int TTemplCustomObject::PageOf(bool AllPagesAware) const
{
    return AllPagesAware && FAllPages && FTemplate ? FTemplate->FCurrentPage : FPage;
}

void TTemplCustomObject::SetPage(int Page)
{
    FPage = Page;
}

// The cached picture and the flags FAllPages and FPaginated are not carried over here; a Clone
// that needs them has to see to them itself.
void TTemplCustomObject::CopyBaseTo(TTemplCustomObject& Copy) const
{
    Copy.FCaption = FCaption;
    Copy.FClassKey = FClassKey;
    Copy.FTypeName = FTypeName;
    Copy.FWidth = FWidth;
    Copy.FHeight = FHeight;
    Copy.FLeft = FLeft;
    Copy.FTop = FTop;
    Copy.FRight = FRight;
    Copy.FBottom = FBottom;
    Copy.FPxWidth = FPxWidth;
    Copy.FPxHeight = FPxHeight;
    Copy.FPxLeft = FPxLeft;
    Copy.FPxTop = FPxTop;
    Copy.FPxRight = FPxRight;
    Copy.FPxBottom = FPxBottom;
    // The copy lands on the template's current page: an object of page 1 copied while page 3 is
    // current gets page 3.
    Copy.FPage = FTemplate ? FTemplate->FCurrentPage : FPage;
}

int TTemplCustomObject::ReadLength(const QString& Value, int Current) const
{
    int v = ReadIntValue(Value, Current);
    if (FTemplate)
        FTemplate->ResolveVariable(Value, v, 0);
    else if (v == VariableMarker)
        v = 0;
    return ClampTemplateLength(v);
}

bool TTemplCustomObject::ReadPlacement(const QString& Key, const QString& Value)
{
    if (Key == QStringLiteral("Page")) {
        const int page = ReadIntValue(Value, FPage);
        // A page is not resolved from a variable as lengths are; the marker leaves FPage as it
        // was.
        if (page != VariableMarker)
            FPage = ClampTemplateLength(page);
    } else if (Key == QStringLiteral("Left")) {
        FLeft = ReadLength(Value, FLeft);
    } else if (Key == QStringLiteral("Top")) {
        FTop = ReadLength(Value, FTop);
    } else if (Key == QStringLiteral("Width")) {
        FWidth = ReadLength(Value, FWidth);
    } else if (Key == QStringLiteral("Height")) {
        FHeight = ReadLength(Value, FHeight);
    } else {
        // False tells the caller that the key is not one of the placement and still has to be
        // handled.
        return false;
    }
    return true;
}

void TTemplCustomObject::WritePlacement(TTemplLineWriter& F, bool WithSize) const
{
    // Apart from "Object", which ReadPlacement does not accept, the keys must stay the same as the
    // ones it compares with.
    F.WriteValue(QStringLiteral("Object"), FClassKey);
    F.WriteValue(QStringLiteral("Page"), FPage);
    F.WriteValue(QStringLiteral("Left"), FLeft);
    F.WriteValue(QStringLiteral("Top"), FTop);
    if (WithSize) {
        F.WriteValue(QStringLiteral("Width"), FWidth);
        F.WriteValue(QStringLiteral("Height"), FHeight);
    }
}

void CloneObjectList(const TTemplObjectList& Source, TTemplObjectList& Dest)
{
    // Copies are appended in the order of Source, behind what Dest already holds. The two must be
    // different lists, since the loop appends while it iterates.
    for (const TTemplObjectPtr& o : Source)
        if (TTemplObjectPtr copy = o->Clone())
            Dest.push_back(std::move(copy));
}
