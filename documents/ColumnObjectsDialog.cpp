/*
 * Builds the shared frame of a dialog that makes objects from table columns and reacts to its
 * controls. The constructor makes the group box and the two table lists; placeRows then lays them
 * out around the derived dialog's rows, obtains the two buttons and connects the signals. From
 * then on a change of table or a newly picked style ends in UpdateControls, and the OK button
 * closes the dialog only when Validate agrees.
 */
#include "documents/ColumnObjectsDialog.h"

#include "core/base/Messages.h"
#include "core/gui/DialogControls.h"

#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QPushButton>
#include <QVBoxLayout>

#include <exception>

TColumnObjectsDialog::TColumnObjectsDialog(const char* Name, const QString& Title, const QStringList& Sources,
                                           const QList<QStringList>& SourceFields, const QStringList& Targets,
                                           QWidget* Parent)
    : QDialog(Parent), FFields(SourceFields)
{
    setObjectName(QString::fromLatin1(Name));
    setWindowTitle(Title);
    fixedSizeDialog(this);
    GroupBoxStyle = Named(new QGroupBox(this), "GroupBoxStyle");
    ComboBoxTables = listBox(GroupBoxStyle, "ComboBoxTables", Sources);
    ComboBoxDstTables = listBox(GroupBoxStyle, "ComboBoxDstTables", Targets);
}

void TColumnObjectsDialog::placeRows(std::initializer_list<std::pair<const char*, QWidget*>> Rows,
                                     QWidget* Extra)
{
    auto* grid = new QGridLayout(GroupBoxStyle);
    int row = 0;
    // The same row counter goes through the three calls, so Extra lands below the target table's
    // row.
    captionRows(grid, GroupBoxStyle, {{"Из таблицы:", ComboBoxTables}}, row);
    captionRows(grid, GroupBoxStyle, Rows, row);
    captionRows(grid, GroupBoxStyle, {{"В таблицу:", ComboBoxDstTables}}, row);
    if (Extra)
        grid->addWidget(Extra, row, 0, 1, 2);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(GroupBoxStyle);
    layout->addLayout(okCancelRow(this, QStringLiteral("Построить"), BOk, BCancel));
    layout->setSizeConstraint(QLayout::SetFixedSize);

    // Connected only now, so filling the lists earlier called no handler. The column lists are
    // refilled before UpdateControls, which may depend on the columns chosen in them.
    connect(ComboBoxTables, &QComboBox::currentIndexChanged, this, [this] {
        ComboBoxTablesChange();
        UpdateControls();
    });
    connect(ComboBoxDstTables, &QComboBox::currentIndexChanged, this, [this] { UpdateControls(); });
    connect(BOk, &QPushButton::clicked, this, &TColumnObjectsDialog::BOkClick);
    connect(BCancel, &QPushButton::clicked, this, &QDialog::reject);
}

QStringList TColumnObjectsDialog::sourceFields() const
{
    const int i = ComboBoxTables->currentIndex();
    // The index is -1 when nothing is chosen. With two field lists, index 1 gives the second list,
    // while -1 or 2 gives an empty one.
    return i >= 0 && i < FFields.size() ? FFields[i] : QStringList();
}

void TColumnObjectsDialog::pickStyle(const std::function<bool(engine::Style&, QWidget*)>& Pick)
{
    // Stays false when Pick throws, so a failure shows its message and leaves the controls as they
    // were.
    bool picked = false;
    try {
        picked = Pick(FStyle, this);
    } catch (const std::exception& e) {
        ShowError(QStringLiteral("Ошибка"), QString::fromUtf8(e.what()));
    }
    if (picked)
        UpdateControls();
}

void TColumnObjectsDialog::BOkClick()
{
    if (Validate())
        accept();
}
