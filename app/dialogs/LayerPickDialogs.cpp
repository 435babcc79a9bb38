/*
 * Implements one configurable pick list and the thin subclasses that only choose its captions, OK
 * rule, double-click place and button layout. PickLayers fills the list of such a dialog, runs it
 * through PickLayersExec and turns the selected rows into indices. While it is open, selection
 * changes lead to UpdateOkState, and an accepted double click presses BOk, so it ends the dialog
 * on the same path as the button. The list stays readable after closing because the caller owns
 * the dialog.
 */
#include "app/dialogs/LayerPickDialogs.h"

#include "core/base/Messages.h"
#include "core/gui/DialogControls.h"

#include <QBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QMouseEvent>
#include <QPushButton>

std::function<int(TFormLayerPick&)> PickLayersExec = [](TFormLayerPick& Dialog) { return Dialog.exec(); };

TFormLayerPick::TFormLayerPick(const QString& Caption, const QString& OkCaption, TOkRule OkRule,
                               TDblClickOn DblClickOn, bool ButtonsTopRight, QWidget* Parent)
    : QDialog(Parent), OkRule_(OkRule), DblClickOn_(DblClickOn)
{
    // A fixed frame with only the system menu; QDialog centres itself on its parent.
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                   Qt::WindowCloseButtonHint | Qt::MSWindowsFixedSizeDialogHint);
    setWindowTitle(Caption);

    Label1 = new QLabel(QStringLiteral("Слои"), this);
    Label1->setObjectName(QStringLiteral("Label1"));
    ListBoxFiles = new QListWidget(this);
    ListBoxFiles->setObjectName(QStringLiteral("ListBoxFiles"));
    ListBoxFiles->setSelectionMode(QAbstractItemView::ExtendedSelection);
    ListBoxFiles->setMinimumSize(300, 240);
    Label1->setBuddy(ListBoxFiles);
    auto* layout = new QVBoxLayout(this);
    // The dialog is held at its layout's size hint, so the list's minimum size above largely
    // decides how big the window is.
    layout->setSizeConstraint(QLayout::SetFixedSize);
    layout->addWidget(Label1);
    if (ButtonsTopRight) {
        // Either branch must set BOk and BCancel before the connections and the UpdateOkState call
        // below, which use both the pointers and the list.
        okCancelButtons(this, OkCaption, BOk, BCancel);
        auto* row = new QHBoxLayout;
        row->addWidget(ListBoxFiles, 1);
        auto* buttons = new QVBoxLayout;
        buttons->addWidget(BOk);
        buttons->addWidget(BCancel);
        buttons->addStretch(1);
        row->addLayout(buttons);
        layout->addLayout(row);
    } else {
        layout->addWidget(ListBoxFiles, 1);
        layout->addLayout(okCancelRow(this, OkCaption, BOk, BCancel));
    }

    connect(BOk, &QPushButton::clicked, this, &TFormLayerPick::BOkClick);
    connect(BCancel, &QPushButton::clicked, this, &TFormLayerPick::BCancelClick);
    // Any change of the selection (mouse or keyboard) keeps OK in step with it.
    connect(ListBoxFiles, &QListWidget::itemSelectionChanged, this, &TFormLayerPick::UpdateOkState);
    // In single selection mode the OK rule looks at the current row, not at the selected items, so
    // this signal is needed as well.
    connect(ListBoxFiles, &QListWidget::currentRowChanged, this, &TFormLayerPick::UpdateOkState);
    // Mouse events of an item view arrive at its viewport; a filter on the list widget itself
    // would not see the double clicks.
    ListBoxFiles->viewport()->installEventFilter(this);
    UpdateOkState();
}

// Under TOkRule::Always the button simply stays enabled. Otherwise the test depends on the list's
// selection mode, which is read afresh on each call because ListBoxFiles is public and its mode
// can be changed after construction.
void TFormLayerPick::UpdateOkState()
{
    bool enabled = true;
    if (OkRule_ == TOkRule::AnySelected) {
        if (ListBoxFiles->selectionMode() == QAbstractItemView::SingleSelection ||
            ListBoxFiles->selectionMode() == QAbstractItemView::NoSelection)
            enabled = ListBoxFiles->currentRow() >= 0;
        else
            enabled = !ListBoxFiles->selectedItems().isEmpty();
    }
    BOk->setEnabled(enabled);
}

void TFormLayerPick::BOkClick()
{
    done(mrYes);
}

void TFormLayerPick::BCancelClick()
{
    done(mrCancel);
}

void TFormLayerPick::reject()
{
    // Escape and the close box answer as the cancel button does.
    done(mrCancel);
}

