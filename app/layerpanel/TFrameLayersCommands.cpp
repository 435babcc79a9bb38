// The layer panel's commands: which of them the current node allows, and each command carried out
// through the bound map window's layer commands, the tree rebuilt afterwards.
#include "app/layerpanel/TFrameLayers.h"

#include "app/mapwindow/ObjectProcessHooks.h"
#include "app/mapwindow/TFormMainMap.h"
#include "core/base/Messages.h"
#include "core/layers/LayerLookup.h"
#include "core/layers/MapXLayer.h"
#include "core/tables/AdminAccessCode.h"
#include "engine/Layer.h"
#include "engine/Map.h"
#include "platform/MessageService.h"

#include <QAction>
#include <QStandardItemModel>
#include <QTreeView>

// ---- Action states ----

void TFrameLayers::UpdateActions()
{
    // Without a record for the current node the method leaves at once, so the actions keep the
    // states of the last call.
    const TMapXLayer* rec = RecordOf(FCurrentNode);
    if (!rec)
        return;
    auto act = [this](const char* Name) { return Action(QString::fromLatin1(Name)); };
    QAction* property = act("ACT_LAYER_PROPERTY");
    QAction* visible = act("ACT_LAYER_VISIBLE");
    QAction* editable = act("ACT_LAYER_EDITABLE");
    QAction* selectable = act("ACT_LAYER_SELECTABLE");
    QAction* entire = act("ACT_LAYER_ENTIRE");
    QAction* toTable = act("ACT_LAYER_TOTABLE");
    QAction* remove = act("ACT_LAYER_DELETE");
    QAction* moveUp = act("ACT_LAYER_MOVEUP");
    QAction* moveDown = act("ACT_LAYER_MOVEDOWN");
    // The order counts: ACT_SELECTION_ALL must stay at index 0, because the end of this method
    // enables it by a weaker rule than the entries from index 1 on.
    const QList<QAction*> selections{act("ACT_SELECTION_ALL"), act("ACT_SELECTION_CLEAR"),
                                     act("ACT_SELECTION_INVERT"), act("ACT_SELECTION_SHOW")};

    const bool layerVisible = rec->Layer && rec->Layer->Visible();
    const bool layerSelectable = rec->Layer && rec->Layer->Selectable();
    // The three check marks are set before any enabling, since the rules further down read them
    // back with isChecked() instead of asking the record again.
    visible->setChecked(layerVisible);
    editable->setChecked(rec->GetEditable());
    selectable->setChecked(layerSelectable);

    // With several nodes chosen, the commands made for one layer are hidden and the others are
    // enabled without a look at the single records. The commands themselves then pass over what
    // they cannot do.
    if (SelectedNodes().size() > 1) {
        for (QAction* a :
             {property, SeparatorProperty_, editable, entire, toTable, moveUp, moveDown, SeparatorMove_})
            a->setVisible(false);
        for (QAction* a : {visible, selectable, remove})
            a->setVisible(true), a->setEnabled(true);
        for (QAction* a : selections)
            a->setVisible(true), a->setEnabled(true);
        return;
    }

    // Brings back what an earlier call hid, either for a multiple selection or for the table
    // command, before the branches below hide their own again.
    for (QAction* a : Actions_)
        a->setVisible(true);
    SeparatorProperty_->setVisible(true);
    SeparatorMove_->setVisible(true);
    const int index = LayerNodeOf(FCurrentNode).row();
    if (rec->Name == CosmeticLayerName) {
        for (QAction* a : {property, entire, editable, selectable})
            a->setEnabled(true);
        toTable->setVisible(false);
        for (QAction* a : {remove, moveUp, moveDown, visible})
            a->setEnabled(false);
    } else {
        for (QAction* a : {property, entire, remove, visible})
            a->setEnabled(true);
        // Row 0 keeps its place, so row 1 has nowhere to go upwards. With FLayerCount 4, row 1 can
        // only move down, row 2 both ways and row 3 only up.
        moveUp->setEnabled(index > 1);
        moveDown->setEnabled(index < FLayerCount - 1);
        if (rec->LayerType == 2) {
            toTable->setVisible(false);
            editable->setEnabled(false);
            selectable->setEnabled(false);
            for (QAction* a : selections)
                a->setEnabled(false);
        } else {
            toTable->setEnabled(true);
            // A hidden layer offers neither switch. A visible layer that is editable offers only
            // the editable switch, so editing has to be turned off before selectability can be
            // changed; a visible one that is not editable offers both.
            editable->setEnabled(visible->isChecked());
            selectable->setEnabled(visible->isChecked() && !editable->isChecked());
        }
    }
    // Layers of type 2 had their selection commands disabled above and are kept out here, unless
    // the layer is the cosmetic one. Selecting all needs only a selectable layer, the other three
    // also need at least one selected object.
    if (rec->Name == CosmeticLayerName || rec->LayerType != 2) {
        const bool any = selectable->isChecked() && rec->Layer && rec->Layer->Selection().Count() > 0;
        selections[0]->setEnabled(selectable->isChecked());
        for (int i = 1; i < selections.size(); ++i)
            selections[i]->setEnabled(any);
    }
    // Comes last so that read-only wins over whatever the branches above decided, for the cosmetic
    // layer too.
    if (rec->IsReadOnly())
        editable->setEnabled(false);
}

