/*
 * Shows the adjoining owners of a plot as lines of a table and passes edits and deletions back to
 * the adjoiner layer. Fill keeps the given rows in FFeatures and makes the lines from them. From
 * then on the obj_id text in a line's ColId cell is the only link back: the edit and delete
 * handlers read it from the current line and collect the matching rows with ownerRows. After a
 * change the line is patched or removed by hand, without another Fill. Fill and FReadOnly have to
 * be set up before the dialog is shown.
 */
#include "cadastre_tools/adjoiners/TFormAdjoinView.h"

#include "app/commands/WindowMessages.h"
#include "app/mapwindow/MapWindowContext.h"
#include "cadastre_tools/adjoiners/AdjoinerRecord.h"
#include "cadastre_tools/adjoiners/TFormAdjoinEdit.h"
#include "core/base/Messages.h"
#include "core/layers/LayerAccess.h"
#include "core/layers/MapXLayer.h"
#include "engine/Dataset.h"
#include "engine/Layer.h"
#include "engine/support/Cp1251.h"
#include "engine/view/EngineDialog.h"
#include "platform/WaitCursor.h"

#include <QComboBox>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPushButton>
#include <QStandardItemModel>
#include <QTableView>
#include <QVBoxLayout>

#include <algorithm>
#include <optional>

int AdjoinViewSortColumn = 0;

namespace {

// The order is shared by the model's columns, its header labels and the texts addLine puts
// together; a clicked header section arrives in SortBy as the same number. ColumnCount must stay
// last, being both the model's width and the upper bound SortBy checks.
enum TColumn { ColKey, ColId, ColName, ColLetters, ColumnCount };

const QString ObjId = QStringLiteral("obj_id");
const QString DeleteCaption = QStringLiteral("MapX \"Удаление объекта\"");

QString Reason(const std::exception& E)
{
    return QString::fromUtf8(E.what());
}

// The code-page byte the comparison uses: Latin letters folded to upper case.
int SortByte(QChar C)
{
    // A character with a negative code is compared as '?', so two different ones of that kind
    // count as equal.
    int byte = engine::CharToCp1251(C);
    if (byte < 0)
        byte = '?';
    // Folding goes to upper case, which matters for the signs between the two alphabets' cases:
    // "b" (98) becomes 66 and sorts before "_" (95).
    if (byte >= 'a' && byte <= 'z')
        byte -= 'a' - 'A';
    return byte;
}

// The update bracket of the map window when there is one.
class TViewUpdate {
public:
    explicit TViewUpdate(MapWindowContext* Window)
    {
        // The guard is built in place and lives as long as this object, so the bracket spans the
        // rest of the block that declares it. Without a window the optional stays empty and the
        // changes run unbracketed.
        if (Window)
            Guard_.emplace(*Window);
    }

private:
    std::optional<TLayersUpdateGuard> Guard_;
};

} // namespace

// The first differing byte decides: "10" comes before "9" because 49 < 57. If one text is the
// beginning of the other, the shorter comes first, as "Ab" before "abc". Equal texts give false
// both ways, which std::stable_sort requires.
bool AdjoinViewTextLess(const QString& A, const QString& B)
{
    const qsizetype n = std::min(A.size(), B.size());
    for (qsizetype i = 0; i < n; ++i) {
        const int a = SortByte(A.at(i)), b = SortByte(B.at(i));
        if (a != b)
            return a < b;
    }
    return A.size() < B.size();
}

