/*
 * Enables, checks and captions the main window's commands to suit the active child window.
 * TActiveChild::Of sorts that window into a kind, and the Update methods read the result from
 * Child_. Many of them run a table whose rows hold command names and one cell for each kind;
 * ApplyRows turns the cell into a state, asking the map window through MapMeets where the cell
 * says Rule. The other methods handle states that no table can express. Where such a method and a
 * table share a command, the method must run second, or the table overwrites it. For a window of
 * kind Other the Update methods change nothing.
 */
#include "app/mainwindow/MainActionStates.h"
#include "app/layerpanel/PresetLayers.h"

#include "app/mapwindow/MapWindowHost.h"
#include "app/mainwindow/TFormMain.h"
#include "app/mapwindow/TFormMainMap.h"
#include "core/geometry/FeatureSnapshots.h"
#include "core/layers/NoLayer.h"

#include <QAbstractButton>
#include <QAction>
#include <QLineEdit>
#include <QVariant>
#include <QWidget>

// Kept by UpdateDmfState: it takes the directory of the active map window, is emptied when no
// child is open, and keeps its value while a table or a 3D window is active.
QString DmfCatalogueDir;

namespace {



// What a rule does for one kind of child.
enum class TCell : unsigned char {
    Off,
    On,
    Keep,        // the state is not touched
    Rule,        // map: the conditions of the row's Needs
    TableSel,    // table: its layer has selected objects
    TableRecord, // table: its grid has a current live record
};

// Conditions on the map window, all of which must hold; the low byte holds the requirement flags
// of SelectionFits (TSelectionRequirement) when nFits is set.
constexpr unsigned nSel = 1u << 8;       // some layer holds a selection
// Every condition has its own bit from 8 upwards, clear of the low byte, so that n and sr flags
// can be joined in one number. A new condition needs an unused bit there and a test in MapMeets.
constexpr unsigned nEdit = 1u << 9;      // an editable layer exists
constexpr unsigned nCat = 1u << 11;      // the catalogue is loaded
constexpr unsigned nWorkSet = 1u << 12;  // plots are chosen for printing
constexpr unsigned nNodeShow = 1u << 13; // ACT_OBJ_NODE_SHOW is checked
constexpr unsigned nFits = 1u << 14;     // SelectionFits(low byte)
// For commands that take any kind of object and are limited only by the other flags, such as the
// layer or the count.
constexpr unsigned AllTypes = srRegion | srLine | srSymbol | srText;

// Needs is read only where the cell is Rule. In the row of ACT_SELECT_NONE, nSel therefore speaks
// for the map alone, while a table goes by TableSel. A Rule cell with Needs left at 0 would always
// come out enabled.
struct TRow {
    const char* Names; // action or tool-button names, separated by spaces
    TCell None, Map, Table, Surface;
    unsigned Needs = 0;
};

constexpr TCell Off = TCell::Off, On = TCell::On, Keep = TCell::Keep, Rule = TCell::Rule;

// Adjacent string pieces are joined by the compiler, so a piece followed by another must end in a
// blank, or two names would run together into one that matches nothing. The cells stand in the
// order none, map, table, 3D. The Keep cells of ACT_PRINT mean that going from a map to a table
// leaves it as the map had it.
const TRow FileRows[] = {
    {"ACT_TABLE_OPEN ACT_TABLE_CONNECT", On, On, On, On},
    {"ACT_TABLE_CLOSE ACT_TABLE_CLOSE_ALL ACT_TOOL_ZOOM_SINC ACT_WND_TILE ACT_WND_CASCADE ACT_WND_ARRANGE "
     "ACT_WND_CLOSE ACT_WND_CLOSE_ALL",
     Off, On, On, On},
    // Their real states follow from UpdateSaveAction and UpdateCutObjectAction, run after this.
    {"ACT_TABLE_SAVE ACT_MAP_CUTOBJ", Off, Off, Off, Off},
    {"ACT_PRINT", On, On, Keep, Keep},
    {"ACT_TOOL_ZOOM_IN ACT_TOOL_ZOOM_OUT ACT_TOOL_PAN", Off, On, Off, On},
    {"ACT_EXPORT_TABLE_AS_EXCEL", Off, Off, On, Off},
    {"ACT_TABLE_SAVE_ASGEO ACT_WORKSPACE_SAVE ACT_TABLE_REVERT ACT_EXPORT_SHP ACT_EXPORT_MIF "
     "ACT_RASTR_CORRECT "
     "ACT_TOOL_ZOOM_TO ACT_TOOL_ZOOM_LOCK ACT_TOOL_ZOOM_STANDART ACT_TOOL_INFO ACT_TOOL_RULER ACT_TOOL_SIGN "
     "ACT_ZOOMTO_500 ACT_ZOOMTO_1000 ACT_ZOOMTO_2000 ACT_ZOOMTO_5000 ACT_ZOOMTO_10000 ACT_WND_NEW_MAP "
     "ACT_WND_NEW_TABLE ACT_WND_NEW_PREVIEW ACT_MAP_ENTIRE_LAYER ACT_MAP_VIEW_LAST ACT_MAP_RELOAD "
     "ACT_WND_ADD_MAP "
     "ACT_MAP_CUSTOMLABELS_CLEAR ACT_MAP_THEME_CREATE ACT_MAP_THEME_MODIFY ACT_MAP_LEGEND_CREATE "
     "ACT_MAP_COSMETIC_CLEAR ACT_MAP_COSMETIC_SAVE ACT_MAP_SETTINGS ACT_EXPORT_MAP_AS_PICT "
     "ACT_GOOGLE_MOVEMAP "
     "ACT_PUBLIC_MOVEMAP TOOL_GOOGLE TOOL_WMS TOOL_UKPUB",
     Off, On, Off, Off},
};

// Starting a selection needs only a window of the right kind. The commands that work on an
// existing selection ask for it, by nSel on a map and by TableSel in a table.
const TRow SelectRows[] = {
    {"ACT_SELECT_POINT", Off, On, Off, On},
    {"ACT_SELECT_RECT ACT_SELECT_CIRCLE ACT_SELECT_POLYGON", Off, On, Off, Off},
    {"ACT_SELECT_ALL", Off, On, On, Off},
    {"ACT_SELECT_NONE ACT_SELECT_INVERT ACT_SELECT_SHOW ACT_SELECT_NEXT ACT_SELECT_INFO ACT_SELECT_TOTAB",
     Off, Rule, TCell::TableSel, Off, nSel},
    {"ACT_MAP_SET_SELECTION_EDITABLE", Off, Rule, Off, Off, nSel},
};

// The drawing commands need an editable layer to draw into, while the ACT_OGR commands of the
// second row are open on any map window.
const TRow DrawRows[] = {
    {"ACT_DRAW_SYMBOL ACT_DRAW_LINE ACT_DRAW_POLYLINE ACT_DRAW_ARC ACT_DRAW_HORD ACT_DRAW_RECT "
     "ACT_DRAW_CIRCLE "
     "ACT_DRAW_ELLIPCE ACT_DRAW_POLYGON ACT_DRAW_TEXT",
     Off, Rule, Off, Off, nEdit},
    {"ACT_OGR_LEP ACT_OGR_LEP2 ACT_OGR_KAN ACT_OGR_TEL ACT_OGR_TEPLO ACT_OGR_VODA ACT_OGR_GAZ "
     "ACT_OGR_VODOOHR "
     "ACT_OGR_OTHER",
     Off, On, Off, Off},
    // Disabled by design: a map window keeps its state, which is off.
    {"ACT_OGR_KUL", Off, Keep, Off, Off},
};

// ACT_OBJ_NODE_ADD hangs on the check mark of another action, ACT_OBJ_NODE_SHOW, and not on the
// window. After that mark changes, UpdateObjectActions has to run again for the state to follow.
const TRow ObjectRows[] = {
    {"ACT_OBJ_GEO", Off, Rule, TCell::TableRecord, Off, nSel},
    {"ACT_OBJ_DB", Off, Rule, Off, Off, nSel},
    {"ACT_OBJ_NODE_SHOW ACT_OBJ_NODE_SNAP ACT_OBJ_NODE_SNAP_NOW", Off, On, Off, Off},
    {"ACT_OBJ_NODE_ADD", Off, Rule, Off, Off, nNodeShow},
    {"ACT_OBJ_ROTATETEXT", Off, Rule, Off, Off, nFits | srText | srEditLayer | srOne},
    {"ACT_STYLE_EDIT", Off, Rule, TCell::TableSel, Off, nSel},
};

// The rows differ mainly in the flags handed to SelectionFits. ACT_OBJBUILD_DIRECTION asks for the
// same object types as ACT_OBJBUILD_NODES but adds srEditLayer, which the length, area and export
// commands do without.
const TRow ObjBuildRows[] = {
    {"ACT_OBJBUILD_NODES ACT_OBJBUILD_GETLEN ACT_OBJBUILD_NUMERIC", Off, Rule, Off, Off,
     nFits | srRegion | srLine | srAny},
    {"ACT_OBJBUILD_DIRECTION ACT_OBJBUILD_REMOVE_DUBNODES", Off, Rule, Off, Off,
     nFits | srRegion | srLine | srEditLayer | srAny},
    {"ACT_OBJBUILD_STARTPT", Off, Rule, Off, Off, nFits | srRegion | srEditLayer | srOne},
    {"ACT_OBJBUILD_GETSQ", Off, Rule, Off, Off, nFits | srRegion | srAny},
    {"ACT_OBJBUILD_EXPORTCOORDS", Off, Rule, Off, Off, nFits | srRegion | srLine | srSymbol | srAny},
    {"ACT_OBJBUILD_BORDER", Off, On, Off, Off},
    {"ACT_UTILS_PLANNING_BY_PAR ACT_UTILS_PLANNING_BY_PT", Off, Rule, Off, Off, nFits | srRegion | srOne},
    {"ACT_UTILS_PLANSHET ACT_UTILS_GRID ACT_UTILS_AUTO_RASTERIZE", Off, On, Off, Off},
    {"ACT_UTILS_PLANSHETGRID", On, On, On, On},
    {"ACT_UTILS_TIFW_TO_TAB ACT_UTILS_GRID_FROM_TAB", On, On, Off, Off},
};

// ACT_GEOBUILD_PARALLEL and ACT_GEOBUILD_JOIN_LINES combine nFits with nEdit and leave out
// srEditLayer. An editable layer must exist for them, but that is tested apart from the selection,
// which SelectionFits judges without the layer flag.
const TRow GeoBuildRows[] = {
    {"ACT_GEOBUILD_MIDDLEPOINT ACT_GEOBUILD_NOTCHBYANG ACT_GEOBUILD_NOTCHBYLINE ACT_GEOBUILD_PERPENDICULAR "
     "ACT_GEOBUILD_SURVEY ACT_GEOBUILD_POLAR ACT_GEOBUILD_MANUAL ACT_GEOBUILD_ORTO ACT_GEOBUILD_EQPARTS "
     "ACT_GEOBUILD_MIDDLELINE",
     Off, Rule, Off, Off, nEdit},
    {"ACT_GEOBUILD_CONT_LINE ACT_GEOBUILD_CONT_TOOBJ ACT_GEOBUILD_DIV_POLY", Off, Rule, Off, Off,
     nFits | srLine | srEditLayer | srOne},
    {"ACT_GEOBUILD_CONT_TOSELFCROSS", Off, Rule, Off, Off, nFits | srLine | srEditLayer | srTwo},
    {"ACT_GEOBUILD_PARALLEL", Off, Rule, Off, Off, nFits | srRegion | srLine | srOne | nEdit},
    {"ACT_GEOBUILD_PARALLELSIDE ACT_GEOBUILD_SIDE_ATTACH ACT_GEOBUILD_PERP_TOLINE", Off, Rule, Off, Off,
     nFits | srRegion | srLine | srEditLayer | srOne},
    {"ACT_GEOBUILD_CIRCLESIDE", Off, Rule, Off, Off, nFits | srRegion | srEditLayer | srOne},
    // No count bit: more than one object selected.
    {"ACT_GEOBUILD_CROSSPOINTS", Off, Rule, Off, Off, nFits | srRegion | srLine},
    {"ACT_GEOBUILD_RECALC ACT_GEOBUILD_ROUND", Off, Rule, Off, Off, nFits | AllTypes | srEditLayer | srAny},
    {"ACT_GEOBUILD_PICKETS ACT_GEOBUILD_PICKETS2", On, On, On, On},
    {"ACT_GEOBUILD_CHANGE_COORDSYS ACT_GEOBUILD_CHANGE_COORDSYS_DEL5", Off, Rule, Off, Off,
     nFits | AllTypes | srAny},
    {"ACT_GEOBUILD_JOIN_LINES", Off, Rule, Off, Off, nFits | srLine | srAny | nEdit},
    {"ACT_GEOBUILD_DECOMBINE", Off, Rule, Off, Off, nFits | srRegion | srLine | srEditLayer | srAny},
    {"ACT_GEOBUILD_COMBINE ACT_GEOBUILD_CUT_INSIDE ACT_GEOBUILD_HOLE_CONVERT", Off, Rule, Off, Off,
     nFits | srRegion | srEditLayer | srAny},
    {"ACT_GEOBUILD_COLOR", Off, Rule, Off, Off, nFits | srEditLayer | srAny},
};

const TRow SearchRows[] = {
    {"ACT_CREATE_POINTS ACT_CREATE_TEXTS", Off, On, Off, Off},
    {"ACT_EXCERPTS_UPDATE ACT_EXCERPTS_QUERY ACT_EXCERPTS_BYSTYLE ACT_EXCERPTS_FINDREPLACE "
     "ACT_EXCERPTS_FINDREC",
     Off, On, On, Off},
    {"ACT_EXCERPTS_FINDINTERSECT", Off, Rule, Off, Off, nSel},
    {"ACT_EXCERPTS_DUBLOBJS", Off, Rule, Off, Off, nFits | srEditLayer | srAny},
};

// Rows with nCat and nFits need both the catalogue and a fitting selection. MapMeets tests the
// catalogue first, so SelectionFits is not asked at all while none is loaded.
const TRow CadastreRows[] = {
    {"ACT_CAD_CATALOG_CREATE ACT_OGR_CREATE", On, On, On, On},
    {"ACT_CAD_IMPORT_IN4 ACT_CAD_IMPORT_XML", On, On, On, Off},
    {"ACT_CAD_EXPORT_IN4 ACT_CAD_INDEKSNA_ANALYSE", Off, Rule, Off, Off, nFits | srRegion | srAny},
    {"ACT_CAD_SELECT ACT_CAD_CATALOG_VISIBLE ACT_CAD_IMPORT_MAPINFO ACT_CAD_WORKDIL_SELECT ACT_CAD_ADDLAYER "
     "ACT_ADJOIN_CREATE",
     Off, Rule, Off, Off, nCat},
    {"ACT_CAD_WORKDIL_CLEAR ACT_CAD_WORKDIL_SAVE", Off, Rule, Off, Off, nWorkSet},
    {"ACT_CAD_WORKDIL_ADD ACT_CAD_FULLINFO ACT_CAD_UPDATE ACT_CAD_STYLE ACT_CAD_INFO ACT_CAD_BALANS "
     "ACT_CAD_OBM_ADD "
     "ACT_CAD_KVARTAL_SAVE ACT_CAD_DILANKA_SAVE ACT_NUM_INFO ACT_ADJOIN_INFO ACT_CAD_UGODIE_EXTRACT "
     "ACT_CAD_NUN_MEZHOVI ACT_CAD_UGODIE_EXTRACT2",
     Off, Rule, Off, Off, nCat | nFits | srRegion | srOne},
    {"ACT_CAD_ADDOBJ ACT_CAD_DELETE ACT_CAD_AUTO ACT_CAD_KVARTAL_CREATE ACT_CAD_DILANKA_CREATE "
     "ACT_CAD_UGODIE_CREATE "
     "ACT_CAD_UGODIE_SAVE ACT_CAD_OGRANICHENIE_CREATE ACT_NUM_BEGIN ACT_NUM_CONT ACT_NUM_VIS ACT_ADJOIN_VIS "
     "ACT_CAD_NODES ACT_CAD_GETLEN ACT_CAD_GETSQ",
     Off, Rule, Off, Off, nCat | nFits | srRegion | srAny},
    {"ACT_OGR_CONVERT", Off, Rule, Off, Off, nFits | srLine | srAny},
};

// A table of its own lets UpdateTopoFillAction refresh this one command without running the
// cadastre rows.
const TRow TopoFillRows[] = {
    {"ACT_TOPO_FILL", Off, Rule, Off, Off, nFits | srRegion | srAny},
};

const TRow UrbanRows[] = {
    {"ACT_GRAD_BAZA_PISMA", On, On, Off, Off},
    {"ACT_GRAD_BAZA_DIL ACT_GRAD_CREATE_DIL ACT_GRAD_IMPORT ACT_GRAD_PRINT", Off, On, Off, Off},
    {"ACT_GRAD_ATTACH ACT_GRAD_EXPORT", Off, Rule, Off, Off, nSel},
};

// The two-step operations: checked while the map window waits for their second step.
struct TPendingRow {
    const char* Name;
    // Handed as it is to WaitsForClick or WaitsForSelection, so it must agree with the number the
    // map window uses for the operation.
    int Operation;
    bool WaitsForClick; // else for a selection
};
// Each of these names also stands in ObjBuildRows, GeoBuildRows or CadastreRows. Those tables give
// the normal enabled state; this one adds the check mark and keeps a waiting command enabled.
const TPendingRow PendingRows[] = {
    {"ACT_OBJBUILD_BORDER", 22, false},     {"ACT_OBJBUILD_STARTPT", 20, true},
    {"ACT_GEOBUILD_CONT_TOOBJ", 35, false}, {"ACT_ADJOIN_CREATE", 52, false},
    {"ACT_GEOBUILD_DIV_POLY", 13, true},    {"ACT_UTILS_PLANNING_BY_PAR", 58, true},
    {"ACT_UTILS_PLANNING_BY_PT", 59, true}, {"ACT_GEOBUILD_PARALLELSIDE", 39, true},
    {"ACT_GEOBUILD_CIRCLESIDE", 42, true},  {"ACT_GEOBUILD_SIDE_ATTACH", 72, false},
};

// These commands share one state: they need a marked target and, besides it, a selection.
const char* const TargetOperationNames[] = {"ACT_ANALITIC_CONCAT",   "ACT_ANALITIC_CUT",
                                            "ACT_ANALITIC_CUT2",     "ACT_ANALITIC_CUT_BYLINE",
                                            "ACT_ANALITIC_CUT_HOLE", "ACT_ANALITIC_REPLACE"};
struct TFitRow {
    const char* Name;
    unsigned Flags;
};
// These depend on the selection alone, so they can be enabled while no target is marked.
const TFitRow AnalysisFitRows[] = {
    {"ACT_ANALITIC_CHECK", srRegion | srAny},
    {"ACT_ANALITIC_BUFFER", AllTypes | srEditLayer | srAny},
    {"ACT_ANALITIC_TOREGION", srLine | srEditLayer | srAny},
    {"ACT_ANALITIC_TOPOLY", srRegion | srEditLayer | srAny},
};

// The order must match the states array in UpdateConstructionActions, which pairs the two by
// index.
const char* const ConstructionNames[] = {"ACT_GEOBUILD_CANCEL_LASTPOINT", "ACT_GEOBUILD_DRAW_PREVPOINTS",
                                         "ACT_GEOBUILD_SAVE_OBJ", "ACT_GEOBUILD_CANCEL_OBJ"};

QStringList Names(const char* Text)
{
    // Empty parts are skipped, so a doubled or trailing blank in a table yields no empty name.
    return QString::fromLatin1(Text).split(QLatin1Char(' '), Qt::SkipEmptyParts);
}

// The actions by name and, for the names that are no action, the main window's widgets.
struct TTargets {
    // Only a reference to the hash is held, so a TTargets is built inside a method and dropped
    // with it, not stored.
    const QHash<QString, QAction*>& Actions;
    QWidget* Root;

