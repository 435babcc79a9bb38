/*
 * Edits the list of sheet sets, each kept entirely in one row of TreeViewLayers: the description
 * as its text, the other values under the item roles. Selecting a row copies its values into the
 * edit fields through treeChanged, and typing copies them back through editChanged; FUpdating
 * keeps the first from setting off the second. Every edit ends in changed, which sets FModified
 * and thereby enables saving. LoadSheetSets has to come before SaveSheetSets, since it stores the
 * file name that the latter writes to. The file itself is touched only when BOkClick saves the
 * whole list.
 */
#include "webmaps/sheets/TFormOpenPlanshetSettings.h"

#include "app/mainwindow/MainWindowContext.h"
#include "app/open/TFormOpenDir.h"
#include "core/base/Files.h"
#include "core/base/Messages.h"
#include "core/gui/DialogControls.h"
#include "engine/view/EngineDialog.h"

#include <QCheckBox>
#include <QFileDialog>
#include <QFileInfo>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPushButton>
#include <QToolButton>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace {

// Values from Qt::UserRole (256) upwards are free for the application, so these roles, 257 to 259,
// do not collide with those Qt uses for text or icons. The description needs no role because it is
// the item's text.
enum Roles { SetkaRole = Qt::UserRole + 1, PathRole, ShowGridRole };

// The help pictures: a grid whose cells carry sheet names beside its table column "Name", and a
// folder in which every sheet raster has its ".tab" beside it.
QPixmap gridPicture()
{
    QPixmap pixmap(300, 110);
    pixmap.fill(Qt::white);
    QPainter p(&pixmap);
    p.setPen(QPen(Qt::blue, 1));
    const char* names[2][3] = {{"a-1", "a-2", "a-3"}, {"b-1", "b-2", "b-3"}};
    for (int r = 0; r < 2; ++r)
        for (int c = 0; c < 3; ++c) {
            const QRect cell(8 + c * 45, 8 + r * 45, 45, 45);
            p.drawRect(cell);
            p.drawText(cell, Qt::AlignCenter, QLatin1String(names[r][c]));
        }
    p.setPen(Qt::black);
    p.drawRect(170, 8, 120, 96);
    p.fillRect(171, 9, 119, 15, QColor(220, 220, 220));
    p.drawText(QRect(174, 9, 110, 15), Qt::AlignVCenter, QStringLiteral("Name"));
    int y = 24;
    for (const auto& row : names)
        for (const char* n : row) {
            // The rows start at 24 and are 13 apart, so the six names lie at 24, 37, 50, 63, 76
            // and 89 and all pass this limit. The last one ends at about 102, just inside the
            // frame, whose lower edge is at 104. A longer list of names would be cut off here.
            if (y > 90)
                break;
            p.drawText(QRect(174, y, 110, 13), Qt::AlignVCenter, QLatin1String(n) + QStringLiteral(".sid"));
            y += 13;
        }
    return pixmap;
}

QPixmap folderPicture()
{
    QPixmap pixmap(300, 70);
    pixmap.fill(Qt::white);
    QPainter p(&pixmap);
    p.setPen(Qt::black);
    int y = 4;
    // Four rows 16 apart start at 4, 20, 36 and 52; the last ends at 67, within the picture's
    // height of 70. Another row needs a taller pixmap.
    for (const char* n : {"a-1.sid", "a-1.tab", "a-2.sid", "a-2.tab"}) {
        p.fillRect(8, y + 3, 10, 9, QColor(250, 210, 90));
        p.drawText(QRect(24, y, 200, 15), Qt::AlignVCenter, QLatin1String(n));
        y += 16;
    }
    return pixmap;
}

} // namespace

