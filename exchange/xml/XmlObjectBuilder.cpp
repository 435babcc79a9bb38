/*
 * Builds import objects one at a time from named points and lines and adds them to the table.
 * AssembleBoundary joins lines into Ring_, AddOutline makes Ring_ a part of the current object,
 * and WriteImportField fills its row. FinishObject writes that object and may start the next, so
 * the last one needs a closing call. A boundary that cannot be assembled leaves Ring_ empty, which
 * AddOutline answers with false.
 */
#include "exchange/xml/XmlObjectBuilder.h"

#include "construction/PaletteColors.h"
#include "core/base/Messages.h"
#include "core/geometry/CoordRounding.h"
#include "core/geometry/ToolFeatures.h"
#include "core/layers/MapTools.h"
#include "core/settings/MapGlobal.h"
#include "engine/Layer.h"
#include "engine/Map.h"
#include "engine/MapEngineError.h"
#include "exchange/xml/XmlElementTree.h"

namespace {

// Region and polyline rings are padded with their first point up to what the tool builders take.
void padRing(engine::Points& Ring, bool AsRegion)
{
    // Items count from 1, and the ring must hold a point; AddOutline turns empty rings away. A
    // region is padded to three points, a polyline to two: a single point A becomes A, A, A or A,
    // A.
    const engine::Point first = Ring.Item(1);
    if (Ring.Count() == 1) {
        Ring.Add(first);
        if (AsRegion)
            Ring.Add(first);
    } else if (Ring.Count() == 2 && AsRegion) {
        Ring.Add(first);
    }
}

} // namespace

TXmlObjectBuilder::TXmlObjectBuilder(engine::Layer& Layer, engine::Map& Map)
    : Map_(Map), Table_(Layer), OutlineStyle_(CurrentStyle)
{
}

TXmlObjectBuilder::~TXmlObjectBuilder() = default;

void TXmlObjectBuilder::AddPoint(const TMapPoint& Point)
{
    // The index is taken before the append, so it is the position the point is about to get.
    // Points may share a name; PointsNamed returns them all in the order added.
    PointIndex_[Point.Name].append(int(Points_.size()));
    Points_.append(Point);
}

void TXmlObjectBuilder::ClearPoints()
{
    Points_.clear();
    PointIndex_.clear();
}

QList<TMapPoint> TXmlObjectBuilder::PointsNamed(const QString& Id) const
{
    QList<TMapPoint> found;
    const auto it = PointIndex_.constFind(Id);
    if (it != PointIndex_.constEnd())
        for (int i : *it)
            found.append(Points_.at(i));
    return found;
}

void TXmlObjectBuilder::AddLine(const TMapPline& Line)
{
    // With a repeated Id the first line stays the one found. The later line is still appended,
    // which keeps the stored positions equal to those in Lines_.
    if (!LineIndex_.contains(Line.Id))
        LineIndex_.insert(Line.Id, int(Lines_.size()));
    Lines_.append(Line);
}

void TXmlObjectBuilder::ClearLines()
{
    Lines_.clear();
    LineIndex_.clear();
}

bool TXmlObjectBuilder::FinishObject(bool StartNext)
{
    // Current_ is emptied before the write, so an object is never written twice, even if the table
    // throws. An object without an outline is dropped here together with its values.
    if (const std::unique_ptr<Pending> object = std::move(Current_); object && object->Outline) {
        try {
            Map_.SetNumericCoordSys(Table_.TableCoordSys());
            Table_.Add(*object->Outline, object->Values);
        } catch (const std::exception&) {
            // A row the table refuses is left out; the import goes on with the next object.
        }
    }
    if (!StartNext)
        return true;
    Current_ = std::make_unique<Pending>();
    // A fresh row laid out by the table's fields, so nothing carries over from the object before.
    Current_->Values = engine::RowValues(Table_.Fields());
    return true;
}

bool TXmlObjectBuilder::WriteImportField(const QString& Value, const QString& FieldName)
{
    LastMessage.clear();
    if (!Current_)
        return false;
    const engine::Fields& fields = Table_.Fields();
    int index = 0;
    for (int i = 1; i <= fields.Count() && index == 0; ++i)
        if (fields.Item(i).Name() == FieldName)
            index = i;
    // A table without this field is no error: the value is skipped and the import goes on.
    if (index == 0)
        return true;
    const engine::Field& field = fields.Item(index);
    try {
        // Text is cut to the field's width, so 30 characters in a field 25 wide keep the first 25.
        // Other types get the whole text, and a value they reject ends in the handler below.
        const bool text = field.Type() == engine::FieldType::String;
        Current_->Values.Item(index).SetValue(text ? Value.left(field.Width()) : Value);
    } catch (const std::exception& e) {
        LastMessage = QStringLiteral("Оновлення об`єкту:") + ExchangeErrorText(e);
        return false;
    }
    return true;
}

