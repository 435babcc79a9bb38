/*
 * Lets the user pick a WMS server, choose among its layers, formats and coordinate systems, and
 * write the choice out as a table with its definition. WmsEngine supplies the servers, the address
 * and the capabilities file; ComboBoxServersChange takes these through fetching, parsing and
 * filling the controls. FDocument keeps the parsed layers that the tree entries refer to, so the
 * tree must be emptied before it is replaced or destroyed. BOkClick checks the choice, writes the
 * files and saves the server's defaults. The dialogs are global, built once by CreateWmsDialogs
 * and released while the application object shuts down.
 */
#include "webmaps/wms/TFormOpenWMS.h"

#include "core/base/Messages.h"
#include "core/gui/DialogControls.h"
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

std::unique_ptr<TFormOpenWMS> FormOpenWMS;
std::unique_ptr<TFormWMSServerDescr> FormWMSServerDescr;

namespace {

const char* const ErrorCaption = "Ошибка";
// White reads the same in either byte order, so it needs no conversion to the red-first layout
// used below.
constexpr qint32 White = 0xFFFFFF;

// Red is in the lowest byte: 0x0080FF gives red 255, green 128, blue 0. BColorBrowseClick packs a
// colour the same way, and the two must stay in step.
QColor qColorOf(qint32 Colour)
{
    return QColor(Colour & 0xFF, (Colour >> 8) & 0xFF, (Colour >> 16) & 0xFF);
}

} // namespace

void CreateWmsDialogs()
{
    // FormOpenWMS stands for all four dialogs, which are created and deleted together, so repeated
    // calls do nothing.
    if (FormOpenWMS)
        return;
    FormOpenWMS = std::make_unique<TFormOpenWMS>();
    FormWMSServerDescr = std::make_unique<TFormWMSServerDescr>();
    FormWMSServerList = std::make_unique<TFormWMSServerList>();
    FormWMSServerInfo = std::make_unique<TFormWMSServerInfo>();
    // Widgets must not outlive the application object, but the global pointers would be destroyed
    // only after it. The post routine empties them earlier, from the application's destructor. The
    // static variable registers it once, even if the dialogs are deleted and created again.
    static const bool routine = (qAddPostRoutine(DeleteWmsDialogs), true);
    Q_UNUSED(routine);
}