TFormOpenPlanshetSettings::TFormOpenPlanshetSettings(QWidget* Parent) : QDialog(Parent)
{
    setObjectName(QStringLiteral("FormOpenPlanshetSettings"));
    setWindowTitle(QStringLiteral("Настройка планшетов"));
    TreeViewLayers = new QTreeWidget(this);
    TreeViewLayers->setObjectName(QStringLiteral("TreeViewLayers"));
    TreeViewLayers->setHeaderHidden(true);
    TreeViewLayers->setRootIsDecorated(false);
    TreeViewLayers->setEditTriggers(QAbstractItemView::NoEditTriggers);
    BAddFile = toolButton(this, "BAddFile", "+", "Добавить файл (сетку)", "list-add");
    BDel = toolButton(this, "BDel", "-", "Удалить из списка", "list-remove");
    BMoveUp = toolButton(this, "BMoveUp", "↑", "Переместить вверх", "go-up");
    BMoveDown = toolButton(this, "BMoveDown", "↓", "Переместить вниз", "go-down");

    GroupBoxParams = new QGroupBox(this);
    GroupBoxParams->setObjectName(QStringLiteral("GroupBoxParams"));
    EditDesc = lineEdit(GroupBoxParams, "EditDesc");
    EditSetkaFileName = lineEdit(GroupBoxParams, "EditSetkaFileName");
    BBrowseFile = toolButton(GroupBoxParams, "BBrowseFile", "...", "", "");
    EditPlanshetPath = lineEdit(GroupBoxParams, "EditPlanshetPath");
    BBrowsePath = toolButton(GroupBoxParams, "BBrowsePath", "...", "", "");
    EditShowGrid = new QCheckBox(QStringLiteral("Показывать и сетку"), GroupBoxParams);
    EditShowGrid->setObjectName(QStringLiteral("EditShowGrid"));
    auto* params = new QGridLayout(GroupBoxParams);
    params->addWidget(new QLabel(QStringLiteral("Название:"), GroupBoxParams), 0, 0);
    params->addWidget(EditDesc, 0, 1, 1, 2);
    params->addWidget(new QLabel(QStringLiteral("Сетка:"), GroupBoxParams), 1, 0);
    params->addWidget(EditSetkaFileName, 1, 1);
    params->addWidget(BBrowseFile, 1, 2);
    params->addWidget(new QLabel(QStringLiteral("Путь:"), GroupBoxParams), 2, 0);
    params->addWidget(EditPlanshetPath, 2, 1);
    params->addWidget(BBrowsePath, 2, 2);
    params->addWidget(EditShowGrid, 3, 1, 1, 2);

    Panel1 = new QWidget(this);
    Panel1->setObjectName(QStringLiteral("Panel1"));
    auto* help = new QVBoxLayout(Panel1);
    help->addWidget(noteLabel(
        Panel1, "Сетка - это файл формата TAB, содержащий объекты сетки с вписанными именами планшетов:"));
    auto* grid = new QLabel(Panel1);
    grid->setObjectName(QStringLiteral("ImageGrid"));
    grid->setPixmap(gridPicture());
    help->addWidget(grid);
    help->addWidget(noteLabel(Panel1, "Путь - папка с планшетами, привязанные в формате TAB:"));
    auto* folder = new QLabel(Panel1);
    folder->setObjectName(QStringLiteral("ImageFolder"));
    folder->setPixmap(folderPicture());
    help->addWidget(folder);
    help->addWidget(noteLabel(Panel1, "Комментарий"));
    help->addWidget(
        noteLabel(Panel1, "Программа будет пытаться (по сетке) открывать планшеты в пределах окна"));
    help->addStretch();

    auto* buttons = okCancelRow(this, QStringLiteral("Сохранить"), BOk, BCancel);

    auto* tools = new QHBoxLayout;
    for (QToolButton* b : {BAddFile, BDel, BMoveUp, BMoveDown})
        tools->addWidget(b);
    tools->addStretch();
    auto* left = new QVBoxLayout;
    left->addLayout(tools);
    left->addWidget(TreeViewLayers);
    left->addWidget(GroupBoxParams);
    auto* top = new QHBoxLayout;
    top->addLayout(left, 1);
    top->addWidget(Panel1);
    auto* box = new QVBoxLayout(this);
    box->addLayout(top);
    box->addLayout(buttons);

    // Covers selection by the user as well as setCurrentItem calls in the code, so loading, adding
    // and moving rows refresh the edit fields without a call of their own.
    connect(TreeViewLayers, &QTreeWidget::currentItemChanged, this, [this] { treeChanged(); });
    connect(TreeViewLayers, &QTreeWidget::itemDoubleClicked, this, [this] { BBrowseFileClick(); });
    connect(BAddFile, &QToolButton::clicked, this, &TFormOpenPlanshetSettings::BAddFileClick);
    connect(BDel, &QToolButton::clicked, this, &TFormOpenPlanshetSettings::BDelClick);
    connect(BMoveUp, &QToolButton::clicked, this, &TFormOpenPlanshetSettings::BMoveUpClick);
    connect(BMoveDown, &QToolButton::clicked, this, &TFormOpenPlanshetSettings::BMoveDownClick);
    connect(BBrowseFile, &QToolButton::clicked, this, &TFormOpenPlanshetSettings::BBrowseFileClick);
    connect(BBrowsePath, &QToolButton::clicked, this, &TFormOpenPlanshetSettings::BBrowsePathClick);
    // textChanged also fires on setText. The two browse handlers depend on that to get their
    // choice into the row, and treeChanged has to guard against it with FUpdating.
    for (QLineEdit* e : {EditDesc, EditSetkaFileName, EditPlanshetPath})
        connect(e, &QLineEdit::textChanged, this, [this] { editChanged(false); });
    // clicked fires only for the user's own action and not for setChecked. Filling the box from a
    // row therefore never rewrites the stored ShowGrid text.
    connect(EditShowGrid, &QCheckBox::clicked, this, [this] { editChanged(true); });
    connect(BOk, &QPushButton::clicked, this, &TFormOpenPlanshetSettings::BOkClick);
    connect(BCancel, &QPushButton::clicked, this, &QDialog::reject);
    UpdateControls();
}

