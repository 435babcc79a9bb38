/*
 * Runs a modal list of plots in which the check box in column colKey carries the caller's choice,
 * while the current row decides which plot the map shows. The caller adds rows, calls ShowModal
 * and reads the ticks afterwards through CheckedRows. A tick, whether set by the user or by code,
 * reaches ItemChanged through the tree's itemChanged signal, which keeps the bold font in step.
 * The buttons that show a plot share ShowSelectedPlot, and the closing ones end in done() with the
 * result that ShowModal passes on. Static fields carry the search, size and sort settings from one
 * instance to the next.
 */
#include "cadastre/TFormCadSelect.h"

#include "cadastre/CatalogueLayerVisibility.h"
#include "cadastre/TFormCadEditBase.h"
#include "core/base/Messages.h"
#include "core/gui/DialogControls.h"
#include "core/layers/MapViewRoutines.h"
#include "core/layers/MapXLayer.h"
#include "engine/Feature.h"
#include "engine/Layer.h"
#include "engine/view/EngineDialog.h"
#include "platform/WaitCursor.h"

#include <QApplication>
#include <QComboBox>
#include <QEvent>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTreeWidget>
#include <QVBoxLayout>
#include <algorithm>

QString TFormCadSelect::RememberedFindText;
int TFormCadSelect::RememberedFindColumn = 1;
int TFormCadSelect::RememberedWidth = 700;
int TFormCadSelect::RememberedHeight = 350;
int TFormCadSelect::RememberedSortColumn = 0;

namespace {

const QString Warning = QStringLiteral("Предупреждение");

// Column captions and widths; -1 fills the rest, 0 hides the column.
struct TColumnDef {
    const char* Caption;
    int Width;
};
// The position in this table is the column number, so the entries must stay in the order of
// TColumn. A missing entry would compile and come out with width 0, that is, as a hidden column
// without a caption.
const TColumnDef Columns[TFormCadSelect::colCount] = {
    {"FKey", 55},       {"Код", 0},       {"Фио", -1},        {"Адрес", 130},
    {"Шифр рядка", 49}, {"Цел.исп.", 49}, {"Кад.номер", 140}, {"PID", 0},
};

// Latin letters folded to lower case, every other character as it is.
QString FoldLatin(const QString& Text)
{
    QString folded = Text;
    // Only A to Z are shifted, for example 'B' (0x42) to 'b' (0x62). Cyrillic keeps its code, so a
    // capital U+0410 sorts ahead of its small form U+0430.
    for (QChar& c : folded)
        if (c >= QLatin1Char('A') && c <= QLatin1Char('Z'))
            c = QChar(c.unicode() + ('a' - 'A'));
    return folded;
}

} // namespace

