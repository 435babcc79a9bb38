/*
 * Holds the program's own state for one map layer beside the engine layer it wraps, and decides
 * from that state which commands may use the layer. The constructor takes type, name and file from
 * the engine layer once; after that the record's fields are plain copies. Name ties the two sides
 * together: GetDataset searches by it, and RecordCount and GetFieldNames build on GetDataset. The
 * predicates accept a null record and reject it, so they can filter a list directly. The caption
 * and sidecar routines write their output arguments only for codes they know, so callers set a
 * default first.
 */
#include "core/layers/MapXLayer.h"

#include "core/base/Files.h"
#include "core/base/IniFiles.h"
#include "core/layers/LayerLookup.h"
#include "core/tables/SharedTable.h"
#include "core/tables/TableFiles.h"
#include "engine/Dataset.h"
#include "engine/Datasets.h"
#include "engine/Layer.h"
#include "engine/Layers.h"
#include "engine/Map.h"

#include <QDateTime>
#include <QFileInfo>
#include <exception>

namespace {

const QString CadastreName = QStringLiteral("cadastre");
const QString CatalogueSuffix = QStringLiteral("_cdb");

// Passes normal and seamless layers; raster (2) and unknown (5) fail.
bool IsTableType(int Type)
{
    return Type == 0 || Type == 4;
}

bool HasDatasets(const TMapXLayer& R)
{
    return R.Layer && !R.Layer->Datasets().isEmpty();
}

} // namespace

TMapXLayer::TMapXLayer(std::shared_ptr<engine::Layer> L) : Layer(std::move(L))
{
    // L has been moved from by now, so the body must use the member.
    if (Layer) {
        LayerType = Layer->Type();
        Name = Layer->Name();
        FileName = Layer->FileSpec();
    }
}

engine::Dataset* TMapXLayer::GetDataset() const
{
    if (!Layer)
        return nullptr;
    // Searched anew on each call and not stored, so a dataset removed in the meantime gives
    // nullptr here and not a dangling pointer.
    for (engine::Dataset* d : Layer->Datasets())
        if (d && d->Name().compare(Name, Qt::CaseInsensitive) == 0)
            return d;
    return nullptr;
}

bool TMapXLayer::IsReadOnly() const
{
    return IsCadastre() ? RequestedReadOnly : ReadOnly;
}

bool TMapXLayer::IsCadastre() const
{
    return Name.compare(CadastreName, Qt::CaseInsensitive) == 0;
}

QString TMapXLayer::GetLowerName() const
{
    return Name.toLower();
}

QString TMapXLayer::CatalogueTableName() const
{
    if (IsCatalogue)
        return Name.toLower();
    if (IsWorkSet)
        return Name.toLower() + CatalogueSuffix;
    return QString();
}

QString TMapXLayer::WorkTableName() const
{
    // Cuts four characters, the length of "_cdb", without testing that they are that suffix. The
    // lower bound of 0 matters because QString::left returns the whole string for a negative
    // count: the name "abc" gives an empty text, not "abc".
    if (IsCatalogue)
        return Name.left(qMax<qsizetype>(0, Name.size() - 4)).toLower();
    if (IsWorkSet)
        return Name.toLower();
    return QString();
}

void TMapXLayer::SetEditable(bool Value)
{
    // The flag is kept even without an engine layer, so GetEditable still reports it.
    Editable = Value;
    if (Layer)
        Layer->SetEditable(Value);
}

int TMapXLayer::RecordCount() const
{
    if (!Layer)
        return 0;
    // A server layer is counted through the engine layer itself, so it needs no dataset of the
    // same name.
    if (IsServer)
        return Layer->FeatureCount();
    const engine::Dataset* d = GetDataset();
    return d ? d->RowCount() : 0;
}

QStringList TMapXLayer::GetFieldNames() const
{
    QStringList names;
    const engine::Dataset* d = GetDataset();
    if (!d)
        return names;
    try {
        for (const engine::Field& f : d->Fields())
            names << f.Name();
    } catch (const std::exception&) {
        // The names read so far are the answer.
    }
    return names;
}

void TMapXLayer::SaveFileAges()
{
    // Without a working copy there is no pair of files to compare, and the ages keep their former
    // values.
    if (IsServer || WorkFile.isEmpty())
        return;
    SourceMapAge = SharedTable(DecodeFileName(FileName)).MapFingerprint();
    const SharedTable::WorkCopyFingerprints work = SharedTable::WorkCopyFingerprintsOf(WorkFile);
    WorkMapAge = work.Map;
    WorkDatAge = work.Dat;
}

bool IsAssigned(const TMapXLayer* Record)
{
    return Record != nullptr;
}

bool IsNotCosmeticLayer(const TMapXLayer* Record)
{
    // Compared with exact case, unlike the test in IsCadastre.
    return Record && Record->Name != CosmeticLayerName;
}

bool IsWritableVisibleLayer(const TMapXLayer* Record)
{
    // The test of the Layer pointer has to stand before the call of Visible, since a record may
    // exist without an engine layer.
    return Record && IsTableType(Record->LayerType) && !Record->ReadOnly && Record->Layer &&
           Record->Layer->Visible();
}

bool IsSelectableVisibleLayer(const TMapXLayer* Record)
{
    return Record && IsTableType(Record->LayerType) && Record->Layer && Record->Layer->Visible() &&
           Record->Layer->Selectable();
}

bool IsLayerModified(const TMapXLayer* Record)
{
    return Record && Record->Modified;
}