// Changes count from the moment the dialog appears, so BOk starts out disabled whatever was done
// to the list before it was shown.
void TFormOpenPlanshetSettings::showEvent(QShowEvent* Event)
{
    FModified = false;
    UpdateControls();
    QDialog::showEvent(Event);
}

QTreeWidgetItem* TFormOpenPlanshetSettings::addSet(const TPrePlanshetInfo& Set)
{
    // The constructor appends the item at the end of the tree, which then owns it.
    auto* item = new QTreeWidgetItem(TreeViewLayers);
    storeSet(item, Set);
    return item;
}

void TFormOpenPlanshetSettings::storeSet(QTreeWidgetItem* Item, const TPrePlanshetInfo& Set)
{
    Item->setText(0, Set.Description);
    Item->setData(0, SetkaRole, Set.SetkaFileName);
    Item->setData(0, PathRole, Set.PlanshetPath);
    Item->setData(0, ShowGridRole, Set.ShowGrid);
}

// The inverse of storeSet: a value added to TPrePlanshetInfo must go into both methods, or it is
// lost at the next edit or save, since the row is the only place where a set is kept.
TPrePlanshetInfo TFormOpenPlanshetSettings::setOf(const QTreeWidgetItem* Item) const
{
    TPrePlanshetInfo set;
    set.Description = Item->text(0);
    set.SetkaFileName = Item->data(0, SetkaRole).toString();
    set.PlanshetPath = Item->data(0, PathRole).toString();
    set.ShowGrid = Item->data(0, ShowGridRole).toString();
    return set;
}

// The current row, or null when there is none; the handlers test for that before touching an item.
QTreeWidgetItem* TFormOpenPlanshetSettings::selected() const
{
    return TreeViewLayers->currentItem();
}

QList<TPrePlanshetInfo> TFormOpenPlanshetSettings::Sets() const
{
    QList<TPrePlanshetInfo> sets;
    for (int i = 0; i < TreeViewLayers->topLevelItemCount(); ++i)
        sets << setOf(TreeViewLayers->topLevelItem(i));
    return sets;
}

