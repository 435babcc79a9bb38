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

Q_DECLARE_METATYPE(WMSLayer)

std::unique_ptr<TFormOpenWMS> FormOpenWMS;
std::unique_ptr<TFormWMSServerDescr> FormWMSServerDescr;

namespace {

const char* const ErrorCaption = "Ошибка";
const char* const WmsCaption = "MapX WMS";
constexpr int NodeRole = Qt::UserRole;
constexpr int LayerRole = Qt::UserRole;
constexpr qint32 White = 0xFFFFFF;

QColor qColorOf(qint32 Colour)
{
    return QColor(Colour & 0xFF, (Colour >> 8) & 0xFF, (Colour >> 16) & 0xFF);
}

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

QPushButton* button(QWidget* Parent, const char* Name, const char* Caption, const char* Hint = nullptr)
{
    auto* b = new QPushButton(QString::fromUtf8(Caption), Parent);
    b->setObjectName(QLatin1String(Name));
    if (Hint)
        b->setToolTip(QString::fromUtf8(Hint));
    return b;
}

QLabel* label(QWidget* Parent, const char* Name, const char* Caption)
{
    auto* l = new QLabel(QString::fromUtf8(Caption), Parent);
    l->setObjectName(QLatin1String(Name));
    return l;
}

QComboBox* list(QWidget* Parent, const char* Name, const QStringList& Items = {})
{
    auto* c = new QComboBox(Parent);
    c->setObjectName(QLatin1String(Name));
    c->setEditable(false);
    c->addItems(Items);
    return c;
}

// The first Server child of Root (exact name) whose HTTP and Description texts are Url and
// Description without regard to case; null when none.
QDomElement findServer(const QDomElement& Root, const QString& Url, const QString& Description)
{
    for (const QDomElement& s : ChildElements(Root, QStringLiteral("Server"))) {
        const QString http = ChildText(s, QStringLiteral("HTTP"));
        const QString description = ChildText(s, QStringLiteral("Description"));
        if (!http.isEmpty() && !description.isEmpty() && http.compare(Url, Qt::CaseInsensitive) == 0 &&
            description.compare(Description, Qt::CaseInsensitive) == 0)
            return s;
    }
    return {};
}

// The server list read into Doc and the element of the server Url / Description in it; a null
// element when there is no list, when it cannot be read (said to the user) or holds no such server.
QDomElement loadServer(QDomDocument& Doc, const QString& Url, const QString& Description)
{
    if (!WmsEngine)
        return {};
    QString error;
    if (!LoadXmlFile(WmsEngine->FServerListFile, Doc, error)) {
        ShowError(QString::fromUtf8(WmsCaption), error);
        return {};
    }
    return findServer(Doc.documentElement(), Url, Description);
}

} // namespace

void CreateWmsDialogs()
{
    if (FormOpenWMS)
        return;
    FormOpenWMS = std::make_unique<TFormOpenWMS>();
    FormWMSServerDescr = std::make_unique<TFormWMSServerDescr>();
    FormWMSServerList = std::make_unique<TFormWMSServerList>();
    FormWMSServerInfo = std::make_unique<TFormWMSServerInfo>();
    static const bool routine = (qAddPostRoutine(DeleteWmsDialogs), true);
    Q_UNUSED(routine);
}

void DeleteWmsDialogs()
{
    FormOpenWMS.reset();
    FormWMSServerDescr.reset();
    FormWMSServerList.reset();
    FormWMSServerInfo.reset();
}

