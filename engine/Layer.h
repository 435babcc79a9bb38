// One layer of a map: a table (MapInfo file, shapefile, database server table or memory table)
// with its objects kept in memory with a spatial index, or a user-drawn layer. Every write
// (AddFeature, UpdateFeature, DeleteFeature, Pack, Feature::Update) reaches the table before the
// call returns. Layers of any map that show the same file or server table share one table;
// Refresh re-reads it.
//
// Decisions:
// - SearchAtPoint: regions that contain the point (boundary included, even-odd rule); polylines,
//   symbols and texts within 3 pixels of the point at the map's current scale (exactly at the point
//   for a layer outside a map). Every flag value has this one meaning. Result in key order.
// - SearchWithinFeature / SearchWithinRectangle: type 1 (and any other) = intersects, touching
//   included; 0 = centre of the object within; 2 = entirely within. Result in key order.
// - Search, AllFeatures and every other search give objects in stored (key) order. Search narrows
//   "field = value" terms through a column index and spatial terms with a bound object through
//   the spatial index before evaluating the whole condition on the rows found.
// - Deleted rows: GetFeatureByKey throws; AllFeatures skips them; keys stay unused until Pack.
// - Type codes: 0 normal, 2 raster, 4 seamless, 5 unknown, 6 user-drawn. A raster layer has no
//   objects: its image is drawn by the view, Bounds are the image corners.
// - Coordinates: objects read from a layer in a map are given in the map's NumericCoordSys, and
//   objects, points and windows handed in are taken in it (see CoordConverter for how systems
//   link); a layer outside a map works in its table's system. KeysInRectangle and the storage
//   rows stay in the table's system (the renderer works in it).
// - Threads: the layer belongs to the main thread. Reading (AllFeatures, GetFeatureByID/Key,
//   RowData, Bounds, FeatureCount, the searches, and datasets' values) is also safe from other
//   threads at the same time, as long as no thread writes the layer (Add/Update/Delete/Pack,
//   Refresh, row values), changes its settings or the map's numeric system meanwhile: the indexes
//   built on demand are built under a lock.
#pragma once

#include "engine/Features.h"
#include "engine/LabelProperties.h"
#include "engine/Selection.h"
#include "engine/Style.h"
#include "engine/coords/CoordSys.h"
#include "engine/geometry/SpatialIndex.h"
#include "engine/storage/OpenTable.h"

#include <QHash>
#include <QPointer>
#include <QString>
#include <atomic>
#include <memory>
#include <mutex>
#include <optional>
#include <vector>

namespace engine {

class Map;
class Dataset;
class Fields;
class RowValues;
class Variables;

class CoordConverter;
class RasterImage;
class Label;
class Labels;

class Layer : public std::enable_shared_from_this<Layer> {
public:
    enum LayerType : int { Normal = 0, Raster = 2, Seamless = 4, Unknown = 5, UserDrawn = 6 };

    // A layer over a table (shared or own) / a user-drawn layer without a table.
    static std::shared_ptr<Layer> ForTable(const QString& name, std::shared_ptr<OpenTable> table);
    static std::shared_ptr<Layer> UserDraw(const QString& name);
    // A raster layer (type 2) over an opened image.
    static std::shared_ptr<Layer> ForRaster(const QString& name, std::shared_ptr<RasterImage> raster);
    ~Layer();
    Layer(const Layer&) = delete;
    Layer& operator=(const Layer&) = delete;

    QString Name() const { return name_; }
    void SetName(const QString& n) { name_ = n; }
    // The file actually opened; empty for memory and user-drawn layers.
    QString FileSpec() const;
    int Type() const { return type_; }
    void SetType(int t) { type_ = t; }
    bool IsUserDrawn() const { return type_ == UserDrawn; }
    bool IsReadOnly() const;