    QObject* item(const QString& Name) const
    {
        // An action wins over a widget of the same name. The search through the widget tree runs
        // only for names missing from the hash, such as the tool buttons in FileRows.
        if (QAction* action = Actions.value(Name))
            return action;
        return Root ? Root->findChild<QWidget*>(Name) : nullptr;
    }
    void setEnabled(const QString& Name, bool On) const
    {
        // A name that fits neither an action nor a widget gives nullptr; both casts then fail and
        // the name is passed over without a message.
        QObject* target = item(Name);
        if (auto* action = qobject_cast<QAction*>(target))
            action->setEnabled(On);
        else if (auto* widget = qobject_cast<QWidget*>(target))
            widget->setEnabled(On);
    }
    void setChecked(const QString& Name, bool On) const
    {
        if (QAction* action = Actions.value(Name)) {
            // A QAction shows as checked only when it is checkable, so that property is set first.
            // Clearing the mark does not need it, and an action that was never checked stays a
            // plain one.
            if (On)
                action->setCheckable(true);
            action->setChecked(On);
        }
    }
    bool isChecked(const QString& Name) const
    {
        QAction* action = Actions.value(Name);
        return action && action->isChecked();
    }
    void setCaption(const QString& Name, const QString& Text) const
    {
        if (QAction* action = Actions.value(Name))
            action->setText(Text);
    }
};

// A child without a map host gives NoLayerName, so callers need just the one test with IsNoLayer
// for a missing window and a missing selection.
QString SelectionLayerOf(const TActiveChild& Child)
{
    return Child.MapHost ? Child.MapHost->GetSelectedLayerName() : NoLayerName;
}

QString EditableLayerOf(const TActiveChild& Child)
{
    return Child.MapHost ? Child.MapHost->GetEditableLayerName() : NoLayerName;
}

bool Fits(const TActiveChild& Child, unsigned Flags)
{
    // False also when the window is no TFormMainMap, which keeps commands with selection
    // conditions disabled there.
    return Child.Map && Child.Map->SelectionFits(Flags);
}

// The conditions of Needs on the active map window.
bool MapMeets(const TActiveChild& Child, unsigned Needs, bool NodeShowChecked)
{
    // Each set bit can only refuse, and the first condition that fails ends the test. The layer
    // names come from the map host, while the catalogue, the plots and the selection need the
    // TFormMainMap itself.
    if ((Needs & nSel) && IsNoLayer(SelectionLayerOf(Child)))
        return false;
    if ((Needs & nEdit) && IsNoLayer(EditableLayerOf(Child)))
        return false;
    if ((Needs & nCat) && (!Child.Map || !Child.Map->HasCatalogue()))
        return false;
    if ((Needs & nWorkSet) && (!Child.Map || !Child.Map->HasWorkSet()))
        return false;
    if ((Needs & nNodeShow) && !NodeShowChecked)
        return false;
    // The mask strips the condition bits. For nCat | nFits | srRegion | srOne, SelectionFits
    // receives just srRegion | srOne.
    if ((Needs & nFits) && !Fits(Child, Needs & 0xFFu))
        return false;
    return true;
}

TCell CellOf(const TRow& Row, TActiveChild::TKind Kind)
{
    switch (Kind) {
    case TActiveChild::TKind::None:
        return Row.None;
    case TActiveChild::TKind::Map:
        return Row.Map;
    case TActiveChild::TKind::Table:
        return Row.Table;
    case TActiveChild::TKind::Surface:
        return Row.Surface;
    default:
        // Kind Other answers Keep for every row, so ApplyRows leaves all commands alone while such
        // a window is active.
        return TCell::Keep;
    }
}

template <size_t N> void ApplyRows(const TTargets& Targets, const TActiveChild& Child, const TRow (&Rows)[N])
{
    // Read once before the first row, so all rows of the table are judged by the same value.
    const bool nodeShow = Targets.isChecked(QStringLiteral("ACT_OBJ_NODE_SHOW"));
    for (const TRow& row : Rows) {
        bool on = false;
        switch (CellOf(row, Child.Kind)) {
        case TCell::Keep:
            // Goes on to the next row without reaching the loop that sets the names, which is what
            // keeps the old state.
            continue;
        case TCell::Off:
            on = false;
            break;
        case TCell::On:
            on = true;
            break;
        case TCell::Rule:
            on = MapMeets(Child, row.Needs, nodeShow);
            break;
        case TCell::TableSel:
            on = Child.Table && !IsNoLayer(Child.Table->SelectionLayerName());
            break;
        case TCell::TableRecord:
            on = Child.Table && Child.Table->HasCurrentRecord();
            break;
        }
        for (const QString& name : Names(row.Names))
            Targets.setEnabled(name, on);
    }
}

template <size_t N> void AddNames(QStringList& List, const TRow (&Rows)[N])
{
    for (const TRow& row : Rows)
        List << Names(row.Names);
}

bool IsGoverned(const TActiveChild& Child)
{
    // No child at all counts as governed, since the commands then have to be switched off. Only a
    // window of kind Other is exempt.
    return Child.Kind != TActiveChild::TKind::Other;
}

} // namespace