// ---- Commands ----

void TFrameLayers::LayerPropertyExecute()
{
    if (!FCurrentNode.isValid() || !FMapWindow)
        return;
    // A persistent index follows its row when others are inserted or removed and turns invalid
    // when the row itself goes. The name is fetched now because it could not be read from an
    // invalid node after the dialog.
    const QPersistentModelIndex node = FCurrentNode;
    const QString name = LayerNodeOf(node).data().toString();
    // Stays true for a node that is neither layer nor style, so such a node gets its layer's style
    // node refreshed without a dialog. A missing record, a missing hook or a dialog that returns
    // false skips the refresh.
    bool done = true;
    if (IsLayerNode(node) || IsStyleNode(node)) {
        TMapXLayer* rec = RecordOf(node);
        done = rec && MapWindowHooks().ShowLayerProperties &&
               MapWindowHooks().ShowLayerProperties(*FMapWindow, rec);
    }
    // The tree may have been rebuilt while the dialog was up: the layer's node is found by name.
    const QModelIndex layerNode = node.isValid() ? LayerNodeOf(node) : NodeOf(name);
    if (done && layerNode.isValid()) {
        TreeMapLayers->setUpdatesEnabled(false);
        UpdateStyleNode(layerNode);
        TreeMapLayers->setUpdatesEnabled(true);
    }
    RepaintTree();
}

// Applies one state to all selected records. FMapWindow is tested again before each call, so the
// remaining records are passed over should the pointer become null during the loop.
void TFrameLayers::LayerVisibleExecute(bool Visible)
{
    if (!FCurrentNode.isValid() || !FMapWindow || !MapWindowHooks().SetLayerVisible)
        return;
    for (TMapXLayer* rec : SelectedRecords())
        if (FMapWindow)
            MapWindowHooks().SetLayerVisible(*FMapWindow, rec, Visible);
    RepaintTree();
}

// Works on the current node alone, which agrees with UpdateActions hiding this command while
// several nodes are selected.
void TFrameLayers::LayerEditableExecute(bool Editable)
{
    TMapXLayer* rec = RecordOf(FCurrentNode);
    if (!rec || !FMapWindow || !MapWindowHooks().SetLayerEditable)
        return;
    MapWindowHooks().SetLayerEditable(*FMapWindow, rec, Editable);
    RepaintTree();
}

// Goes through the whole selection like LayerVisibleExecute. When the hook is not installed it
// returns before the repaint, as nothing can have changed.
void TFrameLayers::LayerSelectableExecute(bool Selectable)
{
    if (!FCurrentNode.isValid() || !FMapWindow || !MapWindowHooks().SetLayerSelectable)
        return;
    for (TMapXLayer* rec : SelectedRecords())
        if (FMapWindow)
            MapWindowHooks().SetLayerSelectable(*FMapWindow, rec, Selectable);
    RepaintTree();
}

void TFrameLayers::LayerEntireExecute()
{
    TMapXLayer* rec = RecordOf(FCurrentNode);
    if (rec && FMapWindow && MapWindowHooks().ShowWholeLayer)
        MapWindowHooks().ShowWholeLayer(*FMapWindow, rec);
}

void TFrameLayers::LayerToTableExecute()
{
    TMapXLayer* rec = RecordOf(FCurrentNode);
    if (rec && FMapWindow && MapWindowHooks().OpenLayerTable)
        MapWindowHooks().OpenLayerTable(*FMapWindow, rec);
}