TFormAdjoinView::TFormAdjoinView(QWidget* Parent) : QDialog(Parent)
{
    setObjectName(QStringLiteral("FormAdjoinView"));
    setWindowTitle(QStringLiteral("Смежники участка"));
    setAttribute(Qt::WA_DeleteOnClose, false);
    setMinimumSize(450, 250);
    resize(480, 300);

    auto* box = new QVBoxLayout(this);
    auto* group = new QGroupBox(QStringLiteral("  Смежники"), this);
    auto* groupBox = new QVBoxLayout(group);
    ListView1 = new QTableView(group);
    ListView1->setObjectName(QStringLiteral("ListView1"));
    // setModel takes no ownership, so the view is made the model's parent and destroys it.
    Items = new QStandardItemModel(0, ColumnCount, ListView1);
    Items->setHorizontalHeaderLabels(
        {QStringLiteral("FKey"), QStringLiteral("Код"), QStringLiteral("Название"), QStringLiteral("Буквы")});
    ListView1->setModel(Items);
    ListView1->setEditTriggers(QAbstractItemView::NoEditTriggers);
    ListView1->setSelectionBehavior(QAbstractItemView::SelectRows);
    ListView1->setSelectionMode(QAbstractItemView::SingleSelection);
    ListView1->setShowGrid(true);
    ListView1->verticalHeader()->hide();
    ListView1->horizontalHeader()->setSectionResizeMode(ColName, QHeaderView::Stretch);
    ListView1->horizontalHeader()->setSectionsClickable(true);
    ListView1->setColumnWidth(ColKey, 40);
    ListView1->setColumnWidth(ColId, 40);
    ListView1->setColumnWidth(ColLetters, 70);
    ListView1->installEventFilter(this);
    groupBox->addWidget(ListView1);
    box->addWidget(group, 1);

    auto* buttons = new QHBoxLayout();
    auto button = [&](QPushButton*& Button, const char* Name, const QString& Caption) {
        Button = new QPushButton(Caption, this);
        Button->setObjectName(QString::fromLatin1(Name));
        // Push buttons in a QDialog are auto-default unless told otherwise, and Enter pressed in
        // the list would then click one of them.
        Button->setAutoDefault(false);
        buttons->addWidget(Button);
    };
    button(BEdit, "BEdit", QStringLiteral("Редактировать"));
    button(BDelete, "BDelete", QStringLiteral("Удалить"));
    button(BDeleteAll, "BDeleteAll", QStringLiteral("Удалить все"));
    buttons->addStretch(1);
    button(BCancel, "BCancel", QStringLiteral("Закрыть"));
    box->addLayout(buttons);

    connect(BEdit, &QPushButton::clicked, this, [this] { BEditClick(); });
    connect(BDelete, &QPushButton::clicked, this, [this] { BDeleteClick(); });
    connect(BDeleteAll, &QPushButton::clicked, this, [this] { BDeleteAllClick(); });
    connect(BCancel, &QPushButton::clicked, this, [this] { done(mrCancel); });
    connect(ListView1, &QTableView::doubleClicked, this, [this] {
        if (BEdit->isEnabled())
            BEditClick();
    });
    connect(ListView1->horizontalHeader(), &QHeaderView::sectionClicked, this,
            [this](int Column) { SortBy(Column); });
}

bool TFormAdjoinView::Fill(const QString& /*PlotId*/, TMapXLayer* PlotLayer, const engine::Features& Features,
                           TMapXLayer* AdjoinerLayer)
{
    // Rows and layers are replaced and the old lines dropped before the dataset is tested, so
    // without a dataset the list ends up empty and false is returned with no box.
    FFeatures = Features;
    FPlotLayer = PlotLayer;
    FAdjoinerLayer = AdjoinerLayer;
    Items->removeRows(0, Items->rowCount());
    const engine::Dataset* dataset = AdjoinerLayer ? AdjoinerLayer->GetDataset() : nullptr;
    if (!dataset)
        return false;
    try {
        // Scoped to the try block, so it is destroyed before the handler opens its message box.
        TLayerAccess access(AdjoinerLayer->Layer.get(), 0);
        // The first row of an obj_id makes the line and later ones are skipped: ids 5, 5, 7 give
        // two lines. Ids are trimmed here and in ownerRows alike; the two must stay the same, or a
        // line would no longer find its rows.
        QSet<QString> listed;
        for (const engine::Feature& row : FFeatures) {
            const QString id = dataset->Value(row, ObjId).trimmed();
            if (listed.contains(id))
                continue;
            listed.insert(id);
            addLine(id, dataset->Value(row, QStringLiteral("name")).trimmed(),
                    dataset->Value(row, QStringLiteral("L_1")).trimmed() + QLatin1Char('-') +
                        dataset->Value(row, QStringLiteral("L_2")).trimmed());
        }
    } catch (const std::exception& e) {
        ShowError(QStringLiteral("Ошибка"), Reason(e));
        return false;
    }
    if (Items->rowCount() > 0)
        ListView1->selectRow(0);
    return true;
}

