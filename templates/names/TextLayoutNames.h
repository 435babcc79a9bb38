// The Russian names of the text alignments and text positions that template files and the text
// object's dialog use, and their numbers. One table per kind drives both directions; names are
// compared exactly, case included.
#pragma once

#include <QString>
#include <QStringList>

enum TTextAlign : int {
    taLeft = 0,    // "Слева"
    taCenter = 1,  // "По центру"
    taRight = 2,   // "Справа"
    taJustify = 3, // "По ширине"
};

enum TTextPosition : int {
    tpHorizontal = 0, // "Горизонтально"
    tpVertical1 = 1,  // "Вертикально1": turned by 90 degrees, reading upwards
    tpVertical2 = 2,  // "Вертикально2": turned by 270 degrees, reading downwards
};

// The number of a name; Default for any other text.
int AlignFromName(const QString& Name, int Default);
int PositionFromName(const QString& Name, int Default);
// The name of a number; "" outside the table.
QString AlignName(int Align);
QString PositionName(int Position);
// Every name of the table in number order.
QStringList AlignNames();
QStringList PositionNames();
