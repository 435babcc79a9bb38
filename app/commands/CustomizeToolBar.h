// The tool-bar customisation dialog of the windows with a user tool bar: every action offered in one
// list, the bar's actions in the other, "Добавить >" and "< Удалить" between them. The caller decides
// whether the new layout is stored (the main window writes actions.dat, the template editor keeps it
// for the run).
#pragma once

#include <QList>
#include <QString>

class QAction;
class QToolBar;
class QWidget;

// Shows the dialog (objectName DialogName) over Parent; on OK the bar holds the actions of the right
// list in their order and the result is true. Actions without a caption are not offered; the bar's
// actions that are not among Offered are dropped from the right list.
bool CustomizeToolBar(QWidget* Parent, QToolBar* Bar, const QList<QAction*>& Offered,
                      const QString& DialogName, const QString& Title);
