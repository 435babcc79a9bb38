// Helpers of the MapInfo table tests: fixture copies, ogrinfo output, geometry comparison.
#pragma once

#include "common/TestSupport.h"
#include "engine/geometry/GeometryData.h"
#include "engine/storage/TableStorage.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QRegularExpression>
#include <QStringList>
#include <gtest/gtest.h>

namespace mapinfotest {

// Copies every file of a fixture table (same base name) into `dir`; returns the copy's path.
inline QString copyTable(const QString& fixture, const QString& dir)
{
    const QFileInfo fi(testsupport::fixturePath(fixture));
    const QDir src = fi.absoluteDir();
    for (const QString& name : src.entryList(QDir::Files))
        if (QFileInfo(name).completeBaseName() == fi.completeBaseName())
            QFile::copy(src.filePath(name), QDir(dir).filePath(name));
    return QDir(dir).filePath(fi.fileName());
}

inline QString ogrinfo(const QStringList& args)
{
    QProcess p;
    p.start(QStringLiteral("ogrinfo"), args);
    p.waitForFinished(60000);
    return QString::fromUtf8(p.readAllStandardOutput());
}

// Every number of a WKT text, in order.
inline QList<double> wktNumbers(const QString& wkt)
{
    QList<double> out;
    static const QRegularExpression number(QStringLiteral("-?[0-9]+(\\.[0-9]+)?([eE][-+]?[0-9]+)?"));
    auto it = number.globalMatch(wkt);
    while (it.hasNext())
        out.append(it.next().captured(0).toDouble());
    return out;
}

// Every coordinate of an object in stored order (anchor for symbols and texts, members in order).
inline QList<double> coordinates(const engine::GeometryData& g)
{
    QList<double> out;
    if (g.Type == engine::FeatureType::Symbol || g.Type == engine::FeatureType::Text)
        out << g.Anchor.X << g.Anchor.Y;
    for (const engine::PointList& part : g.Parts)
        for (const engine::Point& p : part)
            out << p.X << p.Y;
    for (const engine::GeometryData& m : g.Members)
        out += coordinates(m);
    return out;
}

inline void expectSameCoordinates(const engine::GeometryData& actual, const engine::GeometryData& expected,
                                  double tolerance)
{
    EXPECT_EQ(actual.Type, expected.Type);
    ASSERT_EQ(actual.Parts.size(), expected.Parts.size());
    for (qsizetype i = 0; i < expected.Parts.size(); ++i) {
        ASSERT_EQ(actual.Parts[i].size(), expected.Parts[i].size()) << "part " << i;
        for (qsizetype k = 0; k < expected.Parts[i].size(); ++k) {
            EXPECT_NEAR(actual.Parts[i][k].X, expected.Parts[i][k].X, tolerance)
                << "part " << i << " point " << k;
            EXPECT_NEAR(actual.Parts[i][k].Y, expected.Parts[i][k].Y, tolerance)
                << "part " << i << " point " << k;
        }
    }
    if (expected.Type == engine::FeatureType::Symbol || expected.Type == engine::FeatureType::Text) {
        EXPECT_NEAR(actual.Anchor.X, expected.Anchor.X, tolerance);
        EXPECT_NEAR(actual.Anchor.Y, expected.Anchor.Y, tolerance);
    }
    ASSERT_EQ(actual.Members.size(), expected.Members.size());
    for (qsizetype i = 0; i < expected.Members.size(); ++i)
        expectSameCoordinates(actual.Members[i], expected.Members[i], tolerance);
}

// One field of every type, the text field TextWidth characters wide.
inline QList<engine::FieldDef> everyFieldType(int TextWidth = 30)
{
    using engine::FieldType;
    return {
        {QStringLiteral("Имя"), FieldType::String, TextWidth, 0, false},
        {QStringLiteral("Площадь"), FieldType::Numeric, 12, 3, false},
        {QStringLiteral("Дата"), FieldType::Date, 0, 0, false},
        {QStringLiteral("Номер"), FieldType::Integer, 0, 0, false},
        {QStringLiteral("Код"), FieldType::SmallInt, 0, 0, false},
        {QStringLiteral("Доля"), FieldType::Float, 0, 0, false},
        {QStringLiteral("Жилой"), FieldType::Logical, 0, 0, false},
    };
}

inline engine::PointList points(std::initializer_list<std::pair<double, double>> xy)
{
    engine::PointList out;
    for (const auto& p : xy)
        out.append(engine::Point(p.first, p.second));
    return out;
}

// One kind of object a table holds, as a caller hands it over.
struct ObjectKind {
    const char* Name;
    engine::GeometryData Geometry;
};

// Every kind of object a MapInfo table holds, the writing and the row-store tests alike. The
// first rows keep their places: two regions (the second of three rings, one handed over open),
// a polyline, a symbol, a text and a row without an object.
inline QList<ObjectKind> objectKinds()
{
    using engine::FeatureType;
    using engine::GeometryData;
    auto shape = [](FeatureType type, QList<engine::PointList> parts) {
        GeometryData g;
        g.Type = type;
        g.Parts = std::move(parts);
        return g;
    };
    auto text = [](int position) {
        GeometryData g;
        g.Type = FeatureType::Text;
        g.Anchor = engine::Point(500, 600);
        g.Caption = QStringLiteral("Подпись \"№5\", строка");
        g.TextAngle = 37.5;
        g.TextHeight = 4.5;
        g.TextPosition = position;
        return g;
    };
    GeometryData symbol;
    symbol.Type = FeatureType::Symbol;
    symbol.Anchor = engine::Point(123.25, 456.5);
    const GeometryData polyline =
        shape(FeatureType::Polyline, {points({{0, 0}, {10, 10}}), points({{20, 20}, {30, 25}, {40, 20}})});
    GeometryData smooth = polyline;
    smooth.Smooth = true;
    const GeometryData multipoint =
        shape(FeatureType::MultiPoint, {points({{1, 1}, {2, 2}, {3, 5}, {4, 4}})});
    GeometryData collection;
    collection.Type = FeatureType::Collection;
    collection.Members = {shape(FeatureType::Region, {points({{0, 0}, {10, 0}, {10, 10}, {0, 0}})}), polyline,
                          multipoint};
    return {
        {"region", shape(FeatureType::Region, {points({{100, 100}, {200, 100}, {200, 200}, {100, 100}})})},
        // Two outer rings and a hole of the first, in that stored order; the hole handed over open.
        {"region with a hole and two outer rings",
         shape(FeatureType::Region, {points({{0, 0}, {100, 0}, {100, 100}, {0, 100}, {0, 0}}),
                                     points({{200, 200}, {300, 200}, {300, 300}, {200, 200}}),
                                     points({{10, 10}, {20, 10}, {20, 20}})})},
        {"polyline of two sections", polyline},
        {"symbol", symbol},
        {"text, centre", text(0)},
        {"no object", shape(FeatureType::Null, {})},
        {"smooth polyline", smooth},
        {"polyline with a one-point section",
         shape(FeatureType::Polyline, {points({{5, 5}}), points({{20, 20}, {30, 25}})})},
        {"text, right", text(5)},
        {"text, bottom centre", text(7)},
        {"multipoint", multipoint},
        {"collection", collection},
    };
}

// An object as it reads back from a table: region rings closed.
inline engine::GeometryData storedForm(engine::GeometryData g)
{
    if (g.Type == engine::FeatureType::Region)
        for (engine::PointList& part : g.Parts)
            if (!part.isEmpty() && !(part.constFirst() == part.constLast()))
                part.append(part.constFirst());
    for (engine::GeometryData& m : g.Members)
        m = storedForm(m);
    return g;
}

} // namespace mapinfotest
