/*
 * Builds the widgets of the reports window in code: the tool bar, the template list with its
 * context menu, and the preview pane with rulers, a scrolled page image and a strip of page and
 * zoom controls. The widgets that the handlers need stay in members of TFormReports, and the
 * signals are wired to its handler methods through small lambdas. buildToolBar and buildPreview
 * fetch actions by name through Action, so the names they use must resolve before either one runs.
 */
#include "templates/window/TFormReports.h"

#include <QAction>
#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QMenu>
#include <QScrollArea>
#include <QToolBar>
#include <QToolButton>
#include <QTreeWidget>
#include <QVBoxLayout>

#include <algorithm>

namespace {

// The button-face panel of a ruler or a command row.
QWidget* panel(QWidget* Parent, const QString& Name)
{
    auto* w = new QWidget(Parent);
    w->setObjectName(Name);
    return w;
}

} // namespace

// Handler takes no arguments, so the lambda drops the checked flag that triggered carries. The
// form owns the action, and passing the form as the connection's context ends the connection when
// the form is destroyed.
QAction* TFormReports::makeAction(const QString& Name, const QString& Caption, const QString& Hint,
                                  const QString& Icon, void (TFormReports::*Handler)())
{
    auto* action = new QAction(QIcon::fromTheme(Icon), Caption, this);
    action->setObjectName(Name);
    action->setToolTip(Hint);
    action->setStatusTip(Hint);
    // Attaching the action to the form itself lets a shortcut given to it work even when no menu
    // or tool bar holds the action.
    addAction(action);
    connect(action, &QAction::triggered, this, [this, Handler] { (this->*Handler)(); });
    return action;
}

void TFormReports::buildToolBar()
{
    ToolBarMenu = new QToolBar(this);
    ToolBarMenu->setObjectName(QStringLiteral("ToolBarMenu"));
    ToolBarMenu->setMovable(false);
    ToolBarMenu->setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
    // Left-to-right order of the bar: "|" stands for a separator, and every other entry must be a
    // name that Action can resolve.
    const QStringList order{"ACT_EDITOR",
                            "|",
                            "ACT_NEW",
                            "ACT_DELETE",
                            "|",
                            "ACT_PRINT",
                            "ACT_PRINT_SETT",
                            "|",
                            "ACT_EXPORT_TO_MSWORD",
                            "ACT_EXPORT_TO_CLIPBOARD",
                            "ACT_EXPORT_TO_FILE",
                            "ACT_GUIDES",
                            "|",
                            "ACT_RELOAD"};
    for (const QString& name : order) {
        if (name == QLatin1String("|")) {
            ToolBarMenu->addSeparator();
            continue;
        }
        QAction* action = Action(name);
        ToolBarMenu->addAction(action);
        // The bar creates the button inside addAction, so the button can be asked for only after
        // that call.
        if (QWidget* button = ToolBarMenu->widgetForAction(action)) {
            QString tool = name;
            // Swaps the first three characters and keeps the rest: "ACT_NEW" becomes "TOOL_NEW".
            tool.replace(0, 3, QStringLiteral("TOOL"));
            // Object names are compared case-sensitively, so this one button is found only as
            // "TOOl_DELETE", with a small l.
            if (tool == QLatin1String("TOOL_DELETE"))
                tool = QStringLiteral("TOOl_DELETE");
            button->setObjectName(tool);
            button->setMinimumSize(86, 36);
        }
    }
    addToolBar(Qt::TopToolBarArea, ToolBarMenu);
}

