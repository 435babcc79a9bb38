/*
 * Keeps the recently used file paths, newest first, stores them in an ini file under numbered
 * keys, and offers them as a menu. Load and Save rely on the same gapless numbering from File0,
 * where an empty value marks the end of the list.
 */
#include "app/RecentFiles.h"

#include "core/IniFiles.h"

#include <QAction>
#include <QFileInfo>
#include <QGridLayout>
#include <QMenu>
#include <QToolButton>
#include <QWidgetAction>

namespace {
const QString Section = QStringLiteral("RecentFiles");
QString Key(int N)
{
    return QStringLiteral("File%1").arg(N);
}
} // namespace

void RecentFiles::Load(const QString& IniFile)
{
    Items_.clear();
    for (int n = 0; n < MaxCount; ++n) {
        const QString value = IniReadString(IniFile, Section, Key(n), QString());
        if (value.isEmpty())
            break;
        Items_.append(value);
    }
}

// Writes all MaxCount keys, the unused ones as empty texts, so that a shorter list leaves no old
// entries behind: with three items File3 becomes empty, and Load stops there.
bool RecentFiles::Save(const QString& IniFile) const
{
    bool ok = true;
    // The write stands to the left of "&& ok", so one failed key does not keep the later ones from
    // being written.
    for (int n = 0; n < MaxCount; ++n)
        ok = IniWriteString(IniFile, Section, Key(n), n < Items_.size() ? Items_[n] : QString()) && ok;
    return ok;
}

// Each file goes to the front, so the last one of Files ends on top: adding a, then b gives b, a.
// Empty names and names starting with "*" are skipped.
void RecentFiles::Add(const QStringList& Files)
{
    for (const QString& file : Files) {
        if (file.isEmpty() || file.startsWith(QLatin1Char('*')))
            continue;
        // An entry that differs only in case is the same file and gives way to the new spelling.
        // The loop runs backwards because a removal shifts the items after it.
        for (qsizetype i = Items_.size() - 1; i >= 0; --i)
            if (Items_[i].compare(file, Qt::CaseInsensitive) == 0)
                Items_.removeAt(i);
        Items_.prepend(file);
    }
    while (Items_.size() > MaxCount)
        Items_.removeLast();
}

void RecentFiles::BuildMenu(QMenu* Menu, const std::function<void(const QString&)>& Open) const
{
    Menu->clear();
    if (Items_.isEmpty()) {
        QAction* none = Menu->addAction(QStringLiteral("(нет)"));
        none->setObjectName(QStringLiteral("MENU_RECENTFILES_ZERO"));
        return;
    }
    // Qt menus have no column breaks: the entries sit in a grid, ten to a column.
    auto* grid = new QWidget(Menu);
    grid->setObjectName(QStringLiteral("RecentFilesGrid"));
    auto* layout = new QGridLayout(grid);
    layout->setContentsMargins(2, 2, 2, 2);
    layout->setSpacing(0);
    for (int i = 0; i < Items_.size(); ++i) {
        const QString path = Items_[i];
        auto* action = new QAction(QFileInfo(path).fileName(), grid);
        action->setObjectName(QStringLiteral("RecentFile%1").arg(i));
        action->setToolTip(path);
        action->setStatusTip(path);
        action->setData(path);
        // A click on a button inside a widget action does not close the menu by itself, so this
        // menu and its parent menus are closed before Open runs. The path is captured by value and
        // stays valid when the list changes later.
        QObject::connect(action, &QAction::triggered, Menu, [Menu, Open, path] {
            Menu->close();
            for (QWidget* w = Menu->parentWidget(); w; w = w->parentWidget())
                if (auto* parentMenu = qobject_cast<QMenu*>(w))
                    parentMenu->close();
            if (Open)
                Open(path);
        });
        auto* button = new QToolButton(grid);
        button->setDefaultAction(action);
        button->setAutoRaise(true);
        button->setToolButtonStyle(Qt::ToolButtonTextOnly);
        button->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
        button->setStyleSheet(QStringLiteral("QToolButton { text-align: left; padding: 3px 12px; }"));
        // Fills downwards first: with ten to a column, entry 13 lands in row 3 of column 1.
        layout->addWidget(button, i % ColumnSize, i / ColumnSize);
    }
    auto* holder = new QWidgetAction(Menu);
    holder->setDefaultWidget(grid);
    Menu->addAction(holder);
}