TFormOpenWMS::TFormOpenWMS(QWidget* Parent) : QDialog(Parent)
{
    setObjectName(QStringLiteral("FormOpenWMS"));
    setWindowTitle(QStringLiteral("Открыть WMS сервер"));

    Label1 = label(this, "Label1", "WMS сервер:");
    ComboBoxServers = list(this, "ComboBoxServers");
    ComboBoxServers->setMaxVisibleItems(20);
    BServers = button(this, "BServers", "Серверы...", "Редактировать список серверов");
    Label2 = label(this, "Label2", "URL сервера:");
    EServerURL = new QLineEdit(this);
    EServerURL->setObjectName(QStringLiteral("EServerURL"));
    EServerURL->setReadOnly(true);
    BDetails = button(this, "BDetails", "Детали...", "Детали про сервер");
    BDetails->setEnabled(false);

    GroupBoxLayers = new QGroupBox(QStringLiteral("Слои WMS: "), this);
    GroupBoxLayers->setObjectName(QStringLiteral("GroupBoxLayers"));
    ServerLayers = new QTreeWidget(GroupBoxLayers);
    ServerLayers->setObjectName(QStringLiteral("ServerLayers"));
    ServerLayers->setHeaderHidden(true);
    ServerLayers->setEditTriggers(QAbstractItemView::NoEditTriggers);
    BAddOne = button(GroupBoxLayers, "BAddOne", "Добавить >", "Добавить выделенный слой");
    BAddAll = button(GroupBoxLayers, "BAddAll", "Все >>", "Добавить все слои");
    BDelAll = button(GroupBoxLayers, "BDelAll", "<< Все", "Удалить все слои");
    BDelOne = button(GroupBoxLayers, "BDelOne", "< Удалить", "Удалить выделенный слой");
    BUp = button(GroupBoxLayers, "BUp", "Наверх", "Переместить вверх");
    BDown = button(GroupBoxLayers, "BDown", "Вниз", "Переместить вниз");
    ListLayers = new QTreeWidget(GroupBoxLayers);
    ListLayers->setObjectName(QStringLiteral("ListLayers"));
    ListLayers->setColumnCount(2);
    ListLayers->setHeaderLabels({QStringLiteral("LayerTitle"), QStringLiteral("LayerName")});
    ListLayers->setHeaderHidden(true);
    ListLayers->setRootIsDecorated(false);
    ListLayers->setColumnHidden(1, true);
    ListLayers->setEditTriggers(QAbstractItemView::NoEditTriggers);
    auto* buttons = new QVBoxLayout;
    for (QPushButton* b : {BAddOne, BAddAll, BDelAll, BDelOne, BUp, BDown})
        buttons->addWidget(b);
    buttons->addStretch();
    auto* layersRow = new QHBoxLayout(GroupBoxLayers);
    layersRow->addWidget(ServerLayers, 1);
    layersRow->addLayout(buttons);
    layersRow->addWidget(ListLayers, 1);

    GroupBoxSett = new QGroupBox(QStringLiteral("Настройки:"), this);
    GroupBoxSett->setObjectName(QStringLiteral("GroupBoxSett"));
    Label3 = label(GroupBoxSett, "Label3", "Стиль слоя:");
    CStyles = list(GroupBoxSett, "CStyles");
    CStyles->setEnabled(false);
    GroupBoxRastr = new QGroupBox(QStringLiteral("Подложка растра: "), GroupBoxSett);
    GroupBoxRastr->setObjectName(QStringLiteral("GroupBoxRastr"));
    Label4 = label(GroupBoxRastr, "Label4", "Формат:");
    CImgFormat = list(GroupBoxRastr, "CImgFormat",
                      {QStringLiteral("gif"), QStringLiteral("jpeg"), QStringLiteral("jpg"),
                       QStringLiteral("png"), QStringLiteral("png; mode=24bit"),
                       QStringLiteral("vnd.wap.wbmp"), QStringLiteral("tiff"), QStringLiteral("svg+xml")});
    ChRastrTransp = new QCheckBox(QStringLiteral("Прозрачная:"), GroupBoxRastr);
    ChRastrTransp->setObjectName(QStringLiteral("ChRastrTransp"));
    ChRastrTransp->setChecked(true);
    BColorBrowse = button(GroupBoxRastr, "BColorBrowse", "Цвет...");
    EColor = new QLineEdit(GroupBoxRastr);
    EColor->setObjectName(QStringLiteral("EColor"));
    EColor->setReadOnly(true);
    auto* rastr = new QGridLayout(GroupBoxRastr);
    rastr->addWidget(Label4, 0, 0);
    rastr->addWidget(CImgFormat, 0, 1);
    rastr->addWidget(ChRastrTransp, 1, 0, 1, 2);
    rastr->addWidget(BColorBrowse, 2, 0);
    rastr->addWidget(EColor, 2, 1);
    GroupBoxCoord = new QGroupBox(QStringLiteral("Координатная система: "), GroupBoxSett);
    GroupBoxCoord->setObjectName(QStringLiteral("GroupBoxCoord"));
    CCoordSys = list(GroupBoxCoord, "CCoordSys",
                     {QStringLiteral("CRS:84"), QStringLiteral("EPSG:4326"), QStringLiteral("EPSG:28406"),
                      QStringLiteral("EPSG:900913"), QStringLiteral("EPSG:3857")});
    (new QVBoxLayout(GroupBoxCoord))->addWidget(CCoordSys);
    auto* sett = new QGridLayout(GroupBoxSett);
    sett->addWidget(Label3, 0, 0);
    sett->addWidget(CStyles, 0, 1);
    sett->addWidget(GroupBoxRastr, 1, 0, 1, 2);
    sett->addWidget(GroupBoxCoord, 2, 0, 1, 2);

    GroupBoxDesc = new QGroupBox(QStringLiteral("Описание сервера:"), this);
    GroupBoxDesc->setObjectName(QStringLiteral("GroupBoxDesc"));
    RichEdit1 = new QTextEdit(GroupBoxDesc);
    RichEdit1->setObjectName(QStringLiteral("RichEdit1"));
    RichEdit1->setReadOnly(true);
    (new QVBoxLayout(GroupBoxDesc))->addWidget(RichEdit1);

    Label7 = label(this, "Label7", "Имя файла:");
    ETabFileName = new QLineEdit(this);
    ETabFileName->setObjectName(QStringLiteral("ETabFileName"));
    ETabFileName->setReadOnly(true);
    BTabBrowse = button(this, "BTabBrowse", "...");
    for (QWidget* w : {static_cast<QWidget*>(Label7), static_cast<QWidget*>(ETabFileName),
                       static_cast<QWidget*>(BTabBrowse)})
        w->setVisible(false);
    BOk = button(this, "BOk", "Открыть");
    BOk->setDefault(true);
    BCancel = button(this, "BCancel", "Отменить");
    Timer1 = new QTimer(this);
    Timer1->setObjectName(QStringLiteral("Timer1"));
    Timer1->setInterval(100);

    auto* top = new QGridLayout;
    top->addWidget(Label1, 0, 0);
    top->addWidget(ComboBoxServers, 0, 1);
    top->addWidget(BServers, 0, 2);
    top->addWidget(Label2, 1, 0);
    top->addWidget(EServerURL, 1, 1);
    top->addWidget(BDetails, 1, 2);
    auto* middle = new QHBoxLayout;
    middle->addWidget(GroupBoxSett);
    middle->addWidget(GroupBoxDesc, 1);
    auto* bottom = new QHBoxLayout;
    bottom->addWidget(Label7);
    bottom->addWidget(ETabFileName, 1);
    bottom->addWidget(BTabBrowse);
    bottom->addStretch();
    bottom->addWidget(BOk);
    bottom->addWidget(BCancel);
    auto* box = new QVBoxLayout(this);
    box->addLayout(top);
    box->addWidget(GroupBoxLayers, 1);
    box->addLayout(middle);
    box->addLayout(bottom);
    resize(720, 620);
    SetColor(White);

    connect(ComboBoxServers, &QComboBox::activated, this, [this] { ComboBoxServersChange(); });
    connect(BDetails, &QPushButton::clicked, this, [this] { BDetailsClick(); });
    connect(BServers, &QPushButton::clicked, this, [this] { BServersClick(); });
    connect(ServerLayers, &QTreeWidget::itemClicked, this, [this] { ServerLayersClick(); });
    connect(ServerLayers, &QTreeWidget::itemDoubleClicked, this, [this] { ServerLayersDblClick(false); });
    connect(BAddOne, &QPushButton::clicked, this, [this] { BAddOneClick(); });
    connect(BAddAll, &QPushButton::clicked, this, [this] { BAddAllClick(); });
    connect(BDelAll, &QPushButton::clicked, this, [this] { BDelAllClick(); });
    connect(BDelOne, &QPushButton::clicked, this, [this] { BDelOneClick(); });
    connect(BUp, &QPushButton::clicked, this, [this] { BUpClick(); });
    connect(BDown, &QPushButton::clicked, this, [this] { BDownClick(); });
    connect(ListLayers, &QTreeWidget::currentItemChanged, this, [this] { ListLayersSelectItem(); });
    connect(ListLayers, &QTreeWidget::itemClicked, this, [this] { ListLayersClick(); });
    connect(Timer1, &QTimer::timeout, this, [this] { Timer1Timer(); });
    connect(BColorBrowse, &QPushButton::clicked, this, [this] { BColorBrowseClick(); });
    connect(BOk, &QPushButton::clicked, this, [this] { BOkClick(); });
    connect(BCancel, &QPushButton::clicked, this, &QDialog::reject);
}

