// The quarters, plots, land uses and restrictions of the old project's index table, copied into the
// catalogue's tables with fresh numbers.
#include "exchange/oldproject/OldImportRun.h"

#include "cadastre/CatalogueMeasures.h"
#include "core/geometry/FeatureGeometry.h"
#include "core/geometry/FeatureSnapshots.h"
#include "core/layers/MapLayersHost.h"
#include "engine/Dataset.h"
#include "engine/Features.h"
#include "engine/Layer.h"
#include "engine/Map.h"
#include "engine/RowValues.h"
#include "engine/coords/Units.h"

namespace oldproject {

namespace {

// What the catalogue rows take for an empty code: one blank, never an empty text.
const QString Blank = QStringLiteral(" ");

// The catalogue table of an object kind (obj_hierarch); "" for a kind that is not transferred.
QString KindTable(int Kind)
{
    // transferObject takes the empty name as an unknown kind and reports the object as failed.
    // Kinds 10 and 20 share one table.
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

} // namespace

// The catalogue layer Table of the window, open for writing.
TMapXLayer& OldImportRun::prepareTarget(const QString& Table)
{
    // Each check throws with its own reason. A caller that gets the reference back can therefore
    // use the layer and the dataset without testing them for null.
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
    // A source that belongs to no layer starts from a plain empty list, as there is no layer to
    // ask for one.
    engine::Features one = Source.LayerPtr() ? Source.LayerPtr()->NoFeatures() : engine::Features();
    one.Add(Source);
    snapshot.ReadFeatures(one, nullptr);
    engine::Features made = Target.Layer->NoFeatures();
    // An empty snapshot adds nothing, so it ends in the same failure below as a source the target
    // did not take.
    if (snapshot.Count() > 0)
        snapshot.AddToLayer(Target, Map_, made);
    if (made.Count() == 0)
        throw StageFailure(
            QStringLiteral("Граф.объект не скопирован, возможно объект вне пределов диапазона координат"));
    const engine::Feature copy = made.Item(1);
    // Handed to the keeper before anything else is done with the copy, so the keeper already has
    // it when copyArea deletes it or a later stage fails.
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

// Carries one index row through reading, source lookup, target choice, copying and numbering, and
// then fills in the fields. A failure up to the copying is reported and ends this object alone.
// From the numbering on the copy stays in the table, and a failure in the fields is just reported.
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
        // The index row holds no graphics itself; it names the table and the row where the source
        // feature lies.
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
        // The target is settled before the copy is made, so an unknown kind or a read-only layer
        // leaves nothing to undo.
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
    // When an old id comes twice, both objects are copied and numbered, but Ids_ keeps the number
    // of the first, so references to that id lead to the first copy.
    const bool repeated = Ids_.contains(oldId);
    if (!repeated)
        Ids_.insert(oldId, QString::number(number));
    // Noted before the fields are written, so an object whose field update fails still counts as
    // transferred and its adjoiners are still looked for.
    Transferred_ << oldId;
    if (table == QStringLiteral("dilanka_cdb"))
        NewPlots_ << copy;
    const QString operation = QStringLiteral("Операция: Обновление полей объекта с ID=") + oldId;
    try {
        // Starts from the values of the copy's own row, and the calls below replace single fields
        // in them.
        engine::RowValues values = target->GetDataset()->RowValues(copy);
        auto set = [&values](const char* Field, const QString& Value) {
            values.Item(QString::fromLatin1(Field)).SetValue(Value);
        };
        set("parent_id", mapped(QString::number(row.ParentId)));
        set("obj_id", QString::number(number));
        // The one code of the index row, Code6zem, goes to a different field in each table:
        // code_shifr for plots, code_6zem for ugodie_cdb and code_ogr in the last branch, which
        // serves kinds 10 and 20. A quarter takes no code.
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
        // All fields go out in one write, with area and perimeter measured on the copy rather than
        // on the source. If a value above throws, this write is skipped.
        Keeper_->Write(copy, &values);
    } catch (const std::exception& e) {
        failure(operation, Reason(e));
    }
    // Reported after the write, so a repeated id is pointed out without keeping the object from
    // being transferred.
    if (repeated)
        failure(operation, QStringLiteral("Повторный ID в индексной таблице."));
}

} // namespace oldproject
