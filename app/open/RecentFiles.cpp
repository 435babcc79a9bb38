/*
 * Keeps the list of recently opened files in memory, moves it to and from the settings file, and
 * builds the menu that reopens them. Load replaces the list, Add puts names at its front, and Save
 * and BuildMenu only read it. A menu shows the list as it was when built, so it has to be built
 * again after a change.
 */
#include "app/open/RecentFiles.h"

#include "app/commands/MenuColumns.h"
#include "core/base/IniFiles.h"
#include "engine/support/NativeFileName.h"

#include <QAction>
#include <QFileInfo>
#include <QMenu>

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

bool RecentFiles::Save(const QString& IniFile) const
{
    bool ok = true;
    // All 25 keys are written each time, so a list that became shorter leaves no old names behind
    // it. The write stands before "&& ok" so that one failed key does not keep the later ones from
    // being written.
    for (int n = 0; n < MaxCount; ++n)
        ok = IniWriteString(IniFile, Section, Key(n), n < Items_.size() ? Items_[n] : QString()) && ok;
    return ok;
}

// The last of Files ends up first: adding C and then a to the list A, B gives a, C, B.
void RecentFiles::Add(const QStringList& Files)
{
    for (const QString& file : Files) {
        // Encoded names stay out, and so do names that are not UTF-8: the settings file holds
        // text, and such a name would come back as another.
        if (file.isEmpty() || file.startsWith(QLatin1Char('*')) || HoldsRawBytes(file))
            continue;
        // Runs from the end so that a removal does not shift entries still to be compared.
        for (qsizetype i = Items_.size() - 1; i >= 0; --i)
            if (Items_[i].compare(file, Qt::CaseInsensitive) == 0)
                Items_.removeAt(i);
        Items_.prepend(file);
    }
    // Trimming after the loop drops the oldest entries: 30 new names added at once leave the last
    // 25 of them.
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
    QList<QAction*> items;
    for (int i = 0; i < Items_.size(); ++i) {
        const QString path = Items_[i];
        auto* action = new QAction(QFileInfo(path).fileName(), Menu);
        action->setObjectName(QStringLiteral("RecentFile%1").arg(i));
        action->setToolTip(path);
        action->setStatusTip(path);
        action->setData(path);
        items << action;
    }
    AddMenuColumns(Menu, QStringLiteral("RecentFilesGrid"), items, ColumnBreaks(items.size(), ColumnSize));
    for (QAction* action : std::as_const(items)) {
        const QString path = action->data().toString();
        // The lambda holds its own copies of Open and the path, so later changes to the list do
        // not alter what an item opens. Calling an empty std::function would throw, hence the
        // test.
        QObject::connect(action, &QAction::triggered, Menu, [Open, path] {
            if (Open)
                Open(path);
        });
    }
}
