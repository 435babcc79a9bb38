// actions.dat, the layout of the tool bars: any bytes either change nothing (refused) or give a
// layout that writes back and reads again to the same tool bars.
#include "FuzzApplication.h"
#include "app/commands/ActionLayout.h"

#include <QAction>
#include <QDir>
#include <QFile>
#include <QHash>
#include <QTemporaryDir>
#include <QToolBar>

#include <cstdint>
#include <cstdlib>
#include <memory>

namespace {

struct Bars {
    QList<QToolBar*> All;
    QToolBar* User = nullptr;
    QHash<QString, QAction*> Actions;
    std::vector<std::unique_ptr<QObject>> Owned;

    Bars()
    {
        for (const char* name : {"ToolBarMain", "ToolBarEdit", "ToolBarUser"}) {
            auto* bar = new QToolBar;
            bar->setObjectName(QLatin1String(name));
            Owned.emplace_back(bar);
            All << bar;
        }
        User = All.last();
        for (const char* name : {"ACT_TABLE_OPEN", "ACT_TOOL_PAN", "ACT_OBJ_NODE_SHOW"}) {
            auto* action = new QAction(QLatin1String(name), nullptr);
            action->setObjectName(QLatin1String(name));
            Owned.emplace_back(action);
            Actions.insert(QLatin1String(name), action);
        }
        User->addAction(Actions.value(QStringLiteral("ACT_TOOL_PAN")));
    }
    // The state a layout decides: each bar's visibility and the user's bar content.
    QStringList State() const
    {
        QStringList state;
        for (QToolBar* bar : All)
            state << bar->objectName() + (bar->isHidden() ? QStringLiteral("=0") : QStringLiteral("=1"));
        for (QAction* action : User->actions())
            state << (action->isSeparator() ? QStringLiteral("-") : action->objectName());
        return state;
    }
};

} // namespace

// Fontconfig keeps its caches for the whole process, set up when the first widget asks for a font.
extern "C" const char* __lsan_default_suppressions()
{
    return "leak:libfontconfig.so\n";
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    FuzzApplication();
    static QTemporaryDir dir(QDir(QStringLiteral("/dev/shm")).exists()
                                 ? QStringLiteral("/dev/shm/vm-fuzz-XXXXXX")
                                 : QDir::tempPath() + QStringLiteral("/vm-fuzz-XXXXXX"));
    const QString path = dir.filePath(QStringLiteral("actions.dat"));
    {
        QFile f(path);
        if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate))
            return 0;
        f.write(reinterpret_cast<const char*>(data), qint64(size));
    }
    Bars bars;
    const QStringList before = bars.State();
    if (!ActionLayout::Load(path, bars.All, bars.User, bars.Actions)) {
        if (bars.State() != before)
            std::abort(); // a refused file changed the tool bars
        return 0;
    }
    const QString saved = dir.filePath(QStringLiteral("saved.dat"));
    if (!ActionLayout::Save(saved, bars.All, bars.User))
        std::abort();
    Bars again;
    if (!ActionLayout::Load(saved, again.All, again.User, again.Actions) || again.State() != bars.State())
        std::abort();
    return 0;
}
