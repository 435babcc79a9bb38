// A geocontainer (".gdc"): one picture stored as up to 20 uncompressed 24-bit bitmaps of decreasing
// size. Opening checks the structure against the file; pixels of a level are read window by window
// through GDAL's BMP driver, scaled to the size asked for.
#pragma once

#include <QByteArray>
#include <QImage>
#include <QList>
#include <QRect>
#include <QString>

class QIODevice;
class GDALDataset;

class TGeoContainer {
public:
    static constexpr int MaxLevels = 20;
    static constexpr int HeaderSize = 168;
    static constexpr int InfoSlotSize = 44;

    struct Level {
        qint64 Start = 0;        // offset of the level's bitmap file in the container
        qint64 Length = 0;       // bytes of that bitmap file that lie in the container
        QByteArray InfoHeader;   // the bytes between the bitmap file header and the pixel rows
        qint64 PixelDataPos = 0; // container offset of the pixel rows
        int Width = 0;
        int Height = 0; // absolute
    };

    TGeoContainer() = default;
    ~TGeoContainer();
    TGeoContainer(const TGeoContainer&) = delete;
    TGeoContainer& operator=(const TGeoContainer&) = delete;

    // Reads the header and every level's headers from Device (Size bytes long). Every count, length
    // and offset is checked against Size before it is used. On failure Reason holds the error text
    // ("Get GeoHeader failed.", "Invalid bitmap signature.") and no level is kept.
    bool ReadStructure(QIODevice& Device, qint64 Size, QString& Reason);
    // Opens FileName read-only and reads its structure; Reason as above or the system's text.
    bool Open(const QString& FileName, QString& Reason);
    void Close();

    QString FileName() const { return fileName_; }
    QByteArray Header() const { return header_; }
    int LevelCount() const { return static_cast<int>(levels_.size()); }
    // 1-based.
    const Level& LevelAt(int Index) const { return levels_.at(Index - 1); }
    int ImageWidth() const { return levels_.isEmpty() ? 0 : levels_[0].Width; }
    int ImageHeight() const { return levels_.isEmpty() ? 0 : levels_[0].Height; }

    // Reads Source (pixels of level Index, top-left origin) scaled onto the whole Target (a 24-bit
    // image of the size wanted), bilinear when Smooth. False with Reason when it cannot be read.
    bool ReadPart(int Index, const QRect& Source, QImage& Target, bool Smooth, QString& Reason);

private:
    QString fileName_;
    QByteArray header_;
    QList<Level> levels_;
    QList<GDALDataset*> datasets_; // opened on first read, one per level
};
