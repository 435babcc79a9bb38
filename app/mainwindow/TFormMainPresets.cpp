// The main window's preset layers and preset sets: the lists kept in the settings file, their
// tool-bar buttons and pictures, what the buttons do and the two settings commands.
#include "app/layerpanel/TFormPresetSettings.h"
#include "app/mainwindow/MainActionStates.h"
#include "app/mainwindow/TFormMain.h"
#include "app/mapwindow/TFormMainMap.h"
#include "core/base/Files.h"
#include "core/base/GlobalVar.h"
#include "core/layers/LayerLookup.h"
#include "core/layers/MapXLayer.h"
#include "core/layers/WorkLayers.h"
#include "engine/Dataset.h"
#include "engine/Layer.h"
#include "engine/Map.h"
#include "engine/view/EngineDialog.h"

#include <QAction>
#include <QBitmap>
#include <QCoreApplication>
#include <QFileInfo>
#include <QImage>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPainter>
#include <QPixmap>
#include <QTabWidget>
#include <QToolBar>
#include <QToolButton>

namespace {

// The catalogue tables that go with "cadastre.tab", in the order they are closed.
const char* const CatalogueTables[] = {"kvartal_cdb",    "dilanka_cdb", "ugodie_cdb", "ogranichenie_cdb",
                                       "smezhiniki_cdb", "tohki_cdb",   "uzly_cdb",   "dliny_cdb"};

// The pictures the program has without an icon folder: small coloured layer sheets.
QList<QIcon> DesignPictures()
{
    // These stand in until LoadPreLayersIcons finds files of its own, and a preset's IconIndex
    // counts through them in this order.
    const QColor colours[] = {QColor(0x2f, 0x6f, 0xb5), QColor(0x3c, 0x9a, 0x3c), QColor(0xc0, 0x5a, 0x1e),
                              QColor(0x8a, 0x3f, 0xa8), QColor(0xb5, 0x2f, 0x3a), QColor(0x6a, 0x6a, 0x6a)};
    QList<QIcon> icons;
    for (const QColor& colour : colours) {
        QPixmap pixmap(16, 16);
        pixmap.fill(Qt::transparent);
        QPainter p(&pixmap);
        p.setPen(colour.darker(150));
        p.setBrush(colour.lighter(140));
        // The lighter sheet goes first because the full-coloured one has to cover its lower left
        // part. With the one-pixel pen the two reach x 14 and y 14, so both fit the 16 by 16
        // picture.
        p.drawRect(4, 1, 10, 9);
        p.setBrush(colour);
        p.drawRect(1, 5, 10, 9);
        icons << QIcon(pixmap);
    }
    return icons;
}

// A ".bmp" with the colour of its bottom-left pixel transparent; a null icon when it cannot be read.
QIcon BitmapPicture(const QString& FileName)
{
    const QImage image(FileName);
    if (image.isNull())
        return {};
    QPixmap pixmap = QPixmap::fromImage(image);
    // MaskInColor makes the matching pixels the transparent ones; MaskOutColor would do the
    // reverse. Pixels of that colour inside the drawing vanish too, not just the background.
    pixmap.setMask(pixmap.createMaskFromColor(image.pixelColor(0, image.height() - 1), Qt::MaskInColor));
    return QIcon(pixmap);
}

QIcon IconPicture(const QString& FileName)
{
    const QImage image(FileName);
    // A null icon tells LoadPreLayersIcons to leave the file out.
    if (image.isNull())
        return {};
    return QIcon(QPixmap::fromImage(image));
}

// Empties the bar before a rebuild, in two passes: first the actions with the widgets they own,
// then buttons that are still children of the bar but have no action there.
void ClearBar(QToolBar* Bar, const QString& Prefix)
{
    for (QAction* action : Bar->actions()) {
        Bar->removeAction(action);
        delete action; // a widget action takes its button along
    }
    // The prefix matters: Qt keeps its own extension button as a QToolButton child of the bar, and
    // that one must survive.
    for (QToolButton* button : Bar->findChildren<QToolButton*>())
        if (button->objectName().startsWith(Prefix))
            delete button;
}

// Makes one button for either bar. The button itself carries what the load commands need later:
// the file in its text, the read-only mark in its hint and the load state in "Tag".
QToolButton* AddButton(QToolBar* Bar, const QString& Name, const TPreSetInfo& Item, const QString& Hint,
                       const QList<QIcon>& Icons, bool Checkable)
{
    auto* button = new QToolButton(Bar);
    button->setObjectName(Name);
    // The text is never drawn because of the icon-only style, but both load commands take the file
    // name from it.
    button->setText(Item.FileName);
    button->setToolTip(Hint);
    button->setStatusTip(Hint);
    // An index outside the list falls back to the first picture, and an empty list gives a null
    // icon.
    button->setIcon(Icons.value(Item.IconIndex, Icons.value(0)));
    button->setToolButtonStyle(Qt::ToolButtonIconOnly);
    button->setAutoRaise(true);
    button->setCheckable(Checkable);
    button->setProperty("Tag", 0);
    Bar->addWidget(button)->setObjectName(Name + QStringLiteral("_Action"));
    return button;
}

// Sets the checked look and "Tag" together. The load command decides by "Tag", because a click has
// already flipped the checked state of a checkable button when its handler runs.
void SetPressed(QToolButton* Button, bool Down)
{
    Button->setChecked(Down);
    Button->setDown(false);
    Button->setProperty("Tag", Down ? 1 : 0);
}

} // namespace

