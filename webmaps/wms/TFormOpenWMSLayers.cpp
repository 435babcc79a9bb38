// The open-WMS dialog's layers: the server's tree and the list of layers chosen from it, in the
// order they are drawn.
#include "webmaps/wms/TFormOpenWMS.h"

#include "core/base/Messages.h"
#include "core/templates/TemplateColors.h"
#include "engine/view/EngineDialog.h"
#include "platform/WaitCursor.h"
#include "webmaps/wms/TFormWMSServerDescr.h"
#include "webmaps/wms/TFormWMSServerInfo.h"
#include "webmaps/wms/TFormWMSServerList.h"
#include "webmaps/wms/TWMSEngine.h"
#include "webmaps/wms/WmsDefinition.h"
#include "webmaps/wms/WmsXml.h"

#include <QApplication>
#include <QCheckBox>
#include <QColorDialog>
#include <QComboBox>
#include <QDomDocument>
#include <QFileInfo>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPixmap>
#include <QPushButton>
#include <QTextEdit>
#include <QTimer>
#include <QTreeWidget>
#include <QTreeWidgetItemIterator>
#include <QVBoxLayout>

#include <algorithm>

// Fills the server's layer tree and keeps the ordered list of layers picked from it. Tree items
// carry the address of a TWmsLayerNode, while list rows carry a WMSLayer record, which this
// declaration lets a QVariant hold. Adding goes from a tree item through nodeOf and isListed to
// appendRow, and ChosenLayers reads the records back in row order. The click handlers of both
// lists share the description box and the style combo box, so those show whichever list was
// handled last.
Q_DECLARE_METATYPE(WMSLayer)

namespace {

constexpr int NodeRole = Qt::UserRole;
constexpr int LayerRole = Qt::UserRole;

// The pictures of the layer tree: 0 a layer that can be asked for, 1 a group or other layer.
QIcon treeImage(int Index)
{
    QPixmap p(12, 12);
    p.fill(Qt::transparent);
    QPainter painter(&p);
    painter.setBrush(Index == 0 ? QColor(40, 140, 60) : QColor(150, 150, 150));
    painter.drawRect(1, 1, 9, 9);
    return QIcon(p);
}

} // namespace

void TFormOpenWMS::AddLayerNode(const TWmsLayerNode& Node, QTreeWidgetItem* Parent)
{
    auto* item = Parent ? new QTreeWidgetItem(Parent) : new QTreeWidgetItem(ServerLayers);
    item->setText(0, Node.Title);
    item->setIcon(0, treeImage(Node.Image));
    // Stores the node's address, so Node has to be an element of the document the dialog keeps,
    // not a temporary copy. Replacing that document makes the stored addresses invalid until the
    // tree is built again.
    item->setData(0, NodeRole, QVariant::fromValue(reinterpret_cast<quintptr>(&Node)));
    for (const TWmsLayerNode& child : Node.Children)
        AddLayerNode(child, item);
}

const TWmsLayerNode* TFormOpenWMS::nodeOf(const QTreeWidgetItem* Item) const
{
    // An item without stored data yields 0 and so a null node, the same answer as for a null Item.
    return Item ? reinterpret_cast<const TWmsLayerNode*>(Item->data(0, NodeRole).value<quintptr>()) : nullptr;
}

bool TFormOpenWMS::isListed(const QString& Name) const
{
    for (int i = 0; i < ListLayers->topLevelItemCount(); ++i)
        if (ListLayers->topLevelItem(i)->text(1) == Name)
            return true;
    return false;
}

void TFormOpenWMS::setRow(QTreeWidgetItem* Row, const WMSLayer& Layer)
{
    // The visible texts and the record are set together because both are read: isListed and
    // SaveServerDefaults use column 1, ChosenLayers uses the record.
    Row->setText(0, Layer.Title);
    Row->setText(1, Layer.Name);
    Row->setData(0, LayerRole, QVariant::fromValue(Layer));
}

WMSLayer TFormOpenWMS::rowLayer(const QTreeWidgetItem* Row) const
{
    return Row->data(0, LayerRole).value<WMSLayer>();
}

void TFormOpenWMS::appendRow(const TWmsLayerNode& Node)
{
    setRow(new QTreeWidgetItem(ListLayers), MakeLayerRecord(Node));
}

QList<WMSLayer> TFormOpenWMS::ChosenLayers() const
{
    QList<WMSLayer> layers;
    for (int i = 0; i < ListLayers->topLevelItemCount(); ++i)
        layers << rowLayer(ListLayers->topLevelItem(i));
    return layers;
}

QList<const TWmsLayerNode*> TFormOpenWMS::namedNodes() const
{
    QList<const TWmsLayerNode*> nodes;
    // The iterator visits the whole tree from top to bottom, including children of collapsed
    // items.
    for (QTreeWidgetItemIterator it(ServerLayers); *it; ++it)
        if (const TWmsLayerNode* node = nodeOf(*it); node && node->IsNamed)
            nodes << node;
    return nodes;
}