    bool Visible() const { return visible_; }
    void SetVisible(bool v) { visible_ = v; }
    bool Selectable() const { return selectable_; }
    void SetSelectable(bool v) { selectable_ = v; }
    bool Editable() const { return editable_; }
    void SetEditable(bool v) { editable_ = v; }
    bool ZoomLayer() const { return zoomLayer_; }
    void SetZoomLayer(bool v) { zoomLayer_ = v; }
    double ZoomMin() const { return zoomMin_; }
    void SetZoomMin(double v) { zoomMin_ = v; }
    double ZoomMax() const { return zoomMax_; }
    void SetZoomMax(double v) { zoomMax_ = v; }
    // Drawn at this zoom (ZoomMin <= zoom <= ZoomMax when ZoomLayer is on).
    bool VisibleAtZoom(double zoom) const;
    bool OverrideStyle() const { return overrideStyle_; }
    void SetOverrideStyle(bool v) { overrideStyle_ = v; }
    engine::Style Style() const { return style_; }
    void SetStyle(const engine::Style& s) { style_ = s; }
    bool ShowLineDirection() const { return showLineDirection_; }
    void SetShowLineDirection(bool v) { showLineDirection_ = v; }
    bool ShowNodes() const { return showNodes_; }
    void SetShowNodes(bool v) { showNodes_ = v; }
    bool ShowCentroids() const { return showCentroids_; }
    void SetShowCentroids(bool v) { showCentroids_ = v; }
    bool AutoLabel() const { return autoLabel_; }
    void SetAutoLabel(bool v) { autoLabel_ = v; }
    engine::LabelProperties& LabelProperties() { return labelProperties_; }
    const engine::LabelProperties& LabelProperties() const { return labelProperties_; }
    // The labels created or edited one by one (kept until the layer goes), dropping them, and the
    // label of the topmost object at a point of the map's numeric system, or of the table's outside
    // a map (nullptr when no object is there).
    engine::Labels& Labels();
    void ClearCustomLabels();
    Label* LabelAtPoint(double x, double y);

    engine::CoordSys CoordSys() const;
    // Extent of the live objects; an empty rectangle at 0 for an empty layer.
    Rectangle Bounds();

    engine::Selection& Selection() { return selection_; }
    const engine::Selection& Selection() const { return selection_; }

    // The table's columns; the layer's key field (read and written through Feature::KeyValue).
    QList<FieldDef> Columns() const;
    QString KeyField() const { return keyField_; }
    void SetKeyField(const QString& field); // throws when the table has no such column
    // Datasets of the owning map bound to this layer.
    QList<Dataset*> Datasets() const;

    // A copy of every live object in key order / an empty collection bound to this layer.
    Features AllFeatures() const;
    Features NoFeatures();
    int FeatureCount() const;
    bool HasFeature(int key) const;

    // Row key as text ("12") / number; throws MapEngineError for a deleted or missing row.
    Feature GetFeatureByKey(const QString& key) const;
    Feature GetFeatureByID(int key) const;

    // Stores a copy and returns the stored object (new key = next row). Attributes stay blank
    // unless values are given. Throws for an empty object or a refused write.
    Feature AddFeature(const Feature& f);
    Feature AddFeature(const Feature& f, const RowValues& values);
    // Stores copies of many objects with blank attributes (the index is rebuilt once at the end).
    // Stops at the first refused object with MapEngineError; the objects before it stay stored.
    void AddFeatures(const Features& fs);
    // target := source's geometry and style (or target's own when no source); attributes kept
    // unless values are given. `target` then holds the stored state.
    void UpdateFeature(Feature& target, const Feature* source = nullptr, const RowValues* values = nullptr);
    void DeleteFeature(const Feature& f);
    void DeleteFeature(int key);
    // Removes deleted rows and renumbers the keys (the selection is emptied).
    void Pack(int flags = 21);

    // Attribute values of a row in column order; throws for a deleted row.
    QList<QVariant> RowData(int key) const;
    // The first live row from fromKey to toKey (both in) with a value in one of the columns (from
    // 0) whose text form the search matches; 0 when there is none.
    int FindText(int fromKey, int toKey, const std::vector<int>& columns, const TextSearch& search) const;
    // Writes attribute values only.
    void WriteRowData(int key, const QList<QVariant>& values);

    // Objects satisfying a condition of the search language, in stored order. Throws
    // MapEngineError for a syntax error, an unknown column or an unbound variable. The name
    // "Selection", unless bound by the caller or a column of the table, is the map's selection:
    // the objects selected in its topmost layer with a selection.
    Features Search(const QString& condition);
    Features Search(const QString& condition, const Variables& variables);
    Features SearchAtPoint(const engine::Point& p, int flags = 1);
    Features SearchWithinFeature(const Feature& f, int type = 1);
    Features SearchWithinRectangle(const Rectangle& r, int type = 1);
    // Keys of the objects whose extent meets the window, ascending.
    std::vector<int> KeysInRectangle(const Rectangle& r);

    // Locking hints of the access bracket; the table is written through anyway (see LayerWriteBatch).
    void BeginAccess(int /*mode*/) {}
    void EndAccess(int /*mode*/ = 0) {}
    // Re-reads the table (edits made through another map or program become visible).
    void Refresh();
    // As Refresh for a table whose rows in memory are known to be what a read would give (see
    // MapInfoTable::MatchesFiles): the rows are kept, what is built on them (indexes, selection,
    // the map's drawing) follows them as after a read.
    void RefreshKeepingRows();