// Goes through click() rather than done(), so the clicked signal fires and BOkClick sets the
// result just as for a real press.
void TFormLayerPick::ListBoxFilesDblClick()
{
    if (DblClickOn_ == TDblClickOn::List && BOk->isEnabled())
        BOk->click();
}

void TFormLayerPick::FormDblClick()
{
    if (DblClickOn_ == TDblClickOn::Form && BOk->isEnabled())
        BOk->click();
}

void TFormLayerPick::showEvent(QShowEvent* Event)
{
    // The list may have been refilled or reselected since construction, so the button is brought
    // in step before the window appears.
    UpdateOkState();
    QDialog::showEvent(Event);
}

void TFormLayerPick::mouseDoubleClickEvent(QMouseEvent* Event)
{
    // Only the dialog's own free area counts, not the label whose clicks pass through to it.
    if (Event->button() == Qt::LeftButton && !childAt(Event->position().toPoint()))
        FormDblClick();
    QDialog::mouseDoubleClickEvent(Event);
}

// Only watches the double click: the event is still passed on, so the list does its own handling
// too.
bool TFormLayerPick::eventFilter(QObject* Watched, QEvent* Event)
{
    if (Watched == ListBoxFiles->viewport() && Event->type() == QEvent::MouseButtonDblClick &&
        static_cast<QMouseEvent*>(Event)->button() == Qt::LeftButton)
        ListBoxFilesDblClick();
    return QDialog::eventFilter(Watched, Event);
}

// With TOkRule::Always, PickLayers can return true with Picked empty, so a caller has to handle an
// accepted choice of no layers.
TFormSelectMap::TFormSelectMap(QWidget* Parent)
    : TFormLayerPick(QStringLiteral("Показать картой"), QStringLiteral("В карту"), TOkRule::Always,
                     TDblClickOn::List, false, Parent)
{
    setObjectName(QStringLiteral("FormSelectMap"));
}

TFormSelectTable::TFormSelectTable(QWidget* Parent)
    : TFormLayerPick(QStringLiteral("Показать списком"), QStringLiteral("В список"), TOkRule::AnySelected,
                     TDblClickOn::List, false, Parent)
{
    setObjectName(QStringLiteral("FormSelectTable"));
}

TFormAddToMap::TFormAddToMap(QWidget* Parent)
    : TFormLayerPick(QStringLiteral("Добавить к карте"), QStringLiteral("К карту"), TOkRule::AnySelected,
                     TDblClickOn::List, true, Parent)
{
    setObjectName(QStringLiteral("FormAddToMap"));
}

TFormSaveTable::TFormSaveTable(QWidget* Parent)
    : TFormLayerPick(QStringLiteral("Сохранить таблицу"), QStringLiteral("Сохранить"), TOkRule::AnySelected,
                     TDblClickOn::Form, false, Parent)
{
    setObjectName(QStringLiteral("FormSaveTable"));
}

TFormRevertTable::TFormRevertTable(QWidget* Parent)
    : TFormLayerPick(QStringLiteral("Восстановить таблицу"), QStringLiteral("Восстановить"),
                     TOkRule::AnySelected, TDblClickOn::List, false, Parent)
{
    setObjectName(QStringLiteral("FormRevertTable"));
}

TFormCloseTable::TFormCloseTable(QWidget* Parent)
    : TFormLayerPick(QStringLiteral("Закрыть таблицу"), QStringLiteral("Закрыть"), TOkRule::AnySelected,
                     TDblClickOn::List, false, Parent)
{
    setObjectName(QStringLiteral("FormCloseTable"));
}

bool PickLayers(TFormLayerPick& Dialog, const QStringList& Names, bool SelectAll, QList<int>& Picked)
{
    // Emptied before anything else, so a cancelled call cannot leave indices from an earlier one.
    Picked.clear();
    Dialog.ListBoxFiles->clear();
    Dialog.ListBoxFiles->addItems(Names);
    if (SelectAll)
        Dialog.ListBoxFiles->selectAll();
    // A replaced PickLayersExec may click BOk without showing the dialog, in which case showEvent
    // does not run; the button must already match the new list here.
    Dialog.UpdateOkState();
    const int result = PickLayersExec ? PickLayersExec(Dialog) : Dialog.exec();
    // The dialog answers mrYes or mrCancel; mrNone means it went away without an answer.
    if (result == mrCancel || result == mrNone)
        return false;
    // Walking the rows gives ascending indices whatever the order of clicking: choosing the third
    // name and then the first yields 0, 2.
    for (int i = 0; i < Dialog.ListBoxFiles->count(); ++i)
        if (Dialog.ListBoxFiles->item(i)->isSelected())
            Picked.append(i);
    return true;
}