int TFormOpenPlanshetSettings::LoadSheetSets(const QString& File)
{
    // The name is stored before the existence test, so a list begun without a file can still be
    // saved under it.
    FFile = File;
    if (!QFileInfo(File).isFile())
        return 0;
    // The flag is down again before the last row is made current, and treeChanged then fills the
    // fields from it. With no sets in the file nothing becomes current and the fields stay
    // disabled.
    FUpdating = true;
    QTreeWidgetItem* last = nullptr;
    for (const TPrePlanshetInfo& set : ReadSheetSets(File))
        last = addSet(set);
    FUpdating = false;
    if (last)
        TreeViewLayers->setCurrentItem(last);
    return 1;
}

bool TFormOpenPlanshetSettings::SaveSheetSets()
{
    return WriteSheetSets(FFile, Sets());
}

void TFormOpenPlanshetSettings::UpdateControls()
{
    const bool any = selected() != nullptr;
    BAddFile->setEnabled(true);
    // The list type is spelled out because the controls are of different classes and a common
    // pointer type cannot be deduced.
    for (QWidget* w : std::initializer_list<QWidget*>{BDel, EditDesc, EditSetkaFileName, BBrowseFile,
                                                      EditPlanshetPath, BBrowsePath, EditShowGrid})
        w->setEnabled(any);
    BOk->setEnabled(FModified);
}

void TFormOpenPlanshetSettings::changed()
{
    FModified = true;
    UpdateControls();
}

void TFormOpenPlanshetSettings::treeChanged()
{
    UpdateControls();
    // Without the flag, the first setText would run editChanged while the other fields still show
    // the previous row. It would store that row's grid and folder in the newly selected one and
    // mark the list as modified.
    FUpdating = true;
    if (QTreeWidgetItem* item = selected()) {
        const TPrePlanshetInfo set = setOf(item);
        EditDesc->setText(set.Description);
        EditSetkaFileName->setText(set.SetkaFileName);
        EditPlanshetPath->setText(set.PlanshetPath);
        // The setting is text: "1" ticks the box, while "0", an empty string and anything else
        // leave it unticked.
        EditShowGrid->setChecked(set.ShowGrid == QLatin1String("1"));
    } else {
        EditDesc->clear();
        EditSetkaFileName->clear();
        EditPlanshetPath->clear();
        EditShowGrid->setChecked(false);
    }
    FUpdating = false;
}

void TFormOpenPlanshetSettings::editChanged(bool ShowGrid)
{
    QTreeWidgetItem* item = selected();
    if (FUpdating || !item)
        return;
    // Starts from the stored set so that the ShowGrid text survives an edit of another field: an
    // empty value stays empty while the description is typed, although the box shows unticked just
    // as for "0".
    TPrePlanshetInfo set = setOf(item);
    set.Description = EditDesc->text();
    set.SetkaFileName = EditSetkaFileName->text();
    set.PlanshetPath = EditPlanshetPath->text();
    // The box writes "1" or "0" when clicked; until then the stored text stays (it may be empty).
    if (ShowGrid)
        set.ShowGrid = EditShowGrid->isChecked() ? QStringLiteral("1") : QStringLiteral("0");
    storeSet(item, set);
    changed();
}

