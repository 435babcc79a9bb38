/*
 * Copies map objects into plain values and builds new map objects from those values. On reading,
 * ReadFeatures takes each object of a readable type through the TMapXFeature constructor, which
 * stores style text, points and, given a dataset, parallel lists of values, field types and field
 * names. On writing, makeFeature rebuilds an unattached object, which AddToLayer stores with row
 * values where it can and AddGeometryToLayer stores without them. SourceFields has to be set
 * before the batch AddToLayer, because comparing it with the layer's own fields decides whether
 * values go over by position or by name.
 */
#include "core/geometry/FeatureSnapshots.h"

#include "core/settings/CodeTables.h"
#include "core/geometry/CoordRounding.h"
#include "core/geometry/FeatureGeometry.h"
#include "core/tables/FieldValues.h"
#include "core/settings/MapGlobal.h"
#include "core/layers/MapTools.h"
#include "core/layers/MapXLayer.h"
#include "core/base/Messages.h"
#include "core/coords/Projections.h"
#include "core/settings/StyleText.h"
#include "engine/Dataset.h"
#include "engine/FeatureFactory.h"
#include "engine/Layer.h"
#include "engine/Map.h"
#include "engine/MapEngineError.h"
#include "engine/RowValues.h"

#include <QCoreApplication>
#include <QThread>

namespace {

constexpr int RegionType = 0;
constexpr int PolylineType = 1;
constexpr int SymbolType = 2;
constexpr int TextType = 5;

bool IsReadableType(int Type)
{
    return Type == RegionType || Type == PolylineType || Type == SymbolType || Type == TextType;
}

// The drawing tool that makes objects of a type; 0 for a type no tool makes.
int ToolOfType(int Type)
{
    switch (Type) {
    case RegionType:
        return mtPolygon;
    case PolylineType:
        return mtPolyline;
    case SymbolType:
        return mtSymbol;
    case TextType:
        return mtText;
    default:
        return 0;
    }
}

// Keeps the map's numeric coordinate system and puts it back when the writer is done, whatever
// happened: writers set a local system around each point they store.
class NumericCoordSysGuard {
public:
    explicit NumericCoordSysGuard(engine::Map& Map) : Map_(Map), Saved_(Map.NumericCoordSys()) {}
    ~NumericCoordSysGuard() { Map_.SetNumericCoordSys(Saved_); }
    NumericCoordSysGuard(const NumericCoordSysGuard&) = delete;
    NumericCoordSysGuard& operator=(const NumericCoordSysGuard&) = delete;

private:
    engine::Map& Map_;
    engine::CoordSys Saved_;
};

// Call it only while a NumericCoordSysGuard is alive: the change to the map is not undone here.
void SetLocalCoordSys(engine::Map& Map, const engine::Point& At)
{
    try {
        engine::CoordSys cs;
        MakeLocalCoordSys(cs, At.X, At.Y);
        Map.SetNumericCoordSys(cs);
    } catch (...) {
        // The local system only narrows the bounds; the object is stored without it.
    }
}

QString ErrorText(const std::exception& e)
{
    // The engine's own exception supplies its message through text(); other exceptions offer only
    // a byte string, which is read in the local 8-bit encoding.
    if (const auto* me = dynamic_cast<const engine::MapEngineError*>(&e))
        return me->text();
    return QString::fromLocal8Bit(e.what());
}

} // namespace

// ---- TMapXPoints ----

void TMapXPoints::GetPoint(int Index, TMapPoint& Point) const
{
    Point = Points.at(Index);
}

void TMapXPoints::AddPoint(double X, double Y)
{
    TMapPoint p;
    p.X = TruncCoord(X);
    p.Y = TruncCoord(Y);
    Points.append(p);
    // Count repeats the size of Points, so code that changes the array directly has to update it
    // too.
    Count = static_cast<int>(Points.size());
}

// ---- TMapXParts ----

TMapXParts::TMapXParts()
{
    // Slot 0 exists from the start and AddPoint refuses to fill it, so a part number serves
    // directly as the vector index.
    Parts.resize(1);
}

TMapXPoints* TMapXParts::GetPart(int Index) const
{
    // Null is the answer for slot 0, for a number past the end and also for a gap, a slot that no
    // point was ever added to. Loops up to Count therefore have to test each part.
    if (Index < 1 || Index > Count || Index >= static_cast<int>(Parts.size()))
        return nullptr;
    return Parts[Index].get();
}

void TMapXParts::AddPoint(int Index, double X, double Y)
{
    if (Index < 1)
        return;
    // Count is the highest part number used, not the number of filled parts. AddPoint(3, ...) on
    // an empty object gives Count 3 and four slots, of which only slot 3 holds a part.
    if (Index >= Count)
        Count = Index;
    if (static_cast<int>(Parts.size()) < Count + 1)
        Parts.resize(Count + 1);
    if (!Parts[Index])
        Parts[Index] = std::make_unique<TMapXPoints>();
    Parts[Index]->AddPoint(X, Y);
}

