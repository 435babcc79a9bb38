/*
 * Keeps the custom tools by number and works out the cursor for a tool and its modifier keys.
 * CursorFor asks the custom tools first and then the built-in numbers; CreateCustomTool refuses
 * built-in numbers, so the two sets cannot overlap. A custom tool's cursor constants are stored
 * unchecked and turned into Qt cursors only on request.
 */
#include "engine/view/ViewTools.h"

#include "engine/MapEngineError.h"

#include <QPainter>
#include <QPixmap>

#include <cmath>

namespace engine {

void ViewTools::CreateCustomTool(int number, int type, int cursor, int shiftCursor, int ctrlCursor,
                                bool infoTips)
{
    if (number < 1 || IsBuiltIn(number))
        throw MapEngineError(QStringLiteral("Неверный номер инструмента: %1").arg(number));
    // The bounds match the values of ToolType, which keeps the cast below valid. Both checks come
    // before the insert, so a refused call leaves an existing tool as it was.
    if (type < 0 || type > 5)
        throw MapEngineError(QStringLiteral("Неверный тип инструмента: %1").arg(type));
    CustomTool t;
    t.Number = number;
    t.Type = static_cast<ToolType>(type);
    t.Cursor = cursor;
    t.ShiftCursor = shiftCursor;
    t.CtrlCursor = ctrlCursor;
    t.InfoTips = infoTips;
    custom_.insert(number, t);
}

// The pointer leads into the map, so do not keep it across a call that adds or removes tools.
const CustomTool* ViewTools::Find(int number) const
{
    auto it = custom_.constFind(number);
    return it == custom_.constEnd() ? nullptr : &*it;
}

namespace {
QCursor rotateCursor()
{
    // A circular arrow of our own drawing.
    QPixmap pm(24, 24);
    pm.fill(Qt::transparent);
    QPainter p(&pm);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(Qt::black, 2));
    // Qt takes arc angles in sixteenths of a degree: this starts at 30 degrees and sweeps 280
    // counterclockwise.
    p.drawArc(QRectF(4, 4, 16, 16), 30 * 16, 280 * 16);
    // The arc's starting point, on radius 8 around (12, 12), is about (18.9, 8). The sine is
    // subtracted because screen Y grows downwards.
    const QPointF tip(12 + 8 * std::cos(30 * M_PI / 180), 12 - 8 * std::sin(30 * M_PI / 180));
    p.setBrush(Qt::black);
    p.drawPolygon(QPolygonF({tip + QPointF(-5, -1), tip + QPointF(2, -4), tip + QPointF(1, 3)}));
    p.end();
    return QCursor(pm, 12, 12);
}
} // namespace

QCursor ViewTools::CursorFromConstant(int c)
{
    switch (c) {
    case 0:
    case 1:
        return QCursor(Qt::ArrowCursor);
    case 2:
        return rotateCursor();
    case 3:
        return QCursor(Qt::IBeamCursor);
    case 4:
        return QCursor(Qt::WaitCursor);
    case 5:
        return QCursor(Qt::CrossCursor);
    case 6:
        return QCursor(Qt::SizeAllCursor);
    case 7:
        return QCursor(Qt::OpenHandCursor);
    case 18:
        return QCursor(Qt::PointingHandCursor);
    default:
        return QCursor(Qt::CrossCursor);
    }
}

QCursor ViewTools::CursorFor(int number, bool shift, bool ctrl) const
{
    // Ctrl wins when both modifiers are held.
    if (const CustomTool* t = Find(number))
        return CursorFromConstant(ctrl ? t->CtrlCursor : shift ? t->ShiftCursor : t->Cursor);
    switch (number) {
    case tool::Pan:
        return QCursor(Qt::OpenHandCursor);
    case tool::ZoomIn:
    case tool::ZoomOut:
        return QCursor(Qt::CrossCursor);
    case tool::Annotation:
        return QCursor(Qt::IBeamCursor);
    case tool::Label:
        return QCursor(Qt::PointingHandCursor);
    default:
        return QCursor(Qt::ArrowCursor);
    }
}

} // namespace engine
