// The objects of a MapInfo table that GDAL cannot write as they are (multipoints and
// collections, which it would split into several rows; texts justified above the baseline;
// smooth polylines; parts with too few points), kept whole in a small file beside the table
// ("<table>.vmg"). The row itself holds a stand-in object that MapInfo can show; an entry is
// used only while the row still holds exactly that stand-in (its fingerprint), so a row edited
// by another program falls back to what the table holds.
#pragma once

#include "engine/geometry/GeometryData.h"

#include <QByteArray>
#include <QHash>
#include <QString>

namespace engine {

class MapInfoSideStore {
public:
    struct Entry {
        QByteArray Fingerprint; // the stand-in object written to the row (EncodeGeometry)
        GeometryData Geometry;
        QString StyleString; // OGR style string of the whole object
    };

    // Side file of a table: the .tab path with the extension ".vmg".
    static QString PathFor(const QString& tablePath);

    // Reads the file; a missing file gives an empty store. A damaged file gives an empty store
    // too (the table rows stay usable) and returns false.
    bool Load(const QString& path);
    // Writes atomically (temporary file + rename); an empty store removes the file.
    // Throws MapEngineError when the file cannot be written.
    void Save(const QString& path) const;

    bool IsEmpty() const { return entries_.isEmpty(); }
    const Entry* Find(int key) const;
    void Set(int key, const Entry& e) { entries_.insert(key, e); }
    bool Remove(int key) { return entries_.remove(key) > 0; }
    void Clear() { entries_.clear(); }
    const QHash<int, Entry>& Entries() const { return entries_; }

    // One object as bytes (the stand-in fingerprint of an entry) and back; Decode refuses
    // damaged bytes.
    static QByteArray EncodeGeometry(const GeometryData& g);
    static bool DecodeGeometry(const QByteArray& bytes, GeometryData& g);

    // Serialised form (also used by the tests and the fuzz target).
    static QByteArray Encode(const QHash<int, Entry>& entries);
    static bool Decode(const QByteArray& bytes, QHash<int, Entry>& out);

private:
    QHash<int, Entry> entries_;
};

} // namespace engine
