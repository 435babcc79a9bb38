// Menus laid out in columns. Qt menus have no column break: the items sit as buttons in a grid
// that the menu holds, a new column starting at each break.
#pragma once

#include <QList>
#include <QString>

class QAction;
class QMenu;
class QWidget;

// Appends Items to Menu as a grid named GridName (the grid takes the actions over); a new column
// starts at each index in Breaks. Choosing an item closes Menu and the menus it hangs from before
// the item's own handlers run, so connect those after this call.
QWidget* AddMenuColumns(QMenu* Menu, const QString& GridName, const QList<QAction*>& Items,
                        const QList<int>& Breaks);
// The breaks of columns of ColumnSize among the first Count items: ColumnSize, 2 x ColumnSize, ...
QList<int> ColumnBreaks(int Count, int ColumnSize);
