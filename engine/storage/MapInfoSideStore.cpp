/*
 * Turns a hash of keyed geometry entries into one block of bytes and back, and keeps that block in
 * a file beside a table. Load passes the file through Decode into entries_, and Save writes what
 * Encode makes of them. The format has no tags or field names, so the write and read helpers must
 * handle the same values in the same order and width. Reading reports bad input by returning
 * false, while Save throws.
 */
#include "engine/storage/MapInfoSideStore.h"

#include "engine/MapEngineError.h"

#include <QDataStream>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>

#include <algorithm>

namespace engine {

namespace {

constexpr quint32 kMagic = 0x564D4731; // "VMG1"
// The outermost geometry has depth 0, so members at depths 1 to 3 are read and one at depth 4 is
// refused, which bounds the recursion on damaged input.
constexpr int kMaxDepth = 3;

// Byte strings with a 32-bit length, read back only when the length fits what is left.
void writeBytes(QDataStream& s, const QByteArray& b)
{
    s << quint32(b.size());
    s.writeRawData(b.constData(), int(b.size()));
}

bool readBytes(QDataStream& s, QByteArray& b)
{
    quint32 n = 0;
    s >> n;
    // Compared in 64 bits before the resize: a damaged length of 4,000,000,000 with 50 bytes left
    // fails here without allocating.
    if (s.status() != QDataStream::Ok || qint64(n) > s.device()->bytesAvailable())
        return false;
    b.resize(qsizetype(n));
    return s.readRawData(b.data(), int(n)) == int(n);
}

bool readText(QDataStream& s, QString& t)
{
    QByteArray b;
    if (!readBytes(s, b))
        return false;
    t = QString::fromUtf8(b);
    return true;
}

void writeGeometry(QDataStream& s, const GeometryData& g)
{
    s << qint32(g.Type) << qint32(g.Parts.size());
    for (const PointList& part : g.Parts) {
        s << qint32(part.size());
        for (const Point& p : part)
            s << p.X << p.Y;
    }
    s << g.Anchor.X << g.Anchor.Y;
    writeBytes(s, g.Caption.toUtf8());
    s << g.TextHeight << g.TextAngle << qint32(g.TextPosition) << g.Smooth << qint32(g.Members.size());
    for (const GeometryData& m : g.Members)
        writeGeometry(s, m);
}

// Counts are checked against what is left in the stream so that a damaged file can never ask
// for a huge allocation.
bool readCount(QDataStream& s, qint64 bytesPerItem, qint32& n)
{
    s >> n;
    if (s.status() != QDataStream::Ok || n < 0)
        return false;
    const qint64 left = s.device()->bytesAvailable();
    // bytesPerItem is a lower bound for one item. At 16 bytes a point, a count of 100 needs 1600
    // bytes and is refused when 800 are left.
    return qint64(n) * bytesPerItem <= left;
}

bool readGeometry(QDataStream& s, GeometryData& g, int depth)
{
    if (depth > kMaxDepth)
        return false;
    qint32 type = 0, nParts = 0;
    s >> type;
    // Tested before the cast, so that no number outside the enumeration becomes a FeatureType.
    if (type < 0 || type > int(FeatureType::Collection))
        return false;
    g.Type = FeatureType(type);
    if (!readCount(s, 4, nParts))
        return false;
    g.Parts.reserve(nParts);
    for (qint32 i = 0; i < nParts; ++i) {
        qint32 n = 0;
        if (!readCount(s, 16, n))
            return false;
        PointList part;
        part.resize(n);
        for (Point& p : part)
            s >> p.X >> p.Y;
        g.Parts.append(part);
    }
    qint32 position = 0, nMembers = 0;
    s >> g.Anchor.X >> g.Anchor.Y;
    if (!readText(s, g.Caption))
        return false;
    s >> g.TextHeight >> g.TextAngle >> position >> g.Smooth;
    g.TextPosition = position;
    if (!readCount(s, 8, nMembers))
        return false;
    for (qint32 i = 0; i < nMembers; ++i) {
        GeometryData m;
        if (!readGeometry(s, m, depth + 1))
            return false;
        g.Members.append(m);
    }
    // A failed read leaves the stream's status set, so this also covers the plain reads above.
    return s.status() == QDataStream::Ok;
}

} // namespace

QByteArray MapInfoSideStore::EncodeGeometry(const GeometryData& g)
{
    QByteArray bytes;
    QDataStream s(&bytes, QIODevice::WriteOnly);
    // The pinned version keeps the bytes the same under later Qt releases; the reader must set the
    // same one.
    s.setVersion(QDataStream::Qt_6_0);
    writeGeometry(s, g);
    return bytes;
}

bool MapInfoSideStore::DecodeGeometry(const QByteArray& bytes, GeometryData& g)
{
    QDataStream s(bytes);
    s.setVersion(QDataStream::Qt_6_0);
    // readGeometry appends to Parts and Members, so it has to start from an empty object.
    g = GeometryData();
    // Bytes left over after a complete object count as damage.
    return readGeometry(s, g, 0) && s.atEnd();
}

QString MapInfoSideStore::PathFor(const QString& tablePath)
{
    const QFileInfo fi(tablePath);
    // Drops the last extension alone: "a.b.tab" gives "a.b.vmg".
    return fi.dir().filePath(fi.completeBaseName() + QStringLiteral(".vmg"));
}

QByteArray MapInfoSideStore::Encode(const QHash<int, Entry>& entries)
{
    QByteArray bytes;
    QDataStream s(&bytes, QIODevice::WriteOnly);
    s.setVersion(QDataStream::Qt_6_0);
    s << kMagic << qint32(entries.size());
    // Keys in order so that the same content always gives the same bytes.
    QList<int> keys = entries.keys();
    std::sort(keys.begin(), keys.end());
    for (int key : keys) {
        const Entry& e = entries[key];
        s << qint32(key);
        writeBytes(s, e.Fingerprint);
        writeBytes(s, e.StyleString.toUtf8());
        writeGeometry(s, e.Geometry);
    }
    return bytes;
}

bool MapInfoSideStore::Decode(const QByteArray& bytes, QHash<int, Entry>& out)
{
    out.clear();
    QDataStream s(bytes);
    s.setVersion(QDataStream::Qt_6_0);
    quint32 magic = 0;
    qint32 n = 0;
    s >> magic;
    if (magic != kMagic || !readCount(s, 8, n))
        return false;
    for (qint32 i = 0; i < n; ++i) {
        qint32 key = 0;
        Entry e;
        s >> key;
        // One bad entry, or a key below 1, discards the entries already read, so the caller never
        // gets part of a store.
        if (s.status() != QDataStream::Ok || key < 1 || !readBytes(s, e.Fingerprint) ||
            !readText(s, e.StyleString) || !readGeometry(s, e.Geometry, 0)) {
            out.clear();
            return false;
        }
        // If a key occurs twice, the later entry replaces the earlier one.
        out.insert(key, e);
    }
    return s.status() == QDataStream::Ok;
}

bool MapInfoSideStore::Load(const QString& path)
{
    entries_.clear();
    QFile f(path);
    if (!f.exists())
        return true;
    if (!f.open(QIODevice::ReadOnly))
        return false;
    return Decode(f.readAll(), entries_);
}

void MapInfoSideStore::Save(const QString& path) const
{
    if (entries_.isEmpty()) {
        if (QFile::exists(path) && !QFile::remove(path))
            throw MapEngineError(QStringLiteral("Не удается удалить файл \"%1\"").arg(path));
        return;
    }
    QSaveFile f(path);
    // Without a successful commit, QSaveFile leaves the existing file as it was.
    if (!f.open(QIODevice::WriteOnly) || f.write(Encode(entries_)) < 0 || !f.commit())
        throw MapEngineError(QStringLiteral("Не удается записать файл \"%1\"").arg(path));
}

// The pointer leads into entries_, so it must not be kept across a change to the store.
const MapInfoSideStore::Entry* MapInfoSideStore::Find(int key) const
{
    auto it = entries_.constFind(key);
    return it == entries_.constEnd() ? nullptr : &it.value();
}

} // namespace engine
