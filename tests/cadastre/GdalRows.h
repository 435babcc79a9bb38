// The rows of a catalogue table as GDAL reads them from its files: values by field, the object's
// points part by part, its style string, and for a text its caption and angle.
#pragma once

#include <QList>
#include <QMap>
#include <QPointF>
#include <QRegularExpression>
#include <QString>
#include <QStringList>
#include <cmath>
#include <gtest/gtest.h>
#include <ogrsf_frmts.h>

namespace cadastretest {

struct GRow {
    QMap<QString, QString> Fields;
    QList<QList<QPointF>> Parts;
    QString Style;
    QString Caption() const
    {
        const QRegularExpressionMatch m = QRegularExpression(QStringLiteral("t:\"([^\"]*)\"")).match(Style);
        return m.hasMatch() ? m.captured(1) : QString();
    }
    // The text's angle in whole degrees, 0 to 359 (0 when the style has none).
    int Angle() const
    {
        const QRegularExpressionMatch m = QRegularExpression(QStringLiteral("a:(-?[0-9.]+)")).match(Style);
        const int a = m.hasMatch() ? int(std::lround(m.captured(1).toDouble())) : 0;
        return ((a % 360) + 360) % 360;
    }
    QPointF At() const { return Parts.value(0).value(0); }
    QString operator[](const char* Field) const { return Fields.value(QString::fromLatin1(Field)); }
};

inline void AddGeometry(const OGRGeometry* G, QList<QList<QPointF>>& Parts)
{
    if (!G)
        return;
    switch (wkbFlatten(G->getGeometryType())) {
    case wkbPoint:
        Parts << QList<QPointF>{QPointF(G->toPoint()->getX(), G->toPoint()->getY())};
        break;
    case wkbLineString: {
        QList<QPointF> points;
        for (const OGRPoint& p : *G->toLineString())
            points << QPointF(p.getX(), p.getY());
        Parts << points;
        break;
    }
    case wkbPolygon:
        for (const OGRLinearRing* ring : *G->toPolygon()) {
            QList<QPointF> points;
            for (const OGRPoint& p : *ring)
                points << QPointF(p.getX(), p.getY());
            Parts << points;
        }
        break;
    default:
        if (const OGRGeometryCollection* c = dynamic_cast<const OGRGeometryCollection*>(G))
            for (const OGRGeometry* member : *c)
                AddGeometry(member, Parts);
    }
}

inline QList<GRow> ReadRows(const QString& Path)
{
    QList<GRow> rows;
    auto* ds = static_cast<GDALDataset*>(
        GDALOpenEx(Path.toUtf8().constData(), GDAL_OF_VECTOR | GDAL_OF_READONLY, nullptr, nullptr, nullptr));
    if (!ds) {
        ADD_FAILURE() << "cannot open " << Path.toStdString();
        return rows;
    }
    OGRLayer* layer = ds->GetLayer(0);
    OGRFeatureDefn* defn = layer->GetLayerDefn();
    layer->ResetReading();
    while (OGRFeature* f = layer->GetNextFeature()) {
        GRow row;
        for (int i = 0; i < defn->GetFieldCount(); ++i)
            row.Fields.insert(QString::fromUtf8(defn->GetFieldDefn(i)->GetNameRef()),
                              QString::fromUtf8(f->GetFieldAsString(i)));
        AddGeometry(f->GetGeometryRef(), row.Parts);
        row.Style = QString::fromUtf8(f->GetStyleString() ? f->GetStyleString() : "");
        rows << row;
        OGRFeature::DestroyFeature(f);
    }
    GDALClose(ds);
    return rows;
}

// Every number of a text at the catalogue's four decimals: a text object written again through
// the files may move its box and height by a few micrometres (one step of the file's integer
// coordinates), which is no change of the catalogue.
inline QString FourDecimals(const QString& Text)
{
    static const QRegularExpression number(QStringLiteral("-?\\d+\\.\\d+"));
    QString out;
    qsizetype last = 0;
    for (QRegularExpressionMatchIterator it = number.globalMatch(Text); it.hasNext();) {
        const QRegularExpressionMatch m = it.next();
        out += Text.mid(last, m.capturedStart() - last);
        const double v = std::round(m.captured().toDouble() * 1e4) / 1e4;
        out += QString::number(v + 0.0, 'f', 4);
        last = m.capturedEnd();
    }
    return out + Text.mid(last);
}

// Everything GDAL reads of a table, one text a row: values, geometry and style (FourDecimals).
inline QStringList Snapshot(const QString& Path)
{
    QStringList rows;
    auto* ds = static_cast<GDALDataset*>(
        GDALOpenEx(Path.toUtf8().constData(), GDAL_OF_VECTOR | GDAL_OF_READONLY, nullptr, nullptr, nullptr));
    if (!ds)
        return {QStringLiteral("cannot open")};
    OGRLayer* layer = ds->GetLayer(0);
    layer->ResetReading();
    while (OGRFeature* f = layer->GetNextFeature()) {
        QStringList parts;
        for (int i = 0; i < f->GetFieldCount(); ++i)
            parts << QString::fromUtf8(f->GetFieldAsString(i));
        if (const OGRGeometry* g = f->GetGeometryRef()) {
            char* wkt = nullptr;
            g->exportToWkt(&wkt);
            parts << QString::fromUtf8(wkt);
            CPLFree(wkt);
        }
        parts << QString::fromUtf8(f->GetStyleString() ? f->GetStyleString() : "");
        rows << FourDecimals(parts.join(QLatin1Char('|')));
        OGRFeature::DestroyFeature(f);
    }
    GDALClose(ds);
    return rows;
}

// The rows of Snapshot sorted: a row deleted and put back comes back at the table's end.
inline QStringList SortedSnapshot(const QString& Path)
{
    QStringList rows = Snapshot(Path);
    rows.sort();
    return rows;
}

} // namespace cadastretest