TFormCadSelect::TFormCadSelect(QWidget* Owner) : QDialog(Owner ? Owner : QApplication::activeWindow())
{
    setObjectName(QStringLiteral("TFormCadSelect"));
    setWindowTitle(QStringLiteral("Выбрать участки"));
    setWindowFlags(Qt::Dialog | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                   Qt::WindowMaximizeButtonHint | Qt::WindowCloseButtonHint);
    setSizeGripEnabled(true);
    setMinimumSize(350, 350);

    auto* outer = new QHBoxLayout(this);
    auto* left = new QVBoxLayout();
    auto* caption = new QLabel(QStringLiteral("Участки"), this);
    left->addWidget(caption);

    ListView1 = new QTreeWidget(this);
    ListView1->setObjectName(QStringLiteral("ListView1"));
    ListView1->setRootIsDecorated(false);
    ListView1->setColumnCount(colCount);
    ListView1->setSelectionBehavior(QAbstractItemView::SelectRows);
    ListView1->setSelectionMode(QAbstractItemView::SingleSelection);
    ListView1->setEditTriggers(QAbstractItemView::NoEditTriggers);
    ListView1->setAllColumnsShowFocus(true);
    ListView1->setUniformRowHeights(true);
    // Grid lines between the cells.
    ListView1->setStyleSheet(QStringLiteral("QTreeWidget::item { border: 1px solid #d0d0d0; }"));
    QStringList captions;
    for (const TColumnDef& c : Columns)
        captions << QString::fromUtf8(c.Caption);
    ListView1->setHeaderLabels(captions);
    QHeaderView* header = ListView1->header();
    // The last column is hidden and "Фио" takes the spare width, so the header must not stretch
    // its last section as well.
    header->setStretchLastSection(false);
    header->setSectionsClickable(true);
    for (int i = 0; i < colCount; ++i) {
        if (Columns[i].Width < 0) {
            header->setSectionResizeMode(i, QHeaderView::Stretch);
        } else if (Columns[i].Width == 0) {
            ListView1->setColumnHidden(i, true);
        } else {
            header->setSectionResizeMode(i, QHeaderView::Interactive);
            ListView1->setColumnWidth(i, Columns[i].Width);
        }
    }
    left->addWidget(ListView1, 1);

    auto* find = new QGroupBox(this);
    auto* findRow = new QHBoxLayout(find);
    EFindWhat = new QLineEdit(find);
    EFindWhat->setObjectName(QStringLiteral("EFindWhat"));
    CBFindColumn = new QComboBox(find);
    CBFindColumn->setObjectName(QStringLiteral("CBFindColumn"));
    // Entry 0 of the box is colId, one less than the column number; FindText adds the 1 back. The
    // range leaves out the key and the parent id, but offers the obj_id column although it is
    // hidden in the list.
    for (int i = colId; i <= colCadnum; ++i)
        CBFindColumn->addItem(QString::fromUtf8(Columns[i].Caption));
    BFind = commandButton(this, "BFind", QStringLiteral("Найти"), QStringLiteral("Найти"));
    BSelect = commandButton(this, "BSelect", QStringLiteral("Выделить"), QStringLiteral("Выделить "));
    findRow->addWidget(EFindWhat, 1);
    findRow->addWidget(CBFindColumn);
    findRow->addWidget(BFind);
    findRow->addWidget(BSelect);
    left->addWidget(find);
    outer->addLayout(left, 1);

    auto* commands = new QVBoxLayout();
    BCadastreVis =
        commandButton(this, "BCadastreVis", QStringLiteral("Б"), QStringLiteral("Показать\\Скрыть базу"));
    BSelectDil =
        commandButton(this, "BSelectDil", QStringLiteral("◎"), QStringLiteral("Показать участок на карте"));
    BCheckNone =
        commandButton(this, "BCheckNone", QStringLiteral("☐"), QStringLiteral("Убрать выделение со всех"));
    BCheckAll = commandButton(this, "BCheckAll", QStringLiteral("☑"), QStringLiteral("Выделить все"));
    for (QPushButton* b : {BCadastreVis, BSelectDil, BCheckNone, BCheckAll}) {
        b->setFixedWidth(28);
        commands->addWidget(b);
    }
    commands->addStretch(1);
    outer->addLayout(commands);

    auto* buttons = new QVBoxLayout();
    BOk = commandButton(this, "BOk", QStringLiteral("Выбрать"));
    // Enter presses the default button of a dialog, which is why the search field needs the event
    // filter installed below.
    BOk->setDefault(true);
    BOk2 = commandButton(this, "BOk2", QStringLiteral("Очистить"));
    BOk3 = commandButton(this, "BOk3", QStringLiteral("Показать"));
    BCancel = commandButton(this, "BCancel", QStringLiteral("Отменить"));
    for (QPushButton* b : {BOk, BOk2, BOk3, BCancel})
        buttons->addWidget(b);
    buttons->addStretch(1);
    outer->addLayout(buttons);

    connect(BFind, &QPushButton::clicked, this, &TFormCadSelect::BFindClick);
    connect(BSelect, &QPushButton::clicked, this, &TFormCadSelect::BSelectClick);
    connect(BCheckAll, &QPushButton::clicked, this, &TFormCadSelect::BCheckAllClick);
    connect(BCheckNone, &QPushButton::clicked, this, &TFormCadSelect::BCheckNoneClick);
    connect(BSelectDil, &QPushButton::clicked, this, &TFormCadSelect::BSelectDilClick);
    connect(BCadastreVis, &QPushButton::clicked, this, &TFormCadSelect::BCadastreVisClick);
    connect(BOk, &QPushButton::clicked, this, &TFormCadSelect::BOkClick);
    connect(BOk2, &QPushButton::clicked, this, &TFormCadSelect::BOk2Click);
    connect(BOk3, &QPushButton::clicked, this, &TFormCadSelect::BOk3Click);
    connect(BCancel, &QPushButton::clicked, this, &TFormCadSelect::BCancelClick);
    connect(header, &QHeaderView::sectionClicked, this, &TFormCadSelect::ListView1ColumnClick);
    // The signal comes for any changed data of an item, fonts and texts included, so ItemChanged
    // has to find out itself whether the tick differs.
    connect(ListView1, &QTreeWidget::itemChanged, this,
            [this](QTreeWidgetItem* Item, int) { ItemChanged(Item); });
    EFindWhat->installEventFilter(this);

    // The run's memory.
    EFindWhat->setText(RememberedFindText);
    // The box has six entries, so the index is held to 0..5. This also turns the -1 that a box
    // without a selection reports into 0.
    CBFindColumn->setCurrentIndex(std::clamp(RememberedFindColumn, 0, CBFindColumn->count() - 1));
    resize(RememberedWidth, RememberedHeight);
}

