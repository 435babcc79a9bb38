/*
 * Reads a container file made of a header and several complete bitmap files laid end to end, and
 * copies parts of them into images. Open checks the structure of the listed levels and keeps only
 * their positions and sizes; the file itself is closed again. ReadPart has GDAL open a level by
 * file name on first use and keeps that dataset until Close, so the file must stay in place
 * meanwhile. levels_ and datasets_ run in parallel, one slot per level.
 */
#include "core/raster/GeoContainer.h"

#include <QFile>
#include <QtEndian>

#include "engine/support/GdalDrivers.h"
#include "engine/support/QuietGdalErrors.h"

#include <cpl_error.h>
#include <gdal_priv.h>

#include <cstdlib>

namespace {

using engine::QuietGdalErrors;

const QString kHeaderFailed = QStringLiteral("Get GeoHeader failed.");
const QString kBadSignature = QStringLiteral("Invalid bitmap signature.");

bool readAt(QIODevice& Device, qint64 Pos, char* Buffer, qint64 Count)
{
    // QIODevice::read may deliver fewer bytes than asked for, so a short read counts as a failure.
    return Device.seek(Pos) && Device.read(Buffer, Count) == Count;
}

} // namespace

TGeoContainer::~TGeoContainer()
{
    Close();
}

void TGeoContainer::Close()
{
    // Slots of levels that were never read are still null. as_const keeps the loop from detaching
    // the Qt list.
    for (GDALDataset* ds : std::as_const(datasets_))
        if (ds)
            GDALClose(ds);
    datasets_.clear();
    levels_.clear();
    header_.clear();
    fileName_.clear();
}

// Levels are gathered in a local list and stored only once the walk succeeds, so a failure leaves
// levels_ empty. Datasets are not touched here; Open closes them beforehand.
bool TGeoContainer::ReadStructure(QIODevice& Device, qint64 Size, QString& Reason)
{
    levels_.clear();
    header_ = QByteArray(HeaderSize, '\0');
    if (Size < HeaderSize || !readAt(Device, 0, header_.data(), HeaderSize)) {
        Reason = kHeaderFailed;
        return false;
    }
    // Without the unsigned cast a byte of 200 could turn into -56 and slip past the upper limit.
    const int count = static_cast<unsigned char>(header_[0]);
    if (count == 0 || count > MaxLevels) {
        Reason = kHeaderFailed;
        return false;
    }
    QList<Level> levels;
    qint64 pos = HeaderSize;
    for (int i = 0; i < count; ++i) {
        // The lengths are 8-byte little-endian numbers starting at byte 8, so level index 2 is
        // read from byte 24. The check below subtracts pos from Size instead of adding to pos, so
        // a huge length cannot overflow.
        const qint64 length = qFromLittleEndian<qint64>(header_.constData() + 8 + 8 * i);
        // A level's bitmap must lie in the file; the last listed one may run to the file's end.
        if (length < 0 || pos > Size || (length > 0 && length > Size - pos)) {
            Reason = kHeaderFailed;
            return false;
        }
        // A length of 0 means the rest of the file: with Size 9000 and pos 4000 the level has 5000
        // bytes.
        const qint64 levelLength = length > 0 ? length : Size - pos;
        unsigned char fileHeader[14];
        if (levelLength < 14 + 40 || !readAt(Device, pos, reinterpret_cast<char*>(fileHeader), 14)) {
            Reason = kHeaderFailed;
            return false;
        }
        if (qFromLittleEndian<quint16>(fileHeader) != 19778) {
            Reason = kBadSignature;
            return false;
        }
        const quint32 dataOffset = qFromLittleEndian<quint32>(fileHeader + 10);
        // The information block must fit its 44-byte slot and be at least the 40-byte header.
        if (dataOffset < 14 + 40 || dataOffset > 14 + InfoSlotSize || dataOffset > levelLength) {
            Reason = kHeaderFailed;
            return false;
        }
        Level lv;
        lv.Start = pos;
        lv.Length = levelLength;
        // The checks on dataOffset limit this to 40 to 44 bytes, which covers the fields read
        // below, the last of them ending at byte 20.
        lv.InfoHeader = QByteArray(int(dataOffset - 14), '\0');
        if (!readAt(Device, pos + 14, lv.InfoHeader.data(), lv.InfoHeader.size())) {
            Reason = kHeaderFailed;
            return false;
        }
        const auto* info = reinterpret_cast<const unsigned char*>(lv.InfoHeader.constData());
        const qint32 width = qFromLittleEndian<qint32>(info + 4);
        const qint32 height = qFromLittleEndian<qint32>(info + 8);
        const quint16 bits = qFromLittleEndian<quint16>(info + 14);
        const quint32 compression = qFromLittleEndian<quint32>(info + 16);
        // Only bottom-up 24-bit uncompressed rows are stored; the rows must lie inside the level.
        if (width <= 0 || height <= 0 || bits != 24 || compression != 0) {
            Reason = kHeaderFailed;
            return false;
        }
        // Bitmap rows are padded to a multiple of 4 bytes: 5 pixels take 15 bytes and are stored
        // in 16. Widening to 64 bits before multiplying keeps large widths from overflowing.
        const qint64 rowBytes = (qint64(width) * 3 + 3) / 4 * 4;
        const qint64 pixelBytes = levelLength - dataOffset;
        // Dividing avoids the product of height and rowBytes, which could exceed even 64 bits.
        if (rowBytes > pixelBytes || qint64(height) > pixelBytes / rowBytes) {
            Reason = kHeaderFailed;
            return false;
        }
        lv.Width = width;
        lv.Height = height;
        lv.PixelDataPos = pos + dataOffset;
        levels.append(lv);
        if (length == 0)
            break; // the list of lengths ends here
        pos += length;
    }
    levels_ = levels;
    return true;
}

