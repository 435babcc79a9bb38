/*
 * Numbers the corner points of plots and of the objects tied to them, one row per point in the
 * numbering layer. NumberSelection turns the map selection into parallel lists of ids and objects
 * and hands them to a PointNumberingRun. Its Run goes plot by plot through numberPlotFamily,
 * numberObject and numberDependants; rows are written in numberOwnPoints. The methods share
 * counter_, the last number issued, and list_, the points already named, so the order of visits
 * decides which object brings in a new number. A cancelled dialog travels back as false, a
 * reported error as RunStopped.
 */
#include "cadastre/PointNumbering.h"

#include "app/commands/WindowMessages.h"
#include "app/mapwindow/MapWindowContext.h"
#include "cadastre/CatalogueQueries.h"
#include "cadastre/CatalogueSchema.h"
#include "cadastre/NumberedPoints.h"
#include "cadastre/TFormNumBegin.h"
#include "core/base/Messages.h"
#include "core/base/Strings.h"
#include "core/base/Types.h"
#include "core/geometry/CoordRounding.h"
#include "core/geometry/FeatureGeometry.h"
#include "core/layers/LayerAccess.h"
#include "core/layers/LayerLookup.h"
#include "core/layers/MapLayersHost.h"
#include "core/layers/MapXLayer.h"
#include "core/layers/NoLayer.h"
#include "core/settings/MapGlobal.h"
#include "engine/Dataset.h"
#include "engine/Features.h"
#include "engine/Layer.h"
#include "engine/Map.h"
#include "engine/Parts.h"
#include "engine/Points.h"
#include "engine/Selection.h"

#include <QCheckBox>
#include <QLineEdit>
#include <QSet>
#include <optional>
#include <stdexcept>

namespace {

const QString ObjId = QStringLiteral("obj_id");
const QString ParentIdField = QStringLiteral("parent_id");
const QString EraseId = QStringLiteral("erase_id");
const QString Zero = QStringLiteral("0");

QString ErrorText(const std::exception& e)
{
    return QString::fromUtf8(e.what());
}

void ShowRunError(const QString& Text)
{
    LastMessage = Text;
    ShowError(QStringLiteral("Ошибка"), Text);
}

// A failure already shown to the user: the run ends with false.
struct RunStopped {};

// Begin clears the numbering list at each plot and does not look at names in use; Continue reads
// the rows of the selected plots first and keeps one list and one set of names to the end.
enum class TNumberingMode { Begin, Continue };

class PointNumberingRun {
public:
    PointNumberingRun(MapLayersHost& Window, TNumberingMode Mode, bool Automatic)
        : window_(Window), map_(Window.Map()), mode_(Mode), automatic_(Automatic)
    {
    }

    bool Run(const QStringList& PlotIds, const QList<engine::Feature>& Plots);

private:
    TMapXLayer* layer(const QString& Short) const;
    TMapXLayer* layerOf(const engine::Feature& Object, const QString& Short) const;
    bool checkLayers();
    void readExistingRows(const QString& Id, bool Names);
    void readNamesInUse(const QString& Id, const QString& QuarterId, const engine::Feature& Plot);
    // The plot and its conditional plots: false when the user cancelled.
    bool numberPlotFamily(const QString& Id, const engine::Feature& Plot);
    // The object step: false when the user cancelled.
    bool numberObject(const QString& Id, const QString& QuarterId, const engine::Feature& Object, bool Main);
    bool askDialog(const QString& Id, const engine::Feature& Object);
    bool hasRows(const QString& Id);
    void numberOwnPoints(const QString& Id, const engine::Feature& Object, bool Main);
    bool numberDependants(const QString& Id, const QString& QuarterId, const engine::Feature& Object);
    bool numberChildren(TMapXLayer* Layer, const QString& Id);
    engine::Features search(TMapXLayer& Layer, const QString& Field, const QString& Id);
    // The next free number after Counter: Counter + 1, stepped past names in use (Continue only).
    int nextFree(int Counter) const;

