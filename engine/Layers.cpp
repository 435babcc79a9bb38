/*
 * Keeps a map's ordered list of layers and builds the layers put into it. Add picks an opener by
 * the LayerInfo type; the opener returns a layer not yet in the list, insert ties it to the map
 * and the list, and afterAdd then applies the remaining options. CreateLayer and AddUserDrawLayer
 * go straight to insert, so those options play no part there. Positions count from 1 outside and
 * become list indexes inside. Removal undoes the links in turn: datasets, list entry, then the
 * layer's map pointer. map_ may be null, and work on the map is then skipped.
 */
#include "engine/Layers.h"

#include "engine/Map.h"
#include "engine/MapEngineError.h"
#include "engine/RowValues.h"
#include "engine/storage/MapInfoTable.h"
#include "engine/storage/MemoryTable.h"
#include "engine/storage/RasterImage.h"
#include "engine/storage/RemoteTable.h"

#include <QFileInfo>

namespace engine {

Layers::~Layers()
{
    // Layers are held by shared pointers and can outlive this list, so they drop their pointer to
    // the map here.
    for (const auto& l : items_)
        l->SetMap(nullptr);
}

Layer& Layers::Item(int index) const
{
    return *ItemPtr(index);
}

std::shared_ptr<Layer> Layers::ItemPtr(int index) const
{
    // On an empty list every index throws. Item, Move and Remove rely on this check before they
    // touch items_.
    if (index < 1 || index > Count())
        throw MapEngineError(QStringLiteral("Номер слоя %1 вне диапазона 1..%2").arg(index).arg(Count()));
    return items_[index - 1];
}

Layer& Layers::Item(const QString& name) const
{
    Layer* l = Find(name);
    if (!l)
        throw MapEngineError(QStringLiteral("Слой «%1» не найден").arg(name));
    return *l;
}

Layer* Layers::Find(const QString& name, bool caseSensitive) const
{
    // Names are not kept unique here: the search runs from the top and the first match wins.
    for (const auto& l : items_)
        if (l->Name().compare(name, caseSensitive ? Qt::CaseSensitive : Qt::CaseInsensitive) == 0)
            return l.get();
    return nullptr;
}

int Layers::IndexOf(const Layer* layer) const
{
    // Compares addresses, not names. 0 can stand for absent because positions start at 1.
    for (int i = 0; i < items_.size(); ++i)
        if (items_[i].get() == layer)
            return i + 1;
    return 0;
}

Layer& Layers::insert(std::shared_ptr<Layer> layer, int position)
{
    // Positions out of range are pulled in, not refused: with 3 layers, 0 becomes 1 (index 0, the
    // top) and 9 becomes 4 (index 3, appended at the bottom).
    const int at = std::clamp(position, 1, Count() + 1);
    // The layer gets its map before it joins the list, so the Refresh below finds it connected.
    layer->SetMap(map_);
    items_.insert(at - 1, layer);
    if (map_)
        map_->Refresh();
    return *layer;
}

Layer& Layers::Add(const QString& fileSpec, int position)
{
    // The suffix alone decides, in either case of letters: "roads.SHP" is added as a Shapefile,
    // another suffix or none as a Table.
    LayerInfo info(QFileInfo(fileSpec).suffix().compare(QLatin1String("shp"), Qt::CaseInsensitive) == 0
                       ? LayerInfo::Shapefile
                       : LayerInfo::Table);
    info.AddParameter(QStringLiteral("FileSpec"), fileSpec);
    return Add(info, position);
}

Layer& Layers::Add(const LayerInfo& info, int position)
{
    std::shared_ptr<Layer> layer;
    switch (info.Type()) {
    case LayerInfo::Table:
    case LayerInfo::Shapefile:
        layer = openTable(info);
        break;
    case LayerInfo::Server:
        layer = openRemote(info);
        break;
    case LayerInfo::Temporary:
        layer = openMemory(info);
        break;
    case LayerInfo::NewTable:
        layer = createTable(info);
        break;
    case LayerInfo::UserDrawn:
        layer = Layer::UserDraw(info.Text(QStringLiteral("Name")));
        break;
    default:
        // Thrown before insert, like a failure in an opener, so the list stays as it was.
        throw MapEngineError(QStringLiteral("Тип слоя %1 не поддерживается").arg(info.Type()));
    }
    Layer& l = insert(layer, position);
    afterAdd(l, info);
    return l;
}

// Runs once the layer is in the list. Without "Visible" the layer is shown; without
// "AutoCreateDataset", or without a map, no dataset is made.
void Layers::afterAdd(Layer& layer, const LayerInfo& info)
{
    layer.SetVisible(info.Flag(QStringLiteral("Visible"), true));
    if (map_ && info.Flag(QStringLiteral("AutoCreateDataset"), false)) {
        QString name = info.Text(QStringLiteral("DatasetName"));
        if (name.isEmpty())
            name = layer.Name();
        try {
            map_->Datasets().Add(6, layer, name);
        } catch (const MapEngineError&) {
            // A dataset of that name exists already: the layer keeps working without a second one.
        }
    }
}

namespace {
// Schema and values of the features' source layer for a memory copy.
struct SourceRows {
    QList<FieldDef> Columns;
    engine::CoordSys Cs;
    bool HasSource = false;
};

SourceRows sourceOf(const Features& fs)
{
    SourceRows s;
    std::shared_ptr<Layer> src = fs.SourceLayerPtr();
    // A collection without a source layer of its own falls back to the layer of its first feature.
    // If that gives none either, HasSource stays false and the caller uses its own defaults.
    if (!src && fs.Count() > 0)
        src = fs.Item(1).LayerPtr();
    if (src) {
        s.Columns = src->Columns();
        s.Cs = src->CoordSys();
        s.HasSource = true;
    }
    return s;
}
} // namespace

std::shared_ptr<Layer> Layers::openMemory(const LayerInfo& info)
{
    const QString storageType = info.Text(QStringLiteral("TableStorageType"));
    if (!storageType.isEmpty() && storageType.compare(QLatin1String("MemTable"), Qt::CaseInsensitive) != 0)
        throw MapEngineError(QStringLiteral("Неизвестный тип хранения таблицы «%1»").arg(storageType));
    const QString name = info.Text(QStringLiteral("Name"));
    const std::optional<Fields> fields = info.FieldsParam(QStringLiteral("Fields"));
    const std::optional<Features> features = info.FeaturesParam(QStringLiteral("Features"));
    std::optional<engine::CoordSys> cs = info.CoordSysParam(QStringLiteral("CoordSys"));

    SourceRows src;
    if (features)
        src = sourceOf(*features);
    QList<FieldDef> columns;
    if (fields)
        columns = fields->ColumnDefs();
    else if (src.HasSource)
        columns = src.Columns; // "Features" without "Fields": the source schema with its values
    // An explicit system wins, then the source layer's, then the map's numeric one; without a map
    // a default-built system is used.
    if (!cs)
        cs = src.HasSource ? src.Cs : (map_ ? map_->NumericCoordSys() : engine::CoordSys());

    auto table = std::make_shared<MemoryTable>(columns, *cs);
    if (features) {
        // Values by column name from the source rows (all of them when the schema is the source's).
        QList<int> fromColumn;
        // Finds the source column for each target column, or -1. With target columns Name, Pop and
        // source columns ID, NAME the list is 1, -1: Name is filled from the second source value
        // and Pop stays null.
        for (const FieldDef& c : columns) {
            int idx = -1;
            for (int i = 0; i < src.Columns.size(); ++i)
                if (src.Columns[i].Name.compare(c.Name, Qt::CaseInsensitive) == 0)
                    idx = i;
            fromColumn.append(idx);
        }
        for (const Feature& f : *features) {
            Record r;
            r.Geometry = f.Geometry();
            r.ObjectStyle = f.Style();
            QList<QVariant> srcValues;
            // Values are read only while the feature is still present in its layer. Otherwise
            // srcValues stays empty, the size check below fails, and the row keeps its geometry
            // and style with null values.
            if (f.IsStored() && f.Layer() && f.Layer()->HasFeature(f.FeatureKey()))
                srcValues = f.Layer()->RowData(f.FeatureKey());
            for (int i = 0; i < columns.size(); ++i) {
                const int from = fromColumn[i];
                r.Values.append(from >= 0 && from < srcValues.size()
                                    ? Field::Convert(srcValues[from], columns[i])
                                    : QVariant());
            }
            table->AddRow(r);
        }
    }
    return Layer::ForTable(name, OpenTable::Own(table));
}

Layer& Layers::CreateLayer(const QString& name, const QString& fileSpec, int position)
{
    Q_UNUSED(fileSpec); // a temporary layer: nothing is written to a file
    auto table =
        std::make_shared<MemoryTable>(QList<FieldDef>(), map_ ? map_->NumericCoordSys() : engine::CoordSys());
    return insert(Layer::ForTable(name, OpenTable::Own(table)), position);
}

Layer& Layers::AddUserDrawLayer(const QString& name, int position)
{
    return insert(Layer::UserDraw(name), position);
}

void Layers::Move(int from, int to)
{
    // Called for its range check alone: a bad source index throws, while the target is clamped. It
    // also proves the list is not empty, which std::clamp needs for a valid 1..Count range. With 4
    // layers, Move(2, 9) takes index 1 to index 3.
    ItemPtr(from);
    const int target = std::clamp(to, 1, Count());
    items_.move(from - 1, target - 1);
    if (map_)
        map_->Refresh();
}

void Layers::Remove(int index)
{
    // This shared pointer keeps the layer alive after removeAt, as the steps below still use it.
    std::shared_ptr<Layer> l = ItemPtr(index);
    // Datasets of the layer go first, while it is still in the list and attached to the map.
    if (map_)
        map_->Datasets().RemoveForLayer(l.get());
    items_.removeAt(index - 1);
    // Counted before the layer is detached but announced afterwards, so listeners already see the
    // list without it. The signal carries null because the layer no longer belongs to the map.
    const bool hadSelection = l->Selection().Count() > 0;
    l->SetMap(nullptr);
    if (map_) {
        if (hadSelection)
            emit map_->SelectionChanged(nullptr);
        map_->Refresh();
    }
}

void Layers::Remove(const QString& name)
{
    Layer* l = Find(name);
    if (!l)
        throw MapEngineError(QStringLiteral("Слой «%1» не найден").arg(name));
    Remove(IndexOf(l));
}

void Layers::RemoveAll()
{
    // Works from the bottom up through Remove, so each layer gets the same dataset and selection
    // handling.
    while (!items_.isEmpty())
        Remove(Count());
}

void Layers::ClearSelection()
{
    for (const auto& l : items_)
        if (l->Selection().Count() > 0)
            l->Selection().ClearSelection();
}

Rectangle Layers::Bounds() const
{
    bool any = false;
    Rectangle r;
    for (const auto& l : items_) {
        // A raster layer always counts. A layer with neither raster nor table, or with an empty
        // table, has no extent to add.
        if (!l->RasterSource() && (!l->Table() || l->FeatureCount() == 0))
            continue;
        const Rectangle b = l->Bounds();
        // The first box is taken as it is, so the default-built r never enters the union.
        r = any ? r.United(b) : b;
        any = true;
    }
    if (!any)
        throw MapEngineError(QStringLiteral("На карте нет объектов"));
    return r;
}

} // namespace engine