void TFormOpenWMS::ServerLayersClick()
{
    const TWmsLayerNode* node = nodeOf(ServerLayers->currentItem());
    if (!node)
        return;
    RichEdit1->setPlainText(node->Abstract);
    CStyles->clear();
    if (node->IsNamed) {
        BAddOne->setEnabled(true);
        CStyles->setEnabled(true);
        CStyles->addItem(QStringLiteral("<По умолчанию>"));
        // The piece before the first '@' is dropped: "@A@B" splits into an empty text, A and B,
        // and mid(1) leaves A and B. An empty text leaves no titles, only the default entry.
        const QStringList titles = node->StyleTitles.split(QLatin1Char('@'));
        CStyles->addItems(titles.mid(1));
        CStyles->setCurrentIndex(0);
    } else {
        BAddOne->setEnabled(false);
        CStyles->setEnabled(false);
    }
}

void TFormOpenWMS::ServerLayersDblClick(bool FromButton)
{
    QTreeWidgetItem* item = ServerLayers->currentItem();
    const TWmsLayerNode* node = nodeOf(item);
    // Groups and layers already listed add nothing, but the button still moves on below, so
    // repeated presses walk down the tree.
    if (node && node->IsNamed && !isListed(node->Name))
        appendRow(*node);
    if (FromButton && item) {
        // itemBelow gives the next item on view, so children of a collapsed group are passed over.
        // At the last item it gives null and the selection stays.
        if (QTreeWidgetItem* next = ServerLayers->itemBelow(item))
            ServerLayers->setCurrentItem(next);
    }
    EnableAfterLoad();
}

void TFormOpenWMS::BAddAllClick()
{
    for (const TWmsLayerNode* node : namedNodes())
        if (!isListed(node->Name))
            appendRow(*node);
    EnableAfterLoad();
}

void TFormOpenWMS::BDelAllClick()
{
    if (ListLayers->topLevelItemCount() == 0)
        return;
    ListLayers->clear();
    Timer1->start();
    EnableAfterLoad();
}

void TFormOpenWMS::BDelOneClick()
{
    QTreeWidgetItem* row = ListLayers->currentItem();
    if (!row)
        return;
    const int index = ListLayers->indexOfTopLevelItem(row);
    // takeTopLevelItem hands the row over to the caller, which has to delete it.
    delete ListLayers->takeTopLevelItem(index);
    Timer1->start();
    const int count = ListLayers->topLevelItemCount();
    if (count > 0) {
        // The row that moved up into the gap is selected, or the new last one: deleting index 2 of
        // three rows leaves two, and min(2, 1) selects index 1.
        ListLayers->setCurrentItem(ListLayers->topLevelItem(std::min(index, count - 1)));
    } else {
        ETabFileName->clear();
        BDelOne->setEnabled(false);
    }
}

void TFormOpenWMS::moveRow(int Step)
{
    QTreeWidgetItem* row = ListLayers->currentItem();
    if (!row)
        return;
    const int index = ListLayers->indexOfTopLevelItem(row);
    const int other = index + Step;
    // Stops at the ends: moving row 0 up gives -1, moving the last row down gives the row count.
    if (other < 0 || other >= ListLayers->topLevelItemCount())
        return;
    QTreeWidgetItem* neighbour = ListLayers->topLevelItem(other);
    // The two items stay where they are and exchange contents. The first record is copied before
    // setRow overwrites it, and the selection then follows the moved layer to the neighbour.
    const WMSLayer moved = rowLayer(row);
    setRow(row, rowLayer(neighbour));
    setRow(neighbour, moved);
    ListLayers->setCurrentItem(neighbour);
}

void TFormOpenWMS::BUpClick()
{
    moveRow(-1);
}

void TFormOpenWMS::BDownClick()
{
    moveRow(1);
}

void TFormOpenWMS::ListLayersSelectItem()
{
    QTreeWidgetItem* row = ListLayers->currentItem();
    if (!row)
        return;
    const int index = ListLayers->indexOfTopLevelItem(row);
    BDelOne->setEnabled(true);
    // Matches the limits in moveRow: with three rows, row 0 can only go down and row 2 only up; a
    // single row disables both buttons.
    BUp->setEnabled(index > 0);
    BDown->setEnabled(index < ListLayers->topLevelItemCount() - 1);
}

void TFormOpenWMS::ListLayersClick()
{
    QTreeWidgetItem* row = ListLayers->currentItem();
    CStyles->clear();
    // With no current row the row buttons and styles are disabled and the description emptied, so
    // nothing of a removed layer stays on show.
    if (!row) {
        for (QWidget* w : {static_cast<QWidget*>(BDelOne), static_cast<QWidget*>(BUp),
                           static_cast<QWidget*>(BDown), static_cast<QWidget*>(CStyles)})
            w->setEnabled(false);
        RichEdit1->clear();
        return;
    }
    const WMSLayer layer = rowLayer(row);
    BDelOne->setEnabled(true);
    RichEdit1->setPlainText(layer.Abstract);
    CStyles->addItem(QStringLiteral("<По умолчанию>"));
    if (!layer.StyleTitles.isEmpty()) {
        CStyles->setEnabled(true);
        const QStringList titles = layer.StyleTitles.split(QLatin1Char('@')).mid(1);
        CStyles->addItems(titles);
        // Entry 0 is the default, so a title's position is shifted by one: B in A, B is index 1
        // and entry 2. A title not found gives -1 + 1 = 0, the default entry.
        const int chosen = layer.StyleTitle.isEmpty() ? 0 : titles.indexOf(layer.StyleTitle) + 1;
        CStyles->setCurrentIndex(std::max(0, chosen));
    } else {
        CStyles->setCurrentIndex(0);
        CStyles->setEnabled(false);
    }
}
