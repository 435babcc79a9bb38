/*
 * Builds the IN4 export dialog in code, loads a TIn4ExportChoice into its controls and reads one
 * back. SetChoice fills the controls and the rows of Model_, the user edits the source column
 * through FieldDelegate, and Choice collects everything again row by row. BFilePathClick only
 * changes the path field. BOkClick checks the folder before accepting, while Choice checks
 * nothing, so its result is meant to be read after acceptance.
 */
#include "exchange/in4/TFormCadExportIN4.h"

#include "core/base/Files.h"
#include "core/base/Messages.h"
#include "core/gui/DialogControls.h"
#include "engine/view/EngineDialog.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFileDialog>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QStandardItemModel>
#include <QStyledItemDelegate>
#include <QTableView>
#include <QVBoxLayout>

namespace {

// Column positions in Model_. SetChoice appends its items in this order, and the header labels
// follow it too, so a change here must be made in those places as well.
enum Column { ColumnKey = 0, ColumnTitle = 1, ColumnSource = 2 };

// The third column: an editable combo box whose list is the layer's field names.
class FieldDelegate : public QStyledItemDelegate {
public:
    FieldDelegate(const QStringList& Fields, QObject* Parent) : QStyledItemDelegate(Parent), Fields_(Fields)
    {
    }

    // The combo box is editable because a source may be a fixed text as well as a field name.
    QWidget* createEditor(QWidget* Parent, const QStyleOptionViewItem&, const QModelIndex&) const override
    {
        auto* combo = Named(new QComboBox(Parent), "ComboBoxField");
        combo->setEditable(true);
        combo->addItems(Fields_);
        return combo;
    }
    void setEditorData(QWidget* Editor, const QModelIndex& Index) const override
    {
        // The cast holds because createEditor makes nothing but combo boxes. On an editable combo
        // setCurrentText writes the edit line, so a fixed text that is not in the list is shown
        // unchanged.
        auto* combo = static_cast<QComboBox*>(Editor);
        combo->setCurrentText(Index.data(Qt::EditRole).toString());
    }
    void setModelData(QWidget* Editor, QAbstractItemModel* Model, const QModelIndex& Index) const override
    {
        // The text is stored, not the list index, so a picked field and a typed text reach the
        // model in the same form.
        Model->setData(Index, static_cast<QComboBox*>(Editor)->currentText(), Qt::EditRole);
    }

private:
    QStringList Fields_;
};

// A cell for the ID and title columns. The table opens editors on every trigger, so without the
// cleared flag a click on these cells would start editing them.
QStandardItem* fixedItem(const QString& Text)
{
    auto* item = new QStandardItem(Text);
    item->setEditable(false);
    return item;
}

QString withoutTrailingSeparators(QString Path)
{
    // The size test keeps a lone "/" from becoming an empty path. For example "/data//" loses two
    // characters and gives "/data".
    while (Path.size() > 1 && (Path.endsWith(QLatin1Char('\\')) || Path.endsWith(QLatin1Char('/'))))
        Path.chop(1);
    return Path;
}

} // namespace

TFormCadExportIN4::TFormCadExportIN4(const QStringList& Fields, QWidget* Parent) : QDialog(Parent)
{
    setObjectName(QStringLiteral("FormCadExportIN4"));
    setWindowTitle(QStringLiteral("Экспорт IN4"));
    auto* layout = new QVBoxLayout(this);

    auto* path = new QHBoxLayout;
    EditFilePath = lineEdit(this, "EditFilePath");
    EditFilePath->setMaxLength(100);
    BFilePath = Named(new QPushButton(QStringLiteral("...")), "BFilePath");
    path->addWidget(new QLabel(QStringLiteral("Путь:")));
    path->addWidget(EditFilePath, 1);
    path->addWidget(BFilePath);
    layout->addLayout(path);

    RadioButton1 =
        Named(new QRadioButton(QStringLiteral("Полный (из кадастрового каталога)")), "RadioButton1");
    // The user can neither see nor pick this button, but it still carries a value: SetChoice
    // checks it for Mode 0 and Choice reads that back.
    RadioButton1->setEnabled(false);
    RadioButton1->setVisible(false);
    RadioButton2 = Named(new QRadioButton(QStringLiteral("Кратко (только координаты)")), "RadioButton2");
    RadioButton2->setChecked(true);
    layout->addWidget(RadioButton1);
    layout->addWidget(RadioButton2);
    CheckBoxOpenFileInNotepad = checkBox(this, "CheckBoxOpenFileInNotepad", "Открыть файлы после создания");
    layout->addWidget(CheckBoxOpenFileInNotepad);
    ComboBoxFileNameAs = listBox(this, "ComboBoxFileNameAs");
    ComboBoxFileNameAs->addItems({QStringLiteral("Кадастровый номер"), QStringLiteral("Землевладелец"),
                                  QStringLiteral("Адрес участка")});
    layout->addWidget(ComboBoxFileNameAs);

    Model_ = new QStandardItemModel(0, 3, this);
    Model_->setHorizontalHeaderLabels(
        {QStringLiteral("ID"), QStringLiteral("Title"), QStringLiteral("Field")});
    GridDescriptors = new QTableView;
    GridDescriptors->setObjectName(QStringLiteral("GridDescriptors"));
    GridDescriptors->setModel(Model_);
    // A view does not take ownership of its delegate, so the table is made its parent and deletes
    // it.
    GridDescriptors->setItemDelegateForColumn(ColumnSource, new FieldDelegate(Fields, GridDescriptors));
    GridDescriptors->setColumnWidth(ColumnKey, 30);
    GridDescriptors->setColumnWidth(ColumnTitle, 105);
    GridDescriptors->setColumnWidth(ColumnSource, 150);
    GridDescriptors->verticalHeader()->setDefaultSectionSize(20);
    GridDescriptors->verticalHeader()->setVisible(false);
    GridDescriptors->setEditTriggers(QAbstractItemView::AllEditTriggers);
    // The three column widths set above plus 24, 309 in all. A changed column width has to be
    // changed here too.
    GridDescriptors->setMinimumWidth(30 + 105 + 150 + 24);
    layout->addWidget(GridDescriptors);

    layout->addLayout(okCancelRow(this, QStringLiteral("Сохранить"), BOk, BCancel));

    connect(BFilePath, &QPushButton::clicked, this, [this] { BFilePathClick(); });
    connect(BOk, &QPushButton::clicked, this, [this] { BOkClick(); });
    connect(BCancel, &QPushButton::clicked, this, [this] { reject(); });
}

