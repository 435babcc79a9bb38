#include "exchange/oldproject/OldProjectImport.h"

#include "cadastre/CadastreSettings.h"
#include "cadastre/CatalogueMeasures.h"
#include "cadastre/CatalogueQueries.h"
#include "cadastre/CatalogueRowKeeper.h"
#include "cadastre/NumberedPoints.h"
#include "cadastre/ObjectCounter.h"
#include "cadastre/PlotAnnotations.h"
#include "cadastre_tools/AdjoinerRecord.h"
#include "core/base/Files.h"
#include "core/base/Strings.h"
#include "core/geometry/CoordRounding.h"
#include "core/geometry/FeatureGeometry.h"
#include "core/geometry/FeatureSnapshots.h"
#include "core/geometry/MathOp.h"
#include "core/layers/MapLayersHost.h"
#include "core/layers/WorkLayers.h"
#include "core/tables/ObjectCounterLock.h"
#include "documents/WorkspaceFormat.h"
#include "engine/Dataset.h"
#include "engine/Feature.h"
#include "engine/FeatureFactory.h"
#include "engine/Features.h"
#include "engine/Layer.h"
#include "engine/LayerInfo.h"
#include "engine/Layers.h"
#include "engine/Map.h"
#include "engine/MapEngineError.h"
#include "engine/Parts.h"
#include "engine/Points.h"
#include "engine/RowValues.h"
#include "engine/condition/Variables.h"
#include "engine/coords/Units.h"
#include "engine/geometry/Rectangle.h"

#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QSet>
#include <algorithm>
#include <map>
#include <memory>
#include <optional>
#include <vector>

namespace {

const QString IndexAlias = QStringLiteral("регионы_oid");
const QString AdjoinerAlias = QStringLiteral("смежники_pxy");
const QString PointAlias = QStringLiteral("точки_pxy");
// What the catalogue rows take for an empty code: one blank, never an empty text.
const QString Blank = QStringLiteral(" ");
const QString ErrorJoint = QStringLiteral("\rОшибка: ");
// Conditions of many terms are searched in slices of this many terms (a condition's depth is limited).
constexpr int TermsPerSearch = 200;
// Numbers are reserved from the counter at most this many at a time.
constexpr int NumbersPerBlock = 256;

QString Quoted(const QString& S)
{
    return QLatin1Char('"') + S + QLatin1Char('"');
}

QString Reason(const std::exception& e)
{
    return QString::fromUtf8(e.what());
}

// A failure of one stage; its text is the reason of the stage's report entry.
using StageFailure = engine::MapEngineError;

// The run ends here (its entry is made); the catalogue is put back and the old tables detached.
struct RunEnds {};

// The integer an old table keeps as text; a text that is no integer fails the row.
int IntegerValue(const QString& Text)
{
    const QString t = Text.trimmed();
    if (!IsIntegerText(t))
        throw StageFailure(Quoted(Text) + QStringLiteral(" не является целым числом."));
    bool ok = false;
    const int value = t.toInt(&ok);
    if (!ok)
        throw StageFailure(Quoted(Text) + QStringLiteral(" не является целым числом."));
    return value;
}

// The catalogue table of an object kind (obj_hierarch); "" for a kind that is not transferred.
QString KindTable(int Kind)
{
    switch (Kind) {
    case 0:
        return QStringLiteral("ugodie_cdb");
    case 1:
        return QStringLiteral("dilanka_cdb");
    case 2:
        return QStringLiteral("kvartal_cdb");
    case 10:
    case 20:
        return QStringLiteral("ogranichenie_cdb");
    default:
        return QString();
    }
}

QString OrBlank(const QString& Text)
{
    return Text.isEmpty() ? Blank : Text;
}

// A number as the old tables write coordinates ("12,5" read as "12.5"); a text that is no number
// fails the row.
double NumberValue(const QString& Text)
{
    bool ok = false;
    const double value = QString(Text).trimmed().replace(QLatin1Char(','), QLatin1Char('.')).toDouble(&ok);
    if (!ok)
        throw StageFailure(Quoted(Text) + QStringLiteral(" не является числом."));
    return value;
}

// The vertex texts of a point as pt_x and pt_y keep them.
QString VertexKey(double X, double Y)
{
    return NumberedPointCoordText(X) + QLatin1Char('|') + NumberedPointCoordText(Y);
}

// "j_m" of the first vertex of Object whose texts are X and Y; "" when none is.
QString NodeKey(const engine::Feature& Object, const QString& X, const QString& Y)
{
    const engine::Parts& parts = Object.Parts();
    for (int j = 1; j <= parts.Count(); ++j) {
        const engine::Points& points = parts.Item(j);
        for (int m = 1; m <= points.Count(); ++m) {
            const engine::Point p = points.Item(m);
            if (NumberedPointCoordText(p.X) == X && NumberedPointCoordText(p.Y) == Y)
                return NumberedPointNode(j, m);
        }
    }
    return QString();
}

// The ring of a strip's copy: its first part reversed, without the closing vertex.
TDinArrayOfPoints StripRing(const engine::Feature& Copy)
{
    TDinArrayOfPoints ring;
    if (Copy.Parts().Count() < 1)
        return ring;
    const engine::Points& points = Copy.Parts().Item(1);
    for (int i = 1; i <= points.Count(); ++i) {
        TMapPoint p;
        p.X = points.Item(i).X;
        p.Y = points.Item(i).Y;
        ring.append(p);
    }
    if (ring.size() > 1 && TruncCoord(ring.first().X) == TruncCoord(ring.last().X) &&
        TruncCoord(ring.first().Y) == TruncCoord(ring.last().Y))
        ring.removeLast();
    std::reverse(ring.begin(), ring.end());
    return ring;
}

const QString ShortRing = QStringLiteral("Недостаточно узлов границы смежника.");

// A table of the old project attached for the run, with a record of its own (never one of the
// window's records: nothing is written to it).
struct OldTable {
    QString Alias;
    std::shared_ptr<engine::Layer> Layer;
    std::unique_ptr<TMapXLayer> Record;
    engine::Dataset* Dataset() const { return Record ? Record->GetDataset() : nullptr; }
};

// One row of the index table.
struct IndexRow {
    QString Table;
    int Row = 0;
    int ObjId = 0;
    int ParentId = 0;
    int Kind = 0;
    QString Code6zem;
    QString CodeCi;
};

class OldImportRun {
public:
    OldImportRun(MapLayersHost& Layers, const TOldImportQuestions& Questions)
        : Layers_(Layers), Map_(Layers.Map()), Questions_(Questions)
    {
    }
    QString Run(const QString& File);

private:
    void report(const QString& Entry);
    void failure(const QString& Operation, const QString& Why) { report(Operation + ErrorJoint + Why); }
    bool canNumber();
    bool readTables(const QString& File);
    bool attachTables();
    void detachTables();
    OldTable* attached(const QString& Alias);
    OldTable* requireTable(const QString& Alias);
    void transfer();
    QList<engine::Feature> searchIndex();
    void transferObject(int Ordinal, const engine::Feature& IndexFeature, int Left);
    IndexRow readIndexRow(const engine::Feature& IndexFeature) const;
    engine::Feature rowFeature(const QString& Alias, int Row);
    TMapXLayer& prepareTarget(const QString& Table);
    engine::Feature copyGraphic(const engine::Feature& Source, TMapXLayer& Target);
    engine::Feature copyArea(const engine::Feature& Source, TMapXLayer& Target, const QString& ZeroArea);
    int issueNumber(int Wanted);
    int numberCopy(const engine::Feature& Copy, int Left, const QString& Operation);
    void returnNumbers();
    QString mapped(const QString& OldKey) const { return Ids_.value(OldKey); }
    QList<engine::Feature> rowsOfTransferred(OldTable& Table, const QString& Field);
    void transferAdjoiners();
    void transferAdjoiner(int Ordinal, const engine::Feature& Row, QSet<int>& Done, int Left);
    const engine::Feature* findStrip(const QStringList& Xs, const QStringList& Ys);
    void transferNumbering();
    void transferPoints(int Ordinal, const engine::Feature& Row, QSet<int>& Done);
    void annotatePlots();
    void removeAnnotations();

