// Remote-connection pseudo names: any text parses; a connection written as a name (never with its
// password) reads back field by field when no field holds a "\".
#include "core/remote/RemoteNames.h"
#include "engine/support/Cp1251.h"

#include <QStringList>

#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const QByteArray bytes(reinterpret_cast<const char*>(data), qsizetype(size));
    const QString text = engine::Cp1251Decode(bytes);

    TRemoteConnection parsed;
    QString table;
    bool with = false;
    RemoteConnectionFromFileName(text, parsed, table, with);

    // Hex pairs: every text comes back exactly (Windows-1251 keeps each byte).
    QString hex, back;
    TextToHexPairs(text, hex);
    HexPairsToText(hex, back);
    if (back != text || hex.size() != 2 * text.size())
        std::abort();

    // A connection made of pieces of the input, written and read again.
    const QStringList pieces = text.split(QLatin1Char('\\'));
    TRemoteConnection c;
    c.Kind = pieces.value(0);
    c.Server = pieces.value(1);
    c.Database = pieces.value(2);
    c.User = pieces.value(3);
    c.Password = pieces.value(4);
    c.KeepPassword = !text.isEmpty() && text.at(0).unicode() % 2;
    QString tableName = pieces.value(5);
    QString name;
    RemoteConnectionToFileName(c, tableName, size % 2, name);
    if (!c.Password.isEmpty()) {
        const QStringList fields = name.split(QLatin1Char('\\'));
        if (fields.size() < 5 || !fields.at(4).isEmpty())
            std::abort(); // the password field of a stored name stays empty
    }
    TRemoteConnection r;
    QString t;
    bool w = false;
    RemoteConnectionFromFileName(name, r, t, w);
    if (r.Kind != c.Kind || r.Server != c.Server || r.Database != c.Database || r.User != c.User ||
        !r.Password.isEmpty() || r.KeepPassword != c.KeepPassword || w != bool(size % 2))
        std::abort();
    if (!tableName.startsWith(QLatin1Char('*')) && t != tableName)
        std::abort();
    return 0;
}