void TFormCadExportIN4::SetChoice(const TIn4ExportChoice& Choice)
{
    EditFilePath->setText(Choice.Options.Folder);
    // Every mode but 0 selects RadioButton2. The buttons share a parent and so exclude each other:
    // Qt ignores unchecking the one that is on and turns it off when the other is checked, so the
    // two calls together settle either state.
    RadioButton1->setChecked(Choice.Options.Mode == 0);
    RadioButton2->setChecked(Choice.Options.Mode != 0);
    CheckBoxOpenFileInNotepad->setChecked(Choice.Options.OpenFiles);
    // The enum value serves as the list position, here and on the way back in Choice. The items
    // added in the constructor must therefore stay in the order of TIn4FileNameSource.
    ComboBoxFileNameAs->setCurrentIndex(static_cast<int>(Choice.Options.FileNameAs));
    // Drops the old rows but keeps the header labels, so a second call replaces the table and does
    // not add to it.
    Model_->setRowCount(0);
    for (const TIn4Descriptor& d : Choice.Descriptors)
        Model_->appendRow({fixedItem(d.Key), fixedItem(d.Title), new QStandardItem(d.Source)});
}

TIn4ExportChoice TFormCadExportIN4::Choice() const
{
    TIn4ExportChoice c;
    // Trimming comes first, since a trailing space would hide the separator behind it: "/out/ "
    // becomes "/out/" and then "/out".
    c.Options.Folder = withoutTrailingSeparators(EditFilePath->text().trimmed());
    c.Options.Mode = RadioButton1->isChecked() ? 0 : 1;
    c.Options.OpenFiles = CheckBoxOpenFileInNotepad->isChecked();
    // The current index is -1 when nothing is selected; that counts as the first entry.
    c.Options.FileNameAs = static_cast<TIn4FileNameSource>(qMax(0, ComboBoxFileNameAs->currentIndex()));
    // The items are used without a null test. This relies on SetChoice, which adds the rows and
    // gives each of them all three items.
    for (int r = 0; r < Model_->rowCount(); ++r)
        c.Descriptors << TIn4Descriptor{Model_->item(r, ColumnKey)->text(),
                                        Model_->item(r, ColumnTitle)->text(),
                                        Model_->item(r, ColumnSource)->text()};
    return c;
}

void TFormCadExportIN4::SetSource(int Row, const QString& Source)
{
    // The model answers null for a row it does not have, so such a call changes nothing.
    if (QStandardItem* item = Model_->item(Row, ColumnSource))
        item->setText(Source);
}

void TFormCadExportIN4::BFilePathClick()
{
    QFileDialog dialog(this, QStringLiteral("Выберите директорию"));
    dialog.setObjectName(QStringLiteral("SelectDirectoryDialog"));
    dialog.setOption(QFileDialog::DontUseNativeDialog);
    dialog.setOption(QFileDialog::ShowDirsOnly);
    dialog.setFileMode(QFileDialog::Directory);
    const QString start = EditFilePath->text().trimmed();
    // A path that is empty or does not exist is not passed on, and the dialog then opens in its
    // default folder.
    if (!start.isEmpty() && DirectoryExistsQuiet(start))
        dialog.setDirectory(start);
    // Cancelling leaves the typed path as it was.
    if (engine::RunDialog(dialog) != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return;
    EditFilePath->setText(withoutTrailingSeparators(dialog.selectedFiles().first()));
}

void TFormCadExportIN4::BOkClick()
{
    const QString folder = EditFilePath->text().trimmed();
    // Null means the folder is accepted. Otherwise it points to the message, and the dialog stays
    // open with the focus in the path field.
    const char* refusal = nullptr;
    if (folder.isEmpty())
        refusal = "Путь не указан.";
    else if (!DirectoryExistsQuiet(folder))
        refusal = "Путь не существует.";
    if (refusal) {
        EditFilePath->setFocus();
        ShowBalloonHint(QStringLiteral("Предупреждение"), QString::fromUtf8(refusal), 2, EditFilePath);
        return;
    }
    accept();
}
