// The numbered points of the transferred plots, then the node marks and side lengths of the new plots
// (the catalogue's own routines).
#include "exchange/oldproject/OldImportRun.h"

#include "cadastre/NumberedPoints.h"
#include "cadastre/PlotAnnotations.h"
#include "core/base/Strings.h"
#include "core/layers/MapLayersHost.h"
#include "engine/Dataset.h"
#include "engine/Features.h"
#include "engine/Layer.h"
#include "engine/Parts.h"
#include "engine/Points.h"
#include "engine/RowValues.h"

#include <exception>
#include <memory>
#include <vector>

namespace oldproject {

namespace {

// "j_m" of the first vertex of Object whose texts are X and Y; "" when none is.
QString NodeKey(const engine::Feature& Object, const QString& X, const QString& Y)
{
    // Parts and vertices are both counted from 1 and scanned in order, so the earliest match wins:
    // if the third vertex of the second part matches first, the key is built from j = 2 and m = 3.
    // Where a ring repeats its start vertex at the end, the start is the one found.
    const engine::Parts& parts = Object.Parts();
    for (int j = 1; j <= parts.Count(); ++j) {
        const engine::Points& points = parts.Item(j);
        for (int m = 1; m <= points.Count(); ++m) {
            const engine::Point p = points.Item(m);
            // The match is on text, not on numbers: both coordinates, put through
            // NumberedPointCoordText, must equal the stored texts character for character. A
            // stored text written in another notation finds no node even when its value is the
            // same.
            if (NumberedPointCoordText(p.X) == X && NumberedPointCoordText(p.Y) == Y)
                return NumberedPointNode(j, m);
        }
    }
    return QString();
}

} // namespace

// Called once per point row but works on a whole object: the first row of an obj_id handles all
// the points gathered for it in PointsByObject_, and later rows return through Done.
// PointsByObject_ and IndexById_ must be filled beforehand. An unreadable obj_id ends the run,
// while a standard exception further down makes an entry and gives up this object only.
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
    // Marked before the work starts, so an object that fails below makes one entry instead of one
    // for each of its points.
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
        // The geometry comes from the old table that the index row points to, because the point
        // coordinates are matched against its vertices. rowFeature throws when that table is not
        // attached or the row number is out of range, and the catch below then skips the object.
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
            // Only the text "0", spaces aside, hides a point; an empty or any other text leaves it
            // visible.
            row.Visible = d.Value(p, QStringLiteral("pt_vis")).trimmed() != QStringLiteral("0");
            engine::Feature made;
            // A hidden point gets a new object placed at text_x, text_y, so these must be readable
            // numbers; a visible one takes over the graphic of its old row.
            if (!row.Visible) {
                const engine::Point at(NumberValue(d.Value(p, QStringLiteral("text_x"))),
                                       NumberValue(d.Value(p, QStringLiteral("text_y"))));
                made = Keeper_->Add(*target->Layer, NumberedPointHiddenObject(Map_, at));
            } else {
                made = copyGraphic(p, *target);
            }
            // The row has to exist before its values can be set: they are read from the feature
            // just made, filled in, and written back through the keeper.
            engine::RowValues values = td.RowValues(made);
            SetNumberedPointValues(values, row);
            Keeper_->Write(made, &values);
        }
    } catch (const std::exception& e) {
        // The try encloses the whole loop, so one bad point also drops the points after it, while
        // those already written stay in the catalogue.
        failure(QStringLiteral("Операция: Копирование нумерации участка с ID=") + oldId, Reason(e));
    }
}

// Gathers the point rows of the transferred objects, builds the two lookups that transferPoints
// reads, then walks the rows. A failed query or an empty result returns without ending the run, so
// annotatePlots still follows.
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
        // toInt is sufficient here, since rowsOfTransferred has already dropped rows whose id is
        // not an integer.
        PointsByObject_[id.toInt()].append(f);
    }
    try {
        const engine::Dataset& index = *Index_->Dataset();
        for (const engine::Feature& f : Index_->Layer->AllFeatures()) {
            // Index rows have had no such filter. Without the integer test a malformed id would
            // become 0 in toInt and be filed under that key.
            const QString id = index.Value(f, QStringLiteral("obj_id")).trimmed();
            if (IsIntegerText(id) && !IndexById_.contains(id.toInt()))
                IndexById_.insert(id.toInt(), f);
        }
    } catch (const std::exception&) {
        // An index that cannot be read again finds no object: each gets its entry below.
    }
    // Shared by all the calls: for rows with ids 5, 5, 9 the second call returns at once and two
    // objects are worked. Ordinal still counts rows, so an entry for the third row says 3.
    QSet<int> done;
    for (qsizetype i = 0; i < rows.size(); ++i)
        transferPoints(int(i) + 1, rows[i], done);
}

