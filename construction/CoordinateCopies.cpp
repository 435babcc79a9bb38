/*
 * Copies selected objects with changed coordinates, either shifted and rotated or with the leading
 * digit of each coordinate cut off. Both operations find the selection's layer, ask for
 * parameters, settle the target table, set a metre-based working scale and then pass object after
 * object to AddMovedCopy with their own point function. The source objects are not altered.
 * Answers are kept between runs, in CoordCopyParams and in a global file name. The map's numeric
 * coordinate system is noted at the start and set again before each copy, because the rounding
 * routines work through it.
 */
#include "construction/CoordinateCopies.h"

#include "construction/ConstructionSettings.h"
#include "construction/TFormGeoBuildChangeCoordSys.h"

#include "app/commands/WindowMessages.h"
#include "app/mapwindow/MapWindowContext.h"
#include "construction/ConstructionState.h"
#include "construction/OperationConventions.h"
#include "construction/OperationFrame.h"
#include "core/base/Files.h"
#include "core/base/Messages.h"
#include "core/geometry/CoordRounding.h"
#include "core/geometry/MathOp.h"
#include "core/gui/TFormDialog.h"
#include "core/gui/TFormWait.h"
#include "core/layers/LayerLists.h"
#include "core/layers/LayerLookup.h"
#include "core/layers/MapTools.h"
#include "core/layers/MapViewRoutines.h"
#include "core/layers/NoLayer.h"
#include "core/layers/WindowCaptions.h"
#include "core/settings/MapGlobal.h"
#include "core/tables/TableFiles.h"
#include "engine/Fields.h"
#include "engine/Layer.h"
#include "engine/Layers.h"
#include "engine/Map.h"
#include "engine/MapEngineError.h"
#include "engine/RowValues.h"
#include "engine/coords/Units.h"

#include <QFileInfo>
#include <cmath>
#include <optional>

