// The layer panel in the real main window: its tree over real map windows on MapInfo tables, the
// commands of its actions (first answered here, recording their calls; then, in LayerCommands,
// through the map window's own layer commands acting on the engine), mouse and keys, drag and drop,
// hints, drawing, the administrator unlock and the main window's messages.
#include "app/MainMapDrawUtil.h"
#include "app/RealMapWindowsTest.h"
#include "app/dialogs/TFormLayerProperty.h"
#include "app/layerpanel/TFrameLayers.h"
#include "app/mapwindow/MapFormAdapter.h"
#include "app/mapwindow/ObjectProcessHooks.h"
#include "app/mapwindow/TFormMainMap.h"
#include "common/EngineTables.h"
#include "common/WidgetInput.h"
#include "core/base/GlobalVar.h"
#include "core/base/Messages.h"
#include "core/coords/Projections.h"
#include "core/layers/MapXLayer.h"
#include "engine/Layer.h"
#include "engine/Map.h"
#include "engine/view/Labels.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QElapsedTimer>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QProcess>
#include <QPushButton>
#include <QStandardItemModel>
#include <QTextEdit>
#include <QToolButton>
#include <QTreeView>

namespace {

using testsupport::WaitUntil;

engine::Feature Region(double X, double Y, double Side)
{
    engine::Map m;
    return m.FeatureFactory().CreateRegion(testsupport::SquareCorners(X, Y, Side));
}

// What the layer commands were asked, in order ("Visible b 0", "Delete c", ...).
struct CallLog {
    QStringList Calls;
};

class LayerFrame : public RealMapWindows {
protected:
    void SetUp() override
    {
        RealMapWindows::SetUp();
        SavedArg = MessageTextArg;
        TMapWindowHooks& h = MapWindowHooks();
        h.SetLayerVisible = OnMapForm([this](TFormMainMap&, TMapXLayer* L, bool V) {
            Log << QStringLiteral("Visible %1 %2").arg(L->Name).arg(int(V));
            return true;
        });
        h.SetLayerEditable = OnMapForm([this](TFormMainMap&, TMapXLayer* L, bool E) {
            Log << QStringLiteral("Editable %1 %2").arg(L->Name).arg(int(E));
            return true;
        });
        h.SetLayerSelectable = OnMapForm([this](TFormMainMap&, TMapXLayer* L, bool S) {
            Log << QStringLiteral("Selectable %1 %2").arg(L->Name).arg(int(S));
            return true;
        });
        h.ShowWholeLayer = OnMapForm([this](TFormMainMap&, TMapXLayer* L) {
            Log << QStringLiteral("Whole ") + L->Name;
            return true;
        });
        h.OpenLayerTable = OnMapForm([this](TFormMainMap&, TMapXLayer* L) {
            Log << QStringLiteral("Table ") + L->Name;
            return true;
        });
        h.LayerFrameSelection =
            OnMapForm([this](TFormMainMap&, const QList<TMapXLayer*>& Layers, int Command) {
                QStringList names;
                for (TMapXLayer* l : Layers)
                    names << l->Name;
                Log << QStringLiteral("Selection %1 %2").arg(Command).arg(names.join(','));
                return true;
            });
        // Deleting and moving act on the window as the map window's own commands will.
        h.DeleteLayer = OnMapForm([this](TFormMainMap& W, TMapXLayer* L) {
            Log << QStringLiteral("Delete ") + L->Name;
            if (RefuseDelete.contains(L->Name))
                return false;
            const bool removed = W.RemoveLayer(L->Name);
            W.LayersChanged();
            return removed;
        });
        h.MoveLayer = OnMapForm([this](TFormMainMap& W, TMapXLayer* L, TMapXLayer* Target) {
            Log << QStringLiteral("Move %1 %2").arg(L->Name, Target->Name);
            engine::Layers& layers = W.Map().Layers();
            const int from = layers.IndexOf(L->Layer.get());
            const int to = layers.IndexOf(Target->Layer.get());
            if (from == 0 || to == 0)
                return false;
            layers.Move(from, to);
            return true;
        });
        h.RemoveLayerStyleOverride = OnMapForm([this](TFormMainMap&, TMapXLayer* L) {
            Log << QStringLiteral("NoStyle ") + L->Name;
            L->Layer->SetOverrideStyle(false);
            return true;
        });
    }
    void TearDown() override
    {
        MessageTextArg = SavedArg;
        RealMapWindows::TearDown();
    }

    QString Table(const QString& Name)
    {
        engine::Fields fields;
        fields.AddIntegerField(QStringLiteral("obj_id"));
        engine::Features features;
        features.Add(Region(0, 0, 100));
        const QString path = Scratch.file(QStringLiteral("shared/") + Name + QStringLiteral(".tab"));
        testsupport::WriteTable(path, fields, features);
        return path;
    }
    // A map window on the tables of Names, active in Form, with the panel bound to it.
    TFormMainMap* Open(TFormMain& Form, const QStringList& Names)
    {
        QStringList files;
        for (const QString& name : Names)
            files << Table(name);
        QWidget* seen = nullptr;
        const QMetaObject::Connection watch = QObject::connect(&Form, &TFormMain::ActiveChildChanged,
                                                               [&seen](QWidget* Active) { seen = Active; });
        Form.OpenFiles(files, nullptr, 1, false);
        auto* w = dynamic_cast<TFormMainMap*>(Form.ActiveChild());
        // The main window notices the new active window on its timer and binds the panel then.
        const bool noticed = w && WaitUntil([&] { return seen == w; });
        QObject::disconnect(watch);
        return noticed ? w : nullptr;
    }
    static QStringList Nodes(TFrameLayers& F)
    {
        QStringList nodes;
        for (int row = 0; row < F.Model()->rowCount(); ++row)
            nodes << F.Model()->index(row, 0).data().toString();
        return nodes;
    }
    // The names of the map's layers that have a record, in map order.
    static QStringList RecordLayers(TFormMainMap& W)
    {
        QStringList names;
        for (const auto& layer : W.Map().Layers())
            if (W.FindRecord(layer->Name()))
                names << layer->Name();
        return names;
    }
    static QStringList SelectedNames(TFrameLayers& F)
    {
        QStringList names;
        for (const QModelIndex& node : F.SelectedNodes())
            names << node.data().toString();
        return names;
    }
    static QPoint RowPoint(TFrameLayers& F, const QModelIndex& Node, int X = 60)
    {
        const QRect r = F.TreeMapLayers->visualRect(Node);
        return QPoint(r.left() + X, r.center().y());
    }
    static QPoint RowPoint(TFrameLayers& F, const QString& Name, int X = 60)
    {
        return RowPoint(F, F.NodeOf(Name), X);
    }
    static QWidget* Viewport(TFrameLayers& F) { return F.TreeMapLayers->viewport(); }
    // A plain left click on the row of Name, right of the visibility icon.
    static void Pick(TFrameLayers& F, const QString& Name, Qt::KeyboardModifiers Mods = Qt::NoModifier)
    {
        testsupport::Press(Viewport(F), RowPoint(F, Name), Mods);
        testsupport::Release(Viewport(F), RowPoint(F, Name), Mods);
    }
    static void Trigger(TFrameLayers& F, const char* Name)
    {
        QAction* action = F.Action(QString::fromLatin1(Name));
        ASSERT_NE(action, nullptr) << Name;
        action->trigger();
    }
    static bool Enabled(TFrameLayers& F, const char* Name)
    {
        return F.Action(QString::fromLatin1(Name))->isEnabled();
    }
    static void ShowForm(TFormMain& Form)
    {
        Form.resize(1000, 700);
        Form.show();
        QCoreApplication::processEvents();
    }

