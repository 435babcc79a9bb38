// Where the main window's commands sit: the ribbon of tab pages with their tool bars, the tool
// panel under it and the main menu, all bound to the same actions, in the program's order.
#pragma once

#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>

class QAction;
class QMainWindow;
class QMenu;
class QMenuBar;
class QTabWidget;
class QToolBar;
class QWidget;

// One tool bar of a ribbon page: its buttons are action names, "|" a separator.
struct TToolBarLayout {
    QString Page;
    QString PageCaption;
    QString Name;
    QString Caption;
    QStringList Buttons;
};

class MainLayout {
public:
    // The ribbon's tool bars in page order, left to right.
    static QList<TToolBarLayout> RibbonToolBars();
    // The buttons of the tool bar "Инструменты" under the ribbon.
    static QStringList ToolPanelButtons();
    // Every action name the layout places somewhere.
    static QStringList PlacedActions();

    // Builds the ribbon PageControl1 (a page per tab, each with its tool bars).
    static QTabWidget* BuildRibbon(QWidget* Parent, const QHash<QString, QAction*>& Actions);
    // Builds the panel PanelToolbars with ToolBarTools and the user's ToolBarUser.
    static QWidget* BuildToolPanel(QWidget* Parent, const QHash<QString, QAction*>& Actions);
    // Fills the main menu MainMenuMain.
    static void BuildMenu(QMenuBar* Menu, const QHash<QString, QAction*>& Actions);

    // A 25 x 25 picture for an action without its own image (ActionIcons has none for it, or the
    // icon theme is missing): the first letters of its caption.
    static void GiveTextIcon(QAction* Action, const QString& Group);
};