TActiveChild TActiveChild::Of(QWidget* Child)
{
    TActiveChild child;
    child.Window = Child;
    // With no child, only Window is filled in and the other members keep their defaults.
    if (!Child)
        return child;
    switch (WindowKindOf(Child)) {
    case wkMap:
        child.Kind = TKind::Map;
        child.MapHost = MapWindowOf(Child);
        // The cast gives nullptr for a map window of another class. MapHost may then be set while
        // Map is not, so the methods test the pointer they are about to use and not the kind
        // alone.
        child.Map = dynamic_cast<TFormMainMap*>(Child);
        break;
    case wkTable:
        child.Table = TableWindowOf(Child);
        // A table window the main window cannot read is left alone like any other kind.
        child.Kind = child.Table ? TKind::Table : TKind::Other;
        break;
    case wkSurface3D:
        child.Kind = TKind::Surface;
        break;
    default:
        child.Kind = TKind::Other;
        break;
    }
    return child;
}

MainActionStates::MainActionStates(const QHash<QString, QAction*>& Actions, QWidget* Root)
    : Actions_(Actions), Root_(Root)
{
}

void MainActionStates::UpdateFileActions()
{
    ApplyRows(TTargets{Actions_, Root_}, Child_, FileRows);
}

void MainActionStates::UpdateStatusTexts()
{
    const TTargets targets{Actions_, Root_};
    // Texts that a window does not supply fall back to NoLayerName. With a table active, the zoom
    // and measure captions show it, and only the position gets a text of its own.
    QString zoom = NoLayerName, position = NoLayerName, measure = NoLayerName;
    switch (Child_.Kind) {
    case TActiveChild::TKind::None:
        break;
    case TActiveChild::TKind::Map:
        // A map window without a host leaves all three captions as they were, instead of resetting
        // them.
        if (!Child_.MapHost)
            return;
        zoom = Child_.MapHost->GetScaleText();
        position = Child_.MapHost->GetCursorText();
        measure = Child_.MapHost->GetMeasureText();
        break;
    case TActiveChild::TKind::Table:
        // Used without a test, because TActiveChild::Of gives the kind Table only when this
        // pointer is set.
        position = Child_.Table->RowPositionText();
        break;
    case TActiveChild::TKind::Surface:
        // The 3D window names no editable layer.
        position.clear();
        break;
    default:
        return;
    }
    targets.setCaption(QStringLiteral("ACT_MAPINFO_ZOOM"), zoom);
    targets.setCaption(QStringLiteral("ACT_MAPINFO_XY"), position);
    targets.setCaption(QStringLiteral("ACT_MAPINFO_INFO"), measure);
}

