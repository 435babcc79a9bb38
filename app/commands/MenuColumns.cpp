/*
 * Lays menu items out side by side: each action gets a text button in a grid widget, which one
 * QWidgetAction carries inside the menu. ColumnBreaks computes the indices at which AddMenuColumns
 * opens a new column.
 */
#include "app/commands/MenuColumns.h"

#include <QAction>
#include <QGridLayout>
#include <QMenu>
#include <QToolButton>
#include <QWidgetAction>

QWidget* AddMenuColumns(QMenu* Menu, const QString& GridName, const QList<QAction*>& Items,
                        const QList<int>& Breaks)
{
    auto* grid = new QWidget(Menu);
    grid->setObjectName(GridName);
    auto* layout = new QGridLayout(grid);
    layout->setContentsMargins(2, 2, 2, 2);
    layout->setSpacing(0);
    int row = 0;
    int column = 0;
    for (int i = 0; i < Items.size(); ++i) {
        // A break at index 0 is ignored, since it would leave column 0 empty. With five items and
        // a break at 3, items 3 and 4 start again at row 0 of column 1.
        if (Breaks.contains(i) && i > 0) {
            ++column;
            row = 0;
        }
        QAction* action = Items[i];
        action->setParent(grid);
        QObject::connect(action, &QAction::triggered, Menu, [Menu] {
            Menu->close();
            for (QWidget* w = Menu->parentWidget(); w; w = w->parentWidget())
                if (auto* parentMenu = qobject_cast<QMenu*>(w))
                    parentMenu->close();
        });
        auto* button = new QToolButton(grid);
        button->setDefaultAction(action);
        button->setAutoRaise(true);
        button->setToolButtonStyle(Qt::ToolButtonTextOnly);
        button->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
        button->setStyleSheet(QStringLiteral("QToolButton { text-align: left; padding: 3px 12px; }"));
        layout->addWidget(button, row++, column);
    }
    auto* holder = new QWidgetAction(Menu);
    holder->setDefaultWidget(grid);
    Menu->addAction(holder);
    return grid;
}

QList<int> ColumnBreaks(int Count, int ColumnSize)
{
    QList<int> breaks;
    // The ColumnSize > 0 test prevents an endless loop. Count 7 and size 3 give 3 and 6; Count 6
    // gives just 3.
    for (int i = ColumnSize; ColumnSize > 0 && i < Count; i += ColumnSize)
        breaks << i;
    return breaks;
}