TFormCadSelect::~TFormCadSelect()
{
    // The child controls still exist here, because the base class destructor deletes them only
    // after this body. When several choosers overlap, the one destroyed last leaves its values.
    RememberedFindText = EFindWhat->text();
    RememberedFindColumn = CBFindColumn->currentIndex();
    RememberedWidth = width();
    RememberedHeight = height();
}

QTreeWidgetItem* TFormCadSelect::AddRow(const QString& Key, const QStringList& Texts, bool Checked)
{
    // The item is filled before it joins the tree, so none of these calls emits itemChanged. That
    // is why ItemChanged is called by hand at the end; without it a row added as ticked would not
    // be bold.
    auto* item = new QTreeWidgetItem();
    item->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemIsUserCheckable);
    item->setText(colKey, Key);
    // Texts[0] goes to column 1 and Texts[6] to column 7. Further texts are dropped, and a shorter
    // list leaves the remaining columns empty.
    for (int i = 0; i < Texts.size() && i + 1 < colCount; ++i)
        item->setText(i + 1, Texts[i]);
    item->setCheckState(colKey, Checked ? Qt::Checked : Qt::Unchecked);
    // From here on the tree owns the item; the returned pointer is only a reference to it.
    ListView1->addTopLevelItem(item);
    ItemChanged(item);
    return item;
}

bool TFormCadSelect::IsChecked(const QTreeWidgetItem* Item) const
{
    return Item && Item->checkState(colKey) == Qt::Checked;
}

QList<QTreeWidgetItem*> TFormCadSelect::CheckedRows() const
{
    QList<QTreeWidgetItem*> rows;
    for (int i = 0; i < ListView1->topLevelItemCount(); ++i)
        if (IsChecked(ListView1->topLevelItem(i)))
            rows << ListView1->topLevelItem(i);
    return rows;
}

void TFormCadSelect::SetChecked(QTreeWidgetItem* Item, bool Checked)
{
    // The bold font follows through itemChanged, so calling this while the signals of ListView1
    // are blocked would leave the font behind the tick.
    Item->setCheckState(colKey, Checked ? Qt::Checked : Qt::Unchecked);
}

void TFormCadSelect::ItemChanged(QTreeWidgetItem* Item)
{
    // A ticked row is bold in every column.
    const bool bold = IsChecked(Item);
    // The font of the key column stands for the whole row, so a change that leaves the tick as it
    // was ends here.
    if (Item->font(colKey).bold() == bold)
        return;
    // Each setFont would emit itemChanged and lead back into this method. Only the signals of the
    // widget are blocked; its model still tells the view to repaint.
    const QSignalBlocker quiet(ListView1);
    for (int i = 0; i < colCount; ++i) {
        QFont font = Item->font(i);
        font.setBold(bold);
        Item->setFont(i, font);
    }
}

int TFormCadSelect::ShowModal()
{
    const int result = engine::RunDialog(*this);
    // Any result other than the two confirming ones counts as a cancel, so callers need to tell
    // only three values apart.
    return result == mrYes || result == mrNo ? result : mrCancel;
}

