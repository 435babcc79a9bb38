// The scale lists of the grid dialogs ("Для масштаба"): the kept index of an answer is an index into
// these lists, read back by the routines that draw the grids.
#pragma once

#include <QString>
#include <QStringList>

// "Построение координатной сетки": the plan scales a coordinate grid is drawn for.
inline const QStringList& CoordGridScaleItems()
{
    static const QStringList items{QStringLiteral("500"),  QStringLiteral("1000"),  QStringLiteral("2000"),
                                   QStringLiteral("5000"), QStringLiteral("10000"), QStringLiteral("25000")};
    return items;
}

// "Построение планшетной сетки": the scales of the sheets.
inline const QStringList& SheetGridScaleItems()
{
    static const QStringList items{QStringLiteral("500"), QStringLiteral("2000"), QStringLiteral("5000")};
    return items;
}
