/*
 * Finds the pixel size by choosing a probe from the file's extension. GetImageSize opens TIFF
 * through GDAL and BMP or WMF through Qt by file name; for other extensions it reads the first
 * bytes and hands them to ImageSizeFromHeader. The byte probes share Reader, whose getters rely on
 * an earlier has() test. Each probe ends in setSize, the one place that judges a size and writes
 * the results.
 */
#include "core/raster/ImageSize.h"

#include "core/base/Files.h"

#include <QFile>
#include <QImageReader>
#include <QtEndian>

#include "engine/support/GdalDrivers.h"
#include "engine/support/QuietGdalErrors.h"

#include <cpl_error.h>
#include <gdal_priv.h>

#include <limits>

namespace {

using engine::QuietGdalErrors;

// Bytes of the file's beginning read for the header formats: enough for any JPEG marker walk or GIF
// extension chain in practice; a header lying further on gives no size.
constexpr qint64 kHeaderBytes = 4 * 1024 * 1024;

// Holds a reference, so the byte array must outlive the reader. The number getters do not check
// the range: call has() for the bytes first.
class Reader {
public:
    explicit Reader(const QByteArray& D) : d_(D) {}
    bool has(qint64 pos, qint64 n) const { return pos >= 0 && n >= 0 && pos + n <= d_.size(); }
    // The cast keeps bytes from 0x80 up positive where char is signed; the comparisons with 0xFF
    // in jpegSize depend on it.
    quint8 u8(qint64 pos) const { return static_cast<quint8>(d_[pos]); }
    quint16 be16(qint64 pos) const { return qFromBigEndian<quint16>(d_.constData() + pos); }
    quint32 be32(qint64 pos) const { return qFromBigEndian<quint32>(d_.constData() + pos); }
    quint16 le16(qint64 pos) const { return qFromLittleEndian<quint16>(d_.constData() + pos); }
    qint64 size() const { return d_.size(); }
    bool startsWith(const char* s) const { return d_.startsWith(s); }

private:
    const QByteArray& d_;
};

// Takes 64-bit unsigned values so that a 32-bit field such as 2147483648 is refused instead of
// turning negative in an int. On failure Width and Height stay untouched.
bool setSize(quint64 W, quint64 H, int& Width, int& Height)
{
    constexpr quint64 maxInt = std::numeric_limits<int>::max();
    if (W == 0 || H == 0 || W > maxInt || H > maxInt)
        return false;
    Width = static_cast<int>(W);
    Height = static_cast<int>(H);
    return true;
}

bool pngSize(const Reader& r, int& W, int& H)
{
    static const char sig[] = "\x89PNG\r\n\x1a\n";
    // 24 bytes cover the 8-byte signature, the chunk's 4-byte length and 4-byte type, then width
    // at 16 and height at 20.
    if (!r.has(0, 24) || !r.startsWith(sig))
        return false;
    return setSize(r.be32(16), r.be32(20), W, H); // the header chunk's full 32-bit fields
}

bool gifSize(const Reader& r, int& W, int& H)
{
    if (!r.has(0, 13) || !r.startsWith("GIF"))
        return false;
    const quint8 flags = r.u8(10);
    qint64 pos = 13;
    // A global colour table follows the 13 header bytes, 3 bytes per entry. With flags 0xF7 the
    // low bits are 7, so 256 entries take 768 bytes and the blocks start at 781.
    if (flags & 0x80)
        pos += 3 * (qint64(1) << ((flags & 7) + 1));
    // Walk the blocks: extensions are skipped sub-block by sub-block, the first image descriptor
    // gives the size (a comma inside an extension is not taken for one).
    while (r.has(pos, 1)) {
        const quint8 b = r.u8(pos);
        if (b == 0x2C) {
            if (!r.has(pos, 10))
                return false;
            // The separator byte and the 2-byte left and top positions come before width and
            // height.
            return setSize(r.le16(pos + 5), r.le16(pos + 7), W, H);
        }
        if (b != 0x21 || !r.has(pos, 2))
            return false;
        pos += 2;
        while (r.has(pos, 1)) {
            const quint8 n = r.u8(pos);
            // The step is taken before the zero test, so the closing zero byte is consumed too and
            // pos lands on the next block.
            pos += 1 + n;
            if (n == 0)
                break;
        }
    }
    return false;
}

bool jpegSize(const Reader& r, int& W, int& H)
{
    if (!r.has(0, 2) || r.u8(0) != 0xFF || r.u8(1) != 0xD8)
        return false;
    qint64 pos = 2;
    while (r.has(pos, 1) && r.u8(pos) == 0xFF) {
        // Also steps over the 0xFF that begins the marker itself, leaving pos on the code byte.
        while (r.has(pos, 1) && r.u8(pos) == 0xFF) // fill bytes
            ++pos;
        if (!r.has(pos, 1))
            return false;
        const quint8 code = r.u8(pos++);
        // Every start-of-frame marker (baseline, extended, progressive, lossless...), not the
        // Huffman (C4), arithmetic-coding (CC) and JPG (C8) markers that share the range.
        if (code >= 0xC0 && code <= 0xCF && code != 0xC4 && code != 0xC8 && code != 0xCC) {
            if (!r.has(pos, 7))
                return false;
            // The 2-byte length and the 1-byte precision come first, then height before width.
            return setSize(r.be16(pos + 5), r.be16(pos + 3), W, H);
        }
        // These markers stand alone; reading a length after them would take the next marker for a
        // number.
        if (code == 0x01 || (code >= 0xD0 && code <= 0xD7))
            continue;
        // After end of image or start of scan the marker walk can no longer continue by lengths,
        // so the search stops.
        if (code == 0xD9 || code == 0xDA || !r.has(pos, 2))
            return false;
        const quint16 length = r.be16(pos);
        if (length < 2)
            return false;
        // The length counts its own two bytes and pos stands on them: a segment with its length at
        // 4 and a length of 16 leads to the marker at 20.
        pos += length;
    }
    return false;
}

bool sidSize(const Reader& r, int& W, int& H)
{
    if (!r.has(0, 5) || !r.startsWith("msid"))
        return false;
    const quint8 version = r.u8(4);
    // The version byte selects the offsets. Each length test reaches the last byte read: 32 + 2 =
    // 34 here, 21 + 2 = 23 below.
    if (version == 3 && r.has(0, 34))
        return setSize(r.be16(28), r.be16(32), W, H);
    if (version == 1 && r.has(0, 23))
        return setSize(r.be16(17), r.be16(21), W, H);
    return false;
}

bool ecwSize(const Reader& r, int& W, int& H)
{
    if (!r.has(0, 14) || r.u8(0) != 'e')
        return false;
    return setSize(r.be32(6), r.be32(10), W, H);
}

// JPEG 2000: the image header box ("ihdr": height, width) inside the header box ("jp2h").
bool jp2Size(const Reader& r, int& W, int& H)
{
    // Searches the sibling boxes between pos and end for one type and returns the range of its
    // content. It runs twice: over the top level, then inside the box found.
    auto walk = [&r](qint64 pos, qint64 end, const char* type, qint64& content, qint64& contentEnd) {
        while (r.has(pos, 8) && pos + 8 <= end) {
            quint64 len = r.be32(pos);
            qint64 header = 8;
            // Length 1 means that a 64-bit length follows the type, making the box header 16
            // bytes; length 0 means that the box runs to the end.
            if (len == 1) {
                if (!r.has(pos, 16))
                    return false;
                len = (quint64(r.be32(pos + 8)) << 32) | r.be32(pos + 12);
                header = 16;
            } else if (len == 0) {
                len = quint64(end - pos);
            }
            // A length below the header size would stall the walk or step into the header; one
            // beyond the end would leave the range. The test also keeps the casts to qint64 below
            // in range.
            if (len < quint64(header) || len > quint64(end - pos))
                return false;
            char t[5] = {};
            for (int i = 0; i < 4; ++i)
                t[i] = static_cast<char>(r.u8(pos + 4 + i));
            if (qstrcmp(t, type) == 0) {
                content = pos + header;
                contentEnd = pos + qint64(len);
                return true;
            }
            pos += qint64(len);
        }
        return false;
    };
    qint64 c = 0, ce = 0, ic = 0, ice = 0;
    if (!walk(0, r.size(), "jp2h", c, ce) || !walk(c, ce, "ihdr", ic, ice) || ice - ic < 8)
        return false;
    return setSize(r.be32(ic + 4), r.be32(ic), W, H);
}

bool tiffSize(const QString& FileName, int& W, int& H)
{
    engine::RegisterGdalDrivers();
    const QuietGdalErrors quiet;
    // Only the GeoTIFF driver may open the file, so another format under a TIFF extension gives no
    // size.
    const char* const drivers[] = {"GTiff", nullptr};
    GDALDataset* ds = GDALDataset::FromHandle(GDALOpenEx(
        FileName.toUtf8().constData(), GDAL_OF_RASTER | GDAL_OF_READONLY, drivers, nullptr, nullptr));
    if (!ds)
        return false;
    const bool ok = setSize(quint64(ds->GetRasterXSize()), quint64(ds->GetRasterYSize()), W, H);
    GDALClose(ds);
    return ok;
}

bool pictureSize(const QString& FileName, int& W, int& H)
{
    QImageReader reader(FileName);
    const QSize size = reader.size();
    // A size with a zero side still counts as valid in Qt; setSize refuses it.
    if (!size.isValid())
        return false;
    return setSize(quint64(size.width()), quint64(size.height()), W, H);
}

} // namespace

