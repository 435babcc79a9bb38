// The program's record of one layer of a map window: the engine layer, the shared table file and
// its private working copy, file ages, cadastral role and the flags that workspaces store; with the
// predicates that decide which layers a command may use and the display names of layer kinds.
#pragma once

#include <QList>
#include <QString>
#include <QStringList>
#include <memory>

namespace engine {
class Dataset;
class Layer;
class Map;
} // namespace engine

class TFormMainMap;

// Name of the map's cosmetic layer and of the scratch layers of the object-processing operations.
inline const QString CosmeticLayerName = QStringLiteral("Косметический слой");
inline const QString ObjProcessAnaliticLayerName = QStringLiteral("(ObjProcessAnaliticLayer)");
inline const QString ObjProcessCutLayerName = QStringLiteral("(ObjProcessCutLayer)");
inline const QString ObjProcessCreateLayerName = QStringLiteral("(ObjProcessCreateLayer)");

// The kinds of objects a layer admits (TMapXLayer::PreferredKind, the sidecar's TablePreferObj).
// The field stays an int: a sidecar may hold any number, and an unknown one admits nothing.
enum class TObjectKind : int { All = 0, Symbol = 1, Line = 2, Polygon = 3, Text = 4, LineOrPolygon = 10 };

class TMapXLayer {
public:
    // Keeps the layer and reads its type, name and file; every flag false, texts empty, ages 0.
    explicit TMapXLayer(std::shared_ptr<engine::Layer> Layer = nullptr);

    std::shared_ptr<engine::Layer> Layer;
    engine::Map* Map = nullptr;   // not owned
    TFormMainMap* Form = nullptr; // not owned
    int LayerType = 0;            // 0 normal, 2 raster, 4 seamless, 5 unknown
    QString Name;                 // the key by which records are found (case-insensitive)
    QString FileName;             // the shared table as the user opened it
    bool ReadOnly = false;
    bool Modified = false;
    QString WorkFile; // private working copy; empty when opened in place
    bool ForceReload = false;
    bool IsServer = false;
    int PreferredKind = 0; // a TObjectKind
    double SourceMapAge = 0;
    double WorkMapAge = 0;
    double WorkDatAge = 0;
    bool IsCatalogue = false;
    bool IsWorkSet = false;
    bool RequestedReadOnly = false; // only for "cadastre"
    bool Hidden = false;
    QString Query;
    QString OriginalFile;
    bool Temporary = false;
    bool Editable = false;

    // The first dataset of the layer whose name equals Name (any case); nullptr when none.
    engine::Dataset* GetDataset() const;
    // RequestedReadOnly for "cadastre", ReadOnly for every other layer.
    bool IsReadOnly() const;
    bool IsCadastre() const;
    QString GetLowerName() const;
    // "dilanka_cdb" for the catalogue layer "dilanka_cdb" and for the working-set layer "dilanka".
    QString CatalogueTableName() const;
    // "dilanka" for the catalogue layer "dilanka_cdb" and for the working-set layer "dilanka".
    QString WorkTableName() const;
    bool GetEditable() const { return Editable; }
    // Stores the flag and mirrors it into the engine layer.
    void SetEditable(bool Value);
    // Features of a server layer, else the row count of its dataset (0 without one).
    int RecordCount() const;
    // Field names of the layer's dataset in order (empty without one).
    QStringList GetFieldNames() const;
    // File ages of the shared table's .map and of the working copy's .map and .dat (msecs since
    // the epoch, -1 for a missing file); only for a layer with a working copy that is not remote.
    void SaveFileAges();
};

using TMapXLayerList = QList<TMapXLayer*>;

bool IsAssigned(const TMapXLayer* Record);
bool IsNotCosmeticLayer(const TMapXLayer* Record);
bool IsWritableVisibleLayer(const TMapXLayer* Record);
bool IsSelectableVisibleLayer(const TMapXLayer* Record);
bool IsLayerModified(const TMapXLayer* Record);
bool IsQueryLayer(const TMapXLayer* Record);
bool IsObjProcessLayerName(const QString& Name);
// Some layer of the map bears exactly (case-sensitive) the record's name.
bool IsLayerOnMap(const TMapXLayer* Record, const engine::Map& Map);
// Some layer of the map has a record in Layers (by name) of type raster.
bool MapHasRasterLayer(const engine::Map& Map, const TMapXLayerList& Layers);
// 1-based position of "GEOCONTAINER: " + Name for a raster record; -1 otherwise.
int FindGeocontainerLayer(const TMapXLayer* Record, const engine::Map& Map);
// The filter of layers by purpose, kinds 1 to 10; an unlisted kind is True, nil False.
bool LayerFitsKind(const TMapXLayer* Record, int Kind);

// 0 "Обычная", 2 "Растр", 4 "Сшитая", 5 "Неизвестно"; other codes leave Text.
void LayerTypeCaption(int Type, QString& Text);
// 0 "Все", 1 "Символ", 2 "Линия", 3 "Многоугольник", 4 "Текст", 10 "Линия, многоугольник".
void ObjectKindCaption(int Kind, QString& Text);

// The sidecar ".aaa" of a table (same name, section PROPERTY): TableReadOnly ("1" or "-1" is true)
// and TablePreferObj (a kind of ObjectKindCaption). Values that are missing or do not convert leave
// the arguments as they are. False when there is no sidecar.
bool ReadTableProperties(const QString& TableFile, bool& ReadOnly, int& PreferredKind);
