#include "exchange/oldproject/OldImportRun.h"

#include "app/mapwindow/MapViewControl.h"
#include "cadastre/ObjectCounter.h"
#include "core/base/Files.h"
#include "core/base/Strings.h"
#include "core/layers/MapLayersHost.h"
#include "core/layers/WorkLayers.h"
#include "core/tables/ObjectCounterLock.h"
#include "documents/WorkspaceFormat.h"
#include "engine/Dataset.h"
#include "engine/Features.h"
#include "engine/Layer.h"
#include "engine/LayerInfo.h"
#include "engine/Layers.h"
#include "engine/Map.h"
#include "engine/condition/Variables.h"
#include "engine/geometry/Rectangle.h"

#include <QFile>
#include <QFileInfo>
#include <algorithm>
#include <map>

namespace oldproject {

namespace {

const QString IndexAlias = QStringLiteral("регионы_oid");
const QString AdjoinerAlias = QStringLiteral("смежники_pxy");
const QString PointAlias = QStringLiteral("точки_pxy");

// The catalogue tables the run adds rows to.
const QStringList CatalogueTables = {QStringLiteral("kvartal_cdb"),    QStringLiteral("dilanka_cdb"),
                                     QStringLiteral("ugodie_cdb"),     QStringLiteral("ogranichenie_cdb"),
                                     QStringLiteral("smezhiniki_cdb"), QStringLiteral("tohki_cdb"),
                                     QStringLiteral("uzly_cdb"),       QStringLiteral("dliny_cdb")};

// Conditions of many terms are searched in slices of this many terms (a condition's depth is limited).
constexpr int TermsPerSearch = 200;

// Numbers are reserved from the counter at most this many at a time.
constexpr int NumbersPerBlock = 256;

} // namespace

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

std::vector<std::unique_ptr<engine::LayerWriteBatch>> OldImportRun::holdCatalogueTables()
{
    std::vector<std::unique_ptr<engine::LayerWriteBatch>> held;
    for (const QString& table : CatalogueTables)
        if (TMapXLayer* target = Layers_.FindLayer(table); target && target->Layer && !target->IsReadOnly())
            held.push_back(std::make_unique<engine::LayerWriteBatch>(*target->Layer));
    return held;
}

QString OldImportRun::Run(const QString& File)
{
    if (!canNumber())
        return Report_;
    // The work scale of the catalogue, as a new catalogue opens.
    if (View_)
        View_->ZoomToScale(5);
    if (!readTables(File))
        return Report_;
    {
        TLayersUpdateGuard update(Layers_);
        const bool attachedAll = attachTables();
        bool ended = !attachedAll;
        if (attachedAll) {
            Ids_.insert(QStringLiteral("-1"), QStringLiteral("-1"));
            Keeper_ = std::make_unique<CatalogueRowKeeper>(Map_);
            try {
                // Each catalogue table is in a write batch from before its first row: one that holds
                // no rows yet keeps them all and is written in one go when the keeper's batch ends
                // (these end first, so the keeper still puts the rows back when that write fails).
                const std::vector<std::unique_ptr<engine::LayerWriteBatch>> held = holdCatalogueTables();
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

} // namespace oldproject
