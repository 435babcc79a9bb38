/*
 * Lays out boundary points as lines of fixed-width cells under one of three heads. The constructor
 * puts the head into Lines_, AddRing and AddPoint append rows to it, and Text closes a copy of
 * those lines with a rule. The variant picked at construction decides the head, the cells of a row
 * and the closing rule, so AddRing belongs to Full and Sides and AddPoint to Coordinates.
 */
#include "construction/CoordinateCatalogue.h"

#include "core/geometry/CoordRounding.h"
#include "core/geometry/MathOp.h"
#include "core/base/Strings.h"

namespace {

// The heads of the three variants, nine lines each at the variant's full width.
const char* const FullHeader[] = {
    "                                                                            ",
    "                                   КАТАЛОГ                                  ",
    "                     КООРДИНАТ КУТIВ ЗОВНIШНIХ МЕЖ ДIЛЯНКИ                  ",
    "                                                                            ",
    "----------------------------------------------------------------------------",
    "¦  Номер  ¦ Внутрiшнi  ¦ Дирекцiйнi ¦ Вiдстань ¦         координати        ¦",
    "¦  точки  ¦    кути    ¦    кути    ¦    (м)   ¦---------------------------¦",
    "¦         ¦            ¦            ¦          ¦      x      ¦      y      ¦",
    "¦---------+------------+------------+----------+-------------+-------------¦",
};
const char* const CoordinatesHeader[] = {
    "                                       ", "               КАТАЛОГ                 ",
    "              КООРДИНАТ                ", "                                       ",
    "---------------------------------------", "¦  Номер  ¦         координати        ¦",
    "¦  точки  ¦---------------------------¦", "¦         ¦      x      ¦      y      ¦",
    "¦---------+-------------+-------------¦",
};
const char* const SidesHeader[] = {
    "                                                ", "                  КАТАЛОГ                       ",
    "       ДОВЖИН ЛІНІЙ ТА ДИРЕКЦІЙНИХ КУТІВ        ", "                                                ",
    "------------------------------------------------", "¦  Номер  ¦ Внутрiшнi  ¦ Дирекцiйнi ¦ Вiдстань ¦",
    "¦  точки  ¦    кути    ¦    кути    ¦    (м)   ¦", "¦         ¦            ¦            ¦          ¦",
    "¦---------+------------+------------+----------¦",
};

// The same broken bar the heads use for their column borders, so that rows and heads line up.
const QChar Bar(0x00A6);

// Cell widths of the values; each cell has a blank on either side.
constexpr int NumberWidth = 7;
constexpr int AngleWidth = 10;
constexpr int DirWidth = 10;
constexpr int LengthWidth = 8;
constexpr int CoordWidth = 11;

QString cell(const QString& Value, int Width)
{
    return QLatin1Char(' ') + PadStr(Value, Width, true, QLatin1Char(' '), false) + QLatin1Char(' ');
}

QString row(const QStringList& Cells)
{
    return Bar + Cells.join(Bar) + Bar;
}

// The widths follow from the cells: each takes its value width plus two blanks, and a row has one
// bar more than cells. Coordinates: 9 + 13 + 13 + 4 bars = 39. Sides: 9 + 12 + 12 + 10 + 5 bars =
// 48. Full adds two coordinate cells and two bars to Sides: 48 + 26 + 2 = 76. Changing a cell
// width means changing these numbers and the heads as well.
int width(TCatalogueVariant Variant)
{
    switch (Variant) {
    case TCatalogueVariant::Coordinates:
        return 39;
    case TCatalogueVariant::Sides:
        return 48;
    case TCatalogueVariant::Full:
        break;
    }
    return 76;
}

} // namespace

TCoordinateCatalogue::TCoordinateCatalogue(const TCatalogueOptions& Options) : Options_(Options)
{
    const char* const* head = FullHeader;
    if (Options_.Variant == TCatalogueVariant::Coordinates)
        head = CoordinatesHeader;
    else if (Options_.Variant == TCatalogueVariant::Sides)
        head = SidesHeader;
    // The count is fixed, so each head must keep exactly nine lines; a shorter one would be read
    // past its end.
    for (int i = 0; i < 9; ++i)
        Lines_ << QString::fromUtf8(head[i]);
}

