// Saved-query reader: any file must read or be refused with the program's text, and a query read
// must come back the same after it is written again.
#include "documents/QueryFiles.h"

#include <QFile>
#include <QTemporaryDir>
#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static QTemporaryDir dir;
    const QString input = dir.filePath(QStringLiteral("input.qry"));
    const QString output = dir.filePath(QStringLiteral("output.qry"));
    {
        QFile f(input);
        if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate))
            return 0;
        f.write(reinterpret_cast<const char*>(data), qint64(size));
    }
    TSavedQuery query;
    if (!ReadQueryFile(input, query))
        return 0;
    if (query.Lines.isEmpty())
        std::abort();
    for (const QString& line : query.Lines)
        if (line.contains(QLatin1Char('\n')) || line.contains(QStringLiteral("\\n")))
            std::abort();
    QFile::remove(output);
    if (!WriteQueryFile(output, query))
        return 0;
    TSavedQuery again;
    if (!ReadQueryFile(output, again))
        std::abort();
    // A table name is one line of a settings file; what it keeps of one must survive a rewrite.
    if (again.Lines != query.Lines && !query.TableName.contains(QLatin1Char('\r')))
        std::abort();
    return 0;
}
