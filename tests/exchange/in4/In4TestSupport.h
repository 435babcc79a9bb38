// Shared pieces of the IN4 tests: the scenario file, IN4 texts in Windows-1251 with CR LF, exchange
// import tables made as the program makes them, and their rows read back through GDAL.
#pragma once

#include "common/TestSupport.h"
#include "core/base/Messages.h"
#include "core/coords/Projections.h"
#include "core/tables/ExchangeImportTable.h"
#include "core/tables/TableFiles.h"
#include "engine/Fields.h"
#include "engine/support/Cp1251.h"
#include "engine/support/GdalDrivers.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMap>
#include <QPointF>
#include <QStringList>
#include <gdal_priv.h>
#include <gtest/gtest.h>
#include <ogrsf_frmts.h>

namespace in4test {

// Lines joined with CR LF (a last CR LF too), in Windows-1251.
inline QByteArray In4Text(const QStringList& Lines)
{
    return engine::Cp1251Encode(Lines.join(QStringLiteral("\r\n")) + QStringLiteral("\r\n"));
}

// The exchange file of the import scenario: a quarter, a plot and a land use of one point.
inline QStringList ScenarioLines()
{
    return {"##Тест#01.02.2024",
            "# Квартал",
            "BL,",
            "DS=\"3220880000\",",
            "SD=\"01\",",
            "BC=\"002\",",
            "SZ=\"га.\",",
            "AB=1.0000,",
            "PB=400.00,",
            "N=1,NP=\"1\",X=5000.00,Y=1000.00,MX=0.00,MY=0.00,",
            "N=2,NP=\"2\",X=5100.00,Y=1000.00,MX=0.00,MY=0.00,",
            "N=3,NP=\"3\",X=5100.00,Y=1100.00,MX=0.00,MY=0.00,",
            "N=4,NP=\"4\",X=5000.00,Y=1100.00,MX=0.00,MY=0.00",
            "# Дiлянка",
            "SR,",
            "SC=\"0020015\",",
            "AD=\"м. Київ, вул. Сонячна, 5,-,-,-\",",
            "NM=\"Власник Тест\",",
            "TX=\"Для будівництва\",",
            "AU=\"-,-,-,-,-,-,-,-,-\",",
            "KZ=\"-\",",
            "CV=\"02.01\",",
            "TD=\"a,b,техдок,d\",",
            "PZ=\"x,y,рішення 12,z\",",
            "AS=1.0000,",
            "LE=\"оренда\",",
            "N=1,NP=\"1\",X=5000.00,Y=1000.00,MX=0.00,MY=0.00,",
            "N=2,NP=\"2\",X=5100.00,Y=1000.00,MX=0.00,MY=0.00,",
            "N=3,NP=\"3\",X=5100.00,Y=1100.00,MX=0.00,MY=0.00",
            "# Угiддя",
            "CL,",
            "CI=1,",
            "N=1,NP=\"1\",X=5000.00,Y=1000.00,MX=0.00,MY=0.00"};
}

inline QString WriteIn4(const QString& Path, const QStringList& Lines)
{
    QDir().mkpath(QFileInfo(Path).absolutePath());
    EXPECT_TRUE(testsupport::writeBytes(Path, In4Text(Lines)));
    return Path;
}

// The plan system in metres the program starts with.
inline mxProjection PlanProjection()
{
    mxProjection p = DefaultProjectionStart();
    ParseProjectionParams(p.Params, p.CoordSys);
    return p;
}

// An empty exchange import table at Path, made as the IN4 import makes it.
inline QString MakeImportTable(const QString& Path)
{
    QDir().mkpath(QFileInfo(Path).absolutePath());
    EXPECT_TRUE(CreateTabFile(Path, PlanProjection(), ExchangeImportFields(), false))
        << LastMessage.toStdString();
    return Path;
}

// One row as GDAL reads it: the values of the fields, the geometry's kind, its first ring's (or
// the line's) points and the style string.
struct GdalRow {
    QMap<QString, QString> Values;
    QString Kind;
    QList<QPointF> Points;
    QString Style;
};

inline QList<GdalRow> ReadRows(const QString& Path)
{
    QList<GdalRow> rows;
    engine::RegisterGdalDrivers();
    GDALDatasetUniquePtr ds(
        GDALDataset::Open(QFile::encodeName(Path).constData(), GDAL_OF_VECTOR | GDAL_OF_READONLY));
    if (!ds) {
        ADD_FAILURE() << "GDAL cannot open " << Path.toStdString();
        return rows;
    }
    OGRLayer* layer = ds->GetLayer(0);
    layer->ResetReading();
    while (OGRFeatureUniquePtr f{layer->GetNextFeature()}) {
        GdalRow row;
        for (int i = 0; i < f->GetFieldCount(); ++i)
            row.Values.insert(QString::fromUtf8(f->GetFieldDefnRef(i)->GetNameRef()),
                              QString::fromUtf8(f->GetFieldAsString(i)));
        if (const char* style = f->GetStyleString())
            row.Style = QString::fromUtf8(style);
        if (const OGRGeometry* g = f->GetGeometryRef()) {
            const OGRLineString* line = nullptr;
            switch (wkbFlatten(g->getGeometryType())) {
            case wkbPolygon:
                row.Kind = QStringLiteral("region");
                line = g->toPolygon()->getExteriorRing();
                break;
            case wkbMultiPolygon:
                row.Kind = QStringLiteral("region");
                line = g->toMultiPolygon()->getGeometryRef(0)->getExteriorRing();
                break;
            case wkbLineString:
                row.Kind = QStringLiteral("line");
                line = g->toLineString();
                break;
            case wkbPoint:
                row.Kind = QStringLiteral("point");
                row.Points << QPointF(g->toPoint()->getX(), g->toPoint()->getY());
                break;
            default:
                row.Kind = QString::fromUtf8(g->getGeometryName());
            }
            if (line)
                for (int i = 0; i < line->getNumPoints(); ++i)
                    row.Points << QPointF(line->getX(i), line->getY(i));
        }
        rows << row;
    }
    return rows;
}

// The points of a region's ring without the point that closes it.
inline QList<QPointF> OpenRing(QList<QPointF> Ring)
{
    if (Ring.size() > 1 && Ring.first() == Ring.last())
        Ring.removeLast();
    return Ring;
}

// The fifteen fields with the given values, every other one empty.
inline QMap<QString, QString> Fields(const QMap<QString, QString>& Given)
{
    QMap<QString, QString> all;
    const engine::Fields fields = ExchangeImportFields();
    for (int i = 1; i <= fields.Count(); ++i)
        all.insert(fields.Item(i).Name(), Given.value(fields.Item(i).Name()));
    return all;
}

} // namespace in4test