namespace engine {

std::shared_ptr<Layer> Layers::openTable(const LayerInfo& info)
{
    // Slashes replace backslashes so that QFileInfo splits Windows-style paths on every platform.
    const QString path = info.Text(QStringLiteral("FileSpec")).replace(QLatin1Char('\\'), QLatin1Char('/'));
    if (path.trimmed().isEmpty())
        throw MapEngineError(QStringLiteral("Не указан файл таблицы"));
    QString name = info.Text(QStringLiteral("Name"));
    // Only the last suffix is cut: "roads.2.tab" gives the name "roads.2".
    if (name.isEmpty())
        name = QFileInfo(path).completeBaseName();
    // Either the type or the suffix is enough. It is settled before the raster test, so a
    // shapefile is never tried as an image.
    const bool shape = info.Type() == LayerInfo::Shapefile ||
                       QFileInfo(path).suffix().compare(QLatin1String("shp"), Qt::CaseInsensitive) == 0;
    if (!shape && RasterImage::IsRasterFile(path)) {
        // A raster table or an image placed by itself; an image without a system of its own
        // takes the map's numeric one.
        if (QFileInfo(path).suffix().compare(QLatin1String("tab"), Qt::CaseInsensitive) == 0)
            return Layer::ForRaster(name, RasterImage::OpenTable(path));
        return Layer::ForRaster(
            name, RasterImage::OpenImage(path, map_ ? map_->NumericCoordSys() : engine::CoordSys()));
    }
    std::optional<engine::CoordSys> cs;
    // The "CoordSys" parameter is read for shapefiles only; it has no effect on other tables.
    if (shape)
        cs = info.CoordSysParam(QStringLiteral("CoordSys"));
    auto table = OpenTable::ForFile(path, [&]() -> std::shared_ptr<TableStorage> {
        if (shape)
            return MapInfoTable::OpenShapefile(path, cs);
        const QFileInfo fi(path);
        // Both the file and its folder must be writable, otherwise the table is opened with
        // writable false.
        const bool writable = fi.isWritable() && QFileInfo(fi.absolutePath()).isWritable();
        return MapInfoTable::Open(path, writable);
    });
    return Layer::ForTable(name, table);
}

std::shared_ptr<Layer> Layers::createTable(const LayerInfo& info)
{
    const QString path = info.Text(QStringLiteral("FileSpec")).replace(QLatin1Char('\\'), QLatin1Char('/'));
    if (path.trimmed().isEmpty())
        throw MapEngineError(QStringLiteral("Не указан файл новой таблицы"));
    if (QFileInfo::exists(path) && !info.Flag(QStringLiteral("OverwriteFile"), false))
        throw MapEngineError(QStringLiteral("Таблица «%1» уже существует").arg(path));
    // Comes before Create touches the path: a table in use is refused even when "OverwriteFile" is
    // set.
    if (OpenTable::IsOpen(path))
        throw MapEngineError(QStringLiteral("Таблица «%1» открыта и не может быть заменена").arg(path));
    QString name = info.Text(QStringLiteral("Name"));
    if (name.isEmpty())
        name = QFileInfo(path).completeBaseName();
    const std::optional<Fields> fields = info.FieldsParam(QStringLiteral("Fields"));
    const std::optional<Features> features = info.FeaturesParam(QStringLiteral("Features"));
    std::optional<engine::CoordSys> cs = info.CoordSysParam(QStringLiteral("CoordSys"));
    if (!cs && features)
        if (auto src = features->SourceLayerPtr())
            cs = src->CoordSys();
    if (!cs)
        cs = map_ ? map_->NumericCoordSys() : engine::CoordSys();

    std::shared_ptr<MapInfoTable> created =
        MapInfoTable::Create(path, fields ? fields->ColumnDefs() : QList<FieldDef>(), *cs);
    // The callback hands over the storage just created instead of opening the file a second time.
    auto table = OpenTable::ForFile(path, [&]() -> std::shared_ptr<TableStorage> { return created; });
    std::shared_ptr<Layer> layer = Layer::ForTable(name, table);
    if (features) {
        // The objects are in the map's numeric system, as for AddFeature.
        layer->SetMap(map_);
        created->ReserveRows(features->Count());
        created->BeginBatch();
        try {
            layer->AddFeatures(*features); // the schema is "Fields": no values
        } catch (...) {
            // The batch must be closed on failure too, so it is ended here before the exception
            // goes on to the caller.
            created->EndBatch();
            throw;
        }
        created->EndBatch();
    }
    return layer;
}

std::shared_ptr<Layer> Layers::openRemote(const LayerInfo& info)
{
    const QString toolkit = info.Text(QStringLiteral("TOOLKIT"));
    const QString connect = info.Text(QStringLiteral("CONNECTSTRING"));
    const QString query = info.Text(QStringLiteral("QUERY"));
    // Every map showing the same table shares one storage; "CACHE" and "MBRSEARCH" need nothing:
    // the rows are always kept in memory and searched through the layer's spatial index.
    auto table = OpenTable::ForKey(
        RemoteTable::ShareKey(toolkit, connect, query),
        [&]() -> std::shared_ptr<TableStorage> { return RemoteTable::Open(toolkit, connect, query); });
    QString name = info.Text(QStringLiteral("NAME"));
    // Without a "NAME" the layer is called after the table found in the query; if none is found,
    // the fixed word below is used.
    if (name.isEmpty())
        if (const auto ref = RemoteSource::TableOfQuery(query))
            name = ref->Table;
    if (name.isEmpty())
        name = QStringLiteral("Запрос");
    return Layer::ForTable(name, table);
}

} // namespace engine