bool TGeoContainer::Open(const QString& FileName, QString& Reason)
{
    // Done before anything can fail, so after an unsuccessful Open the former container is gone
    // and ReadPart refuses to read.
    Close();
    QFile f(FileName);
    if (!f.open(QIODevice::ReadOnly)) {
        Reason = f.errorString();
        return false;
    }
    if (!ReadStructure(f, f.size(), Reason))
        return false;
    fileName_ = FileName;
    datasets_ = QList<GDALDataset*>(levels_.size(), nullptr);
    return true;
}

bool TGeoContainer::ReadPart(int Index, const QRect& Source, QImage& Target, bool Smooth, QString& Reason)
{
    // Index is 1-based, while both lists are indexed from 0.
    if (Index < 1 || Index > levels_.size() || fileName_.isEmpty()) {
        Reason = QStringLiteral("Уровень изображения не открыт.");
        return false;
    }
    const Level& lv = levels_[Index - 1];
    const QRect whole(0, 0, lv.Width, lv.Height);
    // The target must have three bytes per pixel because the read below writes interleaved colour
    // bytes straight into its memory.
    if (Source.isEmpty() || !whole.contains(Source) || Target.isNull() ||
        Target.format() != QImage::Format_RGB888) {
        Reason = QStringLiteral("Неверная часть изображения.");
        return false;
    }
    engine::RegisterGdalDrivers();
    const QuietGdalErrors quiet;
    // A reference to the slot, so the dataset opened below is kept for later calls.
    GDALDataset*& ds = datasets_[Index - 1];
    // A level at 1024 with 5000 bytes becomes "/vsisubfile/1024_5000," and the file name. The name
    // is filled in last, so a "%1" inside it is not taken for a placeholder.
    if (!ds) {
        // The level is a complete bitmap file inside the container.
        const QByteArray path =
            QStringLiteral("/vsisubfile/%1_%2,%3").arg(lv.Start).arg(lv.Length).arg(fileName_).toUtf8();
        const char* const drivers[] = {"BMP", nullptr};
        // Clears older messages, so the text read on failure belongs to this attempt.
        CPLErrorReset();
        ds = GDALDataset::FromHandle(
            GDALOpenEx(path.constData(), GDAL_OF_RASTER | GDAL_OF_READONLY, drivers, nullptr, nullptr));
        if (!ds || ds->GetRasterCount() < 3 || ds->GetRasterXSize() != lv.Width ||
            ds->GetRasterYSize() != lv.Height) {
            Reason = QString::fromUtf8(CPLGetLastErrorMsg());
            if (Reason.isEmpty())
                Reason = QStringLiteral("Уровень %1 не читается как рисунок.").arg(Index);
            if (ds)
                GDALClose(ds);
            // Emptying the slot keeps Close from closing the dataset a second time and lets the
            // next call try again.
            ds = nullptr;
            return false;
        }
    }
    GDALRasterIOExtraArg extra;
    INIT_RASTERIO_EXTRA_ARG(extra);
    // The method matters only when Source and Target differ in size and GDAL has to resample.
    extra.eResampleAlg = Smooth ? GRIORA_Bilinear : GRIORA_NearestNeighbour;
    int bands[3] = {1, 2, 3};
    CPLErrorReset();
    // Steps of 3 bytes per pixel, bytesPerLine per row and 1 per band put band b (from 0) of pixel
    // x, y at y * bytesPerLine + x * 3 + b. The row step must come from the image, since QImage
    // pads its rows.
    const CPLErr err = ds->RasterIO(GF_Read, Source.x(), Source.y(), Source.width(), Source.height(),
                                    Target.bits(), Target.width(), Target.height(), GDT_Byte, 3, bands, 3,
                                    Target.bytesPerLine(), 1, &extra);
    if (err != CE_None) {
        Reason = QString::fromUtf8(CPLGetLastErrorMsg());
        return false;
    }
    return true;
}
