// Writes a TVectorMap as a DMF file: the signature ("1.15" when the map has its extra block, else
// "1.10"; "C" at offset 28 when compressed), then the body, plain or as one zlib stream: the
// 910-byte header, the layer, parameter and symbol sections (each built in memory and written at
// once), the extra block and the object records (flushed in chunks of more than 64 KiB).
//
// Decisions:
// - The file is replaced only when everything was written (a temporary file renamed into place):
//   a failed write leaves the old file as it was. It is synced to disk before it takes the old one's
//   place, so that a power loss too leaves the old or the new file; its pages are handed to the disk
//   every few megabytes while the rest is being made, so that the sync has little left to wait for.
// - An object without a layer is written with the layer number -4 (no layer) rather than 0, so that
//   it reads back without a layer instead of on the file's fourth layer: a file read and written
//   twice gives the same bytes.
// - The last-number fields of the sections are at most 65535, the most a reader accepts; widths,
//   font sizes and their tenths are clamped to 32 bits.
#pragma once

#include <QByteArray>
#include <QString>

class TVectorMap;

class DmfWriter {
public:
    explicit DmfWriter(const TVectorMap& Map) : Map_(Map) {}

    // CompressionLevel 0 plain, 1 to 3 zlib at level 1, the default level, level 9. Throws EDmfError.
    void Write(const QString& FileName, int CompressionLevel) const;
    // The whole file as bytes.
    QByteArray Bytes(int CompressionLevel) const;

private:
    const TVectorMap& Map_;
};