    MapLayersHost& window_;
    engine::Map& map_;
    TNumberingMode mode_;
    bool automatic_;
    // Both pointers are set by checkLayers and used without a test afterwards, so the other
    // methods may run only after it has returned true.
    TMapXLayer* points_ = nullptr;
    engine::Dataset* dataset_ = nullptr;
    QString suffix_;

    // The last number issued, not the next one: 0 makes nextFree offer 1.
    int counter_ = 0;
    bool numberObject_ = true;
    bool numberChildren_ = true;
    bool showDialog_ = true;
    TDinArrayOfNamedPoints list_;
    QSet<QString> inUse_;
    int largest_ = 0;
};

TMapXLayer* PointNumberingRun::layer(const QString& Short) const
{
    TMapXLayer* record = FindLayerByName(window_.LayerRecords(), Short + suffix_);
    return record && record->Layer ? record : nullptr;
}

// The record of the layer that holds Object, else that of Short + suffix.
TMapXLayer* PointNumberingRun::layerOf(const engine::Feature& Object, const QString& Short) const
{
    // The engine layer is compared by address, so a plot kept in a layer with another name is
    // still searched in its own table. An object without a layer, or one whose layer has no
    // record, falls through to the name.
    if (const engine::Layer* own = Object.Layer())
        for (TMapXLayer* record : window_.LayerRecords())
            if (record->Layer.get() == own)
                return record;
    return layer(Short);
}

bool PointNumberingRun::checkLayers()
{
    suffix_ = CatalogueSuffix;
    points_ = layer(QStringLiteral("tohki"));
    if (!points_) {
        ShowWarning(QStringLiteral("Слой: \"tohki") + suffix_ + QStringLiteral("\" не загружен."));
        return false;
    }
    if (points_->IsReadOnly()) {
        ShowWarning(QStringLiteral("Слой \"") + points_->Name + QStringLiteral("\" открыт для чтения."));
        return false;
    }
    dataset_ = points_->GetDataset();
    if (!dataset_) {
        ShowWarning(QStringLiteral("Слой: \"tohki") + suffix_ + QStringLiteral("\" не загружен."));
        return false;
    }
    return true;
}

engine::Features PointNumberingRun::search(TMapXLayer& Layer, const QString& Field, const QString& Id)
{
    TLayerAccess access(*Layer.Layer, 0);
    return FindObjectsById(Layer, Field, Id);
}

// Counter itself is not changed; the caller stores the result when it uses the number. When
// continuing with "5" and "6" in use, Counter 4 gives 5, then 6, then 7. The test compares decimal
// texts, so a stored "07" does not block 7.
int PointNumberingRun::nextFree(int Counter) const
{
    int n = Counter + 1;
    if (mode_ == TNumberingMode::Continue)
        while (inUse_.contains(QString::number(n)))
            ++n;
    return n;
}

// The rows of object Id go to the numbering list as stored; with Names their names count as in
// use and the largest integer name is kept.
void PointNumberingRun::readExistingRows(const QString& Id, bool Names)
{
    for (const engine::Feature& row : search(*points_, ParentIdField, Id)) {
        const TNumberedPointRow r = ReadNumberedPointRow(*dataset_, row);
        list_.append(TNamedPoint{r.X, r.Y, r.ParentNode, r.Name});
        if (!Names)
            continue;
        // A name such as "12a" is reserved here but fails toInt and leaves largest_ alone.
        inUse_.insert(r.Name);
        bool ok = false;
        const int n = r.Name.toInt(&ok);
        if (ok && IsIntegerText(r.Name) && n > largest_)
            largest_ = n;
    }
}

// The names of the rows of the plot's quarter, land uses, restrictions and conditional plots, which
// a proposed or issued number must not repeat.
void PointNumberingRun::readNamesInUse(const QString& Id, const QString& QuarterId,
                                       const engine::Feature& Plot)
{
    auto addNames = [this](const QString& ObjectId) {
        for (const engine::Feature& row : search(*points_, ParentIdField, ObjectId))
            inUse_.insert(ReadNumberedPointRow(*dataset_, row).Name);
    };
    // "0" stands for no quarter; without this test the search would go looking for rows whose
    // parent_id is 0.
    if (QuarterId != Zero)
        addNames(QuarterId);
    auto addChildren = [&](TMapXLayer* Layer, const QString& Field) {
        if (!Layer)
            return;
        for (const engine::Feature& child : search(*Layer, Field, Id)) {
            QString childId;
            ReadFeatureIdField(*Layer, child, childId, ObjId);
            if (childId != Zero)
                addNames(childId);
        }
    };
    addChildren(layer(QStringLiteral("ugodie")), ParentIdField);
    addChildren(layer(QStringLiteral("ogranichenie")), ParentIdField);
    // Conditional plots point to their plot through erase_id, not parent_id, and are looked for in
    // the plot's own layer, hence the other field and layerOf.
    addChildren(layerOf(Plot, QStringLiteral("dilanka")), EraseId);
}

bool PointNumberingRun::askDialog(const QString& Id, const engine::Feature& Object)
{
    TFormNumBegin dialog;
    dialog.Loading = true;
    dialog.Object = Object;
    dialog.EditObjID->setText(Id);
    // The first proposal of a Begin run is 1. For the next plot it goes on from the last number
    // issued: after 12 the dialog offers 13.
    dialog.EditFrom->setText(QString::number(nextFree(counter_)));
    dialog.CheckBoxNumObj->setChecked(mode_ == TNumberingMode::Begin ? true : numberObject_);
    dialog.CheckBoxNumChild->setChecked(numberChildren_);
    dialog.CheckBoxNoShowAgain->setChecked(false);
    dialog.ShowNoShowAgain(mode_ == TNumberingMode::Begin);
    dialog.Loading = false;
    if (dialog.ShowModal() != mrOk)
        return false;
    int from = 0;
    // The entry is turned into the number before it, because numberOwnPoints adds one first: 20
    // becomes 19 and the first new point gets 20, unless a Continue run has to step over it. When
    // StartNumber returns false counter_ stays, so the number proposed above is issued.
    if (dialog.StartNumber(from))
        counter_ = from - 1;
    numberObject_ = dialog.CheckBoxNumObj->isChecked();
    numberChildren_ = dialog.CheckBoxNumChild->isChecked();
    if (mode_ == TNumberingMode::Begin)
        showDialog_ = !dialog.CheckBoxNoShowAgain->isChecked();
    return true;
}

// Lets numberObject leave an object alone once it has numbering rows, so a quarter shared by two
// selected plots is not numbered a second time. In a Begin run a failed search counts as no rows;
// in a Continue run it is reported and ends the run.
bool PointNumberingRun::hasRows(const QString& Id)
{
    try {
        return search(*points_, ParentIdField, Id).Count() > 0;
    } catch (const std::exception& e) {
        if (mode_ == TNumberingMode::Begin)
            return false;
        ShowRunError(QStringLiteral("Операция: Проверка нумерации для объекта с ID: ") + Id +
                     QStringLiteral(".\r") + ErrorText(e));
        throw RunStopped();
    }
}

void PointNumberingRun::numberOwnPoints(const QString& Id, const engine::Feature& Object, bool Main)
{
    try {
        TLayerAccess access(*points_->Layer, 1);
        const engine::Parts& parts = Object.Parts();
        for (int j = 1; j <= parts.Count(); ++j) {
            const TTurnSide orientation = PartOrientation(Object, j);
            const engine::Points& points = parts.Item(j);
            const int count = points.Count();
            for (int k = 1; k <= count; ++k) {
                // A region's closing vertex repeats its first one; a row for it would put two
                // marks on one corner.
                if (IsPartClosed(j, k, Object))
                    continue;
                const engine::Point v = points.Item(k);
                TNumberedPointRow row;
                row.ParentId = Id;
                row.ParentNode = NumberedPointNode(j, k);
                row.X = NumberedPointCoordText(v.X);
                row.Y = NumberedPointCoordText(v.Y);
                row.Visible = true;
                // Both coordinate texts must be equal. Example: the plot wrote a corner as point
                // 3; a land use reaching the same corner finds that entry, takes the name 3 and is
                // stored hidden, so the corner shows one label. The first equal entry wins.
                for (const TNamedPoint& entry : std::as_const(list_)) {
                    if (entry.X == row.X && entry.Y == row.Y) {
                        row.Name = entry.Name;
                        row.Visible = false;
                        break;
                    }
                }
                // In a Begin run dependants stay hidden even at points that get a new number. When
                // continuing, a dependant's new point is visible.
                if (mode_ == TNumberingMode::Begin && !Main)
                    row.Visible = false;
                // Only a point without a name uses up a number. It joins list_ at once, so a later
                // part or object with the same corner finds it.
                if (row.Name.isEmpty()) {
                    counter_ = nextFree(counter_);
                    row.Name = QString::number(counter_);
                    list_.append(TNamedPoint{row.X, row.Y, row.ParentNode, row.Name});
                    inUse_.insert(row.Name);
                }
                WriteNumberedPoint(map_, *points_->Layer, *dataset_, Object, j, k, orientation, row);
            }
        }
    } catch (const std::exception& e) {
        ShowRunError(QStringLiteral("Операция: Нумерация для объекта с ID: ") + Id + QStringLiteral(".\r") +
                     ErrorText(e));
        // RunStopped is not a std::exception, so handlers for engine errors let it pass up to Run
        // and the failure is not reported twice.
        throw RunStopped();
    }
}

// The objects of Layer whose parent_id is Id, each numbered as a dependant; false on "Отменить".
bool PointNumberingRun::numberChildren(TMapXLayer* Layer, const QString& Id)
{
    if (!Layer)
        return true;
    engine::Features found;
    try {
        found = search(*Layer, ParentIdField, Id);
    } catch (const std::exception& e) {
        ShowRunError(QStringLiteral("Операция: Запрос угодий на слое: \"") + Layer->Name +
                     QStringLiteral("\" для объекта с ID: ") + Id + QStringLiteral(".\r") + ErrorText(e));
        throw RunStopped();
    }
    for (const engine::Feature& child : found) {
        QString childId;
        ReadFeatureIdField(*Layer, child, childId, ObjId);
        // Dependants are passed with quarter "0" and Main false: no dialog opens, counter_ runs on
        // from the plot, and the answer about numbering the object does not hold them back.
        if (childId != Zero && !numberObject(childId, Zero, child, false))
            return false;
    }
    return true;
}

bool PointNumberingRun::numberDependants(const QString& Id, const QString& QuarterId,
                                         const engine::Feature& Object)
{
    const engine::Layer* own = Object.Layer();
    // The layer test ends the recursion: quarters, land uses and restrictions come from other
    // layers, so numberObject looks for no dependants of theirs.
    if (!numberChildren_ || !own || own->Name().toLower() != QStringLiteral("dilanka") + suffix_.toLower())
        return true;
    if (QuarterId != Zero) {
        if (TMapXLayer* quarters = layer(QStringLiteral("kvartal"))) {
            engine::Features found;
            try {
                found = search(*quarters, ObjId, QuarterId);
            } catch (const std::exception& e) {
                ShowRunError(QStringLiteral("Операция: Запрос квартала на слое: \"") + quarters->Name +
                             QStringLiteral("\" для объекта с ID: ") + QuarterId + QStringLiteral(".\r") +
                             ErrorText(e));
                throw RunStopped();
            }
            for (const engine::Feature& quarter : found) {
                QString quarterId;
                ReadFeatureIdField(*quarters, quarter, quarterId, ObjId);
                if (quarterId != Zero && !numberObject(quarterId, Zero, quarter, false))
                    return false;
            }
        }
    }
    return numberChildren(layer(QStringLiteral("ugodie")), Id) &&
           numberChildren(layer(QStringLiteral("ogranichenie")), Id);
}

bool PointNumberingRun::numberObject(const QString& Id, const QString& QuarterId,
                                     const engine::Feature& Object, bool Main)
{
    if (Main) {
        // An automatic run starts each plot and conditional plot at 1. A Begin run whose dialog
        // was switched off restarts at 1 too but keeps the answers of the last dialog. Otherwise
        // the dialog opens for each of them, conditional plots included, and sets counter_.
        if (automatic_) {
            counter_ = 0;
            numberObject_ = numberChildren_ = true;
        } else if (mode_ == TNumberingMode::Begin && !showDialog_) {
            counter_ = 0;
        } else if (!askDialog(Id, Object)) {
            return false;
        }
    }
    // The object answer concerns main objects only. When a plot's points are skipped, by that
    // answer or because rows exist, its dependants are still visited.
    if (!(Main && !numberObject_) && !hasRows(Id))
        numberOwnPoints(Id, Object, Main);
    return numberDependants(Id, QuarterId, Object);
}

bool PointNumberingRun::numberPlotFamily(const QString& Id, const engine::Feature& Plot)
{
    TMapXLayer* plots = layerOf(Plot, QStringLiteral("dilanka"));
    QString quarterId = Zero;
    if (plots)
        ReadFeatureIdField(*plots, Plot, quarterId, ParentIdField);
    // The plot goes before its conditional plots because they share list_: at common corners the
    // points numbered here give their names to the conditional plot.
    if (!numberObject(Id, quarterId, Plot, true))
        return false;
    if (!plots)
        return true;
    engine::Features conditional;
    try {
        conditional = search(*plots, EraseId, Id);
    } catch (const std::exception&) {
        return true;
    }
    for (const engine::Feature& object : conditional) {
        QString objectId;
        ReadFeatureIdField(*plots, object, objectId, ObjId);
        // Quarter "0" keeps the quarter from being visited again; Main true gives a conditional
        // plot its own dialog.
        if (objectId != Zero && !numberObject(objectId, Zero, object, true))
            return false;
    }
    return true;
}

bool PointNumberingRun::Run(const QStringList& PlotIds, const QList<engine::Feature>& Plots)
{
    if (!checkLayers())
        return false;
    // Order of declaration matters: these objects are destroyed in reverse, so the batch goes
    // first, then the access, and the coordinate system is put back last, whichever way the method
    // ends.
    NumericCoordSysScope numeric(map_);
    TLayerAccess access(*points_->Layer, 1);
    std::optional<engine::LayerWriteBatch> batch;
    if (CanBlock)
        batch.emplace(*points_->Layer);
    const int count = int(std::min(PlotIds.size(), Plots.size()));
    bool done = true;
    try {
        if (mode_ == TNumberingMode::Continue) {
            try {
                // The rows of the whole selection are read before the first number is proposed;
                // otherwise a number held by the last plot could be issued for the first.
                for (int i = 0; i < count; ++i)
                    readExistingRows(PlotIds[i], true);
                for (int i = 0; i < count; ++i) {
                    QString quarterId;
                    if (TMapXLayer* plots = layerOf(Plots[i], QStringLiteral("dilanka")))
                        ReadFeatureIdField(*plots, Plots[i], quarterId, ParentIdField);
                    // quarterId is still empty when no layer record was found for the plot; it has
                    // to become "0" or readNamesInUse would search for an empty id.
                    readNamesInUse(PlotIds[i], quarterId.isEmpty() ? Zero : quarterId, Plots[i]);
                }
            } catch (const std::exception& e) {
                ShowRunError(QStringLiteral("Операция: Запрос cуществующей нумерации.\r") + ErrorText(e));
                return false;
            }
            // With 7 as the largest name counter_ becomes 8 and the first proposal is 9; if the
            // quarter already uses "9", nextFree offers 10.
            counter_ = largest_ + 1;
        }
        for (int i = 0; i < count && done; ++i) {
            if (mode_ == TNumberingMode::Begin) {
                // In a Begin run a corner shared with the previous plot is not matched to that
                // plot's entry. Names already stored for this plot are loaded for reuse unless the
                // run is automatic.
                list_.clear();
                if (!automatic_) {
                    try {
                        readExistingRows(PlotIds[i], false);
                    } catch (const std::exception&) {
                    }
                }
            }
            done = numberPlotFamily(PlotIds[i], Plots[i]);
        }
    } catch (const RunStopped&) {
        done = false;
    }
    // A failed commit turns even a complete run into false.
    if (batch) {
        try {
            batch->Commit();
        } catch (const std::exception& e) {
            ShowRunError(QStringLiteral("Операция: Нумерация\r") + ErrorText(e));
            done = false;
        }
    }
    return done;
}

} // namespace

