// The keys of the real main window with map windows open: no key sequence reaches Qt's shortcut
// map twice where both registrations can be active at once (Qt then triggers neither), and Ctrl+W
// (or Ctrl+F4) closes the active window every time, pressed as the window system delivers it.
#include "app/MainMapTestUtil.h"
#include "app/RealMapWindowsTest.h"
#include "app/mapwindow/TFormMainMap.h"

#include <QAbstractButton>
#include <QAction>
#include <QApplication>
#include <QDir>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QMenuBar>
#include <QShortcut>
#include <QTest>
#include <algorithm>
#include <string>

namespace {

// Where a registration can be active: focus anywhere below Root (Root itself included), or on
// Root only; a null Root is the whole application.
struct Reach {
    QWidget* Root = nullptr;
    bool Exact = false;
};

// One entry of the shortcut map: an action, a QShortcut or a button with its keys.
struct Registration {
    QString Owner;
    QList<QKeySequence> Keys;
    QList<Reach> Reaches;
};

bool Within(QWidget* Root, QWidget* Widget)
{
    return Root == Widget || Root->isAncestorOf(Widget);
}

bool Overlap(const Reach& A, const Reach& B)
{
    if (!A.Root || !B.Root)
        return true;
    if (A.Exact && B.Exact)
        return A.Root == B.Root;
    if (A.Exact)
        return Within(B.Root, A.Root);
    if (B.Exact)
        return Within(A.Root, B.Root);
    return Within(A.Root, B.Root) || Within(B.Root, A.Root);
}

// The widgets through which an action's keys work, as Qt decides it: a menu counts through the
// widgets its own menu item sits in (a sub-menu of the menu bar works in the main window). An
// action in no widget yet may still be put on the user's tool bar: its parent widget counts.
QList<QWidget*> Anchors(const QAction* Action, int Depth = 0)
{
    QList<QWidget*> widgets;
    for (QObject* object : Action->associatedObjects()) {
        if (auto* menu = qobject_cast<QMenu*>(object)) {
            if (Depth < 8)
                widgets << Anchors(menu->menuAction(), Depth + 1);
        } else if (auto* widget = qobject_cast<QWidget*>(object)) {
            widgets << widget;
        }
    }
    if (widgets.isEmpty() && Depth == 0)
        if (auto* parent = qobject_cast<QWidget*>(Action->parent()); parent && !qobject_cast<QMenu*>(parent))
            widgets << parent;
    return widgets;
}

// Where the registration works while Main is the active window: keys of other windows (dialogs
// kept hidden inside the main window, pop-up menus) do not meet the main window's.
QList<Reach> Reaches(Qt::ShortcutContext Context, const QList<QWidget*>& Widgets, const QWidget* Main)
{
    QList<Reach> reaches;
    if (Context == Qt::ApplicationShortcut)
        return {Reach{}};
    for (QWidget* w : Widgets) {
        if (w->window() != Main)
            continue;
        if (Context == Qt::WindowShortcut)
            reaches << Reach{w->window(), false};
        else if (Context == Qt::WidgetWithChildrenShortcut)
            reaches << Reach{w, false};
        else
            reaches << Reach{w, true};
    }
    return reaches;
}

QString NameOf(const QObject* Object)
{
    QString path;
    for (const QObject* o = Object; o; o = o->parent())
        path.prepend(QLatin1Char('/') + (o->objectName().isEmpty()
                                             ? QString::fromLatin1(o->metaObject()->className())
                                             : o->objectName()));
    return path;
}

QList<Registration> RegistrationsOf(QWidget& Window)
{
    QList<Registration> all;
    for (QAction* action : Window.findChildren<QAction*>()) {
        if (action->shortcuts().isEmpty())
            continue;
        all << Registration{NameOf(action) + QLatin1Char(' ') + action->text(), action->shortcuts(),
                            Reaches(action->shortcutContext(), Anchors(action), &Window)};
    }
    for (QShortcut* shortcut : Window.findChildren<QShortcut*>()) {
        if (shortcut->keys().isEmpty())
            continue;
        auto* parent = qobject_cast<QWidget*>(shortcut->parent());
        all << Registration{
            NameOf(shortcut), shortcut->keys(),
            Reaches(shortcut->context(), parent ? QList<QWidget*>{parent} : QList<QWidget*>{}, &Window)};
    }
    for (QAbstractButton* button : Window.findChildren<QAbstractButton*>()) {
        if (button->shortcut().isEmpty())
            continue;
        all << Registration{
            NameOf(button), {button->shortcut()}, Reaches(Qt::WindowShortcut, {button}, &Window)};
    }
    return all;
}

// Every key sequence registered twice where both registrations can be active, one line each:
// "keys: a | b"; empty when there is none.
std::string Clashes(QWidget& Window)
{
    const QList<Registration> all = RegistrationsOf(Window);
    QStringList clashes;
    for (qsizetype i = 0; i < all.size(); ++i)
        for (qsizetype j = i + 1; j < all.size(); ++j)
            for (const QKeySequence& keys : all[i].Keys) {
                if (!all[j].Keys.contains(keys))
                    continue;
                bool overlap = false;
                for (const Reach& a : all[i].Reaches)
                    for (const Reach& b : all[j].Reaches)
                        overlap = overlap || Overlap(a, b);
                if (overlap)
                    clashes << keys.toString() + QStringLiteral(": ") + all[i].Owner + QStringLiteral(" | ") +
                                   all[j].Owner;
            }
    return clashes.join(QLatin1Char('\n')).toStdString();
}

class Shortcuts : public RealMapWindows {
protected:
    QString Table(const QString& Title)
    {
        const QString path = Scratch.file(QStringLiteral("shared/") + Title + QStringLiteral(".tab"));
        QDir().mkpath(QFileInfo(path).path());
        mainmaptest::MakeSquareTable(path, 0, 0, 100, 0x0000FF);
        return path;
    }
};

} // namespace