void TFormAdjoinView::addLine(const QString& Id, const QString& Name, const QString& Letters)
{
    // The texts follow the order of TColumn, with the key column left blank. appendRow hands the
    // items over to the model.
    QList<QStandardItem*> line;
    for (const QString& text : {QString(), Id, Name, Letters})
        line << new QStandardItem(text);
    Items->appendRow(line);
}

QString TFormAdjoinView::ItemText(int Line, int Column) const
{
    const QStandardItem* item = Items->item(Line, Column);
    return item ? item->text() : QString();
}

int TFormAdjoinView::ItemCount() const
{
    return Items->rowCount();
}

int TFormAdjoinView::currentLine() const
{
    // The selected row wins; the current cell is only the fallback when nothing is selected.
    const QModelIndexList rows = ListView1->selectionModel()->selectedRows();
    if (!rows.isEmpty())
        return rows.first().row();
    const QModelIndex current = ListView1->currentIndex();
    return current.isValid() ? current.row() : -1;
}

engine::Features TFormAdjoinView::ownerRows(const QString& Id) const
{
    // A separate collection is filled, so BDeleteClick can remove rows from FFeatures while it
    // loops over this one. It stays empty when there is no dataset or no match.
    engine::Features rows(FAdjoinerLayer ? FAdjoinerLayer->Layer : nullptr);
    const engine::Dataset* dataset = FAdjoinerLayer ? FAdjoinerLayer->GetDataset() : nullptr;
    if (!dataset)
        return rows;
    for (const engine::Feature& row : FFeatures)
        if (dataset->Value(row, ObjId).trimmed() == Id)
            rows.Add(row);
    return rows;
}

void TFormAdjoinView::showEvent(QShowEvent* Event)
{
    // FReadOnly is read at this moment only; a change made while the dialog is visible has no
    // effect until the next show.
    QDialog::showEvent(Event);
    for (QPushButton* button : {BEdit, BDelete, BDeleteAll})
        button->setEnabled(!FReadOnly);
}

bool TFormAdjoinView::eventFilter(QObject* Watched, QEvent* Event)
{
    if (Watched == ListView1 && Event->type() == QEvent::KeyPress &&
        static_cast<QKeyEvent*>(Event)->key() == Qt::Key_Delete) {
        if (BDelete->isEnabled())
            BDeleteClick();
        // Delete is consumed even when the button is disabled, so the key does not reach the
        // table.
        return true;
    }
    return QDialog::eventFilter(Watched, Event);
}

void TFormAdjoinView::BEditClick()
{
    const int line = currentLine();
    const engine::Dataset* dataset = FAdjoinerLayer ? FAdjoinerLayer->GetDataset() : nullptr;
    if (line < 0 || !dataset)
        return;
    engine::Features rows = ownerRows(ItemText(line, ColId));
    if (rows.IsEmpty())
        return;
    // The dialog is loaded from the first row of the Name kind, since that is where the person
    // data is kept. If the owner has no such row, this one serves instead.
    engine::Feature shown = rows.Item(1);
    for (const engine::Feature& row : rows)
        if (AdjoinerRowOf(dataset->Value(row, QStringLiteral("parent_rel"))) == TAdjoinerRow::Name) {
            shown = row;
            break;
        }
    TFormAdjoinEdit dialog(this);
    if (!dialog.LoadFromFeature(shown, *dataset))
        return;
    dialog.LoadNameList(*FAdjoinerLayer);
    dialog.FPlotLayer = FPlotLayer;
    const int answer = engine::RunDialog(dialog);
    if (answer == mrCancel || answer == QDialog::Rejected)
        return;
    // Declared outside the try block because the bracket closes at its end: if that closing
    // throws, the flag already holds the result and the line is still updated. If the writing
    // itself throws, it stays false.
    bool written = false;
    try {
        TViewUpdate update(FMapWindow);
        written = dialog.WriteToFeatures(rows, *dataset);
    } catch (const std::exception& e) {
        // The bracket's own refresh failed after the rows were written.
        ShowError(QStringLiteral("Ошибка"), Reason(e));
    }
    if (!written)
        return;
    // The texts come from the dialog's controls, trimmed and joined as in Fill, so letters "А" and
    // "Б" show as "А-Б". The line keeps its place even if the list was sorted by the changed
    // column.
    Items->item(line, ColName)->setText(dialog.ComboBoxName->currentText().trimmed());
    Items->item(line, ColLetters)
        ->setText(dialog.EditLetter1->text().trimmed() + QLatin1Char('-') +
                  dialog.EditLetter2->text().trimmed());
}