bool BeginPointNumbering(MapLayersHost& Window, const QStringList& PlotIds,
                         const QList<engine::Feature>& Plots, bool Automatic)
{
    PointNumberingRun run(Window, TNumberingMode::Begin, Automatic);
    return run.Run(PlotIds, Plots);
}

bool ContinuePointNumbering(MapLayersHost& Window, const QStringList& PlotIds,
                            const QList<engine::Feature>& Plots)
{
    PointNumberingRun run(Window, TNumberingMode::Continue, false);
    return run.Run(PlotIds, Plots);
}

namespace {

void NumberSelection(MapWindowContext& Window, TNumberingMode Mode)
{
    const QString name = Window.SelectionLayerName();
    if (IsNoLayer(name)) {
        ShowWarning(QStringLiteral("Выделите объект(ы) из кадастрового каталога."));
        return;
    }
    TMapXLayer* plots = PlotSelectionLayer(Window);
    if (!plots)
        return;
    // The two lists are paired by index in Run, so an object with id "0" has to be left out of
    // both.
    QStringList ids;
    QList<engine::Feature> objects;
    bool leftOut = false;
    const engine::Features selected = plots->Layer->Selection().Clone();
    for (const engine::Feature& object : selected) {
        QString id;
        ReadFeatureIdField(*plots, object, id, ObjId);
        if (id == Zero) {
            leftOut = true;
            continue;
        }
        ids << id;
        objects << object;
    }
    const QString where = QStringLiteral("Слой: \"") + plots->Name + QStringLiteral("\"\r");
    if (leftOut)
        ShowWarning(where +
                    QStringLiteral("Некоторые объекты из выделенных не являются кадастровыми и не будут "
                                   "пронумерованы."));
    if (ids.isEmpty()) {
        ShowWarning(where + QStringLiteral("Объекты для нумерации не найдены."));
        return;
    }
    bool done = false;
    {
        MapLayersHost& layers = Window;
        TLayersUpdateGuard bracket(layers);
        done = Mode == TNumberingMode::Begin ? BeginPointNumbering(layers, ids, objects, false)
                                             : ContinuePointNumbering(layers, ids, objects);
        // Only a complete run marks the plots for reload and goes on to show the numbering layer;
        // after a cancel or error both steps are skipped.
        if (done)
            plots->ForceReload = true;
    }
    if (!done)
        return;
    TMapXLayer* points = FindLayerByName(Window.LayerRecords(), QStringLiteral("tohki") + CatalogueSuffix);
    if (points && points->Layer && !points->Layer->Visible()) {
        points->Layer->SetVisible(true);
        Window.SendToMain(WM_LAYER_TREE_REPAINT, 0);
    }
}

} // namespace

void BeginNumberingForSelection(MapWindowContext& Window)
{
    NumberSelection(Window, TNumberingMode::Begin);
}

void ContinueNumberingForSelection(MapWindowContext& Window)
{
    NumberSelection(Window, TNumberingMode::Continue);
}