void TMapXParts::ReadFeature(const engine::Feature& Feature)
{
    const int type = Feature.TypeCode();
    if (type == RegionType || type == PolylineType) {
        const engine::Parts& parts = Feature.Parts();
        for (int p = 1; p <= parts.Count(); ++p) {
            const engine::Points& pts = parts.Item(p);
            for (int i = 1; i <= pts.Count(); ++i)
                AddPoint(p, TruncCoord(pts.X(i)), TruncCoord(pts.Y(i)));
        }
    } else if (type == SymbolType || type == TextType) {
        // A single position is stored as a part with one point, so cloning, shifting and writing
        // can go through Parts for every readable type.
        const engine::Point pt = Feature.Point();
        AddPoint(1, TruncCoord(pt.X), TruncCoord(pt.Y));
    }
}

// ---- TMapXFeature ----

TMapXFeature::TMapXFeature() = default;

TMapXFeature::TMapXFeature(const engine::Feature* Feature, const engine::Dataset* Dataset)
{
    if (!Feature)
        return;
    FeatureType = Feature->TypeCode();
    const engine::Style style = Feature->Style();
    // A style that cannot be turned into text fails the whole snapshot. In ReadFeatures the
    // exception leads to the question to the user, and no half-filled snapshot enters the list.
    if (!StyleToText(style, StylePartAll, StyleText))
        throw engine::MapEngineError(LastMessage);
    Parts.ReadFeature(*Feature);
    if (FeatureType == PolylineType)
        Smooth = Feature->Smooth();
    if (FeatureType == TextType) {
        Caption = Feature->Caption();
        // The angle comes from the style but the height from the object. makeFeature sets the
        // angle, and a positive height, on the new text again.
        TextAngle = style.TextRotation();
        TextHeight = Feature->TextHeight();
    }
    if (!Dataset)
        return;
    const engine::Fields fields = Dataset->Fields();
    for (int i = 1; i <= fields.Count(); ++i) {
        const engine::Field& f = fields.Item(i);
        QString value;
        try {
            value = Dataset->Value(*Feature, i);
        } catch (...) {
            // A failed read still appends an entry below, which keeps Values, FieldTypes and
            // FieldNames the same length, with one index meaning one field in all three.
            value.clear();
        }
        Values.append(value);
        FieldTypes.append(FieldTypeName(f.TypeCode()));
        FieldNames.append(f.Name());
    }
}

std::unique_ptr<TMapXFeature> TMapXFeature::Clone() const
{
    auto copy = std::make_unique<TMapXFeature>();
    copy->FeatureType = FeatureType;
    copy->StyleText = StyleText;
    copy->Caption = Caption;
    copy->Smooth = Smooth;
    copy->TextAngle = TextAngle;
    copy->TextHeight = TextHeight;
    // Parts keep their numbers, gaps included. As the copy has no Values, AddToLayer stores it
    // without row values.
    for (int p = 1; p <= Parts.Count; ++p)
        if (const TMapXPoints* part = Parts.GetPart(p))
            for (const TMapPoint& pt : part->Points)
                copy->Parts.AddPoint(p, pt.X, pt.Y);
    return copy;
}

bool TMapXFeature::makeFeature(engine::Map& Map, engine::Feature& Made, engine::Point& First) const
{
    if (!IsReadableType(FeatureType))
        return false;
    engine::Points points;
    PartToPoints(Parts, 1, points);
    // An empty snapshot has type 0, which is also the region code, so the type test lets it
    // through and the missing points are what stops it here.
    if (points.Count() == 0)
        return false;
    // Handed back so that AddGeometryToLayer can centre the local coordinate system on it and
    // place a symbol or text there.
    First = points.Item(1);
    const engine::Style style = TextToStyle(StyleText, CurrentStyle);
    ClosePointRing(FeatureType, points);
    engine::FeatureFactory& factory = Map.FeatureFactory();
    switch (FeatureType) {
    case SymbolType:
        Made = factory.CreateSymbol(First, style);
        break;
    case TextType:
        // The stored size is kept as it is: a pasted text does not grow.
        Made = factory.CreateText(First, Caption, 5, style);
        // A height of 0 means none was recorded, and the text then keeps the size it was created
        // with.
        if (TextHeight > 0)
            Made.SetTextHeight(TextHeight);
        Made.SetTextAngle(TextAngle);
        break;
    default: {
        engine::Parts parts;
        parts.Add(points);
        for (int p = 2; p <= Parts.Count; ++p) {
            engine::Points more;
            PartToPoints(Parts, p, more);
            parts.Add(more);
        }
        if (FeatureType == RegionType) {
            Made = factory.CreateRegion(parts, style);
        } else {
            Made = factory.CreateLine(parts, style);
            Made.SetSmooth(Smooth);
        }
        break;
    }
    }
    return true;
}