QString TCoordinateCatalogue::coordText(double Value) const
{
    return FloatToStrFixed(Options_.CoordDigits, Value);
}

void TCoordinateCatalogue::AddRing(const TDinArrayOfPoints& Ring)
{
    const int n = static_cast<int>(Ring.size());
    QList<TMapPoint> pts;
    for (const TMapPoint& p : Ring) {
        TMapPoint q = p;
        // Cutting before rounding can change the last digit: with four decimals 1.00567 becomes
        // 1.0056, not 1.0057. The whole ring is prepared before the loop below, since each point
        // also needs its neighbours' rounded values.
        q.X = RoundCoord(Options_.CoordDigits, TruncCoord(p.X));
        q.Y = RoundCoord(Options_.CoordDigits, TruncCoord(p.Y));
        pts << q;
    }
    const bool full = Options_.Variant == TCatalogueVariant::Full;
    const QString blank;
    for (int i = 0; i < n; ++i) {
        const TMapPoint& p = pts.at(i);
        const TMapPoint& next = pts.at(RingNextIndex(i, n));
        const TMapPoint& prev = pts.at(RingPrevIndex(i, n));
        // For i = 2 in a ring of five points, next is index 3, prev 1 and beforePrev 0. The last
        // is needed in angle mode 1, where the angle is taken at prev.
        const TMapPoint& beforePrev = pts.at(RingPrevIndex(RingPrevIndex(i, n), n));
        double angle = 0;
        double length = 0;
        if (Options_.AngleMode == 0) {
            length = PointDistance(p.X, p.Y, next.X, next.Y);
            angle = AngleBetweenDirs(p.X, p.Y, next.X, next.Y, prev.X, prev.Y);
            // The other side of the same corner: 90 degrees is printed as 270.
            if (Options_.AngleSide == 1)
                angle = 360 - angle;
        } else {
            length = PointDistance(p.X, p.Y, prev.X, prev.Y);
            angle = AngleBetweenDirs(prev.X, prev.Y, p.X, p.Y, beforePrev.X, beforePrev.Y);
        }
        // The direction belongs to the side from this point to the next in both angle modes;
        // DirSide alone turns it round.
        const double dir = DirAngle(Options_.DirSide == 1 ? 2 : 1, p.X, p.Y, next.X, next.Y);
        ++Number_;
        // Each point yields two lines: its number, angle and coordinates on the first, the
        // direction and length of a side on the second. Blank cells keep the columns in place, so
        // a ring of four points adds eight lines.
        QStringList point{cell(QString::number(Number_), NumberWidth), cell(DegToDmsText(angle), AngleWidth),
                          cell(blank, DirWidth), cell(blank, LengthWidth)};
        QStringList side{cell(blank, NumberWidth), cell(blank, AngleWidth), cell(DegToDmsText(dir), DirWidth),
                         cell(FloatToStrFixed(2, length), LengthWidth)};
        if (full) {
            point << cell(coordText(p.Y), CoordWidth) << cell(coordText(p.X), CoordWidth);
            side << cell(blank, CoordWidth) << cell(blank, CoordWidth);
        }
        Lines_ << row(point) << row(side);
    }
}

// The number comes from the caller and Number_ is left alone. The three cells match the head of
// the Coordinates variant only.
void TCoordinateCatalogue::AddPoint(int Number, double X, double Y)
{
    const double x = RoundCoord(Options_.CoordDigits, TruncCoord(X));
    const double y = RoundCoord(Options_.CoordDigits, TruncCoord(Y));
    Lines_ << row({cell(QString::number(Number), NumberWidth), cell(coordText(y), CoordWidth),
                   cell(coordText(x), CoordWidth)});
}

QString TCoordinateCatalogue::Text() const
{
    // Working on a copy keeps the rule out of Lines_, so Text can be called repeatedly and more
    // rows can be added afterwards.
    QStringList lines = Lines_;
    const int w = width(Options_.Variant);
    // The rule is as wide as the table: here a bar, 37 dashes and a bar make 39; the other
    // variants use dashes alone, 48 or 76 of them.
    if (Options_.Variant == TCatalogueVariant::Coordinates)
        lines << Bar + QString(w - 2, QLatin1Char('-')) + Bar;
    else
        lines << QString(w, QLatin1Char('-'));
    return lines.join(QLatin1Char('\r'));
}
