// Reads a DMF file into a TVectorMap: the 32-byte signature ("DMF", the version "1.10" or "1.15",
// "C" at offset 28 for a zlib body), then the body: the 910-byte header (scale, object count, four
// corners), the layer, parameter and symbol sections, the version-1.15 extra block and the object
// records. Links (symbols, layer parameters), corners, bounds and label texts are set up after the
// last read, also when reading stopped with an error.
//
// Decisions:
// - Nothing in a file decides an allocation by itself: every length and count is checked against
//   the bytes that remain before anything is stored, and a compressed body unpacks into at most 64
//   times its packed size (at least 16 MB) and DmfMaxUnpackedSize bytes: more is a decompression
//   bomb, "SFileCorrupted" as soon as the stream gives it.
// - The last-number fields of the layer and parameter sections are accepted down to -4 and -11, the
//   values a map with no layers or parameters is written with.
// - Damaged object records raise no error: reading of objects stops at the first record that
//   cannot be read whole, whose point count is outside 0..65535, that was read past its end or
//   that reaches past the end of the file (or where the file ends before the header's count), and
//   the map's ReadDamage names that record and the objects not read. A record read past its end
//   still gives its object, as the format's readers keep it.
#pragma once

#include <QByteArray>
#include <QString>

class TVectorMap;

// What a read does with a file's objects: makes them; counts them per layer without making them
// (TMapLayer::PassedObjects); passes over them unread.
enum class DmfObjects { Read, Counted, Passed };

class DmfReader {
public:
    // Without objects read, the map gets the file's header, layers, parameters, symbols and extra
    // block only; the rest reads as with them.
    explicit DmfReader(TVectorMap& Map, DmfObjects Objects = DmfObjects::Read) : Map_(Map), Objects_(Objects)
    {
    }

    // Replaces the map's content by the file's; throws EDmfError. With the objects passed over, a
    // plain file is read from its start only as far as its sections reach.
    void Read(const QString& FileName);
    // The same for a file's bytes already in memory.
    void ReadBytes(const QByteArray& File);

private:
    void readFile(const char* Data, qint64 Size);
    TVectorMap& Map_;
    DmfObjects Objects_;
};