    TMapWindowHooksScope Hooks;
    QStringList Log;
    QStringList RefuseDelete;
    QString SavedArg;
};

} // namespace

TEST_F(LayerFrame, TheTreeShowsTheLayersWithRecordsInMapOrderAndTheStyleRow)
{
    TFormMain form;
    ShowForm(form);
    TFormMainMap* w = Open(form, {"a", "b", "c"});
    ASSERT_NE(w, nullptr);
    TFrameLayers& f = *form.FrameLayers();
    ASSERT_EQ(f.MapWindow(), w);
    EXPECT_TRUE(form.PanelFrLayers()->isVisible());

    // An engine layer without a record has no node.
    w->Map().Layers().CreateLayer(QStringLiteral("scratch_no_record"), QString(), 2);
    form.RefreshLayerFrame();
    const QStringList nodes = Nodes(f);
    EXPECT_EQ(nodes, RecordLayers(*w));
    ASSERT_GE(nodes.size(), 4);
    EXPECT_EQ(nodes[0], CosmeticLayerName);
    EXPECT_FALSE(nodes.contains(QStringLiteral("scratch_no_record")));
    for (const char* name : {"a", "b", "c"})
        EXPECT_TRUE(nodes.contains(QString::fromLatin1(name))) << name;
    EXPECT_EQ(f.LayerCount(), nodes.size());

    // A table with its style override on gets a "style" row.
    w->FindRecord("b")->Layer->SetOverrideStyle(true);
    form.RefreshLayerFrame();
    const QModelIndex b = f.NodeOf("b");
    ASSERT_EQ(f.Model()->rowCount(b), 1);
    EXPECT_EQ(f.Model()->index(0, 0, b).data().toString(), QStringLiteral("style"));
    EXPECT_EQ(f.Model()->rowCount(f.NodeOf("a")), 0);

    // A right click on the style row opens its menu; "Убрать" switches the override off and the row goes.
    const QModelIndex style = f.Model()->index(0, 0, b);
    QApplication::processEvents();
    testsupport::Press(Viewport(f), RowPoint(f, style), Qt::NoModifier, Qt::RightButton);
    testsupport::Release(Viewport(f), RowPoint(f, style), Qt::NoModifier, Qt::RightButton);
    EXPECT_TRUE(f.PopupMenuStyle->isVisible());
    EXPECT_FALSE(f.PopupMenuLayers->isVisible());
    f.PopupMenuStyle->hide();
    Trigger(f, "ACT_STYLE_REMOVE");
    EXPECT_EQ(Log, QStringList{"NoStyle b"});
    EXPECT_FALSE(w->FindRecord("b")->Layer->OverrideStyle());
    EXPECT_EQ(f.Model()->rowCount(f.NodeOf("b")), 0);
}

TEST_F(LayerFrame, TheLastLayerCannotBeDeletedAndARefusedDeletionKeepsItsNodeSelected)
{
    TFormMain form;
    ShowForm(form);
    TFormMainMap* one = Open(form, {"only"});
    ASSERT_NE(one, nullptr);
    TFrameLayers& f = *form.FrameLayers();
    ASSERT_EQ(Nodes(f).size(), 2);
    Pick(f, "only");
    Trigger(f, "ACT_LAYER_DELETE");
    EXPECT_TRUE(Log.isEmpty());
    const QList<platform::ShownMessage> balloons = Messages.OfKind(platform::MessageKind::Balloon);
    ASSERT_EQ(balloons.size(), 1);
    EXPECT_EQ(balloons[0].Caption, QStringLiteral("Предупреждение"));
    EXPECT_EQ(balloons[0].Text, QStringLiteral("Последний слой нельзя удалить."));
    EXPECT_EQ(Nodes(f).size(), 2);

    Messages.Clear();
    TFormMainMap* w = Open(form, {"a", "b", "c"});
    ASSERT_NE(w, nullptr);
    ASSERT_EQ(f.MapWindow(), w);
    const QStringList before = Nodes(f);
    QStringList picked;
    for (const QString& name : before)
        if (name != CosmeticLayerName)
            picked << name;
    ASSERT_EQ(picked.size(), 3);
    Pick(f, picked[0]);
    Pick(f, picked[1], Qt::ControlModifier);
    Pick(f, picked[2], Qt::ControlModifier);
    EXPECT_EQ(SelectedNames(f), picked);
    // The user cancels the save question of the second layer.
    RefuseDelete << picked[1];
    Trigger(f, "ACT_LAYER_DELETE");
    EXPECT_EQ(Log, (QStringList{"Delete " + picked[0], "Delete " + picked[1], "Delete " + picked[2]}));
    EXPECT_EQ(Nodes(f), (QStringList{CosmeticLayerName, picked[1]}));
    EXPECT_EQ(Nodes(f), RecordLayers(*w));
    EXPECT_EQ(SelectedNames(f), QStringList{picked[1]});
    EXPECT_TRUE(f.TreeMapLayers->selectionModel()->isSelected(f.NodeOf(picked[1])));
    EXPECT_TRUE(Messages.OfKind(platform::MessageKind::Balloon).isEmpty());
}