TFormOpenWMS::~TFormOpenWMS()
{
    ServerLayers->clear(); // before the nodes they point to
}

void TFormOpenWMS::SetColor(qint32 Colour)
{
    FColor = Colour;
    QPalette p = EColor->palette();
    p.setColor(QPalette::Base, qColorOf(Colour));
    EColor->setPalette(p);
}

void TFormOpenWMS::ResetForm()
{
    for (QPushButton* b : {BAddOne, BDelOne, BUp, BDown, BAddAll, BDelAll, BDetails})
        b->setEnabled(false);
    ServerLayers->clear();
    ListLayers->clear();
    ETabFileName->clear();
    EServerURL->clear();
    ComboBoxServers->clear();
    CStyles->clear();
    CStyles->setEnabled(false);
    CImgFormat->clear();
    CImgFormat->setEnabled(true);
    CCoordSys->setEnabled(true);
    SetColor(White);
    setWindowTitle(QStringLiteral("Открыть таблицу WMS"));
    BServers->setText(QStringLiteral("Серверы..."));
    ComboBoxServers->setEnabled(true);
    ETabFileName->setEnabled(true);
    BTabBrowse->setEnabled(true);
}

void TFormOpenWMS::ResetLayers()
{
    EServerURL->clear();
    ServerLayers->clear();
    ListLayers->clear();
    for (QPushButton* b : {BAddOne, BDelOne, BUp, BDown, BAddAll, BDelAll})
        b->setEnabled(false);
    ChRastrTransp->setChecked(true);
    SetColor(White);
    CImgFormat->clear();
    EnableAfterLoad();
}