bool ImageSizeFromHeader(const QString& Ext, const QByteArray& Data, int& Width, int& Height)
{
    Width = 0;
    Height = 0;
    const Reader r(Data);
    bool ok = false;
    if (Ext == u".png")
        ok = pngSize(r, Width, Height);
    else if (Ext == u".gif")
        ok = gifSize(r, Width, Height);
    else if (Ext == u".jpg" || Ext == u".jpeg" || Ext == u".jpe")
        ok = jpegSize(r, Width, Height);
    else if (Ext == u".sid")
        ok = sidSize(r, Width, Height);
    else if (Ext == u".ecw")
        ok = ecwSize(r, Width, Height);
    else if (Ext == u".jp2")
        ok = jp2Size(r, Width, Height);
    if (!ok) {
        Width = 0;
        Height = 0;
    }
    return ok;
}

bool GetImageSize(const QString& FileName, int& Width, int& Height)
{
    Width = 0;
    Height = 0;
    const QString file = DecodeFileName(FileName);
    const QString ext = FileExtLower(file);
    bool ok = false;
    if (ext == u".tif" || ext == u".tiff") {
        ok = tiffSize(file, Width, Height);
    } else if (ext == u".bmp" || ext == u".wmf") {
        ok = pictureSize(file, Width, Height);
    } else {
        QFile f(file);
        if (!f.open(QIODevice::ReadOnly))
            return false;
        // A failed read yields an empty array, which fails the probes' first length test.
        return ImageSizeFromHeader(ext, f.read(kHeaderBytes), Width, Height);
    }
    if (!ok) {
        Width = 0;
        Height = 0;
    }
    return ok;
}
