/*
 * Lets the user pick one name from a list and returns it through Chosen. The list's selection is
 * the only state: UpdateButtons derives the OK button from it, and both ways of accepting, button
 * and double click, depend on that button being enabled.
 */
#include "app/dialogs/TFormSelectionTable.h"

#include "core/gui/DialogControls.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QVBoxLayout>

TFormSelectionTable::TFormSelectionTable(const QStringList& Layers, const QString& Current, QWidget* Parent)
    : QDialog(Parent)
{
    setObjectName(QStringLiteral("TFormSelectionTable"));
    setWindowTitle(QStringLiteral("Выбрать таблицу"));
    auto* text = new QLabel(QStringLiteral("Вы выделили объекты на нескольких слоях. Укажите таблицу, на "
                                           "основании которой будет создана временная:"),
                            this);
    text->setWordWrap(true);
    ListBoxFiles = new QListWidget(this);
    ListBoxFiles->setObjectName(QStringLiteral("ListBoxFiles"));
    ListBoxFiles->addItems(Layers);
    auto* buttons = okCancelRow(this, QStringLiteral("Выбрать"), BOk, BCancel);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(text);
    layout->addWidget(ListBoxFiles);
    layout->addLayout(buttons);
    setFixedSize(360, 280);

    // MatchFixedString compares the whole text without regard to case, so "roads" finds "Roads"
    // but not "Roads2". With several matches the first is taken.
    const QList<QListWidgetItem*> current = ListBoxFiles->findItems(Current, Qt::MatchFixedString);
    if (!current.isEmpty())
        ListBoxFiles->setCurrentItem(current.first());
    connect(ListBoxFiles, &QListWidget::itemClicked, this, &TFormSelectionTable::UpdateButtons);
    connect(ListBoxFiles, &QListWidget::itemSelectionChanged, this, &TFormSelectionTable::UpdateButtons);
    connect(ListBoxFiles, &QListWidget::itemDoubleClicked, this, [this]() {
        // The button is brought up to date first, because its enabled state decides whether the
        // double click may accept.
        UpdateButtons();
        if (BOk->isEnabled())
            accept();
    });
    connect(BOk, &QPushButton::clicked, this, &QDialog::accept);
    connect(BCancel, &QPushButton::clicked, this, &QDialog::reject);
    // The initial selection was made before the signals were connected, so the button's first
    // state has to be set by hand.
    UpdateButtons();
}

QString TFormSelectionTable::Chosen() const
{
    const QList<QListWidgetItem*> chosen = ListBoxFiles->selectedItems();
    return chosen.isEmpty() ? QString() : chosen.first()->text();
}

void TFormSelectionTable::UpdateButtons()
{
    BOk->setEnabled(!ListBoxFiles->selectedItems().isEmpty());
}