TEST_F(LayerFrame, MovingFollowsTheMapOrderAndNothingGoesAboveTheTopNode)
{
    TFormMain form;
    ShowForm(form);
    TFormMainMap* w = Open(form, {"a", "b", "c"});
    ASSERT_NE(w, nullptr);
    TFrameLayers& f = *form.FrameLayers();
    QStringList nodes = Nodes(f);
    ASSERT_EQ(nodes.size(), 4);

    // Up is off for node 1, down for the last node.
    Pick(f, nodes[1]);
    f.UpdateActions();
    EXPECT_FALSE(Enabled(f, "ACT_LAYER_MOVEUP"));
    EXPECT_TRUE(Enabled(f, "ACT_LAYER_MOVEDOWN"));
    Pick(f, nodes[3]);
    f.UpdateActions();
    EXPECT_TRUE(Enabled(f, "ACT_LAYER_MOVEUP"));
    EXPECT_FALSE(Enabled(f, "ACT_LAYER_MOVEDOWN"));

    // "Переместить вверх" on the last node.
    const QString last = nodes[3];
    Trigger(f, "ACT_LAYER_MOVEUP");
    EXPECT_EQ(Log, QStringList{QStringLiteral("Move %1 %2").arg(last, nodes[2])});
    EXPECT_EQ(Nodes(f), RecordLayers(*w));
    EXPECT_EQ(Nodes(f)[2], last);
    EXPECT_EQ(f.CurrentNode(), f.NodeOf(last));

    auto drag = [&](const QPoint& From, const QPoint& To) {
        testsupport::Press(Viewport(f), From);
        testsupport::MoveTo(Viewport(f), From + QPoint(0, 3), Qt::LeftButton);
        testsupport::MoveTo(Viewport(f), To, Qt::LeftButton);
        testsupport::Release(Viewport(f), To);
    };

    // Dragging the top node is refused.
    Log.clear();
    nodes = Nodes(f);
    drag(RowPoint(f, nodes[0]), RowPoint(f, nodes[3]));
    EXPECT_TRUE(Log.isEmpty());
    EXPECT_EQ(Nodes(f), nodes);

    // A layer dropped on the top node takes the place of node 1.
    drag(RowPoint(f, nodes[3]), RowPoint(f, nodes[0]));
    EXPECT_EQ(Log, QStringList{QStringLiteral("Move %1 %2").arg(nodes[3], nodes[1])});
    EXPECT_EQ(Nodes(f), RecordLayers(*w));
    EXPECT_EQ(Nodes(f), (QStringList{nodes[0], nodes[3], nodes[1], nodes[2]}));
    EXPECT_EQ(f.CurrentNode(), f.NodeOf(nodes[3]));
    EXPECT_EQ(SelectedNames(f), QStringList{nodes[3]});

    // Dropped below the last node, it takes the last layer's place.
    Log.clear();
    nodes = Nodes(f);
    const QRect lastRow = f.TreeMapLayers->visualRect(f.NodeOf(nodes[3]));
    drag(RowPoint(f, nodes[1]), QPoint(60, lastRow.bottom() + 20));
    EXPECT_EQ(Log, QStringList{QStringLiteral("Move %1 %2").arg(nodes[1], nodes[3])});
    EXPECT_EQ(Nodes(f), RecordLayers(*w));
    EXPECT_EQ(Nodes(f).last(), nodes[1]);
    EXPECT_EQ(f.CurrentNode(), f.NodeOf(nodes[1]));

    // With two nodes selected nothing is dragged.
    Log.clear();
    nodes = Nodes(f);
    Pick(f, nodes[1]);
    Pick(f, nodes[2], Qt::ControlModifier);
    EXPECT_FALSE(f.CanDragCurrent());
    EXPECT_FALSE(f.DropAt(RowPoint(f, nodes[3])));
    EXPECT_TRUE(Log.isEmpty());
}