void MainActionStates::UpdateSelectActions()
{
    const TTargets targets{Actions_, Root_};
    ApplyRows(targets, Child_, SelectRows);
    // ApplyRows skips a foreign window by itself; the caption below needs its own test, or it
    // would be reset to NoLayerName.
    if (!IsGoverned(Child_))
        return;
    QString caption = NoLayerName;
    if (Child_.Kind == TActiveChild::TKind::Map)
        caption = SelectionLayerOf(Child_);
    else if (Child_.Kind == TActiveChild::TKind::Table)
        caption = Child_.Table->SelectionLayerName();
    targets.setCaption(QStringLiteral("ACT_MAPINFO_SELECTABLE"), caption);
}

void MainActionStates::UpdateDrawActions()
{
    const TTargets targets{Actions_, Root_};
    ApplyRows(targets, Child_, DrawRows);
    if (!IsGoverned(Child_))
        return;
    // Only a map window can name an editable layer, so the other governed kinds and the state
    // without a child show NoLayerName.
    targets.setCaption(QStringLiteral("ACT_MAPINFO_EDITABLE"),
                       Child_.Kind == TActiveChild::TKind::Map ? EditableLayerOf(Child_) : NoLayerName);
}

void MainActionStates::UpdateObjectActions()
{
    ApplyRows(TTargets{Actions_, Root_}, Child_, ObjectRows);
}

