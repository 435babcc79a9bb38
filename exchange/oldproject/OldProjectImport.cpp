#include "exchange/oldproject/OldProjectImport.h"

#include "cadastre/CatalogueMeasures.h"
#include "cadastre/CatalogueQueries.h"
#include "cadastre/CatalogueRowKeeper.h"
#include "cadastre/ObjectCounter.h"
#include "core/base/Files.h"
#include "core/base/Strings.h"
#include "core/geometry/FeatureGeometry.h"
#include "core/geometry/FeatureSnapshots.h"
#include "core/layers/MapLayersHost.h"
#include "core/layers/WorkLayers.h"
#include "core/tables/ObjectCounterLock.h"
#include "documents/WorkspaceFormat.h"
#include "engine/Dataset.h"
#include "engine/Feature.h"
#include "engine/Features.h"
#include "engine/Layer.h"
#include "engine/LayerInfo.h"
#include "engine/Layers.h"
#include "engine/Map.h"
#include "engine/MapEngineError.h"
#include "engine/RowValues.h"
#include "engine/condition/Variables.h"
#include "engine/coords/Units.h"
#include "engine/geometry/Rectangle.h"

#include <QFile>
#include <QFileInfo>
#include <QHash>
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
    void transferObject(int Ordinal, const engine::Feature& IndexFeature);
    IndexRow readIndexRow(const engine::Feature& IndexFeature) const;
    engine::Feature rowFeature(const QString& Alias, int Row);
    TMapXLayer& prepareTarget(const QString& Table);
    engine::Feature copyGraphic(const engine::Feature& Source, TMapXLayer& Target);
    int issueNumber();
    QString mapped(const QString& OldKey) const { return Ids_.value(OldKey); }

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
            MapRemoveLayer(Map_, earlier->Alias);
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
            t->Record->Name = table.Alias;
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
        MapRemoveLayer(Map_, t->Alias);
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

// A fresh number of the catalogue's counter; the run ends when none is had.
int OldImportRun::issueNumber()
{
    int number = 0;
    if (IssueObjectNumber(Layers_, number))
        return number;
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

void OldImportRun::transferObject(int Ordinal, const engine::Feature& IndexFeature)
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
        copy = copyGraphic(source, *target);
        if (FeatureArea(copy, Map_, engine::unit::SquareMeter) == 0) {
            Keeper_->Delete(copy);
            throw StageFailure(QStringLiteral("Площадь скопированного граф.объект =0, возможно объект вне "
                                              "пределов диапазона координат или является точкой/текстом"));
        }
    } catch (const std::exception& e) {
        failure(QStringLiteral("Операция: Копирование графики объекта с ID=") + oldId, Reason(e));
        return;
    }
    int number = 0;
    try {
        number = issueNumber();
    } catch (const std::exception& e) {
        try {
            Keeper_->Delete(copy);
        } catch (const std::exception&) {
        }
        failure(QStringLiteral("Операция: Нумерация объекта с ID=") + oldId, Reason(e));
        throw RunEnds();
    }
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
        transferObject(int(i) + 1, found[i]);
        if (!Layers_.StepLongOperation()) {
            report(QStringLiteral("Операция: Импорт из Mapinfo\rОшибка: Прервано пользователем."));
            throw RunEnds();
        }
    }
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
                QString message;
                if (Keeper_->PutBack(message))
                    report(QStringLiteral("Импорт прерван: изменения каталога отменены."));
                else
                    failure(QStringLiteral("Операция: Отмена изменений каталога"), message);
                Kept_ = false;
            }
            Keeper_.reset();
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
