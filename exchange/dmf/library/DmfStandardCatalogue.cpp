/*
 * Loads the catalogue rows from a text resource on first use and hands out the same list from then
 * on.
 */
#include "exchange/dmf/library/DmfStandardCatalogue.h"

#include <QFile>

namespace {

QStringList readRows()
{
    QFile file(QStringLiteral(":/dmf/dmflibdef.txt"));
    // A resource that cannot be opened gives an empty catalogue, without an error.
    if (!file.open(QIODevice::ReadOnly))
        return {};
    QStringList rows;
    for (const QByteArray& line : file.readAll().split('\n')) {
        const QString row = QString::fromUtf8(line).remove(QLatin1Char('\r'));
        if (!row.isEmpty())
            rows << row;
    }
    return rows;
}

} // namespace

const QStringList& DmfStandardCatalogue()
{
    static const QStringList rows = readRows();
    return rows;
}