TEST_F(LayerFrame, TheVisibilitySpotSwitchesEverySelectedLayerAndTheRowsShowTheState)
{
    TFormMain form;
    ShowForm(form);
    TFormMainMap* w = Open(form, {"a", "b", "c"});
    ASSERT_NE(w, nullptr);
    TFrameLayers& f = *form.FrameLayers();
    const QStringList nodes = Nodes(f);
    ASSERT_EQ(nodes.size(), 4);

    // Two layers picked; a Shift click on the first 18 pixels of a visible one hides both.
    Pick(f, nodes[1]);
    Pick(f, nodes[2], Qt::ShiftModifier);
    ASSERT_EQ(SelectedNames(f), (QStringList{nodes[1], nodes[2]}));
    testsupport::Press(Viewport(f), RowPoint(f, nodes[2], 8), Qt::ShiftModifier);
    testsupport::Release(Viewport(f), RowPoint(f, nodes[2], 8), Qt::ShiftModifier);
    EXPECT_EQ(Log, (QStringList{"Visible " + nodes[1] + " 0", "Visible " + nodes[2] + " 0"}));

    // A hidden layer is switched on by the same click.
    Log.clear();
    w->FindRecord(nodes[3])->Layer->SetVisible(false);
    testsupport::Press(Viewport(f), RowPoint(f, nodes[3], 5));
    testsupport::Release(Viewport(f), RowPoint(f, nodes[3], 5));
    EXPECT_EQ(Log, QStringList{"Visible " + nodes[3] + " 1"});
    // Right of the spot the click only picks.
    Log.clear();
    Pick(f, nodes[1]);
    EXPECT_TRUE(Log.isEmpty());

    // The picture: the picked row in RGB 176, 201, 253, the hidden layer's text silver, the editable
    // layer's text bold (more ink than the same name in plain type).
    w->FindRecord(nodes[3])->Layer->SetVisible(false);
    w->FEditLayerName = QStringLiteral("(нет)");
    QApplication::processEvents();
    auto grabRow = [&](const QString& Name) {
        f.RepaintTree();
        const QImage image = Viewport(f)->grab().toImage();
        return image.copy(f.TreeMapLayers->visualRect(f.NodeOf(Name)).adjusted(0, 2, 0, -2));
    };
    auto count = [](const QImage& Row, auto Test) {
        int n = 0;
        for (int y = 0; y < Row.height(); ++y)
            for (int x = 24; x < Row.width() - 30; ++x)
                n += Test(QColor(Row.pixel(x, y))) ? 1 : 0;
        return n;
    };
    auto near = [](const QColor& C, int R, int G, int B, int Tol) {
        return std::abs(C.red() - R) <= Tol && std::abs(C.green() - G) <= Tol &&
               std::abs(C.blue() - B) <= Tol;
    };
    const QImage picked = grabRow(nodes[1]);
    EXPECT_TRUE(near(QColor(picked.pixel(picked.width() / 2, picked.height() / 2)), 176, 201, 253, 4));
    const QImage hidden = grabRow(nodes[3]);
    EXPECT_GT(count(hidden, [&](const QColor& c) { return near(c, 192, 192, 192, 40) && c.red() < 235; }), 5);
    EXPECT_EQ(count(hidden, [](const QColor& c) { return c.lightness() < 90; }), 0);
    const int plainInk = count(grabRow(nodes[2]), [](const QColor& c) { return c.lightness() < 110; });
    w->FEditLayerName = nodes[2];
    const int boldInk = count(grabRow(nodes[2]), [](const QColor& c) { return c.lightness() < 110; });
    EXPECT_GT(plainInk, 5);
    EXPECT_GT(boldInk, plainInk + plainInk / 5);
    EXPECT_TRUE(testsupport::MatchesControlImage(Viewport(f)->grab().toImage().copy(0, 0, 180, 110),
                                                 QStringLiteral("layer_panel"), 40, 150));
}

TEST_F(LayerFrame, HintsListTheLayerStateInTheirOrder)
{
    TFormMain form;
    ShowForm(form);
    TFormMainMap* w = Open(form, {"remote_parcels", "query_1"});
    ASSERT_NE(w, nullptr);
    TFrameLayers& f = *form.FrameLayers();
    // A remote read-only layer and a hidden query layer, as their openers mark them.
    TMapXLayer* remote = w->FindRecord("remote_parcels");
    remote->IsServer = true;
    remote->ReadOnly = true;
    TMapXLayer* query = w->FindRecord("query_1");
    query->Query = QStringLiteral("Select * From parcels");
    query->Layer->SetVisible(false);
    query->Temporary = true;
    f.RepaintTree();

    testsupport::MoveTo(Viewport(f), RowPoint(f, "remote_parcels"));
    EXPECT_EQ(f.TreeMapLayers->toolTip(),
              QStringLiteral("remote_parcels\n[Удаленное подключение]\n[Только чтение]"));
    testsupport::MoveTo(Viewport(f), RowPoint(f, "query_1"));
    EXPECT_EQ(f.TreeMapLayers->toolTip(), QStringLiteral("query_1\n[Невидимый]\n[Запрос]\n[Временная]"));
    w->FEditLayerName = QStringLiteral("remote_parcels");
    testsupport::MoveTo(Viewport(f), RowPoint(f, "remote_parcels"));
    EXPECT_TRUE(f.TreeMapLayers->toolTip().startsWith(QStringLiteral("remote_parcels\n[Редактируемый]\n")));
    const QRect lastRow = f.TreeMapLayers->visualRect(f.NodeOf(Nodes(f).last()));
    testsupport::MoveTo(Viewport(f), QPoint(40, lastRow.bottom() + 30));
    EXPECT_TRUE(f.TreeMapLayers->toolTip().isEmpty());
}

