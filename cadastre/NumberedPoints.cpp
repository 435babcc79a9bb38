/*
 * Converts between a numbered boundary point's row in the table, its TNumberedPointRow and its
 * object on the map. Reading gives trimmed texts and a flag; writing fills a value set from the
 * row first and then adds the object together with these values. The flag decides the kind of
 * object: a text made by AddNumberedPointLabel or a point made by NumberedPointHiddenObject.
 */
#include "cadastre/NumberedPoints.h"

#include "cadastre/CadastreSettings.h"
#include "cadastre/CatalogueSchema.h"
#include "core/base/Strings.h"
#include "core/geometry/CoordRounding.h"
#include "core/geometry/VertexLabels.h"
#include "core/settings/MapGlobal.h"
#include "engine/Dataset.h"
#include "engine/FeatureFactory.h"
#include "engine/Layer.h"
#include "engine/Map.h"
#include "engine/Parts.h"
#include "engine/RowValues.h"

namespace np = numbered_points;

QString NumberedPointCoordText(double Value)
{
    // Cutting comes first, so 1.23456 enters the formatting as 1.2345 and is not rounded up.
    return FloatToStrFixed(CoordPrecision, TruncCoord(Value));
}

QString NumberedPointNode(int Part, int Vertex)
{
    return QString::number(Part) + QLatin1Char('_') + QString::number(Vertex);
}

bool ParseNumberedPointNode(const QString& Node, int& Part, int& Vertex)
{
    // Both are reset before the checks, so a failed parse leaves no old numbers behind. "2_5"
    // gives 2 and 5; "2_5_1" has three pieces and fails.
    Part = Vertex = 0;
    const QStringList pieces = Node.trimmed().split(QLatin1Char('_'));
    if (pieces.size() != 2 || !IsIntegerText(pieces[0]) || !IsIntegerText(pieces[1]))
        return false;
    Part = pieces[0].toInt();
    Vertex = pieces[1].toInt();
    return true;
}

TNumberedPointRow ReadNumberedPointRow(const engine::Dataset& Dataset, const engine::Feature& Object)
{
    TNumberedPointRow row;
    row.ParentId = Dataset.Value(Object, np::ParentId).trimmed();
    row.ParentNode = Dataset.Value(Object, np::ParentNode).trimmed();
    // The stored form may be "F", "0" or an empty cell for a hidden point, so it is brought to "0"
    // or "1" before comparing.
    row.Visible = CatalogueLogicalText(Dataset.Value(Object, np::Vis)) == QStringLiteral("1");
    row.Name = Dataset.Value(Object, np::Name).trimmed();
    row.X = Dataset.Value(Object, np::X).trimmed();
    row.Y = Dataset.Value(Object, np::Y).trimmed();
    return row;
}

void SetNumberedPointValues(engine::RowValues& Values, const TNumberedPointRow& Row)
{
    Values.Item(np::ParentId).SetValue(Row.ParentId);
    Values.Item(np::ParentNode).SetValue(Row.ParentNode);
    Values.Item(np::Vis).SetValue(CatalogueLogicalValue(Row.Visible));
    Values.Item(np::Name).SetValue(Row.Name);
    Values.Item(np::X).SetValue(Row.X);
    Values.Item(np::Y).SetValue(Row.Y);
}

engine::Feature NumberedPointHiddenObject(engine::Map& Map, const engine::Point& At)
{
    return Map.FeatureFactory().CreateSymbol(At, CadastreParams.InvisibleStyle);
}

engine::Feature AddNumberedPointLabel(engine::Map& Map, engine::Layer& Layer, const engine::Feature& Object,
                                      int Part, int Vertex, TTurnSide Orientation, const QString& Name,
                                      const engine::RowValues* Values)
{
    engine::Feature label;
    // The stored text comes back through the label argument.
    AddVertexLabel(Map, Layer, Object, Part, Vertex, CadastreSettings.NumericLengthToLetter, Name,
                   CadastreSettings.NumericFontStyle, Orientation, label, Values);
    return label;
}

engine::Feature WriteNumberedPoint(engine::Map& Map, engine::Layer& Layer, const engine::Dataset& Dataset,
                                   const engine::Feature& Object, int Part, int Vertex, TTurnSide Orientation,
                                   const TNumberedPointRow& Row)
{
    // The values are taken for an empty feature, not from an existing row. Row.X and Row.Y are
    // written as given; the caller must have made them from this same vertex.
    engine::RowValues values = Dataset.RowValues(engine::Feature());
    SetNumberedPointValues(values, Row);
    if (!Row.Visible) {
        // Part and Vertex are 1-based and must exist in Object; they are not checked here.
        const engine::Point v = Object.Parts().Item(Part).Item(Vertex);
        const engine::Feature point =
            NumberedPointHiddenObject(Map, engine::Point(TruncCoord(v.X), TruncCoord(v.Y)));
        // The point is cut the same way as the coordinate texts, so object and row name the same
        // position.
        return Layer.AddFeature(point, values);
    }
    return AddNumberedPointLabel(Map, Layer, Object, Part, Vertex, Orientation, Row.Name, &values);
}
