// Fuzz inputs that stand for several files: the parts are cut at a line "--8<--".
#pragma once

#include <QByteArray>
#include <QDir>
#include <QList>
#include <QTemporaryDir>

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

// A folder of the run for the files of one input, emptied for each input (in memory where it can).
inline QDir FuzzScratchDir()
{
    static QTemporaryDir dir(QDir(QStringLiteral("/dev/shm")).exists()
                                 ? QStringLiteral("/dev/shm/vm-fuzz-XXXXXX")
                                 : QDir::tempPath() + QStringLiteral("/vm-fuzz-XXXXXX"));
    QDir d(dir.path());
    for (const QString& name : d.entryList(QDir::Files))
        d.remove(name);
    return d;
}