void MainActionStates::UpdateCutObjectAction()
{
    if (!IsGoverned(Child_))
        return;
    const TTargets targets{Actions_, Root_};
    const QString name = QStringLiteral("ACT_MAP_CUTOBJ");
    // A cut in progress keeps the command checked and enabled even if the selection no longer
    // fits, so it can still be reached. With no cut running, the selection decides. FileRows
    // switches this command off, so this method has to run after UpdateFileActions.
    const bool active = Child_.Map && Child_.Map->IsCutActive();
    targets.setChecked(name, active);
    targets.setEnabled(name, active || Fits(Child_, srRegion | srOne));
}

void MainActionStates::UpdateSaveAction()
{
    if (!IsGoverned(Child_))
        return;
    // Remains NoLayerName when there is neither a map nor a table, which disables saving.
    // UpdateFileActions switches ACT_TABLE_SAVE off as well and has to run before this.
    QString modified = NoLayerName;
    if (Child_.Map)
        modified = Child_.Map->GetModifiedLayerName();
    else if (Child_.Table)
        modified = Child_.Table->GetModifiedLayerName();
    TTargets{Actions_, Root_}.setEnabled(QStringLiteral("ACT_TABLE_SAVE"), !IsNoLayer(modified));
}

void MainActionStates::UpdateClipboardActions()
{
    if (!IsGoverned(Child_))
        return;
    const TTargets targets{Actions_, Root_};
    const bool map = Child_.Kind == TActiveChild::TKind::Map;
    const bool sel = map && !IsNoLayer(SelectionLayerOf(Child_));
    const bool edit = map && !IsNoLayer(EditableLayerOf(Child_));
    // Cutting and deleting change the layer, so they ask for a selection in the editable layer.
    // Copying is content with any selection, and pasting needs an editable layer and at least one
    // object on the clipboard, but no selection.
    const bool editSel = Child_.Map && !IsNoLayer(Child_.Map->GetEditableSelectionLayer());
    const bool clipboard = ObjectClipboard && ObjectClipboard->Count() > 0;
    targets.setEnabled(QStringLiteral("ACT_CUT"), editSel);
    targets.setEnabled(QStringLiteral("ACT_DELETE"), editSel);
    targets.setEnabled(QStringLiteral("ACT_COPY"), sel);
    targets.setEnabled(QStringLiteral("ACT_PASTE"), edit && clipboard);
}