// Deletes the selected layers one by one, refilling the tree after each success, then selects
// again those that were not deleted. If nothing was deleted, the tree and its selection stay as
// they were.
void TFrameLayers::LayerDeleteExecute()
{
    if (!FCurrentNode.isValid() || !FMapWindow)
        return;
    // Names, not nodes: each deletion may change the window's records and the tree.
    QStringList names;
    for (const QModelIndex& node : SelectedNodes())
        names << node.data().toString();
    QStringList kept;
    bool deletedAny = false;
    // Held over all the clearing, refilling and reselecting below, and released only when the tree
    // and the selected nodes agree again. An early return added in between would have to reset it.
    FUpdating = true;
    for (int i = 0; i < names.size(); ++i) {
        // The count is current because each deletion refills the model. With 4 rows and 3 names
        // selected, two deletions leave 2 rows, so the third name meets this test and goes to kept
        // together with any names after it.
        if (Model_->rowCount() == 2) {
            ShowBalloonHint(QStringLiteral("Предупреждение"),
                            QStringLiteral("Последний слой нельзя удалить."), 2, nullptr);
            kept << names.mid(i);
            break;
        }
        // The record is looked up afresh by name in each round, because a pointer taken before the
        // loop might not outlive the previous deletion.
        TMapXLayer* rec = FMapWindow ? FindLayerByName(FMapWindow->FLayers, names[i]) : nullptr;
        const bool deleted =
            rec && MapWindowHooks().DeleteLayer && MapWindowHooks().DeleteLayer(*FMapWindow, rec);
        if (deleted) {
            deletedAny = true;
            Clear();
            FillLayers();
        } else {
            kept << names[i];
        }
    }
    if (deletedAny) {
        Clear();
        FillLayers();
        // The refill drops the selection, so the kept names are selected again by node. The first
        // one found becomes the current node if there is none, and RebuildSelectedNodes then takes
        // over the result.
        QItemSelectionModel* selection = TreeMapLayers->selectionModel();
        for (const QString& name : kept)
            if (const QModelIndex node = NodeOf(name); node.isValid()) {
                selection->select(node, QItemSelectionModel::Select | QItemSelectionModel::Rows);
                if (!FCurrentNode.isValid())
                    FCurrentNode = node;
            }
        RebuildSelectedNodes();
    }
    FUpdating = false;
    RepaintTree();
}

// Calls the map window directly and not through the hook table, so no hook has to be tested here.
void TFrameLayers::LayerSaveAsExecute()
{
    if (!FCurrentNode.isValid() || !FMapWindow)
        return;
    for (TMapXLayer* rec : SelectedRecords())
        if (FMapWindow)
            FMapWindow->SaveLayerAs(rec);
}

// LayerNodeOf leads from a style node to its layer, so the command also works from there. The row
// test repeats the rule of UpdateActions, which keeps the target index at row 1 or higher.
void TFrameLayers::LayerMoveUpExecute()
{
    const QModelIndex node = LayerNodeOf(FCurrentNode);
    if (node.isValid() && node.row() > 1)
        MoveLayerNode(node, Model_->index(node.row() - 1, 0));
}

// With FLayerCount 5, the layer in row 3 moves to row 4, while the one in row 4 stays, as row 5
// does not exist.
void TFrameLayers::LayerMoveDownExecute()
{
    const QModelIndex node = LayerNodeOf(FCurrentNode);
    if (node.isValid() && node.row() < FLayerCount - 1)
        MoveLayerNode(node, Model_->index(node.row() + 1, 0));
}

// Command is handed on unchanged, together with all selected records in one call, so the hook sees
// the selection as a whole.
void TFrameLayers::SelectionExecute(int Command)
{
    if (!FCurrentNode.isValid() || !FMapWindow || !MapWindowHooks().LayerFrameSelection)
        return;
    MapWindowHooks().LayerFrameSelection(*FMapWindow, SelectedRecords(), Command);
}

void TFrameLayers::StyleRemoveExecute()
{
    if (!IsStyleNode(FCurrentNode) || !FMapWindow)
        return;
    // The parent is kept as a persistent index because the current node is the style node itself,
    // which the update below may remove.
    const QPersistentModelIndex parent = FCurrentNode.parent();
    TMapXLayer* rec = RecordOf(parent);
    if (!rec || !MapWindowHooks().RemoveLayerStyleOverride)
        return;
    MapWindowHooks().RemoveLayerStyleOverride(*FMapWindow, rec);
    if (parent.isValid()) {
        TreeMapLayers->setUpdatesEnabled(false);
        // If the update took the current node away, the layer node becomes current, so that later
        // commands still find a record.
        UpdateStyleNode(parent);
        if (!FCurrentNode.isValid())
            FCurrentNode = parent;
        TreeMapLayers->setUpdatesEnabled(true);
    }
    RepaintTree();
}

// Asks for the code until it is right or the box is cancelled; a cancel leaves the record
// untouched.
void TFrameLayers::AdminNoReadOnlyExecute()
{
    if (!FCurrentNode.isValid())
        return;
    platform::TextQuestionRequest request;
    request.Prompt = QStringLiteral("Авторизация");
    request.Masked = true;
    for (;;) {
        std::optional<QString> code = platform::CurrentMessageService().AskText(request);
        if (!code)
            return;
        const bool right = CheckNoReadOnlyCode(*code);
        // The entered text is blanked as soon as it has been compared, on a right and a wrong code
        // alike. The result has to be taken first, since this destroys the text.
        code->fill(QLatin1Char(' '));
        if (right)
            break;
    }
    if (TMapXLayer* rec = RecordOf(FCurrentNode)) {
        // Both flags are cleared together, so the record neither is read-only nor still carries
        // the request for it.
        rec->ReadOnly = false;
        rec->RequestedReadOnly = false;
    }
    RepaintTree();
}
