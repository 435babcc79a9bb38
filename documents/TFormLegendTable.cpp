/*
 * Lets the user pick tables and a caption field from two lists and keeps the OK button in step
 * with the table list. Each change of the table selection runs ListBoxFilesClick, which first
 * updates the button and then tries to select a fitting field. The lists start empty, so the
 * caller fills them before the dialog is run and reads the selection afterwards.
 */
#include "documents/TFormLegendTable.h"

#include "core/gui/DialogControls.h"

#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QVBoxLayout>

TFormLegendTable::TFormLegendTable(QWidget* Parent) : QDialog(Parent)
{
    setObjectName(QStringLiteral("FormLegendTable"));
    setWindowTitle(QStringLiteral("Выбрать таблицы"));
    auto* box = new QVBoxLayout(this);
    box->addWidget(new QLabel(
        QStringLiteral("Укажите таблицы, объекты которых будут использованы в создании легенды:"), this));
    ListBoxFiles = new QListWidget(this);
    ListBoxFiles->setObjectName(QStringLiteral("ListBoxFiles"));
    ListBoxFiles->setSelectionMode(QAbstractItemView::ExtendedSelection);
    box->addWidget(ListBoxFiles);
    box->addWidget(
        new QLabel(QStringLiteral("Укажите поля, из которого автоматически загрузятся подписи:"), this));
    ListBoxFields = new QListWidget(this);
    ListBoxFields->setObjectName(QStringLiteral("ListBoxFields"));
    ListBoxFields->setSelectionMode(QAbstractItemView::SingleSelection);
    box->addWidget(ListBoxFields);
    box->addLayout(okCancelRow(this, QStringLiteral("Создать"), BOk, BCancel));
    connect(ListBoxFiles, &QListWidget::itemSelectionChanged, this, &TFormLegendTable::ListBoxFilesClick);
    // A double click takes the same path as the button, so it cannot accept the dialog while BOk
    // is disabled.
    connect(ListBoxFiles, &QListWidget::itemDoubleClicked, this, [this] {
        if (BOk->isEnabled())
            BOk->click();
    });
    connect(BOk, &QPushButton::clicked, this, &QDialog::accept);
    connect(BCancel, &QPushButton::clicked, this, &QDialog::reject);
}

void TFormLegendTable::showEvent(QShowEvent* Event)
{
    // The constructor does not set the button's state, so it is worked out here from whatever is
    // selected when the dialog appears.
    UpdateOkButton();
    QDialog::showEvent(Event);
}

void TFormLegendTable::UpdateOkButton()
{
    BOk->setEnabled(!ListBoxFiles->selectedItems().isEmpty());
}

void TFormLegendTable::ListBoxFilesClick()
{
    UpdateOkButton();
    PreselectLabelField();
}

void TFormLegendTable::PreselectLabelField()
{
    // Several tables can be selected at once, but the current item alone decides the field.
    const QListWidgetItem* item = ListBoxFiles->currentItem();
    if (!item)
        return;
    static const struct {
        const char* Prefix;
        const char* Field;
    } known[] = {{"грунти", "Shifr"}, {"лок", "LocFaktor"}, {"функціональне", "Funk"}};
    for (const auto& k : known) {
        // The comparison is case-sensitive and the first matching prefix ends the search: a table
        // named "лок1" leads to the field "LocFaktor".
        if (!item->text().startsWith(QString::fromUtf8(k.Prefix)))
            continue;
        const auto found = ListBoxFields->findItems(QString::fromLatin1(k.Field), Qt::MatchExactly);
        // When the list has no such field, the user's present field selection is left alone.
        if (found.isEmpty())
            return;
        ListBoxFields->clearSelection();
        found.first()->setSelected(true);
        ListBoxFields->setCurrentItem(found.first());
        return;
    }
}