void MainActionStates::UpdateAnalysisActions()
{
    if (!IsGoverned(Child_))
        return;
    const TTargets targets{Actions_, Root_};
    const QString targetName = QStringLiteral("ACT_ANALITIC_TARGET");
    // Outside a map window everything here is disabled directly, without asking the window for its
    // target or its selection.
    if (Child_.Kind != TActiveChild::TKind::Map) {
        targets.setEnabled(targetName, false);
        for (const char* name : TargetOperationNames)
            targets.setEnabled(QString::fromLatin1(name), false);
        for (const TFitRow& row : AnalysisFitRows)
            targets.setEnabled(QString::fromLatin1(row.Name), false);
        return;
    }
    const bool marked = Child_.Map && Child_.Map->HasAnalysisTarget();
    targets.setChecked(targetName, marked);
    // Once a target is marked the command stays enabled whatever is selected, so that it remains
    // within reach; before that, the selection must fit.
    targets.setEnabled(targetName, marked || Fits(Child_, srRegion | srLine | srEditLayer | srOne));
    // The target alone is not enough: the operations also need a selected object to work with,
    // which may be in any layer here.
    const bool operate = marked && !IsNoLayer(SelectionLayerOf(Child_));
    for (const char* name : TargetOperationNames)
        targets.setEnabled(QString::fromLatin1(name), operate);
    for (const TFitRow& row : AnalysisFitRows)
        targets.setEnabled(QString::fromLatin1(row.Name), Fits(Child_, row.Flags));
}