namespace in4test {

// The colour of the pen of an OGR style string ("#rrggbb"), empty without a pen.
inline QString PenColour(const QString& Style)
{
    const qsizetype pen = Style.indexOf(QStringLiteral("PEN("));
    if (pen < 0)
        return {};
    const qsizetype c = Style.indexOf(QStringLiteral("c:#"), pen);
    return c < 0 ? QString() : Style.mid(c + 2, 7).toLower();
}

} // namespace in4test

namespace in4test {

// The descriptor table with these sources for DS, SD, BC, SC, NM, AD and TX.
inline QStringList Descriptors(const QStringList& Sources)
{
    const QStringList heads{"DS*Код коатуу*",      "SD*Код кад.зоны*", "BC*Код кад.квартала*",
                            "SC*Код кад.участка*", "NM*Собственник*",  "AD*Адрес участка*",
                            "TX*Целевое испол.*"};
    QStringList out;
    for (int i = 0; i < heads.size(); ++i)
        out << heads[i] + Sources.value(i);
    return out;
}

inline const QStringList PlotSources{"3220880000", "01", "002", "0015", "Власник", "вул. Садова 1", "02.01"};

// The four point lines of the outline at two decimals.
inline QStringList PointLines()
{
    return {"N=1,NP=\"1\",X=5000.00,Y=1000.00,MX=0.00,MY=0.00,",
            "N=2,NP=\"2\",X=5100.00,Y=1000.00,MX=0.00,MY=0.00,",
            "N=3,NP=\"3\",X=5100.00,Y=1100.00,MX=0.00,MY=0.00,",
            "N=4,NP=\"4\",X=5000.00,Y=1100.00,MX=0.00,MY=0.00"};
}

// The file the export writes for the square (1000, 5000)-(1100, 5100) with PlotSources, organisation
// "Орг", precision "00" and the date 01.02.2024, line by line.
inline QStringList ExportedPlotLines()
{
    QStringList lines{"##Орг#01.02.2024", "# Квартал",   "BL,",         "DS=\"3220880000\",", "SD=\"01\",",
                      "BC=\"002\",",      "SZ=\"га.\",", "CS=\"2,Х\",", "HS=\"2\",",          "GL=\"-\",",
                      "ZM=\"-\",",        "AB=1.0000,",  "PB=400.00,"};
    lines << PointLines();
    lines << "# Дiлянка"
          << "SR,"
          << "SC=\"0020015\","
          << "AD=\"вул. Садова 1,-,-,-\","
          << "NM=\"Власник\","
          << "TX=\"02.01\","
          << "PF=\"-\","
          << "VP=\"-\","
          << "AU=\"-,-,-,-,-,-,-,-,-\","
          << "KZ=\"-\","
          << "CM=\"-\","
          << "KF=\"-\","
          << "KU=\"-\","
          << "PV=\"-,-\","
          << "PZ=\"-,-,-,-\","
          << "CV=\"-\","
          << "TD=\"-,-,-,-\","
          << "PP=\"-,-,-\","
          << "GA=\"В,-,-,-,-\","
          << "MP=\"0\","
          << "AS=1.0000,"
          << "PS=400.00,";
    lines << PointLines();
    lines << "# Угiддя"
          << "CL,"
          << "CI=1,"
          << "LC=\"000:00\","
          << "CN=\"-\","
          << "AL=1.0000,"
          << "PL=400.00,";
    lines << PointLines();
    return lines;
}

} // namespace in4test
