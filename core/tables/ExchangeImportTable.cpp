/*
 * Supplies the field list of the import table and a file path for it that collides with no table
 * in use; it creates nothing on disk itself.
 */
#include "core/tables/ExchangeImportTable.h"

#include <QDir>
#include <QFileInfo>

engine::Fields ExchangeImportFields(int CadnumWidth)
{
    // Width 0 marks the column that takes CadnumWidth.
    static const struct {
        const char* name;
        int width;
    } columns[] = {{"CADNUM", 0}, {"DS", 10},  {"SD", 2},   {"BC", 3},   {"SC", 4},
                   {"AD", 250},   {"NM", 250}, {"TX", 250}, {"AU", 250}, {"KZ", 50},
                   {"CV", 50},    {"AS", 50},  {"TD", 200}, {"PZ", 250}, {"LE", 250}};
    engine::Fields fields;
    for (const auto& c : columns)
        fields.AddStringField(QLatin1String(c.name), c.width > 0 ? c.width : CadnumWidth);
    return fields;
}

QString ExchangeImportTablePath(const QString& CacheDir, const QString& Source, const QStringList& InUse)
{
    // Only the last suffix is dropped: "Plan.v2.XML" gives "plan.v2".
    const QString title = QFileInfo(Source).completeBaseName().toLower();
    const QDir dir(CacheDir);
    // Absolute paths are compared, so a relative entry of InUse is recognised too. Files on disk
    // that are not in InUse do not count as used.
    const auto used = [&](const QString& Path) {
        for (const QString& u : InUse)
            if (QFileInfo(u).absoluteFilePath().compare(QFileInfo(Path).absoluteFilePath(),
                                                        Qt::CaseInsensitive) == 0)
                return true;
        return false;
    };
    QString path = dir.filePath(title + QStringLiteral(".tab"));
    for (int n = 2; used(path); ++n)
        path = dir.filePath(title + QStringLiteral("_%1.tab").arg(n));
    return path;
}