TEST_F(Shortcuts, NoKeySequenceIsRegisteredTwiceWhereBothCanBeActive)
{
    TFormMain form;
    form.show();
    // The walk itself finds a clash: two window-wide actions with one key.
    {
        auto* a = new QAction(QStringLiteral("a"), &form);
        auto* b = new QAction(QStringLiteral("b"), &form);
        a->setShortcut(QKeySequence(QStringLiteral("Ctrl+F12")));
        b->setShortcut(QKeySequence(QStringLiteral("Ctrl+F12")));
        form.addAction(a);
        form.addAction(b);
        const std::string found = Clashes(form);
        EXPECT_NE(found, "");
        EXPECT_EQ(std::count(found.begin(), found.end(), '\n'), 0) << found;
        delete a;
        delete b;
    }
    EXPECT_EQ(Clashes(form), "") << "no window open";

    form.OpenFiles({Table(QStringLiteral("plots"))}, nullptr, 1, false);
    ASSERT_EQ(form.MapWindows().size(), 1);
    EXPECT_EQ(Clashes(form), "") << "one map window";
    form.OpenFiles({Table(QStringLiteral("roads"))}, nullptr, 1, false);
    ASSERT_EQ(form.MapWindows().size(), 2);
    EXPECT_EQ(Clashes(form), "") << "two map windows";
    // The window menu's list of windows adds items of its own.
    if (auto* windows = form.menuBar()->findChild<QMenu*>(QStringLiteral("m9")))
        emit windows->aboutToShow();
    EXPECT_EQ(Clashes(form), "") << "the window list filled";
}

TEST_F(Shortcuts, CtrlWClosesTheActiveWindowEveryTime)
{
    TFormMain form;
    form.show();
    form.activateWindow();
    QApplication::setActiveWindow(&form);
    ASSERT_TRUE(testsupport::WaitUntil([&] { return QApplication::activeWindow() == &form; }, 5000));
    const int windows = 3;
    for (int i = 0; i < windows; ++i)
        form.OpenFiles({Table(QStringLiteral("t%1").arg(i))}, nullptr, 1, false);
    ASSERT_EQ(form.MapWindows().size(), windows);
    for (int left = windows; left > 0; --left) {
        SCOPED_TRACE(left);
        form.TimerMapActiveMDITimer(); // the commands follow the active window
        QWidget* active = form.ActiveChild();
        ASSERT_NE(active, nullptr);
        active->setFocus();
        QWidget* target = QApplication::focusWidget() ? QApplication::focusWidget() : active;
        // Ctrl+F4 is the other close key of a document window.
        QTest::keyClick(target, left == 2 ? Qt::Key_F4 : Qt::Key_W, Qt::ControlModifier);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        EXPECT_EQ(form.MapWindows().size(), left - 1);
        EXPECT_FALSE(form.ChildWindows().contains(active));
    }
}
