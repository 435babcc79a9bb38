// Builders for the raster tests: 24-bit bitmap files, geocontainers made of them and raster tables.
#pragma once

#include <QByteArray>
#include <QImage>
#include <QList>
#include <QString>
#include <QtEndian>

namespace rastertest {

// A bottom-up 24-bit uncompressed bitmap file of the image.
inline QByteArray MakeBmp(const QImage& Source)
{
    const QImage img = Source.convertToFormat(QImage::Format_RGB888);
    const int row = (img.width() * 3 + 3) / 4 * 4;
    QByteArray b(54 + row * img.height(), '\0');
    auto* d = reinterpret_cast<uchar*>(b.data());
    d[0] = 'B';
    d[1] = 'M';
    qToLittleEndian<quint32>(b.size(), d + 2);
    qToLittleEndian<quint32>(54, d + 10);
    qToLittleEndian<quint32>(40, d + 14);
    qToLittleEndian<qint32>(img.width(), d + 18);
    qToLittleEndian<qint32>(img.height(), d + 22);
    qToLittleEndian<quint16>(1, d + 26);
    qToLittleEndian<quint16>(24, d + 28);
    for (int y = 0; y < img.height(); ++y) {
        const uchar* src = img.constScanLine(img.height() - 1 - y);
        uchar* dst = d + 54 + y * row;
        for (int x = 0; x < img.width(); ++x) {
            dst[3 * x] = src[3 * x + 2];
            dst[3 * x + 1] = src[3 * x + 1];
            dst[3 * x + 2] = src[3 * x];
        }
    }
    return b;
}

// Levels one after the other behind the 168-byte header; with LastLengthZero the last level's
// length is written as 0 (the list ends there).
inline QByteArray MakeGdc(const QList<QByteArray>& Levels, bool LastLengthZero = false, int Count = -1)
{
    QByteArray h(168, '\0');
    h[0] = static_cast<char>(Count < 0 ? Levels.size() : Count);
    for (int i = 0; i < Levels.size() && i < 20; ++i) {
        const qint64 len = (LastLengthZero && i == Levels.size() - 1) ? 0 : Levels[i].size();
        qToLittleEndian<qint64>(len, reinterpret_cast<uchar*>(h.data()) + 8 + 8 * i);
    }
    for (const QByteArray& l : Levels)
        h += l;
    return h;
}

// Levels of a picture: the image, then halves, LevelCount in all.
inline QList<QByteArray> MakeLevels(const QImage& Image, int LevelCount)
{
    QList<QByteArray> levels;
    QImage img = Image;
    for (int i = 0; i < LevelCount; ++i) {
        levels.append(MakeBmp(img));
        img = img.scaled(std::max(1, img.width() / 2), std::max(1, img.height() / 2), Qt::IgnoreAspectRatio,
                         Qt::SmoothTransformation);
    }
    return levels;
}

inline const QString PlanCatalogue = QStringLiteral(
    "\"--- План ---\"\r\n\"План-схема (метры)\", 0, 7\r\n\"План (км)\", 0, 1\r\n"
    "\"--- Земля ---\"\r\n\"UTM 33N\", 8, 104, 7, 15, 0, 0.9996, 500000, 0\r\n\"Градусы\", 1, 104\r\n");

} // namespace rastertest
