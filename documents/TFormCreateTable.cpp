/*
 * Lets the user choose between a fresh table and one modelled on a listed table. The dialog only
 * collects the choice: the caller fills the list and reads the radio buttons and selection after
 * acceptance. Changes of the buttons or the selection all lead to UpdateControls, which works out
 * the enabled states anew from the widgets, so repeated calls do no harm.
 */
#include "documents/TFormCreateTable.h"

#include "core/gui/DialogControls.h"
#include "app/dialogs/TFormProgramSettings.h"

#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

TFormCreateTable::TFormCreateTable(QWidget* Parent) : QDialog(Parent)
{
    setObjectName(QStringLiteral("TFormCreateTable"));
    setWindowTitle(QStringLiteral("Создать таблицу"));
    resize(342, 218);
    auto* layout = new QVBoxLayout(this);
    RadioButton1 = new QRadioButton(QStringLiteral("С полями с проекцией по умолчанию"), this);
    RadioButton1->setObjectName(QStringLiteral("RadioButton1"));
    // Checked before the signals are connected, since UpdateControls uses BOk and the list, which
    // do not exist yet at this point.
    RadioButton1->setChecked(true);
    BProj = new QPushButton(QStringLiteral("Проекция по умолчанию"), this);
    BProj->setObjectName(QStringLiteral("BProj"));
    RadioButton2 = new QRadioButton(QStringLiteral("Скопировать свойства с таблицы:"), this);
    RadioButton2->setObjectName(QStringLiteral("RadioButton2"));
    ListBoxFiles = new QListWidget(this);
    ListBoxFiles->setObjectName(QStringLiteral("ListBoxFiles"));
    ListBoxFiles->setSelectionMode(QAbstractItemView::SingleSelection);
    layout->addWidget(RadioButton1);
    layout->addWidget(BProj, 0, Qt::AlignLeft);
    layout->addWidget(RadioButton2);
    layout->addWidget(ListBoxFiles, 1);
    layout->addLayout(okCancelRow(this, QStringLiteral("Создать"), BOk, BCancel));

    connect(RadioButton1, &QRadioButton::toggled, this, [this] { UpdateControls(); });
    connect(RadioButton2, &QRadioButton::toggled, this, [this] { UpdateControls(); });
    connect(ListBoxFiles, &QListWidget::itemSelectionChanged, this, [this] { UpdateControls(); });
    connect(BOk, &QPushButton::clicked, this, [this] { BOkClick(); });
    connect(BCancel, &QPushButton::clicked, this, &QDialog::reject);
    connect(BProj, &QPushButton::clicked, this, [this] { BProjClick(); });
    // The connections report only later changes, so the starting state has to be set by hand.
    UpdateControls();
}

void TFormCreateTable::showEvent(QShowEvent* Event)
{
    // The constructor leaves the list empty, so items or a selection may arrive before the dialog
    // is shown; the states are brought up to date here.
    UpdateControls();
    QDialog::showEvent(Event);
}

void TFormCreateTable::UpdateControls()
{
    // Disabling the list does not clear its selection, so going to RadioButton1 and back finds the
    // same table chosen and BOk enabled.
    const bool chosen = !ListBoxFiles->selectedItems().isEmpty();
    BOk->setEnabled(RadioButton1->isChecked() || (RadioButton2->isChecked() && chosen));
    ListBoxFiles->setEnabled(RadioButton2->isChecked());
}

void TFormCreateTable::BOkClick()
{
    // Repeats the rule behind BOk's enabled state, because this public method can also be called
    // without the button.
    if (RadioButton2->isChecked() && ListBoxFiles->selectedItems().isEmpty())
        return;
    accept();
}

void TFormCreateTable::BProjClick()
{
    EditProgramSettings();
}