// The list is emptied first, so without settings it ends up empty instead of keeping old items.
void TFormMain::LoadPreLayers()
{
    FPreLayers.clear();
    if (SettingsAvailable())
        FPreLayers = ReadPreLayers(GlobalVar.Settings.IniFile);
}

// Without settings the list stays in memory only and nothing is written.
void TFormMain::SavePreLayers()
{
    if (SettingsAvailable())
        WritePreLayers(GlobalVar.Settings.IniFile, FPreLayers);
}

void TFormMain::LoadPreSets()
{
    FPreSets.clear();
    if (SettingsAvailable())
        FPreSets = ReadPreSets(GlobalVar.Settings.IniFile);
}

void TFormMain::SavePreSets()
{
    if (SettingsAvailable())
        WritePreSets(GlobalVar.Settings.IniFile, FPreSets);
}

// Searches below the ribbon by object name; the result is null when there is no such bar, and the
// rebuild then does nothing.
QToolBar* TFormMain::PreLayersBar() const
{
    return PageControl1_->findChild<QToolBar*>(QStringLiteral("ToolBarPreLayers"));
}

QToolBar* TFormMain::PreSetsBar() const
{
    return PageControl1_->findChild<QToolBar*>(QStringLiteral("ToolBarPreSets"));
}

// Replaces the buttons with new ones made from FPreLayers. They all start unpressed with "Tag" 0,
// so RefreshPreLayersState has to follow when layers may already be open. The pictures must be
// loaded before, as each button takes its icon here.
void TFormMain::RebuildPreLayersBar()
{
    QToolBar* bar = PreLayersBar();
    if (!bar)
        return;
    ClearBar(bar, PreLayerButtonPrefix);
    for (int i = 0; i < FPreLayers.size(); ++i) {
        const TPreLayerInfo& item = FPreLayers[i];
        if (!item.OnToolbar)
            continue;
        // The read-only suffix is more than a hint for the user: ACT_PRELAYERSLOADExecute looks
        // for it in the tool tip to open the file read-only.
        const QString hint =
            item.Description + (item.ReadOnly == QLatin1String("1") ? PreLayerReadOnlyHint : QString());
        // The number in the name is the index in FPreLayers, not the position on the bar. With
        // item 1 kept off the bar the names end in 0 and 2, and the load command relies on this to
        // get back to the item.
        QToolButton* button =
            AddButton(bar, PreLayerButtonPrefix + QString::number(i), item, hint, ImageListPreLayers, true);
        connect(button, &QToolButton::clicked, this, [this, button] { ACT_PRELAYERSLOADExecute(button); });
    }
    // The width follows the length of the list: three items give 28 * 3 + 5 = 89 pixels.
    bar->setFixedSize(28 * int(FPreLayers.size()) + 5, 25);
}