void TFormAdjoinView::BDeleteClick()
{
    const int line = currentLine();
    if (line < 0 || !FAdjoinerLayer || !FAdjoinerLayer->Layer)
        return;
    if (AskConfirmation(QStringLiteral("Удалить данные о смежнике: \"") + ItemText(line, ColName) +
                            QStringLiteral(" (") + ItemText(line, ColLetters) +
                            QStringLiteral(")\"?\rВосстановлению данные не подлежат."),
                        mbOKCancel) != mrOk)
        return;
    const engine::Features rows = ownerRows(ItemText(line, ColId));
    if (rows.IsEmpty())
        return;
    try {
        TViewUpdate update(FMapWindow);
        for (const engine::Feature& row : rows) {
            // The layer goes first, so a row whose deletion throws is still in FFeatures. If the
            // second of three rows fails, two remain there and the kept line can be deleted again.
            FAdjoinerLayer->Layer->DeleteFeature(row);
            FFeatures.Remove(row);
        }
        if (FMapWindow)
            FMapWindow->SendToMain(WM_FEATURES_DELETED, static_cast<qintptr>(MessageParam(FAdjoinerLayer)));
    } catch (const std::exception& e) {
        ShowError(DeleteCaption, Reason(e));
        return;
    }
    Items->removeRow(line);
}

void TFormAdjoinView::BDeleteAllClick()
{
    if (Items->rowCount() == 0 || !FAdjoinerLayer || !FAdjoinerLayer->Layer)
        return;
    if (AskConfirmation(
            QStringLiteral("Удалить данные о всех смежниках?\rВосстановлению данные не подлежат."),
            mbOKCancel) != mrOk)
        return;
    if (!FFeatures.IsEmpty()) {
        try {
            TViewUpdate update(FMapWindow);
            for (const engine::Feature& row : FFeatures)
                FAdjoinerLayer->Layer->DeleteFeature(row);
            // The loop walks FFeatures itself, so the collection is emptied only after it has
            // ended.
            FFeatures.RemoveAll();
            if (FMapWindow)
                FMapWindow->SendToMain(WM_FEATURES_DELETED,
                                       static_cast<qintptr>(MessageParam(FAdjoinerLayer)));
        } catch (const std::exception& e) {
            ShowError(DeleteCaption, Reason(e));
            return;
        }
    }
    Items->removeRows(0, Items->rowCount());
}

void TFormAdjoinView::SortBy(int Column)
{
    // The comparison below indexes each line by Column, so a number outside the model must be
    // turned away before it is used or remembered.
    if (Column < 0 || Column >= ColumnCount)
        return;
    AdjoinViewSortColumn = Column;
    platform::WaitCursor wait;
    QList<QList<QStandardItem*>> lines;
    // takeRow passes ownership of the items to this list, so each line taken has to be appended
    // again below.
    while (Items->rowCount() > 0)
        lines << Items->takeRow(0);
    // Stable, so lines with equal texts keep their earlier order: sorting by name and then by
    // letters leaves the names ordered within equal letters. The order is ascending on every
    // click, and the blank key column changes nothing.
    std::stable_sort(lines.begin(), lines.end(), [Column](const auto& A, const auto& B) {
        return AdjoinViewTextLess(A.at(Column)->text(), B.at(Column)->text());
    });
    for (const auto& line : lines)
        Items->appendRow(line);
}