bool IsQueryLayer(const TMapXLayer* Record)
{
    return Record && !Record->Query.isEmpty();
}

bool IsObjProcessLayerName(const QString& Name)
{
    return Name == ObjProcessAnaliticLayerName || Name == ObjProcessCutLayerName ||
           Name == ObjProcessCreateLayerName;
}

bool IsLayerOnMap(const TMapXLayer* Record, const engine::Map& Map)
{
    if (!Record)
        return false;
    for (const auto& l : Map.Layers())
        if (l->Name() == Record->Name)
            return true;
    return false;
}

bool MapHasRasterLayer(const engine::Map& Map, const TMapXLayerList& Layers)
{
    for (const auto& l : Map.Layers()) {
        // The type is taken from the record, not from the engine layer, so a map layer that has no
        // record is passed over.
        const TMapXLayer* r = FindLayerByName(Layers, l->Name());
        if (r && r->LayerType == 2)
            return true;
    }
    return false;
}

int FindGeocontainerLayer(const TMapXLayer* Record, const engine::Map& Map)
{
    if (!Record || Record->LayerType != 2)
        return -1;
    const QString wanted = QStringLiteral("GEOCONTAINER: ") + Record->Name;
    int index = 0;
    for (const auto& l : Map.Layers()) {
        // Counted up before the comparison, which makes the result 1-based: a match on the first
        // layer returns 1.
        ++index;
        if (l->Name() == wanted)
            return index;
    }
    return -1;
}

// Each kind combines the exclusions worked out at the top. Cosmetic and scratch layers are not
// barred everywhere: kinds 2, 3, 5 and 7 admit a cosmetic layer of a table type, kind 9 admits
// scratch layers, and kind 10 looks only at type and datasets. An engine exception during the test
// counts as not fitting.
bool LayerFitsKind(const TMapXLayer* Record, int Kind)
{
    if (!Record)
        return false;
    const TMapXLayer& r = *Record;
    const bool scratch = IsObjProcessLayerName(r.Name);
    const bool cosmetic = r.Name == CosmeticLayerName;
    const bool table = IsTableType(r.LayerType);
    try {
        switch (Kind) {
        case 1:
        case 4:
        case 6:
            return !cosmetic && !scratch;
        case 2:
            return !scratch && table && !r.ReadOnly;
        case 3:
            return !scratch && table && r.Layer && r.Layer->Visible();
        case 5:
        case 7:
            return !scratch && table;
        case 8:
            return !scratch && !cosmetic && r.LayerType == 0 && HasDatasets(r);
        case 9:
            return !cosmetic && !r.IsWorkSet && r.Query.isEmpty();
        case 10:
            return r.LayerType == 2 || (r.LayerType == 0 && HasDatasets(r));
        default:
            return true;
        }
    } catch (const std::exception&) {
        return false;
    }
}

void LayerTypeCaption(int Type, QString& Text)
{
    switch (Type) {
    case 0:
        Text = QStringLiteral("Обычная");
        break;
    case 2:
        Text = QStringLiteral("Растр");
        break;
    case 4:
        Text = QStringLiteral("Сшитая");
        break;
    case 5:
        Text = QStringLiteral("Неизвестно");
        break;
    default:
        break;
    }
}

void ObjectKindCaption(int Kind, QString& Text)
{
    // Casting an unlisted number is well defined because the enum has int as its fixed underlying
    // type; such a value matches no case and Text stays as it was.
    switch (static_cast<TObjectKind>(Kind)) {
    case TObjectKind::All:
        Text = QStringLiteral("Все");
        break;
    case TObjectKind::Symbol:
        Text = QStringLiteral("Символ");
        break;
    case TObjectKind::Line:
        Text = QStringLiteral("Линия");
        break;
    case TObjectKind::Polygon:
        Text = QStringLiteral("Многоугольник");
        break;
    case TObjectKind::Text:
        Text = QStringLiteral("Текст");
        break;
    case TObjectKind::LineOrPolygon:
        Text = QStringLiteral("Линия, многоугольник");
        break;
    }
}

bool ReadTableProperties(const QString& TableFile, bool& ReadOnly, int& PreferredKind)
{
    const QString sidecar = FindTableFile(DecodeFileName(TableFile), QStringLiteral(".aaa"));
    if (!FileExistsQuiet(sidecar))
        return false;
    const QString section = QStringLiteral("PROPERTY");
    const QString ro = IniReadString(sidecar, section, QStringLiteral("TableReadOnly"), QString()).trimmed();
    bool ok = false;
    // A missing entry arrives as empty text and fails to convert, so ReadOnly keeps the caller's
    // value. "-1" converts and is non-zero, hence true; "yes" does not convert and changes
    // nothing.
    const int roValue = ro.toInt(&ok);
    if (ok)
        ReadOnly = roValue != 0;
    const QString kind =
        IniReadString(sidecar, section, QStringLiteral("TablePreferObj"), QString()).trimmed();
    // toInt sets ok afresh, so a bad TableReadOnly does not stop this value from being used.
    const int kindValue = kind.toInt(&ok);
    // Numbers outside the known kinds, such as 7, are dropped here and the result is still true,
    // because it only tells that the sidecar exists.
    if (ok && (kindValue == 0 || kindValue == 1 || kindValue == 2 || kindValue == 3 || kindValue == 4 ||
               kindValue == 10))
        PreferredKind = kindValue;
    return true;
}
