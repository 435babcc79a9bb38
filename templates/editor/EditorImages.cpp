/*
 * Paints 24 small icons and three cursors with QPainter, so the editor loads no image files. The
 * icon list is built on the first request and shared from then on, while a cursor is painted anew
 * on each call. The drawing helpers work in a 16 by 16 grid; the pan cursor reuses the hand icon
 * by scaling the painter. QPixmap needs a running GUI application, so neither the icons nor the
 * cursors may be requested before it exists.
 */
#include "templates/editor/EditorImages.h"

#include <QPainter>
#include <QPainterPath>
#include <QPixmap>
#include <QPolygon>

namespace {

constexpr int IconSize = 16;
// Length of the icon list. A number below it without a case of its own in drawIcon still gets a
// picture, the numbered plate of the default branch.
constexpr int IconCount = 24;

QPen pen(const QColor& Colour, double Width = 1.0)
{
    QPen p(Colour, Width);
    p.setCapStyle(Qt::RoundCap);
    p.setJoinStyle(Qt::RoundJoin);
    return p;
}

void drawArrow(QPainter& P)
{
    P.setPen(pen(Qt::black));
    P.setBrush(Qt::white);
    P.drawPolygon(QPolygon({QPoint(4, 1), QPoint(4, 13), QPoint(7, 10), QPoint(9, 15), QPoint(11, 14),
                            QPoint(9, 9), QPoint(13, 9)}));
}

void drawHand(QPainter& P)
{
    P.setPen(pen(Qt::black));
    P.setBrush(QColor(255, 224, 189));
    P.drawRoundedRect(QRectF(4, 7, 9, 8), 2, 2);
    // Four fingers, each 2 wide, start at x = 4, 6.3, 8.6 and 10.9. The outer two begin at y = 4
    // and the inner two at y = 2, and all reach below y = 7, where the palm starts, so no gap
    // shows.
    for (int i = 0; i < 4; ++i)
        P.drawRoundedRect(QRectF(4 + i * 2.3, 2 + (i == 0 || i == 3 ? 2 : 0), 2, 7), 1, 1);
}

void drawTable(QPainter& P)
{
    P.setPen(pen(Qt::darkBlue));
    P.setBrush(Qt::white);
    P.drawRect(1, 2, 13, 11);
    P.drawLine(1, 6, 14, 6);
    P.drawLine(1, 10, 14, 10);
    P.drawLine(6, 2, 6, 13);
}

// Expects a fresh painter for each icon: the cases change pen, brush and font and restore none of
// them.
void drawIcon(QPainter& P, int Index)
{
    switch (Index) {
    case 0:
        drawArrow(P);
        break;
    case 1:
        P.setPen(Qt::NoPen);
        P.setBrush(Qt::black);
        P.drawEllipse(QPointF(8, 8), 3.5, 3.5);
        break;
    case 2:
        P.setPen(pen(Qt::black, 1.5));
        P.drawLine(2, 13, 13, 2);
        break;
    case 3:
        P.setPen(pen(Qt::black, 1.5));
        P.setBrush(Qt::NoBrush);
        P.drawRect(2, 3, 11, 10);
        break;
    case 4:
        P.setPen(pen(Qt::black));
        P.setBrush(QBrush(Qt::darkGreen, Qt::BDiagPattern));
        P.drawPolygon(QPolygon({QPoint(2, 12), QPoint(4, 3), QPoint(11, 2), QPoint(14, 9), QPoint(8, 14)}));
        break;
    case 5:
        P.setPen(pen(Qt::darkGreen));
        P.setBrush(QColor(200, 230, 200));
        P.drawRect(1, 2, 13, 11);
        P.setPen(pen(Qt::blue, 1.5));
        P.drawPolyline(QPolygon({QPoint(2, 11), QPoint(6, 6), QPoint(9, 9), QPoint(13, 4)}));
        break;
    case 6: {
        QFont f = P.font();
        f.setPixelSize(14);
        f.setBold(true);
        P.setFont(f);
        P.setPen(Qt::black);
        P.drawText(QRect(0, 0, IconSize, IconSize), Qt::AlignCenter, QStringLiteral("A"));
        break;
    }
    case 7:
        P.setPen(pen(Qt::darkGray));
        P.setBrush(Qt::white);
        P.drawRect(3, 1, 10, 14);
        // Text lines at y = 4, 7 and 10; the next step, 13, ends the loop inside the sheet.
        for (int y = 4; y < 13; y += 3)
            P.drawLine(5, y, 11, y);
        break;
    case 8:
        P.setPen(pen(Qt::darkGray));
        P.setBrush(QColor(170, 210, 255));
        P.drawRect(1, 2, 13, 11);
        P.setBrush(Qt::darkGreen);
        P.drawPolygon(QPolygon({QPoint(2, 12), QPoint(6, 7), QPoint(9, 10), QPoint(11, 8), QPoint(13, 12)}));
        break;
    case 9:
        P.setPen(pen(Qt::black));
        P.setBrush(Qt::white);
        P.drawRect(1, 1, 8, 8);
        P.setBrush(Qt::lightGray);
        P.drawRect(6, 6, 8, 8);
        break;
    case 14:
        drawHand(P);
        break;
    case 15:
        drawTable(P);
        break;
    case 16:
        P.setPen(pen(Qt::darkRed));
        P.setBrush(Qt::white);
        P.drawRect(3, 1, 10, 14);
        P.drawLine(5, 5, 11, 5);
        P.drawLine(5, 8, 11, 8);
        P.setBrush(Qt::darkRed);
        P.drawPolygon(QPolygon({QPoint(8, 15), QPoint(5, 11), QPoint(11, 11)}));
        break;
    default: { // components: a coloured plate with a mark of its own
        // The step of 47 degrees spreads neighbouring numbers around the colour wheel: 10 gives
        // hue 110, 11 gives 157, and 17 gives 799 % 360 = 79.
        const QColor colour = QColor::fromHsv((Index * 47) % 360, 140, 220);
        P.setPen(pen(colour.darker(160)));
        P.setBrush(colour);
        P.drawRoundedRect(QRectF(1.5, 1.5, 13, 13), 3, 3);
        P.setPen(pen(Qt::black));
        // The circle and the square keep the plate's brush, so only their outlines stand out.
        // Numbers 13 and 17 to 23 have no mark here and show their own number instead.
        if (Index == 10)
            P.drawEllipse(QPointF(8, 8), 4, 4);
        else if (Index == 11)
            P.drawRect(4, 4, 8, 8);
        else if (Index == 12)
            drawTable(P);
        else {
            QFont f = P.font();
            f.setPixelSize(8);
            P.setFont(f);
            P.drawText(QRect(0, 0, IconSize, IconSize), Qt::AlignCenter, QString::number(Index));
        }
        break;
    }
    }
}

QPixmap cursorPicture(TEditorCursor Cursor)
{
    QPixmap pix(32, 32);
    pix.fill(Qt::transparent);
    QPainter p(&pix);
    p.setRenderHint(QPainter::Antialiasing);
    if (Cursor == crPan) {
        // The hand is laid out for 16 units, so doubling the scale fills the 32 pixel picture.
        p.scale(2, 2);
        drawHand(p);
        return pix;
    }
    p.setPen(pen(Qt::black, 2));
    p.setBrush(QColor(255, 255, 255, 200));
    p.drawEllipse(QPointF(12, 12), 9, 9);
    p.drawLine(19, 19, 29, 29);
    // Both zoom cursors get the horizontal bar, a minus; the vertical bar below turns it into a
    // plus for crZoomIn.
    p.drawLine(8, 12, 16, 12);
    if (Cursor == crZoomIn)
        p.drawLine(12, 8, 12, 16);
    return pix;
}

} // namespace

const QList<QIcon>& ImageListTempl()
{
    static const QList<QIcon> icons = [] {
        QList<QIcon> list;
        for (int i = 0; i < IconCount; ++i) {
            QPixmap pix(IconSize, IconSize);
            pix.fill(Qt::transparent);
            QPainter p(&pix);
            p.setRenderHint(QPainter::Antialiasing);
            drawIcon(p, i);
            // The painter is closed before the pixmap goes into the icon, so that the icon takes a
            // finished picture which no painter still holds.
            p.end();
            list << QIcon(pix);
        }
        return list;
    }();
    return icons;
}

QIcon TemplIcon(int Index)
{
    return Index >= 0 && Index < ImageListTempl().size() ? ImageListTempl()[Index] : QIcon();
}

QCursor EditorCursor(TEditorCursor Cursor)
{
    const QPixmap pix = cursorPicture(Cursor);
    // The hot spots follow the drawing: the middle of the picture for the hand, the centre of the
    // lens at (12, 12) for the zoom cursors. Moving the lens in cursorPicture means moving the hot
    // spot too.
    return Cursor == crPan ? QCursor(pix, 16, 16) : QCursor(pix, 12, 12);
}