    MapLayersHost& Layers_;
    engine::Map& Map_;
    const TOldImportQuestions& Questions_;
    QString Report_;
    QString Folder_;
    QList<MapInfoTableFile> Tables_;
    std::vector<std::unique_ptr<OldTable>> Attached_;
    OldTable* Index_ = nullptr;
    OldTable* Adjoiners_ = nullptr;
    OldTable* Points_ = nullptr;
    TMapXLayer* Strips_ = nullptr;
    TMapXLayer* Distances_ = nullptr;
    std::unique_ptr<CatalogueRowKeeper> Keeper_;
    // Old key (obj_id, or "s" + an adjoiner's id) to new number; the first one given stays.
    QHash<QString, QString> Ids_;
    QStringList Transferred_;
    QList<engine::Feature> NewPlots_;
    QStringList NewPlotIds_;
    // The strip table's regions and, by vertex texts, the regions holding each vertex (made once).
    QList<engine::Feature> StripRegions_;
    QHash<QString, QList<int>> StripsAtVertex_;
    QList<QSet<QString>> StripKeys_;
    // The old tables' rows grouped as the searches by one id find them.
    QHash<int, QList<engine::Feature>> AdjoinerPoints_;
    QHash<int, QList<engine::Feature>> PointsByObject_;
    QHash<int, engine::Feature> IndexById_;
    bool StripsRead_ = false;
    // The block of numbers reserved: the next one to give and the last.
    int NextNumber_ = 0;
    int BlockEnd_ = 0;
    // False once the catalogue was put back: nothing made is left to show.
    bool Kept_ = true;
};

void OldImportRun::report(const QString& Entry)
{
    if (!Report_.isEmpty())
        Report_ += QStringLiteral("\r\r");
    Report_ += Entry;
}

// The counter can issue numbers: the catalogue's layer "cadastre" is open for writing.
bool OldImportRun::canNumber()
{
    const QString operation = QStringLiteral("Операция: Импорт из Mapinfo");
    TMapXLayer* counter = Layers_.FindLayer(QStringLiteral("cadastre"));
    if (!counter || !counter->Layer) {
        failure(operation, QStringLiteral("Не загружен слой \"cadastre\""));
        return false;
    }
    if (counter->IsReadOnly()) {
        failure(operation, QStringLiteral("Слой \"cadastre\" открыт только для чтения."));
        return false;
    }
    return true;
}

// The table list of the workspace; false when the run ends (an entry made, or the user stopped).
bool OldImportRun::readTables(const QString& File)
{
    QFile f(File);
    if (!f.open(QIODevice::ReadOnly)) {
        failure(QStringLiteral("Операция: Открыть рабочий набор Mapinfo"),
                QStringLiteral("Ошибка открытия файла ") + Quoted(File) + QLatin1Char('.'));
        return false;
    }
    const QByteArray bytes = f.readAll();
    f.close();
    Folder_ = RemoveTrailingBackslash(QFileInfo(File).absolutePath());
    return ReadMapInfoTables(ReadWorkspaceLines(bytes), Folder_, Tables_, Questions_.Missing);
}

OldTable* OldImportRun::attached(const QString& Alias)
{
    for (const std::unique_ptr<OldTable>& t : Attached_)
        if (t->Alias.compare(Alias, Qt::CaseInsensitive) == 0)
            return t.get();
    return nullptr;
}

// Attaches every table hidden at position 1 under its alias; false when one fails (the run ends).
bool OldImportRun::attachTables()
{
    for (const MapInfoTableFile& table : std::as_const(Tables_)) {
        const QString operation = QStringLiteral("Операция: Добавление слоя ") + Quoted(table.Alias);
        // A layer of the window under this name stays where it is: the import never takes it away.
        if (TMapXLayer* own = Layers_.FindLayer(table.Alias); own && !attached(table.Alias)) {
            failure(operation, QStringLiteral("В окне уже открыт слой с этим именем."));
            return false;
        }
        if (OldTable* earlier = attached(table.Alias)) {
            // A second declaration of an alias replaces the first.
            MapRemoveLayer(Map_, earlier->Layer->Name());
            Attached_.erase(std::find_if(Attached_.begin(), Attached_.end(),
                                         [earlier](const auto& t) { return t.get() == earlier; }));
        } else {
            MapRemoveLayer(Map_, table.Alias);
        }
        try {
            engine::LayerInfo info(engine::LayerInfo::Table);
            info.AddParameter(QStringLiteral("FileSpec"), table.File);
            info.AddParameter(QStringLiteral("Name"), table.Alias);
            info.AddParameter(QStringLiteral("Visible"), QStringLiteral("0"));
            info.AddParameter(QStringLiteral("AutoCreateDataset"), QStringLiteral("1"));
            info.AddParameter(QStringLiteral("DatasetName"), table.Alias);
            engine::Layer& layer = Map_.Layers().Add(info, 1);
            auto t = std::make_unique<OldTable>();
            t->Alias = table.Alias;
            t->Layer = layer.shared_from_this();
            t->Record = std::make_unique<TMapXLayer>(t->Layer);
            // The engine names a layer of an empty alias after its file.
            t->Record->Name = layer.Name();
            t->Record->Map = &Map_;
            t->Record->ReadOnly = true;
            Attached_.push_back(std::move(t));
        } catch (const std::exception& e) {
            failure(operation, Reason(e));
            return false;
        }
    }
    return true;
}

void OldImportRun::detachTables()
{
    for (const std::unique_ptr<OldTable>& t : Attached_)
        MapRemoveLayer(Map_, t->Layer->Name());
    Attached_.clear();
    Index_ = Adjoiners_ = Points_ = nullptr;
    Strips_ = Distances_ = nullptr;
}

// The attached table Alias with its dataset; the run ends with its entry when there is none.
OldTable* OldImportRun::requireTable(const QString& Alias)
{
    OldTable* t = attached(Alias);
    if (!t || !t->Dataset()) {
        failure(QStringLiteral("Операция: Определение слоя ") + Quoted(Alias),
                QStringLiteral("В рабочем наборе слой не найден."));
        throw RunEnds();
    }
    return t;
}

// The rows of the index table that name an attached table, in stored order.
QList<engine::Feature> OldImportRun::searchIndex()
{
    std::map<int, engine::Feature> found;
    for (qsizetype at = 0; at < Tables_.size(); at += TermsPerSearch) {
        QString condition;
        engine::Variables values;
        for (qsizetype i = at; i < std::min<qsizetype>(Tables_.size(), at + TermsPerSearch); ++i) {
            const QString name = QStringLiteral("vm_old_alias_%1").arg(i - at + 1);
            values.AddValue(name, Tables_[i].Alias);
            condition += (condition.isEmpty() ? QString() : QStringLiteral(" OR ")) +
                         QStringLiteral("where_tabl=") + name;
        }
        for (const engine::Feature& f : Index_->Layer->Search(condition, values))
            found.emplace(f.FeatureKey(), f);
    }
    QList<engine::Feature> rows;
    rows.reserve(qsizetype(found.size()));
    for (const auto& [key, f] : found)
        rows.append(f);
    return rows;
}

IndexRow OldImportRun::readIndexRow(const engine::Feature& IndexFeature) const
{
    const engine::Dataset& d = *Index_->Dataset();
    IndexRow r;
    r.Table = d.Value(IndexFeature, QStringLiteral("where_tabl"));
    r.Row = IntegerValue(d.Value(IndexFeature, QStringLiteral("where_row")));
    r.ObjId = IntegerValue(d.Value(IndexFeature, QStringLiteral("obj_id")));
    r.ParentId = IntegerValue(d.Value(IndexFeature, QStringLiteral("parent_id")));
    r.Kind = IntegerValue(d.Value(IndexFeature, QStringLiteral("obj_hierarch")));
    r.Code6zem = d.Value(IndexFeature, QStringLiteral("code_6zem"));
    r.CodeCi = d.Value(IndexFeature, QStringLiteral("code_ci"));
    return r;
}

// The object of row Row (from 1) of the attached table Alias.
engine::Feature OldImportRun::rowFeature(const QString& Alias, int Row)
{
    OldTable* t = attached(Alias);
    if (!t || !t->Dataset())
        throw StageFailure(QStringLiteral("Слой ") + Quoted(Alias) + QStringLiteral(" не найден."));
    if (Row < 1 || t->Dataset()->RowCount() < Row)
        throw StageFailure(QStringLiteral("Запись ") + Quoted(QString::number(Row)) +
                           QStringLiteral(" в таблице ") + Quoted(Alias) + QStringLiteral(" не существует."));
    return t->Layer->GetFeatureByID(Row);
}

// The catalogue layer Table of the window, open for writing.
TMapXLayer& OldImportRun::prepareTarget(const QString& Table)
{
    TMapXLayer* target = Layers_.FindLayer(Table);
    if (!target || !target->Layer)
        throw StageFailure(QStringLiteral("Не загружен слой ") + Quoted(Table));
    if (target->IsReadOnly())
        throw StageFailure(QStringLiteral("Слой ") + Quoted(Table) +
                           QStringLiteral(" открыт только для чтения."));
    if (!target->GetDataset())
        throw StageFailure(QStringLiteral("Нет таблицы слоя ") + Quoted(Table));
    return *target;
}

// Source's geometry and style copied into Target through a snapshot; the copy is the keeper's.
engine::Feature OldImportRun::copyGraphic(const engine::Feature& Source, TMapXLayer& Target)
{
    TMapXFeatures snapshot;
    engine::Features one = Source.LayerPtr() ? Source.LayerPtr()->NoFeatures() : engine::Features();
    one.Add(Source);
    snapshot.ReadFeatures(one, nullptr);
    engine::Features made = Target.Layer->NoFeatures();
    if (snapshot.Count() > 0)
        snapshot.AddToLayer(Target, Map_, made);
    if (made.Count() == 0)
        throw StageFailure(
            QStringLiteral("Граф.объект не скопирован, возможно объект вне пределов диапазона координат"));
    const engine::Feature copy = made.Item(1);
    Keeper_->Adopt(copy);
    return copy;
}

// copyGraphic for an area object: a copy without area (out of the table's range, or not an area at
// all: ZeroArea says which) is taken off again and the stage fails.
engine::Feature OldImportRun::copyArea(const engine::Feature& Source, TMapXLayer& Target,
                                       const QString& ZeroArea)
{
    const engine::Feature copy = copyGraphic(Source, Target);
    if (FeatureArea(copy, Map_, engine::unit::SquareMeter) == 0) {
        Keeper_->Delete(copy);
        throw StageFailure(QStringLiteral("Площадь скопированного граф.объект =0, возможно объект вне "
                                          "пределов диапазона координат") +
                           ZeroArea);
    }
    return copy;
}

// A number for the copy just made. Without one the copy is taken off again, the entry made under
// Operation, and the run ends (the catalogue is put back by the run).
int OldImportRun::numberCopy(const engine::Feature& Copy, int Left, const QString& Operation)
{
    try {
        return issueNumber(Left);
    } catch (const std::exception& e) {
        try {
            Keeper_->Delete(Copy);
        } catch (const std::exception&) {
        }
        failure(Operation, Reason(e));
        throw RunEnds();
    }
}

// The next number of the catalogue's counter. Numbers are reserved in blocks of up to Wanted (the
// objects that may still need one) under the counter's lock and given out in order; the unused end of
// the last block goes back at the close. Throws with the reason when no block is had.
int OldImportRun::issueNumber(int Wanted)
{
    if (NextNumber_ > 0 && NextNumber_ <= BlockEnd_)
        return NextNumber_++;
    const int count = std::clamp(Wanted, 1, NumbersPerBlock);
    int first = 0;
    if (ReserveObjectNumbers(Layers_, count, first)) {
        NextNumber_ = first;
        BlockEnd_ = first + count - 1;
        return NextNumber_++;
    }
    // Tell a counter kept by a colleague from one that cannot be written.
    QString why = QStringLiteral("Счетчик объектов каталога не записан.");
    if (TMapXLayer* counter = Layers_.FindLayer(QStringLiteral("cadastre"))) {
        ObjectCounterLock probe(DecodeFileName(counter->FileName));
        const int wait = ObjectCounterLockWaitMs;
        ObjectCounterLockWaitMs = 0;
        if (!probe.Take())
            why = ObjectCounterBusyText();
        ObjectCounterLockWaitMs = wait;
    }
    throw StageFailure(why);
}

void OldImportRun::returnNumbers()
{
    if (NextNumber_ > 0 && NextNumber_ <= BlockEnd_)
        ReturnObjectNumbers(Layers_, NextNumber_, BlockEnd_);
    NextNumber_ = BlockEnd_ = 0;
}

void OldImportRun::transferObject(int Ordinal, const engine::Feature& IndexFeature, int Left)
{
    IndexRow row;
    try {
        row = readIndexRow(IndexFeature);
    } catch (const std::exception& e) {
        failure(QStringLiteral("Операция: Извлечение значения полей объекта № ") + QString::number(Ordinal),
                Reason(e));
        return;
    }
    const QString oldId = QString::number(row.ObjId);
    engine::Feature source;
    try {
        source = rowFeature(row.Table, row.Row);
    } catch (const std::exception& e) {
        failure(QStringLiteral("Операция: Извлечение графики (Запись ") + Quoted(QString::number(row.Row)) +
                    QStringLiteral(" в таблице ") + Quoted(row.Table) + QStringLiteral(") объекта с ID=") +
                    oldId,
                Reason(e));
        return;
    }
    TMapXLayer* target = nullptr;
    try {
        const QString table = KindTable(row.Kind);
        if (table.isEmpty())
            throw StageFailure(QStringLiteral("Неизвестный тип объекта ") +
                               Quoted(QString::number(row.Kind)) + QStringLiteral(" для записи ") +
                               Quoted(QString::number(row.Row)) + QStringLiteral(" в таблице ") +
                               Quoted(row.Table));
        target = &prepareTarget(table);
    } catch (const std::exception& e) {
        failure(QStringLiteral("Операция: Подготовка текущего каталога для копирования объекта с ID=") +
                    oldId,
                Reason(e));
        return;
    }
    const QString table = target->CatalogueTableName();
    engine::Feature copy;
    try {
        copy = copyArea(source, *target, QStringLiteral(" или является точкой/текстом"));
    } catch (const std::exception& e) {
        failure(QStringLiteral("Операция: Копирование графики объекта с ID=") + oldId, Reason(e));
        return;
    }
    const int number = numberCopy(copy, Left, QStringLiteral("Операция: Нумерация объекта с ID=") + oldId);
    const bool repeated = Ids_.contains(oldId);
    if (!repeated)
        Ids_.insert(oldId, QString::number(number));
    Transferred_ << oldId;
    if (table == QStringLiteral("dilanka_cdb"))
        NewPlots_ << copy;
    const QString operation = QStringLiteral("Операция: Обновление полей объекта с ID=") + oldId;
    try {
        engine::RowValues values = target->GetDataset()->RowValues(copy);
        auto set = [&values](const char* Field, const QString& Value) {
            values.Item(QString::fromLatin1(Field)).SetValue(Value);
        };
        set("parent_id", mapped(QString::number(row.ParentId)));
        set("obj_id", QString::number(number));
        if (table == QStringLiteral("kvartal_cdb")) {
            set("info", Blank);
        } else if (table == QStringLiteral("dilanka_cdb")) {
            set("fio", Blank);
            set("address", Blank);
            set("cadnum", Blank);
            set("code_shifr", OrBlank(row.Code6zem));
            set("code_ci", OrBlank(row.CodeCi));
        } else if (table == QStringLiteral("ugodie_cdb")) {
            set("info", Blank);
            set("code_6zem", OrBlank(row.Code6zem));
        } else {
            set("info", Blank);
            set("code_ogr", OrBlank(row.Code6zem));
        }
        set("obj_sq", CatalogueAreaText(copy, Map_));
        set("obj_perim", CataloguePerimeterText(copy, Map_));
        Keeper_->Write(copy, &values);
    } catch (const std::exception& e) {
        failure(operation, Reason(e));
    }
    if (repeated)
        failure(operation, QStringLiteral("Повторный ID в индексной таблице."));
}

// The rows of Table whose Field is the old obj_id of a transferred object, in stored order (as a
// search "Field=id OR ..." over the transferred ids finds them).
QList<engine::Feature> OldImportRun::rowsOfTransferred(OldTable& Table, const QString& Field)
{
    QSet<int> transferred;
    for (const QString& id : std::as_const(Transferred_))
        transferred.insert(id.toInt());
    const engine::Dataset& d = *Table.Dataset();
    QList<engine::Feature> rows;
    for (const engine::Feature& f : Table.Layer->AllFeatures()) {
        const QString value = d.Value(f, Field).trimmed();
        if (IsIntegerText(value) && transferred.contains(value.toInt()))
            rows.append(f);
    }
    return rows;
}

const engine::Feature* OldImportRun::findStrip(const QStringList& Xs, const QStringList& Ys)
{
    if (!StripsRead_) {
        StripsRead_ = true;
        for (const engine::Feature& f : Strips_->Layer->AllFeatures()) {
            if (f.Type() != engine::FeatureType::Region)
                continue;
            QSet<QString> keys;
            const engine::Parts& parts = f.Parts();
            for (int j = 1; j <= parts.Count(); ++j)
                for (int m = 1; m <= parts.Item(j).Count(); ++m) {
                    const engine::Point p = parts.Item(j).Item(m);
                    keys.insert(VertexKey(p.X, p.Y));
                }
            for (const QString& key : std::as_const(keys))
                StripsAtVertex_[key].append(int(StripRegions_.size()));
            StripRegions_.append(f);
            StripKeys_.append(keys);
        }
    }
    // The regions holding the first point, in the strip table's order; the first holding them all.
    const QList<int> candidates = StripsAtVertex_.value(Xs.value(0) + QLatin1Char('|') + Ys.value(0));
    for (int c : candidates) {
        bool all = true;
        for (qsizetype k = 1; k < Xs.size() && all; ++k)
            all = StripKeys_[c].contains(Xs[k] + QLatin1Char('|') + Ys[k]);
        if (all)
            return &StripRegions_[c];
    }
    return nullptr;
}

void OldImportRun::transferAdjoiner(int Ordinal, const engine::Feature& Row, QSet<int>& Done, int Left)
{
    const engine::Dataset& d = *Adjoiners_->Dataset();
    int id = 0, plotId = 0;
    QString name, letter1, letter2;
    try {
        id = IntegerValue(d.Value(Row, QStringLiteral("id")));
        plotId = IntegerValue(d.Value(Row, QStringLiteral("obj_id")));
        name = d.Value(Row, QStringLiteral("name")).trimmed();
        letter1 = d.Value(Row, QStringLiteral("L_1"));
        letter2 = d.Value(Row, QStringLiteral("L_2"));
    } catch (const std::exception& e) {
        failure(QStringLiteral("Операция: Извлечение значения полей смежника № ") + QString::number(Ordinal),
                Reason(e));
        throw RunEnds();
    }
    if (Done.contains(id))
        return;
    Done.insert(id);
    const QString oldId = QString::number(id);
    auto fail = [&](const char* Operation, const QString& Why) {
        failure(QString::fromUtf8(Operation) + oldId, Why);
    };

    QStringList xs, ys;
    try {
        for (const engine::Feature& p : AdjoinerPoints_.value(id)) {
            xs << d.Value(p, QStringLiteral("pt_x"));
            ys << d.Value(p, QStringLiteral("pt_y"));
        }
    } catch (const std::exception& e) {
        fail("Операция: Запрос точек смежника с ID=", Reason(e));
        return;
    }
    if (xs.isEmpty()) {
        fail("Операция: Запрос точек смежника с ID=", QStringLiteral("Точек смежника не найдено."));
        return;
    }
    TMapXLayer* target = nullptr;
    try {
        target = &prepareTarget(QStringLiteral("smezhiniki_cdb"));
    } catch (const std::exception& e) {
        fail("Операция: Подготовка текущего каталога для копирования смежника с ID=", Reason(e));
        return;
    }
    const engine::Feature* strip = nullptr;
    try {
        strip = findStrip(xs, ys);
    } catch (const std::exception& e) {
        fail("Операция: Поиск границы смежника с ID=", Reason(e));
        return;
    }
    if (!strip) {
        fail("Операция: Поиск границы смежника с ID=", QStringLiteral("Граница по точкам не найдена."));
        return;
    }
    engine::Feature copy;
    TDinArrayOfPoints ring;
    try {
        copy = copyArea(*strip, *target, QString());
        ring = StripRing(copy);
    } catch (const std::exception& e) {
        fail("Операция: Копирование границы смежника с ID=", Reason(e));
        return;
    }
    const int number = numberCopy(copy, Left, QStringLiteral("Операция: Нумерация смежника с ID=") + oldId);
    const QString key = QStringLiteral("s") + oldId;
    if (!Ids_.contains(key))
        Ids_.insert(key, QString::number(number));

    TAdjoinerOwner owner;
    owner.ObjId = mapped(key);
    owner.ParentId = mapped(QString::number(plotId));
    owner.Name = name;
    owner.Letter1 = letter1;
    owner.Letter2 = letter2;
    const engine::Dataset& td = *target->GetDataset();
    engine::Layer& layer = *target->Layer;
    engine::FeatureFactory& factory = Map_.FeatureFactory();
    const double d0 = AdjoinBorderHeight;
    const int n = int(ring.size());
    const int h = n / 2;
    // Each stage made in its own block: a failure ends this owner; a stage whose nodes the ring lacks
    // is reported and passed over.
    auto stage = [&](const char* Operation, int NodesNeeded, const std::function<void()>& Make) {
        if (n < NodesNeeded) {
            fail(Operation, ShortRing);
            return true;
        }
        try {
            Make();
            return true;
        } catch (const std::exception& e) {
            fail(Operation, Reason(e));
            return false;
        }
    };
    auto add = [&](const engine::Feature& Object, TAdjoinerRow Kind) {
        engine::RowValues values = AdjoinerRowValues(td, owner, Kind);
        Keeper_->Add(layer, Object, &values);
    };
    auto at = [](const TMapPoint& P) { return engine::Point(P.X, P.Y); };
    auto line = [&](const TMapPoint& A, const TMapPoint& B) {
        engine::Points points;
        points.AddXY(A.X, A.Y);
        points.AddXY(B.X, B.Y);
        return factory.CreateLine(points, AdjoinBorderStyle);
    };
    // The point Dist beyond To on the line from From through To.
    auto beyond = [d0](const TMapPoint& From, const TMapPoint& To) {
        TMapPoint p;
        OffsetPointAlong(2, p.X, p.Y, From.X, From.Y, To.X, To.Y, To.X, To.Y, d0);
        return p;
    };
    if (!stage("Операция: Обновление полей границы смежника с ID=", 0, [&] {
            engine::RowValues values = AdjoinerRowValues(td, owner, TAdjoinerRow::Border);
            Keeper_->Write(copy, &values);
        }))
        return;
    if (!stage("Операция: Создание узлов смежника с ID=", 0, [&] {
            for (qsizetype k = 0; k < xs.size(); ++k) {
                engine::RowValues values =
                    AdjoinerRowValues(td, owner, TAdjoinerRow::Node, QStringLiteral("0"));
                values.Item(QStringLiteral("pt_x")).SetValue(xs[k]);
                values.Item(QStringLiteral("pt_y")).SetValue(ys[k]);
                const engine::Point p(NumberValue(xs[k]), NumberValue(ys[k]));
                Keeper_->Add(layer, factory.CreateSymbol(p, AdjoinBorderStyle), &values);
            }
        }))
        return;
    if (!stage("Операция: Создание 1й буквы смежника с ID=", 2, [&] {
            add(factory.CreateText(at(beyond(ring[1], ring[0])), letter1, 5, AdjoinBorderStyle),
                TAdjoinerRow::FirstLetter);
        }))
        return;
    if (!stage("Операция: Создание 2й буквы смежника с ID=", 4, [&] {
            add(NumberedPointHiddenObject(Map_, at(beyond(ring[h - 2], ring[h - 1]))),
                TAdjoinerRow::SecondLetter);
        }))
        return;
    if (!stage("Операция: Создание 1й линии выноса смежника с ID=", 2,
               [&] { add(line(ring[0], ring[1]), TAdjoinerRow::Leader); }))
        return;
    if (!stage("Операция: Создание 2й линии выноса смежника с ID=", 4,
               [&] { add(line(ring[h - 1], ring[h - 2]), TAdjoinerRow::Leader); }))
        return;
    stage("Операция: Создание имени смежника с ID=", 3, [&] {
        TMapPoint p;
        OffsetPointSideways(1, p.X, p.Y, ring[1].X, ring[1].Y, ring[2].X, ring[2].Y, ring[1].X, ring[1].Y,
                            d0);
        add(NumberedPointHiddenObject(Map_, at(p)), TAdjoinerRow::Name);
    });
}

void OldImportRun::transferAdjoiners()
{
    QList<engine::Feature> rows;
    try {
        if (!Transferred_.isEmpty())
            rows = rowsOfTransferred(*Adjoiners_, QStringLiteral("obj_id"));
        // The points of each owner, in stored order (as a search "id=..." finds them).
        const engine::Dataset& d = *Adjoiners_->Dataset();
        if (!rows.isEmpty())
            for (const engine::Feature& f : Adjoiners_->Layer->AllFeatures()) {
                const QString id = d.Value(f, QStringLiteral("id")).trimmed();
                if (IsIntegerText(id))
                    AdjoinerPoints_[id.toInt()].append(f);
            }
    } catch (const std::exception& e) {
        failure(QStringLiteral("Операция: Запрос объектов с ") + Quoted(Adjoiners_->Alias), Reason(e));
        return;
    }
    if (rows.isEmpty()) {
        report(QStringLiteral("В каталоге не найдено смежников для импортирования.\r(Для импортированных "
                              "участков)\rПропускаем."));
        return;
    }
    QSet<int> done;
    for (qsizetype i = 0; i < rows.size(); ++i)
        transferAdjoiner(int(i) + 1, rows[i], done, int(rows.size() - i));
}

void OldImportRun::transferPoints(int Ordinal, const engine::Feature& Row, QSet<int>& Done)
{
    const engine::Dataset& d = *Points_->Dataset();
    int objId = 0;
    try {
        objId = IntegerValue(d.Value(Row, QStringLiteral("obj_id")));
    } catch (const std::exception& e) {
        failure(QStringLiteral("Операция: Извлечение значения полей точки № ") + QString::number(Ordinal),
                Reason(e));
        throw RunEnds();
    }
    if (Done.contains(objId))
        return;
    Done.insert(objId);
    const QString oldId = QString::number(objId);
    TMapXLayer* target = nullptr;
    try {
        target = &prepareTarget(QStringLiteral("tohki_cdb"));
    } catch (const std::exception& e) {
        failure(
            QStringLiteral("Операция: Подготовка текущего каталога для копирования нумерации участка с ID=") +
                oldId,
            Reason(e));
        return;
    }
    engine::Feature object;
    try {
        const auto first = IndexById_.constFind(objId);
        if (first == IndexById_.constEnd()) {
            failure(QStringLiteral("Операция: Поиск объекта нумерации с ID=") + oldId +
                        QStringLiteral(" для проверки нумерации"),
                    QStringLiteral("Объект не найден."));
            return;
        }
        const engine::Dataset& index = *Index_->Dataset();
        object = rowFeature(index.Value(*first, QStringLiteral("where_tabl")),
                            IntegerValue(index.Value(*first, QStringLiteral("where_row"))));
    } catch (const std::exception& e) {
        failure(QStringLiteral("Операция: Поиск объекта нумерации с ID=") + oldId, Reason(e));
        return;
    }
    try {
        const engine::Dataset& td = *target->GetDataset();
        for (const engine::Feature& p : PointsByObject_.value(objId)) {
            TNumberedPointRow row;
            row.ParentId = mapped(oldId);
            row.Name = d.Value(p, QStringLiteral("pt_name"));
            row.X = d.Value(p, QStringLiteral("pt_x"));
            row.Y = d.Value(p, QStringLiteral("pt_y"));
            row.ParentNode = NodeKey(object, row.X, row.Y);
            row.Visible = d.Value(p, QStringLiteral("pt_vis")).trimmed() != QStringLiteral("0");
            engine::Feature made;
            if (!row.Visible) {
                const engine::Point at(NumberValue(d.Value(p, QStringLiteral("text_x"))),
                                       NumberValue(d.Value(p, QStringLiteral("text_y"))));
                made = Keeper_->Add(*target->Layer, NumberedPointHiddenObject(Map_, at));
            } else {
                made = copyGraphic(p, *target);
            }
            engine::RowValues values = td.RowValues(made);
            SetNumberedPointValues(values, row);
            Keeper_->Write(made, &values);
        }
    } catch (const std::exception& e) {
        failure(QStringLiteral("Операция: Копирование нумерации участка с ID=") + oldId, Reason(e));
    }
}

void OldImportRun::transferNumbering()
{
    QList<engine::Feature> rows;
    try {
        if (!Transferred_.isEmpty())
            rows = rowsOfTransferred(*Points_, QStringLiteral("obj_id"));
    } catch (const std::exception& e) {
        failure(QStringLiteral("Операция: Запрос объектов с ") + Quoted(Points_->Alias), Reason(e));
        return;
    }
    if (rows.isEmpty()) {
        report(QStringLiteral("В каталоге не найдено нумерации для импортирования.\r(Для импортированных "
                              "участков)\rПропускаем."));
        return;
    }
    // The points of each object in stored order, and the first index row of each old obj_id (as the
    // searches "obj_id=..." find them).
    const engine::Dataset& d = *Points_->Dataset();
    for (const engine::Feature& f : std::as_const(rows)) {
        const QString id = d.Value(f, QStringLiteral("obj_id")).trimmed();
        PointsByObject_[id.toInt()].append(f);
    }
    try {
        const engine::Dataset& index = *Index_->Dataset();
        for (const engine::Feature& f : Index_->Layer->AllFeatures()) {
            const QString id = index.Value(f, QStringLiteral("obj_id")).trimmed();
            if (IsIntegerText(id) && !IndexById_.contains(id.toInt()))
                IndexById_.insert(id.toInt(), f);
        }
    } catch (const std::exception&) {
        // An index that cannot be read again finds no object: each gets its entry below.
    }
    QSet<int> done;
    for (qsizetype i = 0; i < rows.size(); ++i)
        transferPoints(int(i) + 1, rows[i], done);
}

// Node marks and side lengths of the new plots (the catalogue's own routines), plot by plot.
void OldImportRun::annotatePlots()
{
    if (NewPlots_.isEmpty())
        return;
    TMapXLayer* plots = Layers_.FindLayer(QStringLiteral("dilanka_cdb"));
    QStringList ids;
    for (qsizetype i = 0; i < NewPlots_.size(); ++i) {
        try {
            if (!plots || !plots->GetDataset())
                throw StageFailure(QStringLiteral("Не загружен слой \"dilanka_cdb\""));
            plots->Layer->SetKeyField(QStringLiteral("obj_id"));
            ids << QString::number(
                IntegerValue(plots->GetDataset()->Value(NewPlots_[i], QStringLiteral("obj_id"))));
        } catch (const std::exception& e) {
            failure(QStringLiteral("Операция: Извлечение значения полей участка № ") + QString::number(i + 1),
                    Reason(e));
            throw RunEnds();
        }
    }
    NewPlotIds_ = ids;
    struct Pass {
        const char* Table;
        const char* Operation;
        bool (*Make)(MapLayersHost&, const QString&, const engine::Feature&, TMapXLayer&);
    };
    const Pass passes[] = {
        {"uzly_cdb", "Операция: Подготовка текущего каталога для создания узлов для участка с ID=",
         &CreateNodeMarksForPlot},
        {"dliny_cdb", "Операция: Подготовка текущего каталога для создания расстояний для участка с ID=",
         &CreateLengthLabelsForPlot},
    };
    // The marks and labels of all the plots are written to their tables' files once, at the end.
    std::vector<std::unique_ptr<engine::LayerWriteBatch>> batches;
    for (const Pass& pass : passes)
        if (TMapXLayer* target = Layers_.FindLayer(QString::fromLatin1(pass.Table)); target && target->Layer)
            batches.push_back(std::make_unique<engine::LayerWriteBatch>(*target->Layer));
    for (const Pass& pass : passes)
        for (qsizetype i = 0; i < NewPlots_.size(); ++i) {
            TMapXLayer* target = nullptr;
            try {
                target = &prepareTarget(QString::fromLatin1(pass.Table));
            } catch (const std::exception& e) {
                failure(QString::fromUtf8(pass.Operation) + ids[i], Reason(e));
                continue;
            }
            // The routine has shown its own error box.
            if (!pass.Make(Layers_, ids[i], NewPlots_[i], *target))
                throw RunEnds();
        }
    try {
        for (const std::unique_ptr<engine::LayerWriteBatch>& batch : batches)
            batch->Commit();
    } catch (const std::exception& e) {
        failure(QStringLiteral("Операция: Запись каталога"), Reason(e));
        throw RunEnds();
    }
}

// The node marks and side lengths made for the new plots are taken away again (the catalogue is
// put back); failures are ignored.
void OldImportRun::removeAnnotations()
{
    for (const char* table : {"uzly_cdb", "dliny_cdb"}) {
        TMapXLayer* layer = Layers_.FindLayer(QString::fromLatin1(table));
        if (!layer || !layer->Layer)
            continue;
        for (const QString& id : std::as_const(NewPlotIds_)) {
            try {
                for (const engine::Feature& f : FindObjectsById(*layer, QStringLiteral("parent_id"), id))
                    layer->Layer->DeleteFeature(f.FeatureKey());
            } catch (const std::exception&) {
            }
        }
    }
}

void OldImportRun::transfer()
{
    Index_ = requireTable(IndexAlias);
    if (Index_->Layer->AllFeatures().Count() == 0) {
        report(QStringLiteral("В каталоге не найдено объектов для импортирования."));
        throw RunEnds();
    }
    Adjoiners_ = requireTable(AdjoinerAlias);
    Points_ = requireTable(PointAlias);

    QStringList aliases;
    for (const MapInfoTableFile& t : std::as_const(Tables_))
        aliases << t.Alias;
    QString strip = ProposedOldTable(aliases, QStringLiteral("м_"));
    QString distance = ProposedOldTable(aliases, QStringLiteral("д_"));
    if (!Questions_.ChooseTables || !Questions_.ChooseTables(aliases, strip, distance))
        throw RunEnds();
    auto chosen = [this](const QString& Alias) -> TMapXLayer* {
        if (OldTable* t = attached(Alias); t && t->Dataset())
            return t->Record.get();
        TMapXLayer* own = Layers_.FindLayer(Alias);
        return own && own->Layer && own->GetDataset() ? own : nullptr;
    };
    Strips_ = chosen(strip);
    Distances_ = chosen(distance);
    if (!Strips_ || !Distances_) {
        failure(QStringLiteral("Операция: Определение слоя границ смежников"),
                QStringLiteral("В рабочем наборе слой не найден."));
        throw RunEnds();
    }

    QList<engine::Feature> found;
    try {
        found = searchIndex();
    } catch (const std::exception& e) {
        failure(QStringLiteral("Операция: Запрос объектов с ") + Quoted(Index_->Alias), Reason(e));
        throw RunEnds();
    }
    if (found.isEmpty()) {
        report(QStringLiteral(
            "В каталоге не найдено объектов для импортирования.\rС учетом текущих открытых таблиц."));
        throw RunEnds();
    }
    TLongOperationScope progress(Layers_, int(found.size()), true);
    for (qsizetype i = 0; i < found.size(); ++i) {
        transferObject(int(i) + 1, found[i], int(found.size() - i));
        if (!Layers_.StepLongOperation()) {
            report(QStringLiteral("Операция: Импорт из Mapinfo\rОшибка: Прервано пользователем."));
            throw RunEnds();
        }
    }
    transferAdjoiners();
    transferNumbering();
    annotatePlots();
}

QString OldImportRun::Run(const QString& File)
{
    if (!canNumber() || !readTables(File))
        return Report_;
    {
        TLayersUpdateGuard update(Layers_);
        const bool attachedAll = attachTables();
        bool ended = !attachedAll;
        if (attachedAll) {
            Ids_.insert(QStringLiteral("-1"), QStringLiteral("-1"));
            Keeper_ = std::make_unique<CatalogueRowKeeper>(Map_);
            try {
                transfer();
            } catch (const RunEnds&) {
                ended = true;
            } catch (const std::exception& e) {
                failure(QStringLiteral("Операция: Импорт из Mapinfo"), Reason(e));
                ended = true;
            }
            if (!ended) {
                try {
                    Keeper_->Finish();
                } catch (const std::exception& e) {
                    failure(QStringLiteral("Операция: Запись каталога"), Reason(e));
                    ended = true;
                }
            }
            // A run that ended on its own failure leaves the catalogue as it found it; a run that found
            // nothing to do has nothing to put back.
            if (ended && Keeper_->WriteCount() > 0) {
                removeAnnotations();
                QString message;
                if (Keeper_->PutBack(message))
                    report(QStringLiteral("Импорт прерван: изменения каталога отменены."));
                else
                    failure(QStringLiteral("Операция: Отмена изменений каталога"), message);
                Kept_ = false;
            }
            Keeper_.reset();
            returnNumbers();
        }
        detachTables();
        try {
            update.Finish();
        } catch (const std::exception& e) {
            failure(QStringLiteral("Операция: Обновление окна"), Reason(e));
        }
    }
    if (Kept_ && !NewPlots_.isEmpty()) {
        engine::Rectangle plots = NewPlots_.first().Bounds();
        for (const engine::Feature& p : std::as_const(NewPlots_))
            plots = plots.United(p.Bounds());
        Layers_.ShowObjectsIn(plots);
    }
    return Report_;
}

} // namespace

QString ImportOldProject(MapLayersHost& Layers, const QString& WorkspaceFile,
                         const TOldImportQuestions& Questions)
{
    return OldImportRun(Layers, Questions).Run(WorkspaceFile);
}

QString ProposedOldTable(const QStringList& Aliases, const QString& Prefix)
{
    for (const QString& a : Aliases)
        if (a.toLower().startsWith(Prefix.toLower()))
            return a;
    return QString();
}
