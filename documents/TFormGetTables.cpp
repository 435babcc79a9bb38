/*
 * Shows a list of table names for picking and keeps the OK button in step with the selection.
 * Selection changes, the constructor and showEvent all go through UpdateControls, and
 * SelectedNames reads the result straight from the list.
 */
#include "documents/TFormGetTables.h"

#include "core/gui/DialogControls.h"

#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QVBoxLayout>

TFormGetTables::TFormGetTables(QWidget* Parent) : QDialog(Parent)
{
    setObjectName(QStringLiteral("TFormGetTables"));
    setWindowTitle(QStringLiteral("Выбрать таблицы"));
    resize(342, 218);
    // The minimum is wider than the size set above, so Qt widens the dialog from 342 to at least
    // 350; the height of 218 already exceeds 175.
    setMinimumSize(350, 175);
    auto* layout = new QVBoxLayout(this);
    Label1 = new QLabel(QStringLiteral("Слои"), this);
    Label1->setObjectName(QStringLiteral("Label1"));
    ListBoxFiles = new QListWidget(this);
    ListBoxFiles->setObjectName(QStringLiteral("ListBoxFiles"));
    ListBoxFiles->setSelectionMode(QAbstractItemView::ExtendedSelection);
    layout->addWidget(Label1);
    layout->addWidget(ListBoxFiles, 1);
    layout->addLayout(okCancelRow(this, QStringLiteral("Выбрать"), BOk, BCancel));
    connect(ListBoxFiles, &QListWidget::itemSelectionChanged, this, [this] { UpdateControls(); });
    // A double click goes through the button, so it takes the same path as pressing OK and does
    // nothing while OK is disabled.
    connect(ListBoxFiles, &QListWidget::itemDoubleClicked, this, [this] {
        if (BOk->isEnabled())
            BOk->click();
    });
    connect(BOk, &QPushButton::clicked, this, &QDialog::accept);
    connect(BCancel, &QPushButton::clicked, this, &QDialog::reject);
    UpdateControls();
}

void TFormGetTables::showEvent(QShowEvent* Event)
{
    // Brings the button up to date with whatever the caller put into or selected in the list after
    // construction.
    UpdateControls();
    QDialog::showEvent(Event);
}

void TFormGetTables::UpdateControls()
{
    BOk->setEnabled(!ListBoxFiles->selectedItems().isEmpty());
}

void TFormGetTables::SetMultiSelect(bool On)
{
    ListBoxFiles->setSelectionMode(On ? QAbstractItemView::ExtendedSelection
                                      : QAbstractItemView::SingleSelection);
}

QStringList TFormGetTables::SelectedNames() const
{
    QStringList names;
    // Walks the rows from the top, so names come in list order and not in the order of clicking:
    // picking the third row and then the first returns the first, then the third.
    for (int i = 0; i < ListBoxFiles->count(); ++i)
        if (ListBoxFiles->item(i)->isSelected())
            names << ListBoxFiles->item(i)->text();
    return names;
}