QString TFormOpenPlanshetSettings::ChooseTable(QWidget* Parent, const QString& Start)
{
    QFileDialog dialog(Parent, QStringLiteral("Открыть таблицу"), Start);
    dialog.setObjectName(QStringLiteral("OpenDialogTable"));
    dialog.setOption(QFileDialog::DontUseNativeDialog);
    dialog.setFileMode(QFileDialog::ExistingFile);
    dialog.setNameFilters({QStringLiteral("Mapinfo Table (*.tab)"), QStringLiteral("Все файлы (*)")});
    // Acceptance alone is not enough, because first() must not be called on an empty list. Callers
    // take the empty string as "no choice".
    if (engine::RunDialog(dialog) != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return {};
    return dialog.selectedFiles().first();
}

void TFormOpenPlanshetSettings::BAddFileClick()
{
    const QString file = ChooseTable(this, QString());
    if (file.isEmpty())
        return;
    TPrePlanshetInfo set;
    // The proposal comes from the grid file: "D:/Maps/Grid.M500.TAB" gives the name "grid.m500",
    // as completeBaseName cuts only at the last dot, and the folder "D:/Maps". Both can be changed
    // in the fields afterwards.
    set.Description = QFileInfo(file).completeBaseName().toLower();
    set.SetkaFileName = file;
    set.PlanshetPath = RemoveTrailingBackslash(QFileInfo(file).absolutePath());
    QTreeWidgetItem* item = addSet(set);
    TreeViewLayers->setCurrentItem(item);
    TreeViewLayers->scrollToItem(item);
    EditShowGrid->setChecked(false);
    changed();
}

void TFormOpenPlanshetSettings::BDelClick()
{
    QTreeWidgetItem* item = selected();
    if (!item)
        return;
    // Deleting an item takes it out of the tree. treeChanged is then called directly, so that the
    // fields show the row that is current now or are cleared when the list has become empty.
    delete item;
    treeChanged();
    changed();
}

void TFormOpenPlanshetSettings::BMoveUpClick()
{
    QTreeWidgetItem* item = selected();
    const int i = item ? TreeViewLayers->indexOfTopLevelItem(item) : -1;
    // Stops both without a selection (-1) and on the first row (0), which has nowhere to go.
    if (i <= 0)
        return;
    // Taking the item out hands it over to this method, and inserting it gives it back to the
    // tree, so the two belong together. The current row changes when the item leaves, hence the
    // new setCurrentItem.
    TreeViewLayers->takeTopLevelItem(i);
    TreeViewLayers->insertTopLevelItem(i - 1, item);
    TreeViewLayers->setCurrentItem(item);
    changed();
}

void TFormOpenPlanshetSettings::BMoveDownClick()
{
    QTreeWidgetItem* item = selected();
    const int i = item ? TreeViewLayers->indexOfTopLevelItem(item) : -1;
    if (i < 0 || i + 1 >= TreeViewLayers->topLevelItemCount())
        return;
    TreeViewLayers->takeTopLevelItem(i);
    // After the removal the following row has moved to index i, so i + 1 is the place behind it.
    // With three rows and i = 1, two remain and the item goes in at 2, the end.
    TreeViewLayers->insertTopLevelItem(i + 1, item);
    TreeViewLayers->setCurrentItem(item);
    changed();
}

// Also runs on a double click in the list. It writes to the field only; the change reaches the row
// through textChanged and editChanged, and a cancelled chooser changes nothing.
void TFormOpenPlanshetSettings::BBrowseFileClick()
{
    if (!selected())
        return;
    const QString file = ChooseTable(this, EditSetkaFileName->text());
    if (!file.isEmpty())
        EditSetkaFileName->setText(file);
}

void TFormOpenPlanshetSettings::BBrowsePathClick()
{
    if (!selected())
        return;
    QString folder = EditPlanshetPath->text();
    if (SelectFolder(folder, QStringLiteral("Укажите путь к планшетам")))
        EditPlanshetPath->setText(RemoveTrailingBackslash(folder));
}

void TFormOpenPlanshetSettings::BOkClick()
{
    // On failure the dialog stays open with its list intact, so the user can try again without
    // losing the edits.
    if (!SaveSheetSets()) {
        ShowError(QStringLiteral("Ошибка"),
                  QStringLiteral("Операция: Сохранение списка планшетов\rОшибка: ") + LastMessage);
        return;
    }
    accept();
}

void EditSheetSettings(MainWindowContext& Main)
{
    TFormOpenPlanshetSettings form(Main.DialogParent());
    // Loading comes first because it names the file to save to. The dialog's result is not needed,
    // as BOkClick has already saved by the time it accepts.
    form.LoadSheetSets(SheetSetsFile());
    engine::RunDialog(form);
}