// Works as RebuildPreLayersBar does, but the buttons are not checkable: a preset set is opened,
// never switched off again.
void TFormMain::RebuildPreSetsBar()
{
    QToolBar* bar = PreSetsBar();
    if (!bar)
        return;
    ClearBar(bar, PreSetButtonPrefix);
    for (int i = 0; i < FPreSets.size(); ++i) {
        const TPreSetInfo& item = FPreSets[i];
        if (!item.OnToolbar)
            continue;
        QToolButton* button = AddButton(bar, PreSetButtonPrefix + QString::number(i), item, item.Description,
                                        ImageListPreLayers, false);
        connect(button, &QToolButton::clicked, this, [this, button] { ACT_PRESETSLOADExecute(button); });
    }
    bar->setFixedSize(28 * int(FPreSets.size()) + 5, 25);
}

void TFormMain::LoadPreLayersIcons()
{
    // The drawn pictures stay in use when there is no program folder or the icon folder lists no
    // files.
    if (ImageListPreLayers.isEmpty())
        ImageListPreLayers = DesignPictures();
    if (GlobalVar.Settings.AppDir.isEmpty())
        return;
    const QStringList files = ListFolderFiles(GlobalVar.Settings.AppDir + QStringLiteral("/PreLayersIcons"),
                                              QStringLiteral("*.*"), true);
    if (files.isEmpty())
        return;
    ImageListPreLayers.clear();
    for (const QString& file : files) {
        const QString ext = FileExtLower(file);
        QIcon icon;
        if (ext == QLatin1String(".bmp"))
            icon = BitmapPicture(file);
        else if (ext == QLatin1String(".ico"))
            icon = IconPicture(file);
        // Skipped files take no index. If the folder lists a.bmp, b.txt and c.ico, the last one
        // gets index 1.
        if (!icon.isNull())
            ImageListPreLayers << icon;
    }
}

void TFormMain::ReleasePreLayerButtons()
{
    States_->ReleasePreLayerButtons();
}

void TFormMain::RefreshPreLayersState()
{
    States_->SetChild(ActiveChild());
    States_->RefreshPreLayersState();
}