void TFormOpenWMS::EnableAfterLoad()
{
    ETabFileName->setText(WmsEngine ? WmsEngine->FTableFile : QString());
    ETabFileName->setEnabled(true);
    BTabBrowse->setEnabled(true);
    BAddAll->setEnabled(ServerLayers->topLevelItemCount() > 0);
    BDelAll->setEnabled(ListLayers->topLevelItemCount() > 0);
    BOk->setEnabled(true);
}

void TFormOpenWMS::FillServerCombo()
{
    if (!WmsEngine)
        return;
    for (const TWMSServer& s : WmsEngine->FServers)
        ComboBoxServers->addItem(s.Description);
    // No server is chosen until the user or SelectServer chooses one (and so loads it).
    ComboBoxServers->setCurrentIndex(-1);
}

void TFormOpenWMS::SelectServer(const QString& Description)
{
    if (Description.isEmpty())
        return;
    const int index = ComboBoxServers->findText(Description, Qt::MatchExactly);
    if (index < 0)
        return;
    ComboBoxServers->setCurrentIndex(index);
    ComboBoxServersChange();
}

void TFormOpenWMS::ComboBoxServersChange()
{
    if (!WmsEngine)
        return;
    TWMSEngine& engine = *WmsEngine;
    platform::WaitCursor wait;
    LastMessage.clear();
    ResetLayers();
    engine.FCapabilitiesLoaded = false;

    const QString url = engine.UrlOf(ComboBoxServers->currentIndex(), ComboBoxServers->currentText());
    if (url.isEmpty()) {
        ShowError(QString::fromUtf8(ErrorCaption), QStringLiteral("Ошибка получения URL WMS"));
        return;
    }
    EServerURL->setText(url);
    QString file;
    if (!engine.FetchCapabilities(url, file)) {
        ShowError(QString::fromUtf8(ErrorCaption), LastMessage);
        return;
    }
    if (!QFileInfo(file).isFile()) {
        ShowError(QString::fromUtf8(ErrorCaption), QStringLiteral("Не удалось получить доступ к файлу: ") +
                                                       file +
                                                       QStringLiteral("\rфайл отсутствует или недоступен"));
        return;
    }
    QDomDocument doc;
    QString error;
    LoadXmlFile(file, doc, error);
    TWmsCapabilities document;
    const bool parsed = ParseCapabilities(doc.documentElement(), document, error);
    FCapabilities = std::make_unique<TWMS>(TWMS{document.Version, document.GetMapUrl});
    if (!parsed || !FillFormatsAndCrs(document)) {
        ShowError(QStringLiteral("wms_xml_parse"), parsed ? LastMessage : error);
        return;
    }
    engine.FCapabilitiesLoaded = true;
    BDetails->setEnabled(true);

    ServerLayers->clear();
    FDocument = document;
    QString missing;
    if (document.HasTopLayer)
        AddLayerNode(FDocument.TopLayer, nullptr);
    else
        FindNodeByPath(doc.documentElement(), QString(),
                       {QStringLiteral("Capability"), QStringLiteral("Layer")}, missing);
    ServerLayers->expandAll();
    LastMessage = missing;
    if (!ApplyServerDefaults(EServerURL->text(), ComboBoxServers->currentText()) && !LastMessage.isEmpty())
        ShowError(QString::fromUtf8(ErrorCaption), LastMessage);
    EnableAfterLoad();
}