void TFormReports::buildList()
{
    PanelTermpls = panel(this, QStringLiteral("PanelTermpls"));
    PanelTermpls->setMinimumWidth(200);
    auto* box = new QVBoxLayout(PanelTermpls);
    box->setContentsMargins(0, 0, 0, 0);
    PagesTempl = new QTreeWidget(PanelTermpls);
    PagesTempl->setObjectName(QStringLiteral("PagesTempl"));
    PagesTempl->setColumnCount(1);
    PagesTempl->setHeaderHidden(true);
    PagesTempl->setRootIsDecorated(false);
    PagesTempl->setSelectionMode(QAbstractItemView::SingleSelection);
    PagesTempl->setSelectionBehavior(QAbstractItemView::SelectRows);
    PagesTempl->setEditTriggers(QAbstractItemView::NoEditTriggers);
    // With sorting on, an item added later moves to its sorted place, so its row need not match
    // the order of insertion. The hidden header leaves the user no way to change the order.
    PagesTempl->setSortingEnabled(true);
    PagesTempl->sortByColumn(0, Qt::AscendingOrder);
    PagesTempl->setColumnWidth(0, 500);
    // Without this policy the list would not emit customContextMenuRequested, and the menu
    // connected below would not open.
    PagesTempl->setContextMenuPolicy(Qt::CustomContextMenu);
    box->addWidget(PagesTempl);
    // itemClicked comes from the mouse, so moving the selection with the arrow keys does not reach
    // PagesTemplClick through this connection.
    connect(PagesTempl, &QTreeWidget::itemClicked, this, [this] { PagesTemplClick(); });

    PopupMenuTempls = new QMenu(this);
    PopupMenuTempls->setObjectName(QStringLiteral("PopupMenuTempls"));
    QAction* n1 = PopupMenuTempls->addAction(QStringLiteral("Удалить"));
    n1->setObjectName(QStringLiteral("N1"));
    n1->setStatusTip(QStringLiteral("Удалить шаблон"));
    n1->setShortcut(QKeySequence(Qt::Key_Delete));
    // Limits Delete to moments when the focus is in a widget holding the action. Adding the action
    // to the list as well as to the menu is what makes the key work there.
    n1->setShortcutContext(Qt::WidgetWithChildrenShortcut);
    PagesTempl->addAction(n1);
    connect(n1, &QAction::triggered, this, [this] { ActDeleteExecute(); });
    // A scroll area reports this position in viewport coordinates, so the viewport, not the list,
    // has to map it to the screen.
    connect(PagesTempl, &QWidget::customContextMenuRequested, this,
            [this](const QPoint& At) { PopupMenuTempls->popup(PagesTempl->viewport()->mapToGlobal(At)); });
}