void TFormCadSelect::showEvent(QShowEvent* Event)
{
    QDialog::showEvent(Event);
    // A window can be shown more than once. Sorting again would undo the order the user has since
    // chosen or the caller has set.
    if (FShown)
        return;
    FShown = true;
    // The sort waits until now because the rows are added after the constructor has run. Clicking
    // the header of column 0 stores 0 too, so the next chooser then keeps the caller's order.
    if (RememberedSortColumn > 0)
        SortBy(RememberedSortColumn);
}

bool TFormCadSelect::eventFilter(QObject* Watched, QEvent* Event)
{
    if (Watched == EFindWhat && Event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent*>(Event)->key();
        if (key == Qt::Key_Return || key == Qt::Key_Enter) {
            BFindClick();
            // Returning true consumes the key. Otherwise Enter would travel on to the dialog and
            // press its default button, closing the chooser instead of searching.
            return true;
        }
    }
    return QDialog::eventFilter(Watched, Event);
}

QString TFormCadSelect::FindText(const QTreeWidgetItem* Item) const
{
    // The lower case here covers all of Unicode, so the search ignores the case of Cyrillic
    // letters, unlike the sort with FoldLatin. The callers must pass a search text in lower case
    // as well.
    return Item->text(CBFindColumn->currentIndex() + 1).toLower();
}

void TFormCadSelect::MakeCurrent(QTreeWidgetItem* Item)
{
    // BFindClick and ShowSelectedPlot accept a row only when it is both current and selected, so
    // both states are set.
    ListView1->setCurrentItem(Item);
    Item->setSelected(true);
    ListView1->scrollToItem(Item);
}

void TFormCadSelect::BFindClick()
{
    const QString text = EFindWhat->text().toLower();
    int start = 0;
    // A row can be current without being selected, for instance after Ctrl+click; the search then
    // starts at the top.
    if (QTreeWidgetItem* selected = ListView1->currentItem(); selected && selected->isSelected())
        start = ListView1->indexOfTopLevelItem(selected);
    // Each pass scans from start to the end of the list, and the question follows only when
    // nothing was found. With row 5 of 8 selected, the first pass tests rows 5 to 7 and, after a
    // Yes, the second tests 0 to 7. If no row matches, the question returns until the user
    // declines.
    for (;;) {
        // An empty text is never contained in another.
        for (int i = std::max(start, 0); !text.isEmpty() && i < ListView1->topLevelItemCount(); ++i) {
            QTreeWidgetItem* item = ListView1->topLevelItem(i);
            if (FindText(item).contains(text)) {
                MakeCurrent(item);
                ListView1->setFocus();
                return;
            }
        }
        if (AskConfirmation(QStringLiteral("Поиск \"") + text +
                                QStringLiteral("\" завершен.\rНачать сначала?"),
                            mbYes | mbCancel) != mrYes)
            return;
        start = 0;
    }
}

void TFormCadSelect::BSelectClick()
{
    const QString text = EFindWhat->text().toLower();
    int count = 0;
    for (int i = 0; i < ListView1->topLevelItemCount(); ++i) {
        QTreeWidgetItem* item = ListView1->topLevelItem(i);
        // Every row gets a new state, so the result replaces the earlier ticks instead of adding
        // to them. An empty text therefore clears all ticks and reports 0.
        const bool match = !text.isEmpty() && FindText(item).contains(text);
        SetChecked(item, match);
        count += match ? 1 : 0;
    }
    ShowInfo(QStringLiteral("Найдено участков: ") + QString::number(count));
}

void TFormCadSelect::BCheckAllClick()
{
    for (int i = 0; i < ListView1->topLevelItemCount(); ++i)
        SetChecked(ListView1->topLevelItem(i), true);
}

void TFormCadSelect::BCheckNoneClick()
{
    for (int i = 0; i < ListView1->topLevelItemCount(); ++i)
        SetChecked(ListView1->topLevelItem(i), false);
}

void TFormCadSelect::ListView1ColumnClick(int Column)
{
    // Stored at the click and not in the destructor, so a chooser opened while this one still
    // exists already uses the column.
    RememberedSortColumn = Column;
    const platform::WaitCursor wait;
    SortBy(Column);
}