TEST_F(LayerFrame, ActionStatesFollowTheLayerAndTheCommandsReachTheMapWindow)
{
    TFormMain form;
    ShowForm(form);
    TFormMainMap* w = Open(form, {"a", "b"});
    ASSERT_NE(w, nullptr);
    TFrameLayers& f = *form.FrameLayers();
    TMapXLayer* a = w->FindRecord("a");
    a->Layer->Selection().SelectAll();
    ASSERT_GT(a->Layer->Selection().Count(), 0);

    // The layer menu opens on a right click with the states of the layer under the cursor.
    testsupport::Press(Viewport(f), RowPoint(f, "a"), Qt::NoModifier, Qt::RightButton);
    EXPECT_TRUE(f.PopupMenuLayers->isVisible());
    f.PopupMenuLayers->hide();
    EXPECT_TRUE(f.Action("ACT_LAYER_VISIBLE")->isChecked());
    EXPECT_TRUE(f.Action("ACT_LAYER_SELECTABLE")->isChecked());
    EXPECT_TRUE(f.Action("ACT_LAYER_TOTABLE")->isVisible());
    for (const char* name :
         {"ACT_LAYER_PROPERTY", "ACT_LAYER_EDITABLE", "ACT_LAYER_DELETE", "ACT_SELECTION_ALL",
          "ACT_SELECTION_CLEAR", "ACT_SELECTION_INVERT", "ACT_SELECTION_SHOW"})
        EXPECT_TRUE(Enabled(f, name)) << name;

    // The commands on the current layer.
    Trigger(f, "ACT_LAYER_ENTIRE");
    Trigger(f, "ACT_LAYER_TOTABLE");
    Trigger(f, "ACT_SELECTION_INVERT");
    Trigger(f, "ACT_LAYER_SELECTABLE");
    EXPECT_EQ(Log, (QStringList{"Whole a", "Table a", "Selection 3 a", "Selectable a 0"}));

    // An empty selection leaves only "Выделить все"; a layer that cannot be selected not even that.
    Log.clear();
    a->Layer->Selection().ClearSelection();
    f.UpdateActions();
    EXPECT_TRUE(Enabled(f, "ACT_SELECTION_ALL"));
    EXPECT_FALSE(Enabled(f, "ACT_SELECTION_CLEAR"));
    a->Layer->SetSelectable(false);
    f.UpdateActions();
    EXPECT_FALSE(Enabled(f, "ACT_SELECTION_ALL"));
    a->Layer->SetSelectable(true);

    // The cosmetic layer keeps its place and its visibility.
    Pick(f, CosmeticLayerName);
    f.UpdateActions();
    for (const char* name :
         {"ACT_LAYER_DELETE", "ACT_LAYER_MOVEUP", "ACT_LAYER_MOVEDOWN", "ACT_LAYER_VISIBLE"})
        EXPECT_FALSE(Enabled(f, name)) << name;
    EXPECT_FALSE(f.Action("ACT_LAYER_TOTABLE")->isVisible());

    // Several nodes: the one-layer commands leave the menu, the selection commands go to all of them.
    Pick(f, "a");
    Pick(f, "b", Qt::ControlModifier);
    f.UpdateActions();
    for (const char* name : {"ACT_LAYER_PROPERTY", "ACT_LAYER_EDITABLE", "ACT_LAYER_ENTIRE",
                             "ACT_LAYER_TOTABLE", "ACT_LAYER_MOVEUP", "ACT_LAYER_MOVEDOWN"})
        EXPECT_FALSE(f.Action(QString::fromLatin1(name))->isVisible()) << name;
    for (const char* name :
         {"ACT_LAYER_VISIBLE", "ACT_LAYER_SELECTABLE", "ACT_LAYER_DELETE", "ACT_SELECTION_ALL"})
        EXPECT_TRUE(f.Action(QString::fromLatin1(name))->isVisible() && Enabled(f, name)) << name;
    Trigger(f, "ACT_SELECTION_ALL");
    const QStringList both = SelectedNames(f);
    EXPECT_EQ(Log, QStringList{QStringLiteral("Selection 1 ") + both.join(',')});
    EXPECT_EQ(both.size(), 2);

    // F2 makes the current layer editable; hidden, the layer cannot be made editable.
    Log.clear();
    Pick(f, "b");
    testsupport::KeyClick(f.TreeMapLayers, Qt::Key_F2);
    EXPECT_EQ(Log, QStringList{"Editable b 1"});
    Log.clear();
    w->FindRecord("b")->Layer->SetVisible(false);
    testsupport::KeyClick(f.TreeMapLayers, Qt::Key_F2);
    EXPECT_TRUE(Log.isEmpty());
    EXPECT_FALSE(Enabled(f, "ACT_LAYER_EDITABLE"));
}

TEST_F(LayerFrame, TheReadOnlyLockNeedsTheAdministratorsCode)
{
    TFormMain form;
    ShowForm(form);
    TFormMainMap* w = Open(form, {"a"});
    ASSERT_NE(w, nullptr);
    TFrameLayers& f = *form.FrameLayers();
    TMapXLayer* a = w->FindRecord("a");
    a->ReadOnly = true;
    Pick(f, "a");
    f.UpdateActions();
    EXPECT_FALSE(Enabled(f, "ACT_LAYER_EDITABLE"));
    testsupport::KeyClick(f.TreeMapLayers, Qt::Key_F2);
    EXPECT_TRUE(Log.isEmpty());

    // Without the setting every code is asked for again; Cancel leaves the layer read-only.
    const QString settings = GlobalVar.Settings.AppDir + QStringLiteral("/settings.dat");
    QFile::remove(settings);
    for (const char* code : {"7", "k2", ""})
        Messages.AnswerText(QString::fromLatin1(code));
    Messages.AnswerTextCancel();
    testsupport::KeyClick(f.TreeMapLayers, Qt::Key_R, Qt::ShiftModifier);
    ASSERT_EQ(Messages.TextQuestions.size(), 4);
    for (const platform::TextQuestionRequest& q : Messages.TextQuestions) {
        EXPECT_EQ(q.Prompt, QStringLiteral("Авторизация"));
        EXPECT_TRUE(q.Caption.isEmpty());
        EXPECT_TRUE(q.Masked);
    }
    EXPECT_TRUE(a->ReadOnly);

    // Malformed values and an iteration count of 10^9 unlock nothing and answer at once.
    for (const QString& value :
         {QStringLiteral("k2"),
          QStringLiteral("pbkdf2-sha256:1000000000:00112233445566778899aabbccddeeff:"
                         "f893ac11709985179c302a6e4c237676e68af6574ff7c53ea7edc0fd82fd9585")}) {
        SCOPED_TRACE(value.toStdString());
        testsupport::writeBytes(settings, ("[ADMIN]\r\nNoReadOnlyCode=" + value + "\r\n").toUtf8());
        Messages.Clear();
        Messages.AnswerText(QStringLiteral("k2"));
        Messages.AnswerTextCancel();
        QElapsedTimer clock;
        clock.start();
        Trigger(f, "ACT_ADMIN_NOREADONLY");
        EXPECT_LT(clock.elapsed(), 2000);
        EXPECT_EQ(Messages.TextQuestions.size(), 2);
        EXPECT_TRUE(a->ReadOnly);
    }

    // The line the README's command makes for "k2": a wrong code is asked again, "k2" unlocks.
    QString command;
    {
        QFile readme(testsupport::sourcePath(QStringLiteral("README.md")));
        ASSERT_TRUE(readme.open(QIODevice::ReadOnly));
        for (const QString& line : QString::fromUtf8(readme.readAll()).split(QLatin1Char('\n')))
            if (line.startsWith(QStringLiteral("python3 -c \"")) && line.endsWith(QLatin1Char('"')))
                command = line.mid(12).chopped(1);
    }
    ASSERT_FALSE(command.isEmpty());
    QProcess python;
    python.start(QStringLiteral("python3"), {QStringLiteral("-c"), command});
    ASSERT_TRUE(python.waitForStarted());
    python.write("k2\n");
    python.closeWriteChannel();
    ASSERT_TRUE(python.waitForFinished(20000));
    const QString line = QString::fromUtf8(python.readAllStandardOutput()).trimmed();
    ASSERT_TRUE(line.startsWith(QStringLiteral("NoReadOnlyCode=pbkdf2-sha256:200000:")))
        << line.toStdString();
    testsupport::writeBytes(settings, ("[ADMIN]\r\n" + line + "\r\n").toUtf8());
    Messages.Clear();
    Messages.AnswerText(QStringLiteral("k3"));
    Messages.AnswerText(QStringLiteral("k2"));
    testsupport::KeyClick(f.TreeMapLayers, Qt::Key_R, Qt::ShiftModifier);
    EXPECT_EQ(Messages.TextQuestions.size(), 2);
    EXPECT_FALSE(a->ReadOnly);
    f.UpdateActions();
    EXPECT_TRUE(Enabled(f, "ACT_LAYER_EDITABLE"));
    QFile::remove(settings);
}

