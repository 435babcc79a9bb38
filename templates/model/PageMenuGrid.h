// The page menu's items laid out in columns of twelve (items 13 and 25 start a new column). Qt's
// menus break into columns only when the screen is too short for them, so the menu holds one widget
// that lays the items out itself, a button per item, column after column.
//
// Decisions:
// - The items stay QActions (tag in data(), caption, tick): a button shows its item and a click
//   triggers it, so that callers handle an item of the grid as they would a menu item.
// - A click closes the menu before the item's handler runs, which may ask for a page number.
// - The arrow keys move between the buttons by rows and columns; Enter and Space click.
#pragma once

#include <QList>
#include <QWidget>

class QAction;
class QGridLayout;
class QMenu;

class TPageMenuGrid : public QWidget {
public:
    static constexpr int ColumnItems = 12;

    explicit TPageMenuGrid(QWidget* Parent = nullptr);

    // Appends Item as the next button, in a new column after every twelve.
    void AddItem(QAction* Item);
    QList<QAction*> Items() const { return Items_; }
    // The column and row (from 0) of an item's button; (-1, -1) for an item not in the grid.
    QPoint CellOf(const QAction* Item) const;
    // The button showing an item.
    QWidget* ButtonOf(const QAction* Item) const;

protected:
    // The arrow keys and Enter on the buttons (a button would move the focus along the tab chain).
    bool eventFilter(QObject* Watched, QEvent* Event) override;

private:
    // Moves the focus from the button of item At by Step items; false when At is no item.
    bool moveFocus(qsizetype At, qsizetype Step);

    QGridLayout* Layout_;
    QList<QAction*> Items_;
};

// Clears Menu and gives it an empty grid of page items.
TPageMenuGrid* ResetPageMenuGrid(QMenu* Menu);
// The grid of a page menu; null when the menu holds none.
TPageMenuGrid* PageMenuGridOf(const QMenu* Menu);