void TFormCadSelect::SortBy(int Column)
{
    if (Column < 0 || Column >= colCount)
        return;
    // Emptying the tree moves or drops the current row, so it and its selection are noted first
    // and put back after the sort.
    QTreeWidgetItem* current = ListView1->currentItem();
    const bool selected = current && current->isSelected();
    const QSignalBlocker quiet(ListView1);
    QList<QTreeWidgetItem*> items;
    // takeTopLevelItem hands the ownership of each item to this method. All of them must return to
    // the tree below, so no early exit may be placed between the two steps. Ticks and fonts travel
    // with the items.
    while (ListView1->topLevelItemCount() > 0)
        items << ListView1->takeTopLevelItem(0);
    // The order is ascending each time; a second click on the same header does not reverse it.
    std::stable_sort(items.begin(), items.end(),
                     [Column](const QTreeWidgetItem* A, const QTreeWidgetItem* B) {
                         return FoldLatin(A->text(Column)) < FoldLatin(B->text(Column));
                     });
    ListView1->addTopLevelItems(items);
    if (current) {
        ListView1->setCurrentItem(current);
        // Making a row current also selects it, so a row that was current but not selected has to
        // be deselected again.
        current->setSelected(selected);
    }
}

// The result tells whether there was a row to show, not whether the map moved: it is true as well
// without a map or layer and after a failed lookup.
bool TFormCadSelect::ShowSelectedPlot()
{
    if (ListView1->topLevelItemCount() == 0) {
        ShowBalloonHint(Warning, QStringLiteral("Нет участков в списке."), 3, ListView1);
        return false;
    }
    QTreeWidgetItem* row = ListView1->currentItem();
    if (!row || !row->isSelected()) {
        const QList<QTreeWidgetItem*> checked = CheckedRows();
        row = checked.isEmpty() ? nullptr : checked.first();
        if (!row) {
            ShowBalloonHint(Warning, QStringLiteral("Выделите строку с участком."), 3, ListView1);
            return false;
        }
        // The fallback row becomes the selected one, so the user sees which plot the map is
        // showing.
        MakeCurrent(row);
    }
    if (!FLayer || !FLayer->Layer || !FMap)
        return true;
    try {
        const engine::Feature plot = FLayer->Layer->GetFeatureByKey(row->text(colKey));
        ZoomToRect(*FMap, plot.Bounds());
    } catch (const std::exception& e) {
        // A plot deleted since the list was made: the row stays, the map as it was.
        ShowBalloonHint(Warning, EditorErrorText(e), 3, ListView1);
    }
    return true;
}

void TFormCadSelect::BSelectDilClick()
{
    ShowSelectedPlot();
}

void TFormCadSelect::BCadastreVisClick()
{
    if (FMapWindow)
        ShowCatalogueLayers(*FMapWindow, -1, 1);
}

void TFormCadSelect::BOkClick()
{
    const QList<QTreeWidgetItem*> checked = CheckedRows();
    if (checked.isEmpty()) {
        ShowBalloonHint(Warning, QStringLiteral("Нет выбранных участков."), 3, ListView1);
        return;
    }
    // Selecting the first ticked row makes ShowSelectedPlot take it instead of a row the user
    // merely highlighted. Its result needs no test, since a row is certain to exist here.
    MakeCurrent(checked.first());
    ShowSelectedPlot();
    done(mrYes);
}

void TFormCadSelect::BOk2Click()
{
    // Together with mrYes an empty CheckedRows tells the caller that the choice was cleared.
    // BOkClick cannot produce this pair, because it refuses to close without a tick.
    BCheckNoneClick();
    done(mrYes);
}

void TFormCadSelect::BOk3Click()
{
    // Ticks are not required here, as a selected row is enough. Without any row the dialog stays
    // open and the layers are left alone.
    if (!ShowSelectedPlot())
        return;
    if (FMapWindow)
        ShowCatalogueLayers(*FMapWindow, 1, 1);
    done(mrNo);
}

void TFormCadSelect::BCancelClick()
{
    done(mrCancel);
}

void TFormCadSelect::reject()
{
    // QDialog sends Esc and the close box here, so they end with mrCancel like the button. done()
    // does not call reject, so there is no recursion.
    BCancelClick();
}
