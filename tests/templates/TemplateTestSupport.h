// What the template tests share: a scratch Objs folder for the run's settings, a fixed screen and
// unit scale, template and library files written as the program writes them (Windows-1251, CR LF),
// and images of pictures.
#pragma once

#include "common/TestSupport.h"
#include "core/base/GlobalVar.h"
#include "core/templates/TemplateUnits.h"
#include "engine/support/Cp1251.h"

#include <QDir>
#include <QImage>
#include <QPainter>
#include <QPicture>
#include <QStringList>

namespace templtest {

// The run's folders in a scratch folder (Objs inside it), put back when the object goes.
class ObjsScope {
public:
    ObjsScope() : saved_(GlobalVar)
    {
        GlobalVar.Settings.AppDir = dir_.path();
        GlobalVar.Settings.ObjsDir = dir_.file(QStringLiteral("Objs"));
        QDir().mkpath(GlobalVar.Settings.ObjsDir);
    }
    ~ObjsScope() { GlobalVar = saved_; }
    ObjsScope(const ObjsScope&) = delete;
    ObjsScope& operator=(const ObjsScope&) = delete;

    QString Objs(const QString& Name) const { return GlobalVar.Settings.ObjsDir + QLatin1Char('/') + Name; }
    QString App(const QString& Name) const { return dir_.file(Name); }

private:
    testsupport::ScratchDir dir_;
    TGlobalVar saved_;
};

// A screen of Dpi dots per inch and the unit scale PxPerMm (with its LineUnit), put back after.
class UnitsScope {
public:
    explicit UnitsScope(double PxPerMm = 96.0 / 25.4, double Dpi = 96.0) : saved_(TemplateUnits())
    {
        SetScreenDotsPerInch(QPointF(Dpi, Dpi));
        TTemplUnits u = ScreenTemplateUnits();
        u.PxPerMmX = u.PxPerMmY = PxPerMm;
        SetTemplateUnits(u);
    }
    ~UnitsScope()
    {
        SetScreenDotsPerInch(std::nullopt);
        SetTemplateUnits(saved_);
    }
    UnitsScope(const UnitsScope&) = delete;
    UnitsScope& operator=(const UnitsScope&) = delete;

private:
    TTemplUnits saved_;
};

// The bytes of a file of these lines as the program writes them.
inline QByteArray FileBytes(const QStringList& Lines)
{
    QByteArray bytes;
    for (const QString& line : Lines)
        bytes += engine::Cp1251Encode(line) + "\r\n";
    return bytes;
}

inline void WriteLines(const QString& Path, const QStringList& Lines)
{
    ASSERT_TRUE(testsupport::writeBytes(Path, FileBytes(Lines))) << Path.toStdString();
}

// The fourteen header lines of a template as the writer puts them, with these margins.
inline QStringList Header(const QString& Description = QStringLiteral("Тест"), int MarginLeft = 25,
                          int MarginTop = 25, int MarginRight = 25, int MarginBottom = 25)
{
    return {QStringLiteral("Description = ") + Description,
            QStringLiteral("Thematic = "),
            QStringLiteral("PageWidth = 210"),
            QStringLiteral("PageHeight = 297"),
            QStringLiteral("MarginTop = %1").arg(MarginTop),
            QStringLiteral("MarginLeft = %1").arg(MarginLeft),
            QStringLiteral("MarginBottom = %1").arg(MarginBottom),
            QStringLiteral("MarginRight = %1").arg(MarginRight),
            QStringLiteral("NumPages = 1"),
            QStringLiteral("NumPagesNames = "),
            QStringLiteral("ShowCopyrights = Да"),
            QStringLiteral("Protection = Нет"),
            QStringLiteral("CustomFields = "),
            QStringLiteral("Background = ")};
}

// A picture played on white in an image of W x H pixels.
inline QImage Play(const QPicture& Picture, int W, int H, const QPoint& At = QPoint())
{
    QImage image(W, H, QImage::Format_RGB32);
    image.fill(Qt::white);
    QPainter p(&image);
    p.drawPicture(At, Picture);
    return image;
}

inline bool Dark(const QImage& I, int X, int Y)
{
    return qGray(I.pixel(X, Y)) < 100;
}

// True when the pixel's colour is within Tolerance of Colour in every channel.
inline bool Near(QRgb Pixel, const QColor& Colour, int Tolerance = 8)
{
    return std::abs(qRed(Pixel) - Colour.red()) <= Tolerance &&
           std::abs(qGreen(Pixel) - Colour.green()) <= Tolerance &&
           std::abs(qBlue(Pixel) - Colour.blue()) <= Tolerance;
}

} // namespace templtest
