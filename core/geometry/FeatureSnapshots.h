// Feature snapshots: detached copies of map objects (type, style text, parts and points, text
// caption and angle, smoothing, attribute values as texts) that outlive their map and layer, and
// the routines that read them from objects and write them back into layers (clipboard, copying a
// selection into another table, re-creating objects after an operation).
#pragma once

#include "core/base/Types.h"
#include "engine/Feature.h"
#include "engine/Features.h"

#include <QString>
#include <QStringList>
#include <memory>
#include <vector>

namespace engine {
class Dataset;
class Layer;
class Map;
} // namespace engine

class TMapXLayer;

// The points of one part, from 0; coordinates enter only through AddPoint (four-decimal form).
class TMapXPoints {
public:
    TDinArrayOfPoints Points;
    int Count = 0;

    void GetPoint(int Index, TMapPoint& Point) const;
    // Appends (TruncCoord(X), TruncCoord(Y)).
    void AddPoint(double X, double Y);
};

// The parts of a snapshot, from 1 (slot 0 stays empty).
class TMapXParts {
public:
    TMapXParts();
    TMapXParts(const TMapXParts&) = delete;
    TMapXParts& operator=(const TMapXParts&) = delete;

    std::vector<std::unique_ptr<TMapXPoints>> Parts;
    int Count = 0;

    TMapXPoints* GetPart(int Index) const;
    // Part Index is made when missing; the point goes through TMapXPoints::AddPoint.
    void AddPoint(int Index, double X, double Y);
    // Regions and polylines part by part; symbols and texts their point as part 1; others nothing.
    void ReadFeature(const engine::Feature& Feature);
};

// One snapshot.
class TMapXFeature {
public:
    // An empty snapshot (type 0, no parts) / a snapshot of Feature, with its row values when Dataset
    // is given (every field of the dataset, in order; a value that cannot be read is "").
    TMapXFeature();
    explicit TMapXFeature(const engine::Feature* Feature, const engine::Dataset* Dataset = nullptr);
    TMapXFeature(const TMapXFeature&) = delete;
    TMapXFeature& operator=(const TMapXFeature&) = delete;

    int FeatureType = 0; // 0 region, 1 polyline, 2 symbol, 5 text
    QString StyleText;
    TMapXParts Parts;
    QString Caption;
    qint16 TextAngle = 0;
    double TextHeight = 0.0; // a text's height in map units (0: from the style at the map's scale)
    bool Smooth = false;
    QStringList Values;
    QStringList FieldTypes; // FieldTypeName of each value's field
    QStringList FieldNames; // the name of each value's field: values find their field by it

    // Same geometry, style, caption, angle and smoothing; no values.
    std::unique_ptr<TMapXFeature> Clone() const;

    // Creates the object in the layer with its style and values (see the source for how values find
    // their fields). False, with a warning, when the layer does not admit the object kind; false
    // without a message for another type or no points. Engine failures of making or storing the
    // object are thrown. The map's numeric coordinate system is restored before returning.
    bool AddToLayer(TMapXLayer& Layer, engine::Map& Map, engine::Feature& NewFeature, bool SameFields);
    // Geometry, style and caption only, coordinates rounded by the coordinate rounding setting. A
    // failure shows the error box and gives false. The map's numeric system is restored.
    bool AddGeometryToLayer(engine::Layer& Layer, engine::Map& Map, engine::Feature& NewFeature);

private:
    // The unattached object the snapshot stands for (style, all parts, caption, angle, smoothing).
    bool makeFeature(engine::Map& Map, engine::Feature& Made, engine::Point& First) const;
};

// A list of snapshots, from 0, each owned.
class TMapXFeatures {
public:
    TMapXFeatures() = default;
    TMapXFeatures(const TMapXFeatures&) = delete;
    TMapXFeatures& operator=(const TMapXFeatures&) = delete;

    std::vector<std::unique_ptr<TMapXFeature>> Items;
    QString SourceFields;

    int Count() const { return static_cast<int>(Items.size()); }
    TMapXFeature* GetItem(int Index) const;
    void Add(std::unique_ptr<TMapXFeature> Item) { Items.push_back(std::move(Item)); }
    // Frees every snapshot; SourceFields stays.
    void Clear() { Items.clear(); }
    void SetSourceFields(const engine::Dataset* Dataset);
    // Appends a snapshot of every region, polyline, symbol and text of Features (others skipped
    // silently). A feature that cannot be read asks "ignore the next errors?" (No, Cancel, Ignore).
    void ReadFeatures(const engine::Features& Features, const engine::Dataset* Dataset);
    // Creates every snapshot in the layer and adds each stored object to Target. A layer that does
    // not admit an object ends the batch; other failures ask (No, Cancel, Ignore). The map's
    // numeric coordinate system is restored whatever happens.
    void AddToLayer(TMapXLayer& Layer, engine::Map& Map, engine::Features& Target);
    void Offset(double DX, double DY);
};

// A list of map objects (stored objects stand for their row), used for marked objects.
class TMapXFeaturesList {
public:
    QList<engine::Feature> Items;
    int Count() const { return static_cast<int>(Items.size()); }
    void GetItem(int Index, engine::Feature& Feature) const { Feature = Items.at(Index); }
    void Clear() { Items.clear(); }
    void Add(const engine::Feature& Feature) { Items.append(Feature); }
    void AddAll(const engine::Features& Features);
};

// The field signature of a dataset: "|" + name + type caption for every field; "" for nil.
void DatasetStructureText(const engine::Dataset* Dataset, QString& Text);