namespace {

const QString Operation = QStringLiteral("Перерасчет системы координат");

using TMovePoint = std::function<engine::Point(const engine::Point&)>;

// Compares absolute paths without regard to case, so a relative and a full spelling of one path
// match. Symbolic links are not resolved.
bool SameFile(const QString& A, const QString& B)
{
    return QFileInfo(A).absoluteFilePath().compare(QFileInfo(B).absoluteFilePath(), Qt::CaseInsensitive) == 0;
}

// Source's values read as text, into the target's fields by position.
engine::RowValues ValuesByPosition(const engine::Layer& Source, int Key, const engine::Layer& Target)
{
    const QList<engine::FieldDef> from = Source.Columns();
    const QList<QVariant> row = Source.RowData(Key);
    engine::RowValues values{engine::Fields(Target.Columns())};
    // The shortest of the three lists ends the loop: with five source fields and three target
    // fields the last two values are dropped, and surplus target fields get no value. Item counts
    // from 1, the lists from 0.
    for (int i = 1; i <= values.Count() && i <= from.size() && i <= row.size(); ++i)
        values.Item(i).SetValue(engine::Field::ToText(row[i - 1], from[i - 1]));
    return values;
}

// The copy of Object with every point moved, in its style, its coordinates rounded by the point
// rounding; added to Target with the source's values by position. False for kinds not copied.
bool AddMovedCopy(MapWindowContext& Window, const engine::Feature& Object, engine::Layer& Target,
                  const TMovePoint& Move, engine::Feature* Added = nullptr)
{
    engine::Map& map = Window.Map();
    engine::Feature copy = Object.Clone();
    {
        // The scope ends before the copy is added, so the rounding inside SetPartPoints and
        // SetFeaturePoint cannot leave its numeric system behind for AddFeature. It also covers
        // the early return for other kinds.
        TNumericSysScope numeric(Window.Map());
        switch (Object.Type()) {
        case engine::FeatureType::Region:
        case engine::FeatureType::Polyline:
            for (int p = 1; p <= copy.Parts().Count(); ++p) {
                engine::Points moved;
                // Points are read from Object, not from the copy being rewritten, so each one is
                // moved exactly once. Parts are handled one by one, which keeps holes and separate
                // pieces apart.
                for (const engine::Point& pt : Object.Parts().Item(p).List())
                    moved.Add(Move(pt));
                SetPartPoints(copy, map, moved, p);
            }
            break;
        case engine::FeatureType::Symbol:
        case engine::FeatureType::Text:
            SetFeaturePoint(copy, map, Move(Object.Point()));
            break;
        default:
            return false;
        }
    }
    engine::Layer* source = Object.Layer();
    const engine::Feature stored =
        source && Object.IsStored()
            ? Target.AddFeature(copy, ValuesByPosition(*source, Object.FeatureKey(), Target))
            : Target.AddFeature(copy);
    if (Added)
        *Added = stored;
    return true;
}

// The map in metres, 1 cm of the screen showing 5 m.
void UseWorkingScale(engine::Map& Map)
{
    // The unit must be metres before ZoomTo, since the zoom width is given in map units: paper 20
    // cm wide gives a zoom of 100 m. A paper width of zero leaves the zoom as it is.
    Map.SetMapUnit(engine::unit::Meter);
    const double widthCm =
        engine::ConvertDistance(Map.PaperUnit(), engine::unit::Centimeter, Map.PaperWidth());
    if (widthCm > 0)
        Map.ZoomTo(5 * widthCm, Map.CenterX(), Map.CenterY());
}

// The checks of a new table's file; false after the warning.
bool NewFileAllowed(MapWindowContext& Window, const TMapXLayer& Selection, const QString& File)
{
    // Tested before the loop because the source table is normally among the open layers too and
    // would otherwise get the more general warning.
    if (SameFile(DecodeFileName(Selection.FileName), File)) {
        ShowWarning(QStringLiteral("Исходная и новая таблицы не могут совпадать."));
        return false;
    }
    for (const TMapXLayer* rec : Window.LayerRecords())
        if (rec && !rec->FileName.isEmpty() && SameFile(DecodeFileName(rec->FileName), File)) {
            ShowWarning(QStringLiteral("Таблица \"") + File +
                        QStringLiteral("\" открыта в окне карты. Выберите другой файл."));
            return false;
        }
    return true;
}

// Creates the new table with the selection layer's fields and opens it; nullptr after the error.
TMapXLayer* CreateNewTable(MapWindowContext& Window, const TMapXLayer& Selection, const QString& File,
                           const mxProjection& Projection)
{
    // MessageTextArg is a global that accompanies the messages to the main window, so it is set
    // afresh before each of them.
    MessageTextArg = File;
    Window.SendToMain(WM_MAIN_WATCH_TABLES, 0);
    const bool made = CreateTabFile(File, Projection, engine::Fields(Selection.Layer->Columns()), false);
    MessageTextArg = File;
    // Sent before the result is looked at, so that a failed creation also ends the state begun by
    // the message with 0.
    Window.SendToMain(WM_MAIN_WATCH_TABLES, 1);
    if (!made) {
        ShowOperationError(Operation, LastMessage);
        return nullptr;
    }
    MessageTextArg = File;
    Window.SendToMain(WM_TABLE_FILE_REWRITTEN, 0);
    TMapXLayer* opened = nullptr;
    // OpenTableLayer can fail by returning false, by leaving no record or by throwing; each way
    // ends in the same error box and nullptr.
    try {
        if (!Window.OpenTableLayer(File, false, opened, false) || !opened) {
            ShowOperationError(Operation, LastMessage);
            return nullptr;
        }
    } catch (const std::exception& e) {
        LastMessage = QString::fromUtf8(e.what());
        ShowOperationError(Operation, LastMessage);
        return nullptr;
    }
    return opened;
}

// What the window does after a table was added to it.
void AnnounceNewLayer(MapWindowContext& Window)
{
    Window.RaiseServiceLayers();
    Window.FitCoordSysBounds();
    Window.SendToMain(WM_MAP_LAYERS_CHANGED, 0);
    Window.SetTitle(MapWindowCaption(Window.Map()));
}

// ---- 68 ----

bool AskRecalcCoordSys(MapWindowContext& Window, const TMapXLayer& Selection)
{
    // The dialog works on a separate request, and the remembered parameters are written only after
    // it was accepted, so cancelling changes nothing.
    TCoordCopyParams& p = CoordCopyParams();
    TCoordSysChangeRequest r;
    r.OffsetX = p.OffsetX;
    r.OffsetY = p.OffsetY;
    r.Angle = p.Angle;
    r.CenterX = p.CenterX;
    r.CenterY = p.CenterY;
    r.Mode = p.Mode;
    r.TableName = p.TableName;
    r.NewFile = p.NewFile;
    r.NewProjection = p.NewProjection;
    r.StartFolder = QFileInfo(DecodeFileName(Selection.FileName)).absolutePath();
    r.Tables = ListMapLayers(&Window.Map(), Window.LayerRecords(), lfNoCosmetic | lfWithData | lfEditable);
    // One caption is appended per table, an empty one when the projection is not found, so that
    // both lists stay matched by index.
    for (const QString& name : r.Tables) {
        QString caption;
        mxProjection projection;
        if (const TMapXLayer* rec = FindLayerByName(Window.LayerRecords(), name);
            rec && rec->Layer && FindProjectionOfCoordSys(rec->Layer->CoordSys(), projection))
            ProjectionCaption(projection, false, caption);
        r.TableProjections << caption;
    }
    if (!ShowCoordSysChangeDialog(Window.DialogParent()->window(), r))
        return false;
    p.OffsetX = r.OffsetX;
    p.OffsetY = r.OffsetY;
    p.Angle = r.Angle;
    p.CenterX = r.CenterX;
    p.CenterY = r.CenterY;
    p.Mode = r.Mode;
    // Only the fields of the chosen way are remembered: choosing a new table keeps the earlier
    // table name, and the other two modes keep the earlier file and projection.
    if (r.Mode == 1) {
        p.NewFile = r.NewFile;
        p.NewProjection = r.NewProjection;
    } else {
        p.TableName = r.TableName;
    }
    return true;
}

// The layer of the selection the copies are made from; nullptr when nothing is selected.
TMapXLayer* SelectedSourceLayer(MapWindowContext& Window)
{
    if (Window.SelectionLayerName() == NoLayerName)
        return nullptr;
    MapLayersHost& layers = Window;
    TMapXLayer* selection = SelectionLayerRecord(layers);
    return selection && selection->Layer ? selection : nullptr;
}

// Copies the selected objects of each selectable visible layer into one common table or, in mode
// 2, into the layer they come from. Offset and rotation are the same for all layers. Stopping the
// wait window ends the whole run but keeps what was copied so far.
void RecalcCoordSys(TOperationRun& Run)
{
    MapWindowContext& w = Run.Window();
    TMapXLayer* selection = SelectedSourceLayer(w);
    if (!selection)
        return;
    if (!AskRecalcCoordSys(w, *selection))
        return;
    // A copy of the parameters, so the run and the point function below keep the accepted values
    // even if the shared ones change.
    const TCoordCopyParams p = CoordCopyParams();
    Run.RestoreView = true;
    engine::Map& map = w.Map();
    const engine::CoordSys start = map.NumericCoordSys();

    // Stays null in mode 2, and the loop then takes each source layer as its own target.
    TMapXLayer* single = nullptr;
    if (p.Mode == 1) {
        if (!NewFileAllowed(w, *selection, p.NewFile))
            return;
        single = CreateNewTable(w, *selection, p.NewFile, p.NewProjection);
        if (!single)
            return;
    } else if (p.Mode == 0) {
        single = FindLayerByName(w.LayerRecords(), p.TableName);
        if (!single || !single->Layer) {
            ShowWarning(QStringLiteral("Слой \"") + p.TableName + QStringLiteral("\" не загружен."));
            return;
        }
    }

    UseWorkingScale(map);
    // The offset comes first and the rotation second, so the centre is meant in shifted
    // coordinates. With offset (100, -50) the point (10, 20) becomes (110, -30) and is then turned
    // about the centre. Angle 0 skips RotatePoint, and no rounding error from it enters.
    const TMovePoint move = [&p](const engine::Point& Pt) {
        double x = Pt.X + p.OffsetX, y = Pt.Y + p.OffsetY;
        if (p.Angle != 0)
            RotatePoint(x, y, p.CenterX, p.CenterY, p.Angle, x, y);
        return engine::Point(x, y);
    };
    QList<TMapXLayer*> written;
    RunGuarded(Operation, [&] {
        // The layers in map order as they are now: a new table opened above does not take part.
        QList<TMapXLayer*> sources;
        for (int i = 1; i <= map.Layers().Count(); ++i) {
            TMapXLayer* rec = FindLayerByName(w.LayerRecords(), map.Layers().Item(i).Name());
            if (rec && rec != (p.Mode == 1 ? single : nullptr) && IsSelectableVisibleLayer(rec))
                sources << rec;
        }
        for (TMapXLayer* rec : sources) {
            // The selection is cloned because the target may be this very layer; copies added
            // during the loop then cannot join the list being walked.
            const engine::Features selected = rec->Layer->Selection().Clone();
            if (selected.Count() == 0)
                continue;
            TMapXLayer* target = single ? single : rec;
            w.BeginLongOperation(selected.Count(), false);
            if (FormWait)
                FormWait->SetInfo(QStringLiteral("Перерасчет для \"") + rec->Name + QStringLiteral("\"..."));
            // Batched writing is optional and lasts for one source layer. Commit below also runs
            // after a stop, so the copies already made are written.
            std::optional<engine::LayerWriteBatch> batch;
            if (CanBlock)
                batch.emplace(*target->Layer);
            bool stopped = false;
            for (int i = 1; i <= selected.Count(); ++i) {
                if (!w.StepLongOperation()) {
                    stopped = true;
                    break;
                }
                // Each object starts from the numeric system the run began with, whatever the
                // previous copy did to it.
                map.SetNumericCoordSys(start);
                // The order of the conditions matters: AddMovedCopy does the work and must run for
                // each object. With the contains test first, copying would cease after the first
                // object of a target.
                if (AddMovedCopy(w, selected.Item(i), *target->Layer, move) && !written.contains(target))
                    written << target;
            }
            if (batch)
                batch->Commit();
            w.EndLongOperation();
            if (stopped)
                break;
        }
    });
    // Outside the guarded part on purpose: the new table is already open in the window, so it is
    // announced even if copying failed.
    if (p.Mode == 1)
        AnnounceNewLayer(w);
    for (TMapXLayer* rec : written)
        rec->ForceReload = true;
}

// ---- 69 ----

bool AskCutTable(const TMapXLayer& Selection, QString& File, mxProjection& Projection)
{
    // The parameter dialog is one shared form, so its fields are cleared and built anew for each
    // use. The throw reports a form that was never created instead of dereferencing null.
    if (!FormDialog)
        throw engine::MapEngineError(QStringLiteral("Диалог параметров не создан."));
    TCoordCopyParams& p = CoordCopyParams();
    File = GeoBuildChangeCoordSysDel5FileName;
    // The source layer's own projection is proposed; the one accepted last time serves when the
    // layer's cannot be identified.
    if (!FindProjectionOfCoordSys(Selection.Layer->CoordSys(), Projection))
        Projection = p.CutProjection;
    TFormDialog& d = *FormDialog;
    d.Clear();
    d.SetCaption(QStringLiteral("Параметры новой таблицы"));
    d.AddField(dfSaveFile, QStringLiteral("Сохранить новую таблицу в"), QStringLiteral("B0"), File, true,
               true, 200);
    d.AddField(dfProjection, QStringLiteral("Проекция"), QStringLiteral("B1"), Projection, false, true, 200);
    d.SaveDialog1.Filter = QStringLiteral("Таблицы Mapinfo (*.tab)|*.tab");
    d.SaveDialog1.DefaultExt = QStringLiteral("tab");
    d.SetValueCheck(0);
    d.AlignFields();
    if (d.ShowModal() != mrOk)
        return false;
    d.GetFieldText(QStringLiteral("B0"), File);
    GeoBuildChangeCoordSysDel5FileName = File;
    p.CutProjection = Projection;
    return true;
}

// Copies the selection layer's regions, polylines, symbols and texts into a newly created table,
// with each X and Y passed through CutLeadingDigit. The objects are taken before the table is
// created, and the copies are added under the guard so that the table is announced in any case.
void CutSeventhDigit(TOperationRun& Run)
{
    MapWindowContext& w = Run.Window();
    TMapXLayer* selection = SelectedSourceLayer(w);
    if (!selection)
        return;
    const QList<TTakenObject> objects =
        TakeObjects(Run.Layers, TObjectScope::SelectionLayer, otRegion | otPolyline | otSymbol | otText);
    if (objects.isEmpty()) {
        ShowWarning(
            QStringLiteral("Выделенные объекты не являются ломаной, многоугольником, символом, текстом."));
        return;
    }
    QString file;
    mxProjection projection;
    if (!AskCutTable(*selection, file, projection))
        return;
    Run.RestoreView = true;
    if (!NewFileAllowed(w, *selection, file))
        return;
    TMapXLayer* target = CreateNewTable(w, *selection, file, projection);
    if (!target)
        return;
    // The target has to admit the kind of each object before anything is copied. On refusal the
    // new table stays open and empty, so the window is still told about it.
    for (const TTakenObject& o : objects)
        if (!LayerAdmitsTool(*target, DrawingToolOfType(o.Feature.Type()))) {
            AnnounceNewLayer(w);
            return;
        }

    engine::Map& map = w.Map();
    const engine::CoordSys start = map.NumericCoordSys();
    map.SetMapUnit(engine::unit::Meter);
    // Starting from the first object is possible because the empty list was turned away above; the
    // loop widens the rectangle to hold all objects.
    engine::Rectangle bounds = objects.first().Feature.Bounds();
    for (const TTakenObject& o : objects) {
        const engine::Rectangle b = o.Feature.Bounds();
        bounds.Set(std::min(bounds.XMin, b.XMin), std::min(bounds.YMin, b.YMin),
                   std::max(bounds.XMax, b.XMax), std::max(bounds.YMax, b.YMax));
    }
    // SetBounds comes before UseWorkingScale, which keeps the current centre: the map ends up
    // centred on the objects at the working scale.
    map.SetBounds(bounds);
    UseWorkingScale(map);

    const TMovePoint cut = [](const engine::Point& Pt) {
        return engine::Point(CutLeadingDigit(Pt.X), CutLeadingDigit(Pt.Y));
    };
    std::optional<engine::Feature> last;
    RunGuarded(Operation, [&] {
        std::optional<engine::LayerWriteBatch> batch;
        if (CanBlock)
            batch.emplace(*target->Layer);
        for (const TTakenObject& o : objects) {
            map.SetNumericCoordSys(start);
            engine::Feature added;
            if (AddMovedCopy(w, o.Feature, *target->Layer, cut, &added))
                last = added;
        }
        if (batch)
            batch->Commit();
    });
    AnnounceNewLayer(w);
    // Empty when no object was copied; the view and the reload flag are then left alone. After an
    // error partway it holds the last copy that succeeded.
    if (last) {
        map.SetNumericCoordSys(start);
        ZoomToRect(map, last->Bounds());
        target->ForceReload = true;
    }
}

} // namespace

TCoordCopyParams& CoordCopyParams()
{
    // Created on the first call and kept until the program ends, which is how one run's answers
    // become the next run's proposals.
    static TCoordCopyParams params;
    return params;
}

double CutLeadingDigit(double Value)
{
    const double cut = TruncCoord(Value);
    const double whole = std::trunc(cut);
    const QString digits = QString::number(std::abs(whole), 'f', 0);
    const double unit = std::pow(10.0, double(digits.size() - 1));
    const double lead = std::trunc(whole / unit);
    // The subtraction can leave binary noise behind the last kept decimal, hence the second cut.
    return TruncCoord(cut - lead * unit);
}

void RegisterCoordinateCopies()
{
    RegisterConstruction(moRecalcCoordSys, RecalcCoordSys);
    RegisterConstruction(moCutSeventhDigit, CutSeventhDigit);
}