void TFormReports::buildPreview()
{
    PanelPreview = panel(this, QStringLiteral("PanelPreview"));
    auto* column = new QVBoxLayout(PanelPreview);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);

    auto* rulerTop = panel(PanelPreview, QStringLiteral("PanelRulerTop"));
    // The 21 pixels recur in the corner label and in the width of the left ruler, so the top ruler
    // starts exactly where the preview area does. Change them together.
    rulerTop->setFixedHeight(21);
    auto* topRow = new QHBoxLayout(rulerTop);
    topRow->setContentsMargins(0, 0, 0, 0);
    topRow->setSpacing(0);
    PanelRulerNull = new QLabel(QStringLiteral("см"), rulerTop);
    PanelRulerNull->setObjectName(QStringLiteral("PanelRulerNull"));
    PanelRulerNull->setFixedSize(21, 21);
    PanelRulerNull->setAlignment(Qt::AlignCenter);
    PanelRulerNull->setEnabled(false);
    ImageRulerTop = new QLabel(rulerTop);
    ImageRulerTop->setObjectName(QStringLiteral("ImageRulerTop"));
    ImageRulerTop->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    // A label showing a pixmap asks for at least the pixmap's size; an explicit minimum of 1 lets
    // the row become narrower than the ruler image.
    ImageRulerTop->setMinimumWidth(1);
    topRow->addWidget(PanelRulerNull);
    topRow->addWidget(ImageRulerTop, 1);
    column->addWidget(rulerTop);

    auto* middle = new QHBoxLayout;
    middle->setSpacing(0);
    auto* rulerLeft = panel(PanelPreview, QStringLiteral("PanelRulerLeft"));
    rulerLeft->setFixedWidth(21);
    auto* leftColumn = new QVBoxLayout(rulerLeft);
    leftColumn->setContentsMargins(0, 0, 0, 0);
    ImageRulerLeft = new QLabel(rulerLeft);
    ImageRulerLeft->setObjectName(QStringLiteral("ImageRulerLeft"));
    ImageRulerLeft->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    // The same as for the top ruler, but for height.
    ImageRulerLeft->setMinimumHeight(1);
    leftColumn->addWidget(ImageRulerLeft, 1);
    middle->addWidget(rulerLeft);

    ScrollBox1 = new QScrollArea(PanelPreview);
    ScrollBox1->setObjectName(QStringLiteral("ScrollBox1"));
    ScrollBox1->setBackgroundRole(QPalette::Dark);
    // The image keeps its own size and the area scrolls over it, so code that changes the picture
    // must resize the label too.
    ScrollBox1->setWidgetResizable(false);
    ScrollBox1->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    // Created without a parent because setWidget hands it over to the scroll area.
    ImagePreview = new QLabel;
    ImagePreview->setObjectName(QStringLiteral("ImagePreview"));
    ImagePreview->setCursor(Qt::SizeAllCursor);
    // The label's events pass through the form's eventFilter before the label handles them.
    ImagePreview->installEventFilter(this);
    ScrollBox1->setWidget(ImagePreview);
    middle->addWidget(ScrollBox1, 1);
    column->addLayout(middle, 1);

    PanelCmds = panel(PanelPreview, QStringLiteral("PanelCmds"));
    auto* commands = new QHBoxLayout(PanelCmds);
    commands->setContentsMargins(4, 2, 4, 2);
    PanelPage = panel(PanelCmds, QStringLiteral("PanelPage"));
    auto* page = new QHBoxLayout(PanelPage);
    page->setContentsMargins(0, 0, 0, 0);
    page->addWidget(new QLabel(QStringLiteral("СТР:"), PanelPage));
    BPage = new QToolButton(PanelPage);
    BPage->setObjectName(QStringLiteral("BPage"));
    BPage->setAutoRaise(true);
    BPage->setToolTip(QStringLiteral("Показать страницу №"));
    BPage->setStatusTip(BPage->toolTip());
    page->addWidget(BPage);
    page->addWidget(new QLabel(QStringLiteral("из"), PanelPage));
    LPageAll = new QLabel(PanelPage);
    LPageAll->setObjectName(QStringLiteral("LPageAll"));
    LPageAll->setToolTip(QStringLiteral("Количество страниц в документе"));
    LPageAll->setStatusTip(LPageAll->toolTip());
    page->addWidget(LPageAll);
    connect(BPage, &QToolButton::clicked, this, [this] { BPageClick(); });

    PanelZoom = panel(PanelCmds, QStringLiteral("PanelZoom"));
    auto* zoom = new QHBoxLayout(PanelZoom);
    zoom->setContentsMargins(0, 0, 0, 0);
    zoom->addWidget(new QLabel(QStringLiteral("МАСШТАБ:"), PanelZoom));
    CBScale = new QComboBox(PanelZoom);
    CBScale->setObjectName(QStringLiteral("CBScale"));
    CBScale->setToolTip(QStringLiteral("Показать документ в масштабе"));
    CBScale->setStatusTip(CBScale->toolTip());
    // Entries 0 to 5 are fixed percentages, 6 to 8 fit the page width, the page height and the
    // whole page. Inserting an entry shifts the indexes, including the one selected below.
    CBScale->addItems({QStringLiteral("200%"), QStringLiteral("150%"), QStringLiteral("100%"),
                       QStringLiteral("75%"), QStringLiteral("50%"), QStringLiteral("25%"),
                       QStringLiteral("По ширине страницы"), QStringLiteral("По высоте страницы"),
                       QStringLiteral("Вся страница целиком")});
    // Index 2 is "100%". It is selected before the signal is connected, so building the window
    // does not call CBScaleChange.
    CBScale->setCurrentIndex(2);
    zoom->addWidget(CBScale);
    // While scaleSignalsBlocked_ is set, code can change the selection without starting
    // CBScaleChange.
    connect(CBScale, &QComboBox::currentIndexChanged, this, [this] {
        if (!scaleSignalsBlocked_)
            CBScaleChange();
    });
    // The suffix gives the buttons names of their own, such as "ACT_ZOOMIN2". As the default
    // action, each action supplies its button's icon, tool tip and enabled state and is triggered
    // by a click.
    for (const char* name : {"ACT_ZOOMIN", "ACT_ZOOMOUT"}) {
        auto* button = new QToolButton(PanelZoom);
        button->setObjectName(QLatin1String(name) + QStringLiteral("2"));
        button->setDefaultAction(Action(QLatin1String(name)));
        button->setToolButtonStyle(Qt::ToolButtonIconOnly);
        button->setAutoRaise(true);
        zoom->addWidget(button);
    }
    LZoom = new QLabel(PanelZoom);
    LZoom->setObjectName(QStringLiteral("LZoom"));
    LZoom->setToolTip(QStringLiteral("Текущий масштаб"));
    LZoom->setStatusTip(LZoom->toolTip());
    zoom->addWidget(LZoom);

    commands->addWidget(PanelPage);
    // The stretch takes the spare width, keeping the page controls at the left and the zoom
    // controls at the right.
    commands->addStretch(1);
    commands->addWidget(PanelZoom);
    column->addWidget(PanelCmds);

    PopupMenuPages = new QMenu(this);
    PopupMenuPages->setObjectName(QStringLiteral("PopupMenuPages"));
    // aboutToShow fires before each opening, so PopupMenuPagesPopup can prepare the menu, which
    // has no entries at this point.
    connect(PopupMenuPages, &QMenu::aboutToShow, this, [this] { PopupMenuPagesPopup(); });
}