void MainActionStates::UpdateObjBuildActions()
{
    ApplyRows(TTargets{Actions_, Root_}, Child_, ObjBuildRows);
}

void MainActionStates::UpdateGeoBuildActions()
{
    // The four construction commands are not in GeoBuildRows, so the order of these two calls does
    // not matter.
    UpdateConstructionActions();
    ApplyRows(TTargets{Actions_, Root_}, Child_, GeoBuildRows);
}

void MainActionStates::UpdateConstructionActions()
{
    if (!IsGoverned(Child_))
        return;
    const TTargets targets{Actions_, Root_};
    // Includes the test of Map, and the && in the list below stops at a false value. The calls
    // through Map are therefore reached only when the pointer is set.
    const bool edit = Child_.Map && !IsNoLayer(EditableLayerOf(Child_));
    const bool states[] = {
        edit && Child_.Map->CanCancelLastPoint(), edit && Child_.Map->CanRestorePreviousPoints(),
        edit && Child_.Map->HasPendingConstruction(), edit && Child_.Map->HasPendingConstruction()};
    // The bound 4 is the length of both arrays; a new construction command has to be added to each
    // of them and counted here.
    for (int i = 0; i < 4; ++i)
        targets.setEnabled(QString::fromLatin1(ConstructionNames[i]), states[i]);
}

void MainActionStates::UpdatePendingOperationChecks()
{
    if (!IsGoverned(Child_) || Child_.Kind == TActiveChild::TKind::None)
        return;
    const TTargets targets{Actions_, Root_};
    // Never disables anything, so it has to run after the tables that do. ACT_GEOBUILD_DIV_POLY
    // shows why: its row wants a fitting selection, but while operation 13 waits for its click the
    // command is enabled again here even if the selection has changed.
    for (const TPendingRow& row : PendingRows) {
        const QString name = QString::fromLatin1(row.Name);
        // Stays false for tables and 3D windows, which removes the check marks left by a map
        // window.
        bool waits = false;
        if (Child_.Map)
            waits = row.WaitsForClick ? Child_.Map->WaitsForClick(row.Operation)
                                      : Child_.Map->WaitsForSelection(row.Operation);
        targets.setChecked(name, waits);
        // The user clicks a checked command again to leave the operation.
        if (waits)
            targets.setEnabled(name, true);
    }
}