TEST_F(LayerFrame, TheMainWindowBindsSelectsAndClosesThePanel)
{
    TFormMain form;
    ShowForm(form);
    TFormMainMap* first = Open(form, {"a"});
    TFormMainMap* second = Open(form, {"b", "c"});
    ASSERT_NE(first, nullptr);
    ASSERT_NE(second, nullptr);
    TFrameLayers& f = *form.FrameLayers();
    EXPECT_EQ(f.MapWindow(), second);

    // WM_SELECT_LAYER_NODES with "A;B" over nodes B, C, A selects A and B.
    QStringList nodes = Nodes(f);
    ASSERT_EQ(nodes.size(), 3);
    const QString names = nodes[2] + QStringLiteral(";") + nodes[0];
    Pick(f, nodes[1]);
    MessageTextArg = names;
    SendWindowMessage(&form, WM_SELECT_LAYER_NODES, MessageParam(second), 0);
    EXPECT_EQ(SelectedNames(f).size(), 2);
    EXPECT_TRUE(SelectedNames(f).contains(nodes[0]));
    EXPECT_TRUE(SelectedNames(f).contains(nodes[2]));
    EXPECT_EQ(form.focusWidget(), f.TreeMapLayers);
    // No match: the tree stays as it is.
    MessageTextArg = QStringLiteral("nothing;else");
    SendWindowMessage(&form, WM_SELECT_LAYER_NODES, MessageParam(second), 0);
    EXPECT_EQ(SelectedNames(f).size(), 2);

    // Activating the other map window binds the panel to it.
    form.ShowChildWindow(first);
    ASSERT_TRUE(WaitUntil([&] { return f.MapWindow() == first; }));
    EXPECT_EQ(Nodes(f), RecordLayers(*first));

    // The close button unchecks the panel command and hides the panel; hidden, nothing is bound.
    f.BClose->click();
    EXPECT_FALSE(form.Action("ACT_PANEL_LAYERS")->isChecked());
    EXPECT_FALSE(form.PanelFrLayers()->isVisible());
    EXPECT_EQ(f.MapWindow(), nullptr);
    form.ShowChildWindow(second);
    form.RefreshLayerFrame();
    EXPECT_EQ(f.MapWindow(), nullptr);
    form.Action("ACT_PANEL_LAYERS")->trigger();
    EXPECT_TRUE(form.PanelFrLayers()->isVisible());
    EXPECT_NE(f.MapWindow(), nullptr);

    // Closing the bound map window unbinds the panel.
    TFormMainMap* bound = f.MapWindow();
    QPointer<TFormMainMap> alive(bound);
    bound->CloseForm();
    ASSERT_TRUE(WaitUntil([&] { return alive.isNull(); }));
    EXPECT_NE(f.MapWindow(), bound);
}

namespace {

// The panel with the map window's own layer commands behind it (the stand-ins of the fixture only
// for the commands other windows answer).
class LayerCommands : public LayerFrame {
protected:
    void SetUp() override
    {
        LayerFrame::SetUp();
        TMapWindowHooks& h = MapWindowHooks();
        h.ShowLayerProperties = Installed.ShowLayerProperties;
        h.SetLayerVisible = Installed.SetLayerVisible;
        h.SetLayerEditable = Installed.SetLayerEditable;
        h.SetLayerSelectable = Installed.SetLayerSelectable;
        h.DeleteLayer = Installed.DeleteLayer;
        h.MoveLayer = Installed.MoveLayer;
        h.RemoveLayerStyleOverride = Installed.RemoveLayerStyleOverride;
        SavedExec = LayerPropertyExec;
    }
    void TearDown() override
    {
        LayerPropertyExec = SavedExec;
        LayerFrame::TearDown();
    }
    // Opens "Параметры слоя" of the current node; Answer sees the filled dialog and ends it.
    bool Properties(TFrameLayers& F, const std::function<int(TFormLayerProperty&)>& Answer)
    {
        bool shown = false;
        LayerPropertyExec = [&](TFormLayerProperty& Dialog) {
            shown = true;
            return Answer(Dialog);
        };
        Trigger(F, "ACT_LAYER_PROPERTY");
        return shown;
    }
    static QStringList Information(TFormLayerProperty& Dialog)
    {
        return Dialog.MemoStat->toPlainText().split(QLatin1Char('\n'));
    }
    static QString ProjectionLine(const engine::Layer& Layer)
    {
        mxProjection p;
        FindProjectionOfCoordSys(Layer.CoordSys(), p);
        QString caption;
        ProjectionCaption(p, false, caption);
        return QStringLiteral("Проекция: ") + caption;
    }

    // The hooks as the program installs them, taken before the fixture's stand-ins.
    TMapWindowHooks Installed = MapWindowHooks();
    std::function<int(TFormLayerProperty&)> SavedExec;
};

} // namespace

