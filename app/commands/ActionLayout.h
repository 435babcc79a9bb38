// The action-bar layout file actions.dat: which actions the user put on the tool bar
// "Настраиваемая" and which tool bars are shown. Our own text format (Windows-1251, CRLF):
//   the line "[Veldmark actions 1]", then per tool bar "[<tool bar name>]" with a line
//   "Visible=1" or "Visible=0" and, for the user's bar, one action name a line ("-" a separator).
#pragma once

#include <QHash>
#include <QList>
#include <QString>

class QAction;
class QToolBar;

class ActionLayout {
public:
    // Applies the file to the tool bars. False, with nothing changed, when the file is missing,
    // not of this format or names a tool bar or action that does not exist (the design stays).
    static bool Load(const QString& FileName, const QList<QToolBar*>& ToolBars, QToolBar* UserBar,
                     const QHash<QString, QAction*>& Actions);
    // Writes the file whole (temporary file and rename); false when it cannot be written.
    static bool Save(const QString& FileName, const QList<QToolBar*>& ToolBars, QToolBar* UserBar);
};