bool TFormOpenWMS::FillFormatsAndCrs(const TWmsCapabilities& Document)
{
    LastMessage.clear();
    if (Document.HasGetMap) {
        CImgFormat->clear();
        CImgFormat->addItems(Document.Formats);
        CImgFormat->setCurrentIndex(
            CImgFormat->findText(PreferredFormat(Document.Formats), Qt::MatchExactly));
    }
    if (Document.HasTopLayer) {
        CCoordSys->addItems(Document.Crs);
        QStringList all;
        for (int i = 0; i < CCoordSys->count(); ++i)
            all << CCoordSys->itemText(i);
        CCoordSys->setCurrentIndex(all.indexOf(PreferredCrs(all)));
    }
    return true;
}

void TFormOpenWMS::AddLayerNode(const TWmsLayerNode& Node, QTreeWidgetItem* Parent)
{
    auto* item = Parent ? new QTreeWidgetItem(Parent) : new QTreeWidgetItem(ServerLayers);
    item->setText(0, Node.Title);
    item->setIcon(0, treeImage(Node.Image));
    item->setData(0, NodeRole, QVariant::fromValue(reinterpret_cast<quintptr>(&Node)));
    for (const TWmsLayerNode& child : Node.Children)
        AddLayerNode(child, item);
}

const TWmsLayerNode* TFormOpenWMS::nodeOf(const QTreeWidgetItem* Item) const
{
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
    if (node && node->IsNamed && !isListed(node->Name))
        appendRow(*node);
    if (FromButton && item) {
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
    delete ListLayers->takeTopLevelItem(index);
    Timer1->start();
    const int count = ListLayers->topLevelItemCount();
    if (count > 0) {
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
    if (other < 0 || other >= ListLayers->topLevelItemCount())
        return;
    QTreeWidgetItem* neighbour = ListLayers->topLevelItem(other);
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
    BUp->setEnabled(index > 0);
    BDown->setEnabled(index < ListLayers->topLevelItemCount() - 1);
}

void TFormOpenWMS::ListLayersClick()
{
    QTreeWidgetItem* row = ListLayers->currentItem();
    CStyles->clear();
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
        const int chosen = layer.StyleTitle.isEmpty() ? 0 : titles.indexOf(layer.StyleTitle) + 1;
        CStyles->setCurrentIndex(std::max(0, chosen));
    } else {
        CStyles->setCurrentIndex(0);
        CStyles->setEnabled(false);
    }
}

void TFormOpenWMS::Timer1Timer()
{
    Timer1->stop();
    BAddAll->setEnabled(ServerLayers->topLevelItemCount() > 0);
    const bool rows = ListLayers->topLevelItemCount() > 0;
    BDelAll->setEnabled(rows);
    if (rows) {
        ETabFileName->setText(WmsEngine ? WmsEngine->FTableFile : QString());
        ETabFileName->setEnabled(true);
        BTabBrowse->setEnabled(true);
    } else {
        ETabFileName->clear();
        ETabFileName->setEnabled(false);
        BTabBrowse->setEnabled(false);
    }
}

void TFormOpenWMS::BColorBrowseClick()
{
    QColorDialog dialog(qColorOf(FColor), this);
    dialog.setObjectName(QStringLiteral("ColorDialog1"));
    if (engine::RunDialog(dialog) != QDialog::Accepted)
        return;
    const QColor c = dialog.selectedColor();
    if (c.isValid())
        SetColor(c.red() | (c.green() << 8) | (c.blue() << 16));
}

void TFormOpenWMS::BServersClick()
{
    if (!FormWMSServerList || !WmsEngine)
        return;
    const QString remembered = ComboBoxServers->currentText();
    FormWMSServerList->ListServers->clear();
    FormWMSServerList->PrepareList();
    if (engine::RunDialog(*FormWMSServerList) != QDialog::Accepted)
        return;
    ResetForm();
    ComboBoxServers->clear();
    if (!WmsEngine->LoadServerList())
        ShowError(QString(), LastMessage);
    FillServerCombo();
    SelectServer(remembered);
}

void TFormOpenWMS::BDetailsClick()
{
    if (WmsEngine)
        ShowServerDescription(EServerURL->text(), WmsEngine->CapabilitiesFileOf(EServerURL->text()));
}

bool TFormOpenWMS::ValidateChoice()
{
    if (ListLayers->topLevelItemCount() == 0) {
        ShowWarning(QStringLiteral("Необходимо выбрать как минимум один WMS слой"));
        return false;
    }
    if (ETabFileName->text().isEmpty()) {
        ShowWarning(QStringLiteral("Укажите имя файла для записи"));
        return false;
    }
    return true;
}

void TFormOpenWMS::BOkClick()
{
    if (!ValidateChoice())
        return;
    const QString path = ETabFileName->text();
    if (!WriteWmsTable(path) || !WriteWmsDefinition(path))
        return;
    if (SaveServerDefaults(EServerURL->text(), ComboBoxServers->currentText()))
        accept();
}

bool TFormOpenWMS::WriteWmsTable(const QString& TableFile)
{
    QString error;
    if (::WriteWmsTable(TableFile, error))
        return true;
    ShowError(QString::fromUtf8(WmsCaption), error);
    return false;
}

bool TFormOpenWMS::WriteWmsDefinition(const QString& TableFile)
{
    TWmsDefinition definition;
    definition.WmsVersion = FCapabilities ? FCapabilities->Version : QString();
    definition.GetCapabilities = TWMSEngine::CapabilitiesUrl(EServerURL->text());
    definition.GetMap = FCapabilities ? FCapabilities->GetMapUrl : QString();
    definition.Srs = CCoordSys->currentText();
    definition.BgColor = FColor & 0xFFFFFF;
    definition.Transparent = ChRastrTransp->isChecked() ? QStringLiteral("True") : QStringLiteral("False");
    definition.Format = CImgFormat->currentText();
    definition.Layers = ChosenLayers();
    QString error;
    if (::WriteWmsDefinition(WmsDefinitionFile(TableFile), definition, error))
        return true;
    ShowError(QString::fromUtf8(WmsCaption), error);
    return false;
}

bool TFormOpenWMS::SaveServerDefaults(const QString& Url, const QString& Description)
{
    QDomDocument doc;
    QDomElement server = loadServer(doc, Url, Description);
    if (server.isNull())
        return false;
    QDomElement values = ChildElement(server, QStringLiteral("DefaultValues"));
    if (values.isNull())
        values = server.appendChild(doc.createElement(QStringLiteral("DefaultValues"))).toElement();
    while (!values.firstChild().isNull())
        values.removeChild(values.firstChild());
    const auto text = [&doc](QDomElement Parent, const QString& Name, const QString& Value) {
        QDomElement e = doc.createElement(Name);
        e.appendChild(doc.createTextNode(Value));
        Parent.appendChild(e);
    };
    QDomElement selected =
        values.appendChild(doc.createElement(QStringLiteral("SelectedLayers"))).toElement();
    for (int i = 0; i < ListLayers->topLevelItemCount(); ++i)
        text(selected, QStringLiteral("LayerName"), ListLayers->topLevelItem(i)->text(1));
    text(values, QStringLiteral("ImageFormat"), CImgFormat->currentText());
    text(values, QStringLiteral("Projection"), CCoordSys->currentText());
    text(values, QStringLiteral("Color"), ColorValueText(FColor));
    text(values, QStringLiteral("Transparent"),
         ChRastrTransp->isChecked() ? QStringLiteral("True") : QStringLiteral("False"));
    QString error;
    if (!SaveXmlFile(WmsEngine->FServerListFile, doc, error)) {
        ShowError(QString::fromUtf8(WmsCaption), error);
        return false;
    }
    return true;
}

bool TFormOpenWMS::ApplyServerDefaults(const QString& Url, const QString& Description)
{
    QDomDocument doc;
    const QDomElement server = loadServer(doc, Url, Description);
    if (server.isNull())
        return false;
    const QDomElement values = ChildElement(server, QStringLiteral("DefaultValues"));
    for (QDomElement c = values.firstChildElement(); !c.isNull(); c = c.nextSiblingElement()) {
        const QString name = ElementName(c);
        if (name == QStringLiteral("SelectedLayers")) {
            const QList<const TWmsLayerNode*> nodes = namedNodes();
            for (const QDomElement& layer : ChildElements(c, QStringLiteral("LayerName"))) {
                for (const TWmsLayerNode* node : nodes)
                    if (node->Name == layer.text()) {
                        appendRow(*node);
                        break;
                    }
            }
        } else if (name == QStringLiteral("ImageFormat")) {
            const int i = CImgFormat->findText(c.text(), Qt::MatchExactly);
            if (i >= 0)
                CImgFormat->setCurrentIndex(i);
        } else if (name == QStringLiteral("Projection")) {
            const int i = CCoordSys->findText(c.text(), Qt::MatchExactly);
            if (i >= 0)
                CCoordSys->setCurrentIndex(i);
        } else if (name == QStringLiteral("Color")) {
            SetColor(ReadColorValue(c.text(), FColor));
        } else if (name == QStringLiteral("Transparent")) {
            ChRastrTransp->setChecked(c.text() == QStringLiteral("True"));
        }
    }
    return true;
}

QString TFormOpenWMS::GetServiceTitle(const QString& CapabilitiesFile)
{
    QDomDocument doc;
    QString error;
    if (!LoadXmlFile(CapabilitiesFile, doc, error))
        return {};
    return ChildText(ChildElement(doc.documentElement(), QStringLiteral("Service")), QStringLiteral("Title"));
}

void TFormOpenWMS::ShowServerDescription(const QString& Url, const QString& CapabilitiesFile)
{
    if (!FormWMSServerDescr)
        FormWMSServerDescr = std::make_unique<TFormWMSServerDescr>();
    QDomDocument doc;
    QString error;
    LoadXmlFile(CapabilitiesFile, doc, error);
    const QDomElement root = doc.documentElement();
    const QDomElement service = ChildElement(root, QStringLiteral("Service"));
    TFormWMSServerDescr& form = *FormWMSServerDescr;
    form.clearform();
    form.EUrl->setText(Url);
    form.EName->setText(ChildText(service, QStringLiteral("Title")));
    form.EVersion->setText(root.attribute(QStringLiteral("version")));
    form.RDescription->setPlainText(ChildText(service, QStringLiteral("Abstract")));
    engine::RunDialog(form);
}

void TFormOpenWMS::ReadImageSettings(const QString& DefinitionFile, qint64& BgColor, bool& Transparent)
{
    TWmsRequestParts parts;
    QString error;
    if (!ReadWmsRequestPartsFile(DefinitionFile, parts, error))
        return;
    if (parts.HasBgColor)
        BgColor = parts.BgColor;
    if (parts.HasTransparent)
        Transparent = parts.Transparent;
}