bool TMapXFeature::AddToLayer(TMapXLayer& Layer, engine::Map& Map, engine::Feature& NewFeature,
                              bool SameFields)
{
    const int tool = ToolOfType(FeatureType);
    if (tool == 0)
        return false;
    // The false returned here is also the signal that makes TMapXFeatures::AddToLayer stop, so the
    // warning appears once and not for each remaining object.
    if (!ToolFitsLayer(tool, Layer)) {
        QString kind;
        ObjectKindCaption(Layer.PreferredKind, kind);
        ShowWarning(QStringLiteral("Для слоя \"") + Layer.Name +
                    QStringLiteral("\" разрешено создавать только объекты \"") + kind +
                    QStringLiteral("\"."));
        return false;
    }
    // These points serve only to find the centre of the local system before the object is made;
    // makeFeature collects them again for the geometry.
    engine::Points points;
    PartToPoints(Parts, 1, points);
    if (points.Count() == 0 || !Layer.Layer)
        return false;
    // The guard must come before SetLocalCoordSys, or it would save the local system instead of
    // the map's own. It lives to the end of the method, so the object is also stored under the
    // local system.
    NumericCoordSysGuard guard(Map);
    SetLocalCoordSys(Map, points.Item(1));
    engine::Feature made;
    engine::Point first;
    if (!makeFeature(Map, made, first))
        return false;

    // Row values for the target's own columns, so that the engine matches them by name only.
    bool haveValues = false;
    engine::RowValues row;
    const engine::Dataset* ds = Layer.GetDataset();
    if (!Values.isEmpty() && ds) {
        try {
            row = engine::RowValues(engine::Fields(Layer.Layer->Columns()));
            if (SameFields) {
                // Same field list: value i belongs to field i.
                const int n = std::min(static_cast<int>(Values.size()), row.Count());
                // Fields count from 1 and Values from 0, so field 3 takes Values[2]. With 3 values
                // and 5 fields, n is 3 and the last two fields stay unset.
                for (int i = 1; i <= n; ++i) {
                    try {
                        row.Item(i).SetValue(Values.at(i - 1));
                    } catch (...) {
                        // A value the field refuses stays blank.
                    }
                }
                haveValues = true;
            } else if (LayerFitsKind(&Layer, 8)) {
                // Another field list: a value goes only to the field of its own name.
                for (int i = 1; i <= row.Count(); ++i) {
                    const engine::Field& field = row.Item(i).Field();
                    int j = -1;
                    // Names are compared without regard to case, so "Name" finds "NAME", and the
                    // first match wins when a name occurs twice. With no match j stays -1 and the
                    // field is left unset.
                    for (int k = 0; k < FieldNames.size() && k < Values.size(); ++k)
                        if (FieldNames.at(k).compare(field.Name(), Qt::CaseInsensitive) == 0) {
                            j = k;
                            break;
                        }
                    if (j < 0)
                        continue;
                    const int sourceType =
                        FieldTypeFromName(j < FieldTypes.size() ? FieldTypes.at(j) : QString());
                    QString text;
                    // Unlike the branch above, a failure here is not caught for the single value:
                    // it reaches the outer handler, and the object is stored with no values at
                    // all.
                    ConvertValueForField(Values.at(j), field, sourceType, text);
                    row.Item(i).SetValue(text);
                }
                haveValues = true;
            }
        } catch (...) {
            haveValues = false; // the object is stored without values
        }
    }
    NewFeature = haveValues ? Layer.Layer->AddFeature(made, row) : Layer.Layer->AddFeature(made);
    return true;
}

// Unlike AddToLayer, this neither checks which object kinds the layer admits nor writes row
// values. An unsuitable type or a snapshot without points gives false silently; the error box is
// for exceptions.
bool TMapXFeature::AddGeometryToLayer(engine::Layer& Layer, engine::Map& Map, engine::Feature& NewFeature)
{
    NumericCoordSysGuard guard(Map);
    try {
        if (!IsReadableType(FeatureType))
            return false;
        engine::Feature made;
        engine::Point first;
        if (!makeFeature(Map, made, first))
            return false;
        // Set after the object is made, because its centre is the point makeFeature returns, but
        // before the coordinates are put in again and stored.
        SetLocalCoordSys(Map, first);
        // Rounded before it is stored, so the table receives one finished object.
        if (FeatureType == SymbolType || FeatureType == TextType) {
            SetFeaturePoint(made, Map, first);
        } else {
            for (int p = 1; p <= made.Parts().Count(); ++p) {
                const engine::Points pts = made.Parts().Item(p);
                SetPartPoints(made, Map, pts, p);
            }
        }
        NewFeature = Layer.AddFeature(made);
        return true;
    } catch (const std::exception& e) {
        ShowError(QStringLiteral("MapX \"Cтворення об`єкта\""), ErrorText(e));
        return false;
    }
}

