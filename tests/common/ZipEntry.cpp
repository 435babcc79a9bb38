/*
 * Reads one entry of a zip file held whole in memory. ZipEntry finds the end record, walks the
 * central directory to the wanted name, then follows the offset to the entry's data, which it
 * returns as stored or passes to inflateRaw.
 */
#include "ZipEntry.h"

#include "TestSupport.h"

#include <zlib.h>

namespace testsupport {

namespace {

// Reads little-endian, highest byte first: bytes 34 12 (hex) become 0x12, then 0x1234.
quint32 le(const QByteArray& b, qsizetype at, int bytes)
{
    quint32 v = 0;
    for (int i = bytes - 1; i >= 0; --i)
        v = (v << 8) | quint8(b[at + i]);
    return v;
}

std::optional<QByteArray> inflateRaw(const QByteArray& data, quint32 size)
{
    QByteArray out(qsizetype(size), Qt::Uninitialized);
    z_stream z{};
    // Negative window bits select raw deflate, since zip entries carry no zlib header.
    if (inflateInit2(&z, -MAX_WBITS) != Z_OK)
        return std::nullopt;
    z.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(data.constData()));
    z.avail_in = uInt(data.size());
    z.next_out = reinterpret_cast<Bytef*>(out.data());
    z.avail_out = uInt(out.size());
    const int rc = inflate(&z, Z_FINISH);
    inflateEnd(&z);
    // The stream must end and fill exactly the size the directory states.
    if (rc != Z_STREAM_END || z.total_out != size)
        return std::nullopt;
    return out;
}

} // namespace

std::optional<QByteArray> ZipEntry(const QString& Path, const QString& Name)
{
    const QByteArray zip = readBytes(Path);
    // Searched from the back, because the end record follows all entries; its fixed part is 22
    // bytes.
    const qsizetype end = zip.lastIndexOf(QByteArray("PK\x05\x06", 4));
    if (end < 0 || end + 22 > zip.size())
        return std::nullopt;
    const quint32 entries = le(zip, end + 10, 2);
    qsizetype at = le(zip, end + 16, 4);
    const QByteArray wanted = Name.toUtf8();
    for (quint32 i = 0; i < entries && at + 46 <= zip.size(); ++i) {
        if (zip.mid(at, 4) != QByteArray("PK\x01\x02", 4))
            return std::nullopt;
        const quint32 method = le(zip, at + 10, 2);
        const quint32 packed = le(zip, at + 20, 4);
        const quint32 size = le(zip, at + 24, 4);
        const quint32 nameLength = le(zip, at + 28, 2);
        const quint32 extra = le(zip, at + 30, 2);
        const quint32 comment = le(zip, at + 32, 2);
        const quint32 local = le(zip, at + 42, 4);
        if (zip.mid(at + 46, nameLength) == wanted) {
            if (qsizetype(local) + 30 > zip.size())
                return std::nullopt;
            // The local header has its own name and extra lengths: at offset 0 with a 5-byte name
            // and no extra, data starts at 35.
            const qsizetype data = local + 30 + le(zip, local + 26, 2) + le(zip, local + 28, 2);
            const QByteArray body = zip.mid(data, packed);
            if (method == 0)
                return body;
            if (method == 8)
                return inflateRaw(body, size);
            return std::nullopt;
        }
        // Each directory record is 46 fixed bytes plus three variable fields.
        at += 46 + nameLength + extra + comment;
    }
    return std::nullopt;
}

} // namespace testsupport