// Works as a switch: "Tag" 0 opens the file in the active map window and gives the layer the
// preset's label settings, any other value closes the table. Afterwards the button shows what is
// really open, not what was asked for.
void TFormMain::ACT_PRELAYERSLOADExecute(QToolButton* Sender)
{
    if (!Sender)
        return;
    // Opening or closing tables can run code that rebuilds the bar and deletes this button, so the
    // file and the flag are copied now and the pointer is checked after each such call.
    QPointer<QToolButton> button(Sender);
    const QString file = Sender->text();
    const bool readOnly = Sender->toolTip().contains(PreLayerReadOnlyHint);
    if (Sender->property("Tag").toInt() == 0) {
        OpenFiles({file}, ActiveMapWindow(), 0, readOnly);
        if (!button)
            return;
        // Looked up only after the opening, which may have changed the active window.
        TFormMainMap* map = ActiveMapForm();
        TMapXLayer* rec = map ? FindLayerByFile(map->FLayers, file) : nullptr;
        if (!rec) {
            SetPressed(button, false);
            return;
        }
        // The item of the first button that shows this file.
        const TPreLayerInfo* item = nullptr;
        for (int i = 0; i < FPreLayers.size() && !item; ++i)
            if (auto* b = findChild<QToolButton*>(PreLayerButtonPrefix + QString::number(i));
                b && b->text() == file)
                item = &FPreLayers[i];
        if (item && rec->Layer && LayerFitsKind(rec, 8)) {
            const engine::LabelProperties& from = item->LabelProperties;
            engine::LabelProperties& to = rec->Layer->LabelProperties();
            to.SetStyle(from.Style());
            to.SetVisible(from.Visible());
            to.SetLabelZoom(from.LabelZoom());
            to.SetLabelZoomMin(from.LabelZoomMin());
            to.SetLabelZoomMax(from.LabelZoomMax());
            to.SetLineType(from.LineType());
            to.SetOffset(from.Offset());
            to.SetParallel(from.Parallel());
            to.SetDuplicate(from.Duplicate());
            to.SetOverlap(from.Overlap());
            to.SetLabelMax(from.LabelMax());
            to.SetPosition(from.Position());
            to.SetLabelPartialObjects(from.LabelPartialObjects());
            engine::Dataset* dataset = rec->GetDataset();
            // The label field is taken over only if the table has it. Otherwise the layer keeps
            // its own field, and automatic labels are not switched on here.
            if (dataset && DatasetHasField(*dataset, from.DataField())) {
                // The field's own spelling, as the dataset has it.
                const engine::Fields fields = dataset->Fields();
                QString field = from.DataField();
                // The engine's fields count from 1.
                for (int i = 1; i <= fields.Count(); ++i)
                    if (fields.Item(i).Name().compare(field, Qt::CaseInsensitive) == 0)
                        field = fields.Item(i).Name();
                to.SetDataset(dataset->Name());
                to.SetDataField(field);
                if (item->Labelled == QLatin1String("1"))
                    rec->Layer->SetAutoLabel(true);
            }
            map->Map().Refresh();
        }
        SetPressed(button, true);
        return;
    }

    QStringList files{file};
    // Closing cadastre.tab takes its companions along: for D:/x/cadastre.tab the list also gets
    // D:/x/kvartal_cdb.tab and the seven others from the same folder.
    if (ExtractFileTitle(file, false) == QLatin1String("cadastre")) {
        const QString folder = QFileInfo(file).path();
        for (const char* table : CatalogueTables)
            files << folder + QLatin1Char('/') + QString::fromLatin1(table) + QStringLiteral(".tab");
    }
    if (TFormMainMap* map = ActiveMapForm()) {
        map->CloseTablesByFile(files, false);
        if (FindLayerByFile(map->FLayers, file)) {
            // The user kept the table: the button stays down.
            if (button)
                SetPressed(button, true);
            return;
        }
    }
    if (button)
        SetPressed(button, false);
}

// Opens a preset set in place of everything now open; if one window refuses to close, nothing is
// loaded.
void TFormMain::ACT_PRESETSLOADExecute(QToolButton* Sender)
{
    if (!Sender)
        return;
    // Copied before the windows close, because the button is not used after that.
    const QString file = Sender->text();
    // Directly, not through the action: its enabled state may lag behind a window just opened.
    ACT_WND_CLOSE_ALLExecute();
    // Closed windows go at once, so that a window that refused is all that is left.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    // A closed frame is hidden until it goes; one that is still shown refused to close.
    for (QMdiSubWindow* frame : MdiArea_->subWindowList())
        if (!frame->isHidden())
            return;
    OpenFiles({file}, nullptr, 0, false);
}

void TFormMain::ACT_PRELAYERSExecute()
{
    // The dialog works on copies of the items, so a cancel leaves FPreLayers and the bar as they
    // were.
    TFormMapPreLayersSettings dialog(this);
    for (const TPreLayerInfo& item : std::as_const(FPreLayers))
        dialog.AddItem(item);
    if (engine::RunDialog(dialog) == QDialog::Rejected)
        return;
    FPreLayers = dialog.PreLayers();
    RebuildPreLayersBar();
    // Must come after the rebuild, since the new buttons know nothing yet of the layers already
    // open.
    RefreshPreLayersState();
}

void TFormMain::ACT_PRESETSExecute()
{
    TFormMapPreSetsSettings dialog(this);
    for (const TPreSetInfo& item : std::as_const(FPreSets))
        dialog.AddItem(item);
    if (engine::RunDialog(dialog) == QDialog::Rejected)
        return;
    FPreSets = dialog.PreSets();
    // No state refresh is needed here, as these buttons never stay pressed.
    RebuildPreSetsBar();
}