// ---- TMapXFeatures ----

TMapXFeature* TMapXFeatures::GetItem(int Index) const
{
    // The list keeps ownership, so the pointer is good only until the item is removed or Clear is
    // called. An index outside the list throws std::out_of_range.
    return Items.at(Index).get();
}

void TMapXFeatures::SetSourceFields(const engine::Dataset* Dataset)
{
    DatasetStructureText(Dataset, SourceFields);
}

void TMapXFeatures::ReadFeatures(const engine::Features& Features, const engine::Dataset* Dataset)
{
    bool ignore = false;
    for (int n = 1; n <= Features.Count(); ++n) {
        try {
            const engine::Feature& f = Features.Item(n);
            if (!IsReadableType(f.TypeCode()))
                continue;
            // The snapshot is complete before it is appended, so a constructor that throws leaves
            // Items as it was.
            Items.push_back(std::make_unique<TMapXFeature>(&f, Dataset));
            // Pending events are handled between objects, so event handlers can run while Items is
            // only partly filled.
            if (QCoreApplication::instance())
                QCoreApplication::processEvents();
        } catch (const std::exception& e) {
            if (ignore)
                continue;
            // No skips this object and asks again at the next failure, Ignore skips it and all
            // later failures silently, and Cancel stops but keeps the snapshots already read.
            const int answer = AskConfirmation(
                QStringLiteral("Ошибка чтения объекта № ") + QString::number(n) + QStringLiteral(": ") +
                    ErrorText(e) + QStringLiteral("\r") + QStringLiteral("Игнорировать следующие ошибки?"),
                mbNo | mbCancel | mbIgnore);
            if (answer == mrCancel)
                return;
            if (answer == mrIgnore)
                ignore = true;
        }
    }
}

void TMapXFeatures::AddToLayer(TMapXLayer& Layer, engine::Map& Map, engine::Features& Target)
{
    QString target;
    DatasetStructureText(Layer.GetDataset(), target);
    // Equal texts mean the same field names and type captions in the same order, which is what
    // copying by position needs. Two swapped columns already make the texts differ, and values are
    // then matched by name.
    const bool sameFields = target == SourceFields;
    NumericCoordSysGuard guard(Map);
    bool ignore = false;
    for (const auto& item : Items) {
        if (!item)
            continue;
        QThread::yieldCurrentThread();
        try {
            engine::Feature made;
            // False is a refusal rather than an exception, so it ends the batch without a
            // question; objects stored before it remain in the layer and in Target.
            if (!item->AddToLayer(Layer, Map, made, sameFields))
                break;
            Target.Add(made);
        } catch (const std::exception& e) {
            if (ignore)
                continue;
            const int answer =
                AskConfirmation(QStringLiteral("Ошибка создания объекта: ") + ErrorText(e) +
                                    QStringLiteral("\r") + QStringLiteral("Игнорировать ошибки?"),
                                mbNo | mbCancel | mbIgnore);
            // Cancel does not undo anything either: it only leaves the remaining snapshots
            // unwritten.
            if (answer == mrCancel)
                break;
            if (answer == mrIgnore)
                ignore = true;
        }
    }
}

void TMapXFeatures::Offset(double DX, double DY)
{
    for (const auto& item : Items) {
        if (!item)
            continue;
        // Points are moved in place, so Offset(10, -5) turns (100, 200) into (110, 195).
        for (int p = 1; p <= item->Parts.Count; ++p)
            if (TMapXPoints* part = item->Parts.GetPart(p))
                for (TMapPoint& pt : part->Points) {
                    pt.X += DX;
                    pt.Y += DY;
                }
    }
}

// ---- TMapXFeaturesList ----

void TMapXFeaturesList::AddAll(const engine::Features& Features)
{
    // The engine's collection counts from 1 and Items from 0. New objects go after those already
    // listed, and duplicates are not filtered out.
    for (int i = 1; i <= Features.Count(); ++i)
        Items.append(Features.Item(i));
}

void DatasetStructureText(const engine::Dataset* Dataset, QString& Text)
{
    Text.clear();
    if (!Dataset)
        return;
    const engine::Fields fields = Dataset->Fields();
    for (int i = 1; i <= fields.Count(); ++i) {
        const engine::Field& f = fields.Item(i);
        // Field order is part of the text: fields A and B give a different signature from B and A.
        Text += QStringLiteral("|") + f.Name() + FieldTypeCaption(f.TypeCode());
    }
}