// Resetting an empty pointer does nothing, so the routine may run more than once, and
// CreateWmsDialogs can build the dialogs anew afterwards.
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

    Label1 = captionLabel(this, "Label1", "WMS сервер:");
    ComboBoxServers = listBox(this, "ComboBoxServers");
    ComboBoxServers->setMaxVisibleItems(20);
    BServers = pushButton(this, "BServers", "Серверы...", "Редактировать список серверов");
    Label2 = captionLabel(this, "Label2", "URL сервера:");
    EServerURL = new QLineEdit(this);
    EServerURL->setObjectName(QStringLiteral("EServerURL"));
    EServerURL->setReadOnly(true);
    BDetails = pushButton(this, "BDetails", "Детали...", "Детали про сервер");
    BDetails->setEnabled(false);

    GroupBoxLayers = new QGroupBox(QStringLiteral("Слои WMS: "), this);
    GroupBoxLayers->setObjectName(QStringLiteral("GroupBoxLayers"));
    ServerLayers = new QTreeWidget(GroupBoxLayers);
    ServerLayers->setObjectName(QStringLiteral("ServerLayers"));
    ServerLayers->setHeaderHidden(true);
    ServerLayers->setEditTriggers(QAbstractItemView::NoEditTriggers);
    BAddOne = pushButton(GroupBoxLayers, "BAddOne", "Добавить >", "Добавить выделенный слой");
    BAddAll = pushButton(GroupBoxLayers, "BAddAll", "Все >>", "Добавить все слои");
    BDelAll = pushButton(GroupBoxLayers, "BDelAll", "<< Все", "Удалить все слои");
    BDelOne = pushButton(GroupBoxLayers, "BDelOne", "< Удалить", "Удалить выделенный слой");
    BUp = pushButton(GroupBoxLayers, "BUp", "Наверх", "Переместить вверх");
    BDown = pushButton(GroupBoxLayers, "BDown", "Вниз", "Переместить вниз");
    ListLayers = new QTreeWidget(GroupBoxLayers);
    ListLayers->setObjectName(QStringLiteral("ListLayers"));
    ListLayers->setColumnCount(2);
    ListLayers->setHeaderLabels({QStringLiteral("LayerTitle"), QStringLiteral("LayerName")});
    ListLayers->setHeaderHidden(true);
    ListLayers->setRootIsDecorated(false);
    // The second column, for the layer name, is kept out of sight; the user sees only the title.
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
    Label3 = captionLabel(GroupBoxSett, "Label3", "Стиль слоя:");
    CStyles = listBox(GroupBoxSett, "CStyles");
    CStyles->setEnabled(false);
    GroupBoxRastr = new QGroupBox(QStringLiteral("Подложка растра: "), GroupBoxSett);
    GroupBoxRastr->setObjectName(QStringLiteral("GroupBoxRastr"));
    Label4 = captionLabel(GroupBoxRastr, "Label4", "Формат:");
    CImgFormat = listBox(GroupBoxRastr, "CImgFormat");
    CImgFormat->addItems({QStringLiteral("gif"), QStringLiteral("jpeg"), QStringLiteral("jpg"),
                          QStringLiteral("png"), QStringLiteral("png; mode=24bit"),
                          QStringLiteral("vnd.wap.wbmp"), QStringLiteral("tiff"), QStringLiteral("svg+xml")});
    ChRastrTransp = new QCheckBox(QStringLiteral("Прозрачная:"), GroupBoxRastr);
    ChRastrTransp->setObjectName(QStringLiteral("ChRastrTransp"));
    ChRastrTransp->setChecked(true);
    BColorBrowse = pushButton(GroupBoxRastr, "BColorBrowse", "Цвет...");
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
    CCoordSys = listBox(GroupBoxCoord, "CCoordSys");
    CCoordSys->addItems({QStringLiteral("CRS:84"), QStringLiteral("EPSG:4326"), QStringLiteral("EPSG:28406"),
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

    Label7 = captionLabel(this, "Label7", "Имя файла:");
    ETabFileName = new QLineEdit(this);
    ETabFileName->setObjectName(QStringLiteral("ETabFileName"));
    ETabFileName->setReadOnly(true);
    BTabBrowse = pushButton(this, "BTabBrowse", "...");
    // The casts give the list one element type; it could not be deduced from three different
    // pointer classes. The file name row is hidden, yet ETabFileName still matters, because
    // ValidateChoice and BOkClick read the path from it.
    for (QWidget* w : {static_cast<QWidget*>(Label7), static_cast<QWidget*>(ETabFileName),
                       static_cast<QWidget*>(BTabBrowse)})
        w->setVisible(false);
    okCancelButtons(this, QStringLiteral("Открыть"), BOk, BCancel);
    Timer1 = new QTimer(this);
    Timer1->setObjectName(QStringLiteral("Timer1"));
    // Sets the delay only; the timer does not start here.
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

    // activated comes only from the user's choice, not from setCurrentIndex. FillServerCombo can
    // thus reset the index without loading anything, while SelectServer has to call the handler
    // itself.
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

// Keeps the number and the swatch together: FColor is the value used later as the dialog's start
// colour, the palette of EColor only shows it. Assigning FColor directly would leave the old
// colour on screen.
void TFormOpenWMS::SetColor(qint32 Colour)
{
    FColor = Colour;
    QPalette p = EColor->palette();
    p.setColor(QPalette::Base, qColorOf(Colour));
    EColor->setPalette(p);
}

// Returns the dialog to a state without a server, including the server list itself, so
// FillServerCombo has to follow before one can be chosen again.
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

// Clears what belongs to the previous server but leaves ComboBoxServers alone, because
// ComboBoxServersChange reads the chosen entry right after this call.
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

// Sets the buttons from the present contents of the two trees. ResetLayers calls it with both
// empty, which disables BAddAll and BDelAll; BOk is enabled in any case, and ValidateChoice does
// the refusing.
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
    // The entries follow the order of FServers, and UrlOf is later given the index together with
    // the text. They are appended, so the caller empties the box first, as BServersClick does.
    for (const TWMSServer& s : WmsEngine->FServers)
        ComboBoxServers->addItem(s.Description);
    // No server is chosen until the user or SelectServer chooses one (and so loads it).
    ComboBoxServers->setCurrentIndex(-1);
}

void TFormOpenWMS::SelectServer(const QString& Description)
{
    if (Description.isEmpty())
        return;
    // A server that has been renamed or removed is not found, and the dialog then stays without a
    // choice.
    const int index = ComboBoxServers->findText(Description, Qt::MatchExactly);
    if (index < 0)
        return;
    ComboBoxServers->setCurrentIndex(index);
    ComboBoxServersChange();
}

// Loads the chosen server in stages, each of which reports its own error and returns. Because
// everything was cleared first, a failure leaves the layer trees empty instead of showing the
// layers of the server before.
void TFormOpenWMS::ComboBoxServersChange()
{
    if (!WmsEngine)
        return;
    TWMSEngine& engine = *WmsEngine;
    // A local object, so its lifetime covers the whole load and ends on every return path, the
    // early ones included.
    platform::WaitCursor wait;
    // Emptied first, so a message shown further down cannot be a leftover from an earlier
    // operation.
    LastMessage.clear();
    ResetLayers();
    // Goes back to true only after parsing and filling have succeeded, so the early returns all
    // leave it false.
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
    // Fetching reported success, but parsing needs a regular file at the returned path, so this is
    // checked separately and the path is named in the message.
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
    // The order matters: with a failed parse the lists are not filled at all. The message then
    // comes from the parser's error text, otherwise from LastMessage.
    if (!parsed || !FillFormatsAndCrs(document)) {
        ShowError(QStringLiteral("wms_xml_parse"), parsed ? LastMessage : error);
        return;
    }
    engine.FCapabilitiesLoaded = true;
    BDetails->setEnabled(true);

    // The tree is emptied before FDocument is overwritten, since its entries refer to nodes of
    // that document. The new entries are built from the member and not from the local copy, which
    // is gone when the method returns.
    ServerLayers->clear();
    FDocument = document;
    QString missing;
    if (document.HasTopLayer)
        AddLayerNode(FDocument.TopLayer, nullptr);
    else
        FindNodeByPath(doc.documentElement(), QString(),
                       {QStringLiteral("Capability"), QStringLiteral("Layer")}, missing);
    ServerLayers->expandAll();
    // Set before ApplyServerDefaults is called, so the text about an absent layer node is still
    // there if that call fails without a message of its own. A failure with no text at all is
    // passed over silently.
    LastMessage = missing;
    if (!ApplyServerDefaults(EServerURL->text(), ComboBoxServers->currentText()) && !LastMessage.isEmpty())
        ShowError(QString::fromUtf8(ErrorCaption), LastMessage);
    EnableAfterLoad();
}

bool TFormOpenWMS::FillFormatsAndCrs(const TWmsCapabilities& Document)
{
    LastMessage.clear();
    // Without a GetMap section the format list is left as it stands; replacing it would only empty
    // it.
    if (Document.HasGetMap) {
        CImgFormat->clear();
        CImgFormat->addItems(Document.Formats);
        CImgFormat->setCurrentIndex(
            CImgFormat->findText(PreferredFormat(Document.Formats), Qt::MatchExactly));
    }
    if (Document.HasTopLayer) {
        // The document's systems go behind those already in the box, and the preferred one is
        // chosen from the whole list. indexOf gives the first match for a repeated name, or -1,
        // which selects nothing.
        CCoordSys->addItems(Document.Crs);
        QStringList all;
        for (int i = 0; i < CCoordSys->count(); ++i)
            all << CCoordSys->itemText(i);
        CCoordSys->setCurrentIndex(all.indexOf(PreferredCrs(all)));
    }
    return true;
}

void TFormOpenWMS::Timer1Timer()
{
    // QTimer repeats by default; stopping it here makes each start lead to a single update.
    Timer1->stop();
    BAddAll->setEnabled(ServerLayers->topLevelItemCount() > 0);
    const bool rows = ListLayers->topLevelItemCount() > 0;
    BDelAll->setEnabled(rows);
    // The file name is shown only while layers are chosen. With an empty list it is cleared too,
    // so ValidateChoice has no path left to accept.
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
    // Packs red into the lowest byte, the reverse of qColorOf: red 255, green 128, blue 0 becomes
    // 255 + 128 * 256 = 33023, or 0x0080FF.
    if (c.isValid())
        SetColor(c.red() | (c.green() << 8) | (c.blue() << 16));
}

void TFormOpenWMS::BServersClick()
{
    if (!FormWMSServerList || !WmsEngine)
        return;
    // Taken before ResetForm empties the box, so the same server can be chosen again from the
    // reloaded list.
    const QString remembered = ComboBoxServers->currentText();
    // The list dialog is a single shared object, so the rows of its last use are removed before
    // PrepareList is called.
    FormWMSServerList->ListServers->clear();
    FormWMSServerList->PrepareList();
    if (engine::RunDialog(*FormWMSServerList) != QDialog::Accepted)
        return;
    // Reached only after acceptance: a cancelled server list leaves the layers and settings
    // already chosen untouched. SelectServer then loads the remembered server afresh, which clears
    // its chosen layers.
    ResetForm();
    ComboBoxServers->clear();
    // A failed load is reported, and the box is then filled with whatever FServers holds.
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
    // The definition is written only after the table has succeeded, and the defaults only after
    // both. Any failure keeps the dialog open with the choice intact; files written before it are
    // not removed here.
    if (!WriteWmsTable(path) || !WriteWmsDefinition(path))
        return;
    if (SaveServerDefaults(EServerURL->text(), ComboBoxServers->currentText()))
        accept();
}