TEST_F(LayerCommands, TheProgramInstallsTheWindowsOwnLayerCommands)
{
    for (bool installed :
         {bool(Installed.ShowLayerProperties), bool(Installed.SetLayerVisible),
          bool(Installed.SetLayerEditable), bool(Installed.SetLayerSelectable), bool(Installed.DeleteLayer),
          bool(Installed.MoveLayer), bool(Installed.RemoveLayerStyleOverride)})
        EXPECT_TRUE(installed);
}

TEST_F(LayerCommands, VisibilityEditabilityAndSelectabilityChangeTheEngineLayers)
{
    TFormMain form;
    ShowForm(form);
    TFormMainMap* w = Open(form, {"a", "b"});
    ASSERT_NE(w, nullptr);
    TFrameLayers& f = *form.FrameLayers();
    TMapXLayer* b = w->FindRecord("b");
    ASSERT_NE(b, nullptr);

    // F2 makes "b" the window's one editable layer.
    Pick(f, "b");
    testsupport::KeyClick(f.TreeMapLayers, Qt::Key_F2);
    EXPECT_TRUE(b->GetEditable());
    EXPECT_TRUE(b->Layer->Editable());
    EXPECT_EQ(w->GetEditableLayerName(), QStringLiteral("b"));

    // Its visibility spot hides it in the engine, and hidden it is no longer editable.
    testsupport::Press(Viewport(f), RowPoint(f, "b", 8));
    testsupport::Release(Viewport(f), RowPoint(f, "b", 8));
    EXPECT_FALSE(b->Layer->Visible());
    EXPECT_FALSE(b->GetEditable());
    EXPECT_NE(w->GetEditableLayerName(), QStringLiteral("b"));
    // The same spot shows it again; editability does not come back by itself.
    testsupport::Press(Viewport(f), RowPoint(f, "b", 8));
    testsupport::Release(Viewport(f), RowPoint(f, "b", 8));
    EXPECT_TRUE(b->Layer->Visible());
    EXPECT_FALSE(b->GetEditable());

    // "Доступный" off clears the layer's selection and the window's selection state.
    TMapXLayer* a = w->FindRecord("a");
    a->Layer->Selection().SelectAll();
    w->UpdateSelectionInfo(true);
    ASSERT_EQ(w->GetSelectedLayerName(), QStringLiteral("a"));
    Pick(f, "a");
    f.UpdateActions();
    Trigger(f, "ACT_LAYER_SELECTABLE");
    EXPECT_FALSE(a->Layer->Selectable());
    EXPECT_EQ(a->Layer->Selection().Count(), 0);
    EXPECT_NE(w->GetSelectedLayerName(), QStringLiteral("a"));
    // And on again: selectable, still nothing selected.
    f.UpdateActions();
    Trigger(f, "ACT_LAYER_SELECTABLE");
    EXPECT_TRUE(a->Layer->Selectable());
    EXPECT_EQ(a->Layer->Selection().Count(), 0);
}

TEST_F(LayerCommands, DeletingAChangedTableAsksToSaveItAndMovingReordersTheMap)
{
    TFormMain form;
    ShowForm(form);
    TFormMainMap* w = Open(form, {"a", "b", "c"});
    ASSERT_NE(w, nullptr);
    TFrameLayers& f = *form.FrameLayers();

    // "Переместить вверх" on the last node moves the engine layer.
    QStringList nodes = Nodes(f);
    ASSERT_EQ(nodes.size(), 4);
    const QString last = nodes[3];
    Pick(f, last);
    Trigger(f, "ACT_LAYER_MOVEUP");
    EXPECT_EQ(RecordLayers(*w), (QStringList{nodes[0], nodes[1], last, nodes[2]}));
    EXPECT_EQ(Nodes(f), RecordLayers(*w));

    // "a" edited and not saved.
    TMapXLayer* a = w->FindRecord("a");
    ASSERT_NE(a, nullptr);
    ASSERT_FALSE(a->WorkFile.isEmpty());
    a->Layer->AddFeature(Region(200, 200, 50));
    a->Modified = true;
    const QString question = QStringLiteral("Таблица \"a\" была изменена. Сохранить ее?");

    // Cancel keeps the layer.
    Messages.Answer(platform::MessageButton::Cancel);
    Pick(f, "a");
    Trigger(f, "ACT_LAYER_DELETE");
    ASSERT_EQ(Messages.Shown.size(), 1);
    EXPECT_EQ(Messages.Shown[0].Text, question);
    EXPECT_NE(w->FindRecord("a"), nullptr);
    EXPECT_NE(w->Map().Layers().Find(QStringLiteral("a")), nullptr);
    EXPECT_EQ(drawtest::ReadWithGdal(Scratch.file(QStringLiteral("shared/a.tab"))).size(), 1u);

    // Yes saves the table, then the layer goes.
    Messages.Clear();
    Messages.Answer(platform::MessageButton::Yes);
    Trigger(f, "ACT_LAYER_DELETE");
    ASSERT_EQ(Messages.Shown.size(), 1);
    EXPECT_EQ(Messages.Shown[0].Text, question);
    EXPECT_EQ(w->FindRecord("a"), nullptr);
    EXPECT_EQ(w->Map().Layers().Find(QStringLiteral("a")), nullptr);
    EXPECT_FALSE(Nodes(f).contains(QStringLiteral("a")));
    EXPECT_EQ(drawtest::ReadWithGdal(Scratch.file(QStringLiteral("shared/a.tab"))).size(), 2u);
}