    engine::Map* Map() const;
    void SetMap(engine::Map* m);
    quint64 Serial() const { return serial_; }
    std::shared_ptr<OpenTable> Table() const { return table_; }
    // The image of a raster layer (nullptr for other layers).
    std::shared_ptr<RasterImage> RasterSource() const { return raster_; }
    // The coordinate system the numbers of this layer's objects are given in: the map's numeric
    // system when they are converted into it, else the table's own.
    engine::CoordSys FeatureCoordSys() const;
    // Between the map's numeric system and the table's (numbers unchanged when they agree):
    // for code that reads the storage rows or the spatial index directly.
    Rectangle WindowToTable(const Rectangle& numeric) const;
    void GeometryToNumeric(GeometryData& g) const;

    // Announces a selection change through the map (used by Selection).
    void NotifySelectionChanged();

private:
    Layer(const QString& name, std::shared_ptr<OpenTable> table, int type);
    TableStorage& storage() const;
    void requireTable() const;
    Feature makeFeature(int key, const Record& r) const;
    Feature makeFeature(int key, const Record& r, const CoordConverter* toNumeric) const;
    Record recordOf(const Feature& f) const;
    Record recordOf(const Feature& f, const CoordConverter* fromNumeric) const;
    // The stored geometry of `f` when it is an unchanged object of a table in this layer's system
    // (numbers alike, bounds aside): written from there, it keeps its stored coordinates exactly
    // instead of going through the map's system and back.
    std::optional<GeometryData> unchangedStoredGeometry(const Feature& f) const;
    // Table -> numeric and numeric -> table converters for the map's current numeric system;
    // nullptr when the numbers pass unchanged (no map, or systems that agree).
    std::shared_ptr<const CoordConverter> toNumeric() const;
    std::shared_ptr<const CoordConverter> fromNumeric() const;
    void converters(std::shared_ptr<const CoordConverter>& to,
                    std::shared_ptr<const CoordConverter>& from) const;
    void ensureIndex();
    void afterWrite(quint64 before);
    double pickTolerance() const;
    // Row keys by the search language's index key of a column's value (for "field = value"
    // searches); rebuilt after writes. nullptr when the column holds values that cannot be indexed.
    const QHash<QString, std::vector<int>>* columnIndex(int column);

    QString name_;
    int type_ = Normal;
    bool visible_ = true, selectable_ = true, editable_ = false;
    bool zoomLayer_ = false;
    double zoomMin_ = 0.0, zoomMax_ = 0.0;
    bool overrideStyle_ = false;
    engine::Style style_;
    bool showLineDirection_ = false, showNodes_ = false, showCentroids_ = false;
    bool autoLabel_ = false;
    engine::LabelProperties labelProperties_;
    QString keyField_;

    std::shared_ptr<OpenTable> table_;
    std::shared_ptr<RasterImage> raster_;
    // Guards what reads build on demand (spatial and column indexes, converters).
    mutable std::recursive_mutex lazyMutex_;
    mutable bool convKnown_ = false;
    mutable engine::CoordSys convNumeric_, convTable_;
    mutable std::shared_ptr<const CoordConverter> convTo_, convFrom_;
    SpatialIndex index_;
    std::atomic<quint64> indexRevision_{0}; // the table revision index_ shows
    // Something has read the index since the layer was made: additions then keep it up to date one
    // by one. Until then a run of additions (an import, a fill) leaves it to be built once, when it
    // is first read.
    std::atomic<bool> indexRead_{false};
    // Adds the row of R and keeps the index and extent up to date, or lets them lapse (see above).
    int addRow(const Record& R);
    Rectangle bounds_;
    bool boundsValid_ = false;

    struct ColumnIndex {
        int Column = -1;
        quint64 Revision = 0;
        bool Usable = false;
        QHash<QString, std::vector<int>> Keys;
    };
    std::vector<ColumnIndex> columnIndexes_;

    engine::Selection selection_;
    QPointer<engine::Map> map_;
    quint64 serial_;
};

// Many writes to one layer's table in a row, such as a column filled over every object: the
// table's files are brought up to date once, by Commit, instead of after every row. Commit throws
// MapEngineError when that write fails; a batch left without Commit (an exception on the way)
// still writes what was changed, quietly, so that the files never lag behind the rows shown.
class LayerWriteBatch {
public:
    explicit LayerWriteBatch(const Layer& layer);
    ~LayerWriteBatch();
    void Commit();
    LayerWriteBatch(const LayerWriteBatch&) = delete;
    LayerWriteBatch& operator=(const LayerWriteBatch&) = delete;

private:
    std::shared_ptr<TableStorage> storage_;
};

} // namespace engine