void TXmlObjectBuilder::AssembleBoundary(const TXmlElement& Lines)
{
    // Every failure below empties the ring again, so a partly joined boundary never reaches
    // AddOutline.
    Ring_.RemoveAll();
    for (const TXmlElement* line : Lines.Children()) {
        if (line->Name() != QLatin1String("Line"))
            continue;
        const TXmlElement* ulid = line->First(QStringLiteral("ULID"));
        QString id;
        if (!ulid || !ulid->ReadText(id)) {
            Ring_.RemoveAll();
            return;
        }
        // A line marked -1 is passed over without failing the boundary.
        if (id == QLatin1String("-1"))
            continue;
        QString fp;
        if (const TXmlElement* fpElement = line->First(QStringLiteral("FP"));
            fpElement && !fpElement->ReadText(fp)) {
            Ring_.RemoveAll();
            return;
        }
        const auto found = LineIndex_.constFind(id);
        if (found == LineIndex_.constEnd()) {
            Ring_.RemoveAll();
            return;
        }
        const TDinArrayOfPoints& points = Lines_.at(*found).Points;
        if (points.isEmpty())
            continue;
        // Without FP the line runs as stored, from its first point.
        if (fp.isEmpty())
            fp = points.first().Name;
        const bool forward = points.first().Name == fp;
        const qsizetype n = points.size();
        for (qsizetype k = 0; k < n; ++k) {
            if (k == 0 && Ring_.Count() > 0)
                continue; // it repeats the last point of the line before
            const TMapPoint& p = points.at(forward ? k : n - 1 - k);
            // The axes swap here: the file point's Y becomes the engine point's first coordinate
            // and its X the second.
            Ring_.Add(engine::Point(p.Y, p.X));
        }
    }
}

engine::Style TXmlObjectBuilder::outlineStyle() const
{
    // Works on a copy, so one object's colours do not leak into the next. Kind must be set before
    // the object's first AddOutline, the only time this is asked.
    engine::Style s = OutlineStyle_;
    switch (Kind) {
    case TXmlObjectKind::Restriction:
    case TXmlObjectKind::Zone:
        s.SetRegionBorderColor(engine::ColorFromRgb(0, 0, 0));
        break;
    case TXmlObjectKind::Plot:
        s.SetRegionBorderColor(engine::ColorFromRgb(0, 0, 255));
        break;
    case TXmlObjectKind::LandUse:
        s.SetRegionBorderColor(engine::ColorFromRgb(0, 128, 128));
        break;
    case TXmlObjectKind::Adjoiner:
        s.SetLineColor(PickPaletteColor());
        s.SetLineWidth(2);
        break;
    case TXmlObjectKind::None:
        break;
    }
    return s;
}

bool TXmlObjectBuilder::AddOutline(bool AsRegion)
{
    LastMessage.clear();
    if (Ring_.Count() == 0 || !Current_)
        return false;
    try {
        // Padding goes into a copy; Ring_ keeps the points as assembled.
        engine::Points ring = Ring_;
        padRing(ring, AsRegion);
        if (!Current_->Outline) {
            engine::Feature feature;
            if (!CreateToolFeature(AsRegion ? mtPolygon : mtPolyline, Map_, ring, outlineStyle(), false,
                                   feature))
                throw engine::MapEngineError(QStringLiteral("Недостаточно точек для объекта."));
            SetPartPoints(feature, Map_, ring, 1);
            Current_->Outline = feature;
        } else {
            // A further boundary, such as a hole, joins the existing feature as its last part and
            // keeps the style of the first. Outline is assigned only after both steps have passed.
            engine::Feature feature = *Current_->Outline;
            feature.Parts().Add(ring);
            SetPartPoints(feature, Map_, ring, feature.Parts().Count());
            Current_->Outline = feature;
        }
        // The map is left in the table's coordinate system, the one FinishObject also sets before
        // adding the row.
        Map_.SetNumericCoordSys(Table_.TableCoordSys());
    } catch (const std::exception& e) {
        LastMessage = QStringLiteral("Побудова об`єкту: ") + ExchangeErrorText(e);
        return false;
    }
    return true;
}