void MainActionStates::UpdateSearchActions()
{
    ApplyRows(TTargets{Actions_, Root_}, Child_, SearchRows);
}

void MainActionStates::UpdateCadastreActions()
{
    ApplyRows(TTargets{Actions_, Root_}, Child_, CadastreRows);
}

void MainActionStates::UpdateTopoFillAction()
{
    ApplyRows(TTargets{Actions_, Root_}, Child_, TopoFillRows);
}

void MainActionStates::UpdateDmfState()
{
    if (!IsGoverned(Child_))
        return;
    const TTargets targets{Actions_, Root_};
    // May be nullptr when there is no root or no such field; the directory and the two commands
    // are then updated all the same.
    auto* edit = Root_ ? Root_->findChild<QLineEdit*>(QStringLiteral("EDMFCatalog")) : nullptr;
    bool on = false;
    if (Child_.Kind == TActiveChild::TKind::Map) {
        // The field shows the directory of the window just activated, so changing between two map
        // windows also changes its text. A map window without a directory empties it and leaves
        // both commands disabled.
        DmfCatalogueDir = Child_.Map ? Child_.Map->FDmfCatalogue : QString();
        if (edit)
            edit->setText(DmfCatalogueDir);
        on = !DmfCatalogueDir.isEmpty();
    } else if (Child_.Kind == TActiveChild::TKind::None) {
        // A table or 3D window reaches neither branch: the directory and the field keep their
        // contents, and only the two commands are switched off.
        DmfCatalogueDir.clear();
        if (edit)
            edit->clear();
    }
    targets.setEnabled(QStringLiteral("ACT_DMF_SAVE"), on);
    targets.setEnabled(QStringLiteral("ACT_DMF_SORT"), on);
}

void MainActionStates::UpdateUrbanActions()
{
    ApplyRows(TTargets{Actions_, Root_}, Child_, UrbanRows);
}

void MainActionStates::ReleasePreLayerButtons()
{
    if (!Root_)
        return;
    // Items kept off the bar have no button: the numbers may have gaps.
    for (int n = 0; n < PresetMaxCount; ++n) {
        // The name is the prefix followed by the plain number without leading zeros. The search
        // goes over QObject because the item may be a button or an action.
        QObject* item = Root_->findChild<QObject*>(PreLayerButtonPrefix + QString::number(n));
        if (!item)
            continue;
        if (auto* button = qobject_cast<QAbstractButton*>(item)) {
            // Both forms of a pressed button are released: the check mark of a checkable one and
            // the down state, which any button can be given.
            if (button->isCheckable())
                button->setChecked(false);
            button->setDown(false);
        } else if (auto* action = qobject_cast<QAction*>(item)) {
            action->setChecked(false);
        }
        // Cleared for buttons and actions alike, so no number from the previous window stays on
        // the item.
        item->setProperty("Tag", 0);
    }
}

void MainActionStates::RefreshPreLayersState()
{
    if (!IsGoverned(Child_))
        return;
    // All buttons are released first and the active map window then marks its own. The other way
    // round, the release would wipe the new marks. With a table, a 3D window or no child, all of
    // them simply stay released.
    ReleasePreLayerButtons();
    if (Child_.Map)
        Child_.Map->MarkPresetLayerButtons();
}

QStringList MainActionStates::GovernedNames()
{
    // Gathers the names from the same tables that set the states, so a row added to a table is
    // covered at once. A new table, however, has to be added here by hand.
    QStringList names;
    AddNames(names, FileRows);
    AddNames(names, SelectRows);
    AddNames(names, DrawRows);
    AddNames(names, ObjectRows);
    AddNames(names, ObjBuildRows);
    AddNames(names, GeoBuildRows);
    AddNames(names, SearchRows);
    AddNames(names, CadastreRows);
    AddNames(names, TopoFillRows);
    AddNames(names, UrbanRows);
    for (const TPendingRow& row : PendingRows)
        names << QString::fromLatin1(row.Name);
    for (const char* name : TargetOperationNames)
        names << QString::fromLatin1(name);
    for (const TFitRow& row : AnalysisFitRows)
        names << QString::fromLatin1(row.Name);
    for (const char* name : ConstructionNames)
        names << QString::fromLatin1(name);
    // These are set by name inside the methods, so all but ACT_MAP_CUTOBJ, which FileRows also
    // holds, would otherwise be missing. The ACT_MAPINFO actions are left out, as they only
    // receive captions.
    names << QStringLiteral("ACT_MAP_CUTOBJ") << QStringLiteral("ACT_ANALITIC_TARGET")
          << QStringLiteral("ACT_CUT") << QStringLiteral("ACT_COPY") << QStringLiteral("ACT_PASTE")
          << QStringLiteral("ACT_DELETE") << QStringLiteral("ACT_DMF_SAVE") << QStringLiteral("ACT_DMF_SORT");
    // Some names come in twice, for example ACT_OBJBUILD_BORDER from ObjBuildRows and again from
    // PendingRows. The first occurrence stays, so the order of the tables is preserved.
    names.removeDuplicates();
    return names;
}
