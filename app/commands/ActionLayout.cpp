/*
 * Turns the state of the tool bars into text lines and back. Load parses the whole file into a map
 * of visibilities and a list of actions, and touches the bars only after the last line has been
 * accepted. Save writes the same kind of lines from the bars' present state. Both know a bar by
 * its objectName, so those names must differ from one another and stay the same between runs.
 */
#include "app/commands/ActionLayout.h"

#include "engine/support/Cp1251.h"

#include <QAction>
#include <QFile>
#include <QSaveFile>
#include <QToolBar>

namespace {
const QString Header = QStringLiteral("[Veldmark actions 1]");
}

bool ActionLayout::Load(const QString& FileName, const QList<QToolBar*>& ToolBars, QToolBar* UserBar,
                        const QHash<QString, QAction*>& Actions)
{
    QFile file(FileName);
    if (!file.open(QIODevice::ReadOnly))
        return false;
    // Splitting at LF and trimming also copes with CRLF, since the trim removes the CR. An empty
    // file still gives one empty line, which then fails the header test.
    QStringList lines = engine::Cp1251Decode(file.readAll()).split(QLatin1Char('\n'));
    for (QString& line : lines)
        line = line.trimmed();
    if (lines.isEmpty() || lines.first() != Header)
        return false;

    // Read everything first: a damaged file changes nothing.
    QHash<QString, QToolBar*> byName;
    for (QToolBar* bar : ToolBars)
        byName.insert(bar->objectName(), bar);
    QHash<QToolBar*, bool> visible;
    QList<QAction*> userActions;
    bool userSeen = false;
    QToolBar* current = nullptr;
    for (qsizetype i = 1; i < lines.size(); ++i) {
        const QString& line = lines[i];
        if (line.isEmpty())
            continue;
        if (line.startsWith(QLatin1Char('[')) && line.endsWith(QLatin1Char(']'))) {
            current = byName.value(line.mid(1, line.size() - 2));
            if (!current)
                return false;
            // Notes that the user bar has a section, even one without actions; with no section its
            // present buttons stay.
            userSeen = userSeen || current == UserBar;
        } else if (!current) {
            return false;
        } else if (line.startsWith(QLatin1String("Visible="))) {
            // Any value but 0 shows the bar. A bar without such a line never enters the map and
            // keeps its state.
            visible.insert(current, line.mid(8) != QLatin1String("0"));
        } else if (current == UserBar) {
            if (line == QLatin1String("-")) {
                // A null pointer stands for a separator until the bar is refilled below.
                userActions.append(nullptr);
            } else if (QAction* action = Actions.value(line)) {
                userActions.append(action);
            } else {
                return false;
            }
        } else {
            return false;
        }
    }
    for (auto it = visible.cbegin(); it != visible.cend(); ++it)
        it.key()->setVisible(it.value());
    if (userSeen && UserBar) {
        UserBar->clear();
        for (QAction* action : userActions) {
            if (action)
                UserBar->addAction(action);
            else
                UserBar->addSeparator();
        }
    }
    return true;
}

bool ActionLayout::Save(const QString& FileName, const QList<QToolBar*>& ToolBars, QToolBar* UserBar)
{
    QStringList lines{Header};
    for (QToolBar* bar : ToolBars) {
        lines << QLatin1Char('[') + bar->objectName() + QLatin1Char(']');
        // isHidden and not isVisible: a bar on a ribbon page that is not in front is invisible
        // without having been hidden itself.
        lines << (bar->isHidden() ? QStringLiteral("Visible=0") : QStringLiteral("Visible=1"));
        if (bar != UserBar)
            continue;
        for (QAction* action : bar->actions())
            lines << (action->isSeparator() ? QStringLiteral("-") : action->objectName());
    }
    QSaveFile file(FileName);
    if (!file.open(QIODevice::WriteOnly))
        return false;
    file.write(engine::Cp1251Encode(lines.join(QStringLiteral("\r\n")) + QStringLiteral("\r\n")));
    // commit also fails when the write before it failed, and the old file then stays.
    return file.commit();
}
