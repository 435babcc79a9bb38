// Shared pieces of the tests of the map-object tools (points and texts from columns, the overlap
// search, the symbol fill, raster transparency): the objects of a table as GDAL reads them.
#pragma once

#include "TableToolCommandsSupport.h"

#include <QRegularExpression>
#include <gdal_priv.h>
#include <ogrsf_frmts.h>

// Readable failures of texts and lists of texts in the tests that include this header.
static inline void PrintTo(const QString& S, std::ostream* Os)
{
    *Os << '"' << S.toStdString() << '"';
}
static inline void PrintTo(const QStringList& L, std::ostream* Os)
{
    *Os << L.join(QStringLiteral(" | ")).toStdString();
}

// One object of a table as GDAL reads it: its type, first point (points and texts), the text of a
// text object and the value of one field.
struct GdalObject {
    QString Type; // "POINT", "POLYGON", ...
    double X = 0, Y = 0;
    QString Text;
    QString Value;
};

// Every object of the table at Path in stored order; Field names the value read (none: no value).
inline QList<GdalObject> GdalObjects(const QString& Path, const char* Field = nullptr)
{
    QList<GdalObject> objects;
    engine::RegisterGdalDrivers();
    GDALDatasetUniquePtr ds(GDALDataset::Open(Path.toUtf8().constData(), GDAL_OF_VECTOR | GDAL_OF_READONLY));
    EXPECT_TRUE(ds) << Path.toStdString();
    if (!ds)
        return objects;
    OGRLayer* layer = ds->GetLayer(0);
    layer->ResetReading();
    for (auto& f : *layer) {
        GdalObject o;
        if (const OGRGeometry* g = f->GetGeometryRef()) {
            o.Type = QString::fromLatin1(OGRGeometryTypeToName(wkbFlatten(g->getGeometryType()))).toUpper();
            if (wkbFlatten(g->getGeometryType()) == wkbPoint) {
                o.X = g->toPoint()->getX();
                o.Y = g->toPoint()->getY();
            }
        }
        const QString style = QString::fromUtf8(f->GetStyleString() ? f->GetStyleString() : "");
        const QRegularExpressionMatch m =
            QRegularExpression(QStringLiteral("LABEL\\(t:\"([^\"]*)\"")).match(style);
        if (m.hasMatch()) {
            o.Type = QStringLiteral("TEXT");
            o.Text = m.captured(1);
        }
        if (Field) {
            const int i = f->GetFieldIndex(Field);
            o.Value =
                i >= 0 && f->IsFieldSetAndNotNull(i) ? QString::fromUtf8(f->GetFieldAsString(i)) : QString();
        }
        objects << o;
    }
    return objects;
}

class MapObjectTools : public TableToolCommands {
protected:
    void SetUp() override
    {
        TableToolCommands::SetUp();
        RoundTo_ = PointCoordRoundTo;
        RoundUse_ = PointCoordRoundToUse;
    }
    void TearDown() override
    {
        PointCoordRoundTo = RoundTo_;
        PointCoordRoundToUse = RoundUse_;
        TableToolCommands::TearDown();
    }
    // A table of regions (squares of Side at (X, Y) given per row) with these fields and values.
    QString Squares(const QString& Relative, const engine::Fields& Fields,
                    const QList<engine::Point>& Corners, double Side, const QList<QList<QVariant>>& Values)
    {
        QList<engine::Feature> list;
        for (const engine::Point& p : Corners)
            list << Rect(p.X, p.Y, Side, Side);
        return Objects(Relative, Fields, list, Values);
    }
    // An empty table of one integer field.
    QString Empty(const QString& Relative)
    {
        engine::Fields fields;
        fields.AddIntegerField(QStringLiteral("id"));
        return Objects(Relative, fields, {});
    }

private:
    int RoundTo_ = 0;
    bool RoundUse_ = false;
};
