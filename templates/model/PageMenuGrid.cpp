/*
 * Lays out actions as tool buttons in a grid that a menu carries as the widget of a single action.
 * The position in the item list determines everything: cell, button and arrow-key target are all
 * computed from it, so items are only appended. The grid filters its buttons' key presses to move
 * the focus itself.
 */
#include "templates/model/PageMenuGrid.h"

#include <QAction>
#include <QGridLayout>
#include <QKeyEvent>
#include <QMenu>
#include <QToolButton>
#include <QWidgetAction>

TPageMenuGrid::TPageMenuGrid(QWidget* Parent) : QWidget(Parent), Layout_(new QGridLayout(this))
{
    setObjectName(QStringLiteral("PageMenuGrid"));
    Layout_->setContentsMargins(2, 2, 2, 2);
    Layout_->setSpacing(0);
}

void TPageMenuGrid::AddItem(QAction* Item)
{
    const int at = int(Items_.size());
    Items_ << Item;
    auto* button = new QToolButton(this);
    button->setDefaultAction(Item);
    button->setAutoRaise(true);
    button->setToolButtonStyle(Qt::ToolButtonTextOnly);
    button->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    button->setFocusPolicy(Qt::StrongFocus);
    button->installEventFilter(this);
    // Row first, then column: the item at index 14 goes to row 2, column 1.
    Layout_->addWidget(button, at % ColumnItems, at / ColumnItems);
}

QPoint TPageMenuGrid::CellOf(const QAction* Item) const
{
    const qsizetype at = Items_.indexOf(Item);
    if (at < 0)
        return {-1, -1};
    return {int(at / ColumnItems), int(at % ColumnItems)};
}

QWidget* TPageMenuGrid::ButtonOf(const QAction* Item) const
{
    const QPoint cell = CellOf(Item);
    // A cell has the column in x and the row in y, while the layout asks for the row first.
    QLayoutItem* item = cell.x() < 0 ? nullptr : Layout_->itemAtPosition(cell.y(), cell.x());
    return item ? item->widget() : nullptr;
}

bool TPageMenuGrid::eventFilter(QObject* Watched, QEvent* Event)
{
    if (Event->type() != QEvent::KeyPress)
        return QWidget::eventFilter(Watched, Event);
    qsizetype at = -1;
    for (qsizetype i = 0; i < Items_.size() && at < 0; ++i)
        if (ButtonOf(Items_[i]) == Watched)
            at = i;
    // False passes the key on to the button, as for the keys not handled below; Space clicks that
    // way.
    if (at < 0)
        return false;
    switch (static_cast<QKeyEvent*>(Event)->key()) {
    case Qt::Key_Down:
        return moveFocus(at, 1);
    case Qt::Key_Up:
        return moveFocus(at, -1);
    case Qt::Key_Right:
        return moveFocus(at, ColumnItems);
    case Qt::Key_Left:
        return moveFocus(at, -ColumnItems);
    case Qt::Key_Return:
    case Qt::Key_Enter:
        Items_[at]->trigger();
        return true;
    default:
        return false;
    }
}

bool TPageMenuGrid::moveFocus(qsizetype At, qsizetype Step)
{
    // Down from index 11 goes to 12, the top of the next column. Past either end the focus stays,
    // yet the key is consumed, so the button does not move it.
    const qsizetype next = At + Step;
    if (next >= 0 && next < Items_.size())
        ButtonOf(Items_[next])->setFocus();
    return true;
}

TPageMenuGrid* ResetPageMenuGrid(QMenu* Menu)
{
    // Deletes the earlier holder action and its grid, so pointers from a previous call are dead.
    Menu->clear();
    auto* grid = new TPageMenuGrid(Menu);
    auto* holder = new QWidgetAction(Menu);
    holder->setDefaultWidget(grid);
    Menu->addAction(holder);
    return grid;
}

TPageMenuGrid* PageMenuGridOf(const QMenu* Menu)
{
    // The grid class has no Q_OBJECT, so dynamic_cast finds it where qobject_cast could not.
    for (QAction* a : Menu->actions())
        if (auto* holder = dynamic_cast<QWidgetAction*>(a))
            if (auto* grid = dynamic_cast<TPageMenuGrid*>(holder->defaultWidget()))
                return grid;
    return nullptr;
}
