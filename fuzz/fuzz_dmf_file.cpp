// DMF reader and writer: any bytes are read without harm (plain, or by the first byte's flags
// unpacked through zlib), and the map read is written, read again and written again: the two
// files written are the same bytes (the first write normalises whatever a damaged file left).
// Flag bit 0: the rest after its 32-byte signature is packed with zlib and marked "C", so that the
// unpacking path reads meaningful bodies; bit 1: "C" is set on the bytes as they are (any stream,
// bombs included, against a small unpacking cap).
#include "FuzzPieces.h"
#include "exchange/dmf/file/DmfSettings.h"
#include "exchange/dmf/file/EDmfError.h"
#include "exchange/dmf/model/TVectorMap.h"

#include <QFile>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <zlib.h>

namespace {

QByteArray packBody(const QByteArray& File)
{
    if (File.size() < 32)
        return File;
    const QByteArray body = File.mid(32);
    uLongf size = compressBound(uLong(body.size()));
    QByteArray packed(qsizetype(size), '\0');
    if (compress2(reinterpret_cast<Bytef*>(packed.data()), &size,
                  reinterpret_cast<const Bytef*>(body.constData()), uLong(body.size()), 1) != Z_OK)
        return File;
    packed.resize(qsizetype(size));
    QByteArray out = File.left(32);
    out[28] = 'C';
    return out + packed;
}

QByteArray readFile(const QString& Path)
{
    QFile f(Path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 1)
        return 0;
    DmfMaxUnpackedSize = 4 * 1024 * 1024;
    const std::uint8_t flags = data[0];
    QByteArray file(reinterpret_cast<const char*>(data + 1), qsizetype(size - 1));
    if (flags & 1)
        file = packBody(file);
    else if ((flags & 2) && file.size() > 28)
        file[28] = 'C';

    const QDir dir = FuzzScratchDir();
    const QString input = dir.filePath(QStringLiteral("in.dmf"));
    const QString once = dir.filePath(QStringLiteral("once.dmf"));
    const QString twice = dir.filePath(QStringLiteral("twice.dmf"));
    {
        QFile f(input);
        if (!f.open(QIODevice::WriteOnly) || f.write(file) != file.size())
            std::abort();
    }
    TVectorMap map;
    try {
        map.LoadFromFile(input);
    } catch (const EDmfError&) {
        // A refused file leaves what was read before the damage: written all the same.
    }
    const int level = (flags >> 2) & 3;
    map.SaveToFile(once, level);
    TVectorMap again;
    again.LoadFromFile(once); // our own file must read without an error
    again.SaveToFile(twice, level);
    if (readFile(once) != readFile(twice))
        std::abort();
    return 0;
}
