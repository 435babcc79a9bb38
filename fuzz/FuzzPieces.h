// Fuzz inputs that stand for several files: the parts are cut at a line "--8<--".
#pragma once

#include <QByteArray>
#include <QList>

inline QList<QByteArray> FuzzPieces(const QByteArray& In)
{
    static const QByteArray cut("\n--8<--\n");
    QList<QByteArray> out;
    qsizetype from = 0;
    for (;;) {
        const qsizetype at = In.indexOf(cut, from);
        if (at < 0) {
            out.append(In.mid(from));
            return out;
        }
        out.append(In.mid(from, at - from));
        from = at + cut.size();
    }
}