// Node marks and side lengths of the new plots (the catalogue's own routines), plot by plot. What
// they add is given to the keeper, so that a run that ends after them takes it out with the rest.
void OldImportRun::annotatePlots()
{
    if (NewPlots_.isEmpty())
        return;
    TMapXLayer* plots = Layers_.FindLayer(QStringLiteral("dilanka_cdb"));
    QStringList ids;
    // All ids are read before anything is added. ids[i] must belong to NewPlots_[i] in the passes
    // below, so a plot without an id ends the run rather than shifting the list.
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
    struct Pass {
        const char* Table;
        const char* Operation;
        bool (*Make)(MapLayersHost&, const QString&, const engine::Feature&, TMapXLayer&);
    };
    // Node marks are made for all plots before the first side length. The table names are plain
    // Latin-1, but the Cyrillic operation texts have to be decoded as UTF-8.
    const Pass passes[] = {
        {"uzly_cdb", "Операция: Подготовка текущего каталога для создания узлов для участка с ID=",
         &CreateNodeMarksForPlot},
        {"dliny_cdb", "Операция: Подготовка текущего каталога для создания расстояний для участка с ID=",
         &CreateLengthLabelsForPlot},
    };
    // The marks and labels of all the plots are written to their tables' files once, at the end.
    std::vector<std::unique_ptr<engine::LayerWriteBatch>> batches;
    // The feature keys each table holds before the passes. The routines do not report what they
    // add, so it is found by difference: keys 1, 2, 3 before and 1 to 5 after mean that rows 4 and
    // 5 are new. The shared pointer keeps the layer alive until then.
    std::vector<std::pair<std::shared_ptr<engine::Layer>, QSet<int>>> before;
    for (const Pass& pass : passes)
        if (TMapXLayer* target = Layers_.FindLayer(QString::fromLatin1(pass.Table));
            target && target->Layer) {
            batches.push_back(std::make_unique<engine::LayerWriteBatch>(*target->Layer));
            QSet<int> keys;
            for (const engine::Feature& f : target->Layer->AllFeatures())
                keys.insert(f.FeatureKey());
            before.emplace_back(target->Layer, std::move(keys));
        }
    std::exception_ptr ended;
    try {
        for (const Pass& pass : passes)
            for (qsizetype i = 0; i < NewPlots_.size(); ++i) {
                TMapXLayer* target = nullptr;
                // A target that cannot be prepared costs this plot its marks or lengths only. The
                // RunEnds thrown after a failed routine lies outside this inner try, so it stops
                // both passes.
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
    } catch (...) {
        // Held back rather than passed on, because a routine may have added rows before it failed
        // and the keeper must learn of them first.
        ended = std::current_exception();
    }
    // Every row added is given to the keeper, also when one of them fails to be.
    std::exception_ptr refused;
    for (const auto& [layer, keys] : before)
        for (const engine::Feature& f : layer->AllFeatures())
            if (!keys.contains(f.FeatureKey())) {
                try {
                    // A refusal does not stop the loop, so the remaining rows are still offered;
                    // only the first exception is kept.
                    Keeper_->Adopt(f);
                } catch (...) {
                    if (!refused)
                        refused = std::current_exception();
                }
            }
    // The failure of the passes takes precedence over a refused row. Rethrowing the stored
    // exception keeps its type, which lets Run tell RunEnds, whose entry is already made, from an
    // error it still has to report.
    if (ended)
        std::rethrow_exception(ended);
    if (refused)
        std::rethrow_exception(refused);
    // Committing comes after the adoption: if a write fails here, the keeper already knows the new
    // rows and Run can have them put back.
    try {
        for (const std::unique_ptr<engine::LayerWriteBatch>& batch : batches)
            batch->Commit();
    } catch (const std::exception& e) {
        failure(QStringLiteral("Операция: Запись каталога"), Reason(e));
        throw RunEnds();
    }
}

} // namespace oldproject