TEST_F(LayerCommands, ThePropertyDialogShowsWhatTheLayerAllowsAndWritesItBack)
{
    TFormMain form;
    ShowForm(form);
    TFormMainMap* w = Open(form, {"a", "b"});
    ASSERT_NE(w, nullptr);
    TFrameLayers& f = *form.FrameLayers();

    // The cosmetic layer: visibility fixed, no labels, no zoom range; Cancel changes nothing.
    TMapXLayer* cosmetic = w->FindRecord(CosmeticLayerName);
    ASSERT_NE(cosmetic, nullptr);
    Pick(f, CosmeticLayerName);
    EXPECT_TRUE(Properties(f, [&](TFormLayerProperty& D) {
        EXPECT_EQ(D.LabelLayerName->text(), CosmeticLayerName);
        EXPECT_FALSE(D.CheckBoxVisible->isEnabled());
        EXPECT_TRUE(D.CheckBoxAutoLabel->isHidden());
        EXPECT_FALSE(D.CheckBoxZoomUse->isEnabled());
        EXPECT_FALSE(D.CheckBoxEditable->isHidden());
        EXPECT_EQ(
            Information(D),
            (QStringList{QStringLiteral("Имя: ") + CosmeticLayerName, QStringLiteral("Тип таблицы: Обычная"),
                         ProjectionLine(*cosmetic->Layer), QStringLiteral("Кол-во объектов: 0"),
                         QStringLiteral("Файл: ") + cosmetic->FileName}));
        D.CheckBoxSelectable->setChecked(!D.CheckBoxSelectable->isChecked());
        return int(QDialog::Rejected);
    }));
    EXPECT_TRUE(cosmetic->Layer->Selectable());

    // A read-only table: no "Редактируемый", the information ends with "(ТОЛЬКО ЧТЕНИЕ)".
    TMapXLayer* a = w->FindRecord("a");
    a->ReadOnly = true;
    a->PreferredKind = int(TObjectKind::Polygon);
    QString kind;
    ObjectKindCaption(a->PreferredKind, kind);
    Pick(f, "a");
    EXPECT_TRUE(Properties(f, [&](TFormLayerProperty& D) {
        EXPECT_TRUE(D.CheckBoxEditable->isHidden());
        EXPECT_FALSE(D.CheckBoxAutoLabel->isHidden());
        EXPECT_TRUE(D.CheckBoxVisible->isEnabled());
        EXPECT_EQ(Information(D),
                  (QStringList{QStringLiteral("Имя: a"), QStringLiteral("Тип таблицы: Обычная"),
                               ProjectionLine(*a->Layer),
                               QStringLiteral("Предпочтительный тип создаваемых объектов: ") + kind,
                               QStringLiteral("Кол-во объектов: 1"), QStringLiteral("Файл: ") + a->FileName,
                               QStringLiteral("(ТОЛЬКО ЧТЕНИЕ)")}));
        return int(QDialog::Rejected);
    }));
    EXPECT_TRUE(a->FileName.endsWith(QStringLiteral("a.tab"), Qt::CaseInsensitive));

    // Table "b": the settings reach the engine layer after "Сохранить"; labels switched off hide
    // every individually edited label.
    TMapXLayer* b = w->FindRecord("b");
    b->Layer->SetAutoLabel(true);
    b->Layer->Labels().Add(engine::Label());
    b->Layer->Labels().Add(engine::Label());
    Pick(f, "b");
    EXPECT_TRUE(Properties(f, [&](TFormLayerProperty& D) {
        EXPECT_TRUE(D.CheckBoxVisible->isChecked());
        EXPECT_TRUE(D.CheckBoxAutoLabel->isChecked());
        EXPECT_FALSE(D.CheckBoxZoomUse->isChecked());
        // Labels without a dataset are bound to the layer's own, its first column.
        EXPECT_EQ(D.FLabelProps.DataField(), QStringLiteral("obj_id"));
        D.CheckBoxAutoLabel->setChecked(false);
        D.CheckBoxEditable->setChecked(true);
        D.CheckBoxSelectable->setChecked(false);
        D.CheckBoxZoomUse->setChecked(true);
        // A decimal comma is read as the point.
        D.EditZoomMin->setText(QStringLiteral("100,5"));
        D.EditZoomMax->setText(QStringLiteral("5000.25"));
        D.CheckBoxOverrideStyle->setChecked(true);
        D.CheckBoxShowNode->setChecked(true);
        D.BOk->click();
        return D.result();
    }));
    engine::Layer& lb = *b->Layer;
    EXPECT_FALSE(lb.AutoLabel());
    ASSERT_EQ(lb.Labels().Count(), 2);
    EXPECT_FALSE(lb.Labels().Item(1).Visible());
    EXPECT_FALSE(lb.Labels().Item(2).Visible());
    EXPECT_EQ(lb.LabelProperties().DataField(), QStringLiteral("obj_id"));
    // An editable layer is always selectable ("Сохранить" checks it again).
    EXPECT_TRUE(lb.Selectable());
    EXPECT_TRUE(b->GetEditable());
    EXPECT_EQ(w->GetEditableLayerName(), QStringLiteral("b"));
    EXPECT_TRUE(lb.ZoomLayer());
    EXPECT_DOUBLE_EQ(lb.ZoomMin(), 100.5);
    EXPECT_DOUBLE_EQ(lb.ZoomMax(), 5000.25);
    EXPECT_TRUE(lb.OverrideStyle());
    EXPECT_TRUE(lb.ShowNodes());
    EXPECT_FALSE(lb.ShowCentroids());

    // The uniform style gives a "style" row; its "Убрать" switches it off in the engine.
    form.RefreshLayerFrame();
    ASSERT_EQ(f.Model()->rowCount(f.NodeOf("b")), 1);
    const QModelIndex style = f.Model()->index(0, 0, f.NodeOf("b"));
    QApplication::processEvents();
    testsupport::Press(Viewport(f), RowPoint(f, style), Qt::NoModifier, Qt::RightButton);
    testsupport::Release(Viewport(f), RowPoint(f, style), Qt::NoModifier, Qt::RightButton);
    f.PopupMenuStyle->hide();
    Trigger(f, "ACT_STYLE_REMOVE");
    EXPECT_FALSE(lb.OverrideStyle());
    EXPECT_EQ(f.Model()->rowCount(f.NodeOf("b")), 0);

    // Hidden in the dialog, the editable layer stops being editable.
    EXPECT_TRUE(Properties(f, [&](TFormLayerProperty& D) {
        D.CheckBoxVisible->setChecked(false);
        D.BOk->click();
        return D.result();
    }));
    EXPECT_FALSE(lb.Visible());
    EXPECT_FALSE(b->GetEditable());
    EXPECT_NE(w->GetEditableLayerName(), QStringLiteral("b"));
}
