/*
 * Builds the editor window's actions, menus, tool bars, page area, object tree and map panel, and
 * connects them to the methods that do the work. The actions are made once, stored by name in
 * Actions_, and the same objects are then put into menus and bars, so their checked and enabled
 * states are shared. Most commands run a handler and then UpdateActions, which fits the enabled
 * commands to the new state. The build order matters: the tree goes into the splitter made with
 * the page, and the map panel needs both the central widget and the map actions. Last, the model
 * gets callbacks through which its changes reach the tree, the tools and the undo history.
 */
#include "templates/editor/TFormEditor.h"

#include "templates/editor/EditorImages.h"
#include "templates/editor/EditorModel.h"
#include "templates/expressions/DbFieldMessages.h"

#include <QAction>
#include <QActionGroup>
#include <QDropEvent>
#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QMimeData>
#include <QScrollArea>
#include <QSplitter>
#include <QToolBar>
#include <QToolButton>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace {

// The object tree: a node dropped on another node moves its object in the drawing order; nothing else
// is accepted.
class EditorTree : public QTreeWidget {
public:
    // The editor is kept as a plain pointer and not owned; it is the window that contains this
    // tree.
    EditorTree(TFormEditor* Editor, QWidget* Parent) : QTreeWidget(Parent), Editor_(Editor) {}

protected:
    void dragEnterEvent(QDragEnterEvent* Event) override
    {
        if (ownDrag(Event->mimeData()))
            Event->acceptProposedAction();
        else
            Event->ignore();
    }
    // Qt asks again as the mouse moves, so the same test is repeated here. The base class is not
    // called, so its own rules about where a node may be dropped do not apply.
    void dragMoveEvent(QDragMoveEvent* Event) override
    {
        if (ownDrag(Event->mimeData()))
            Event->acceptProposedAction();
        else
            Event->ignore();
    }
    // Accepting with IgnoreAction makes the drag end without a move result. Qt's item view removes
    // the dragged rows itself after a move, which would take a node away although its object still
    // exists.
    void dropEvent(QDropEvent* Event) override
    {
        if (!ownDrag(Event->mimeData())) {
            Event->ignore();
            return;
        }
        // Drop positions are in viewport coordinates, as itemAt expects. Over empty space the
        // target is null, and TreeDrop then does nothing.
        QTreeWidgetItem* target = itemAt(Event->position().toPoint());
        Event->setDropAction(Qt::IgnoreAction); // the tree is rebuilt from the list, never moved itself
        Event->accept();
        // The current node counts as the dragged one. The tree allows a multiple selection, but
        // one object is moved per drop.
        Editor_->TreeDrop(currentItem(), target);
    }

private:
    // Tests for the data type that Qt's item models give to their drags; files or text dragged in
    // from elsewhere lack it and are refused. Null data is refused too.
    bool ownDrag(const QMimeData* Data) const
    {
        return Data && Data->hasFormat(QStringLiteral("application/x-qabstractitemmodeldatalist"));
    }
    TFormEditor* Editor_;
};

} // namespace

// ---- building ----

QAction* TFormEditor::makeAction(const QString& Name, const QString& Caption, const QString& Hint,
                                 const QKeySequence& Key)
{
    // The window is the parent and so owns the action.
    auto* a = new QAction(Caption, this);
    a->setObjectName(Name);
    // An empty hint falls back to the caption: ACT_ZOOM_INC passes none and shows "Увеличить" as
    // its tool tip and status text.
    a->setToolTip(Hint.isEmpty() ? Caption : Hint);
    a->setStatusTip(a->toolTip());
    if (!Key.isEmpty())
        a->setShortcut(Key);
    // The name is the key for Action(), which gives null for an unknown name, and callers use the
    // result unchecked. A name used twice would replace the first entry, so names have to be
    // unique and match the lists further down.
    Actions_.insert(Name, a);
    // Adding the action to the window keeps its shortcut working even when no tool bar shows it.
    addAction(a);
    return a;
}

void TFormEditor::buildActions()
{
    ActionMainMenuBar1 = menuBar();
    ActionMainMenuBar1->setObjectName(QStringLiteral("ActionMainMenuBar1"));
    auto menu = [this](const QString& Caption) { return ActionMainMenuBar1->addMenu(Caption); };
    // Wraps a command so that UpdateActions runs after its handler, and returns the action for
    // adding to a menu in the same statement. The handler is copied into the connection, so it may
    // outlive this method but must not refer to its local variables.
    auto connectTo = [this](QAction* A, auto Handler) {
        connect(A, &QAction::triggered, this, [this, Handler] {
            Handler();
            // After any command the buttons of the bars lose their pressed look.
            UpdateActions();
        });
        return A;
    };

    QMenu* file = menu(QStringLiteral("Файл"));
    QAction* exit = makeAction(QStringLiteral("ACT_EXIT"), QStringLiteral("Выход"),
                               QStringLiteral("Выход из редактора  шаблонов"));
    exit->setShortcuts({QKeySequence(Qt::Key_Escape), QKeySequence(Qt::ALT | Qt::Key_F4)});
    exit->setIcon(QIcon::fromTheme(QStringLiteral("application-exit")));
    // Connected directly, so the commands are not updated once more after the window has been
    // hidden.
    connect(exit, &QAction::triggered, this, [this] { CloseEditor(); });
    file->addAction(exit);

    QMenu* templ = menu(QStringLiteral("Шаблон"));
    // Makes an action, connects it and adds it to the template menu. An empty key gives no
    // shortcut and a null icon name no icon. Captions go through fromUtf8 because they are
    // Cyrillic; names and icon names are plain Latin.
    auto templCommand = [&](const char* Name, const char* Caption, const char* Hint, QKeySequence Key,
                            const char* Icon, auto Handler) {
        QAction* a =
            makeAction(QString::fromLatin1(Name), QString::fromUtf8(Caption), QString::fromUtf8(Hint), Key);
        if (Icon)
            a->setIcon(QIcon::fromTheme(QString::fromLatin1(Icon)));
        templ->addAction(connectTo(a, Handler));
        return a;
    };
    templCommand("ACT_TEMPL_NEW", "Новый", "Новый шаблон", {}, "document-new",
                 [this] { NewTemplateExecute(); });
    templCommand("ACT_TEMPL_SAVE", "Сохранить", "Сохранить шаблон", QKeySequence(Qt::CTRL | Qt::Key_S),
                 "document-save", [this] { SaveExecute(); });
    templCommand("ACT_TEMPL_SAVEAS", "Сохранить как", "Сохранить шаблон под другим именем",
                 QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_S), "document-save-as",
                 [this] { SaveAsExecute(); });
    templCommand("ACT_TEMPL_RELOAD", "Обновить", "Обновить содержимое шаблона",
                 QKeySequence(Qt::CTRL | Qt::Key_R), "view-refresh", [this] { ReloadExecute(); });
    templ->addSeparator();
    templCommand("ACT_PRINTER_SETT", "Параметры принтера", "", {}, "document-print",
                 [this] { PrinterSettingsExecute(); });
    templCommand("ACT_TEMPL_SETT", "Параметры шаблона", "Параметры шаблона",
                 QKeySequence(Qt::CTRL | Qt::Key_T), "document-properties",
                 [this] { TemplateSettingsExecute(); });
    QAction* pages =
        makeAction(QStringLiteral("ACT_TEMPL_PAGES"), QStringLiteral("Настройка страниц"),
                   QStringLiteral("Добавление, удаление страниц"), QKeySequence(Qt::CTRL | Qt::Key_I));
    pages->setIcon(QIcon::fromTheme(QStringLiteral("document-page-setup")));
    templ->addAction(connectTo(pages, [this] { EditPages(); }));
    PopupMenuPages = new QMenu(this);
    PopupMenuPages->setObjectName(QStringLiteral("PopupMenuPages"));
    // The menu gets no items here; PopupMenuPagesPopup runs just before each opening.
    connect(PopupMenuPages, &QMenu::aboutToShow, this, [this] { PopupMenuPagesPopup(); });
    // The handler looks its action up by name when it runs, since goPage has no value yet while
    // the handler is being made.
    QAction* goPage = templCommand("ACT_TEMPL_GOPAGE", "№ стр....", "Выбор страницы", {}, "go-jump", [this] {
        PopupUnder(Action(QStringLiteral("ACT_TEMPL_GOPAGE")), PopupMenuPages);
    });
    Q_UNUSED(goPage);
    templ->addSeparator();
    templCommand("ACT_TEMPL_ATTACH_DOT_OPEN", "Открыть связанный файл MS Word с параметрами", "", {},
                 "x-office-document", [this] { AttachedDotOpenExecute(); });
    templCommand("ACT_TEMPL_ATTACH_DOT_DEL", "Удалить связанный файл MS Word", "", {}, "edit-delete",
                 [this] { AttachedDotDeleteExecute(); });

    QMenu* object = menu(QStringLiteral("Объект"));
    QAction* undo = makeAction(QStringLiteral("ACT_UNDO"), QStringLiteral("Отменить"),
                               QStringLiteral("Отменить действие"), QKeySequence(Qt::CTRL | Qt::Key_Z));
    undo->setIcon(QIcon::fromTheme(QStringLiteral("edit-undo")));
    object->addAction(connectTo(undo, [this] { Undo(); }));
    QAction* redo =
        makeAction(QStringLiteral("ACT_REDO"), QStringLiteral("Повторить"),
                   QStringLiteral("Повторить действие"), QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_Z));
    redo->setIcon(QIcon::fromTheme(QStringLiteral("edit-redo")));
    object->addAction(connectTo(redo, [this] { Redo(); }));
    object->addSeparator();
    // Does for the object menu what templCommand does for the template menu.
    auto objCommand = [&](const char* Name, const char* Caption, const char* Hint, QKeySequence Key,
                          const char* Icon, auto Handler) {
        QAction* a =
            makeAction(QString::fromLatin1(Name), QString::fromUtf8(Caption), QString::fromUtf8(Hint), Key);
        if (Icon)
            a->setIcon(QIcon::fromTheme(QString::fromLatin1(Icon)));
        object->addAction(connectTo(a, Handler));
        return a;
    };
    objCommand("ACT_OBJ_COPY", "Копировать", "Копировать объект", QKeySequence(Qt::CTRL | Qt::Key_C),
               "edit-copy", [this] { CopyExecute(); });
    objCommand("ACT_OBJ_PASTE", "Вставить", "Вставить объект", QKeySequence(Qt::CTRL | Qt::Key_V),
               "edit-paste", [this] { PasteExecute(); });
    objCommand("ACT_OBJ_DEL", "Удалить", "Удалить выделенные объекты", QKeySequence(Qt::Key_Delete),
               "edit-delete", [this] { DeleteExecute(); });
    QAction* useBuffer =
        makeAction(QStringLiteral("ACT_OBJ_USEBUFFER"), QStringLiteral("Использовать буфер обмена"),
                   QStringLiteral("Использовать буфер обмена"));
    useBuffer->setCheckable(true);
    // Listens to toggled and not triggered, so a change made in code counts too. The update is
    // needed because ACT_OBJ_PASTE is enabled according to this switch.
    connect(useBuffer, &QAction::toggled, this, [this] { UpdateActions(); });
    object->addAction(useBuffer);
    object->addSeparator();
    // One arrow-key command; DX and DY are the step passed to MoveSelection, with negative values
    // for left and up.
    struct Move {
        const char* Name;
        const char* Caption;
        const char* Hint;
        Qt::Key Key;
        int DX, DY;
        const char* Icon;
    };
    for (const Move& m :
         {Move{"ACT_MOVE_LEFT", "Переместить влево", "Переместить объект влево", Qt::Key_Left, -1, 0,
               "go-previous"},
          Move{"ACT_MOVE_RIGHT", "Переместить вправо", "Переместить объект вправо", Qt::Key_Right, 1, 0,
               "go-next"},
          Move{"ACT_MOVE_TOP", "Переместить вверх", "Переместить объект вверх", Qt::Key_Up, 0, -1, "go-up"},
          Move{"ACT_MOVE_BOTTOM", "Переместить вниз", "Переместить объект вниз", Qt::Key_Down, 0, 1,
               "go-down"}}) {
        QAction* a = makeAction(QString::fromLatin1(m.Name), QString::fromUtf8(m.Caption),
                                QString::fromUtf8(m.Hint), QKeySequence(m.Key));
        a->setIcon(QIcon::fromTheme(QString::fromLatin1(m.Icon)));
        // The steps are copied into the handler because the table row is gone when the loop ends.
        // ACT_MOVE_LEFT, for example, calls MoveSelection(-1, 0) whenever it is triggered later.
        const int dx = m.DX, dy = m.DY;
        object->addAction(connectTo(a, [this, dx, dy] {
            // The ruler's remembered object is dropped only when MoveSelection reports that it
            // moved something.
            if (FModel->MoveSelection(dx, dy))
                FRulerObject = nullptr;
        }));
    }
    object->addSeparator();
    object->addAction(
        connectTo(makeAction(QStringLiteral("ACT_OBJ_SEL_NEXT"), QStringLiteral("Выделить следующий"),
                             QStringLiteral("Выделить следующий объект"), QKeySequence(Qt::Key_Tab)),
                  [this] { FModel->SelectNext(true); }));
    object->addAction(connectTo(
        makeAction(QStringLiteral("ACT_OBJ_SEL_PREV"), QStringLiteral("Выделить предыдущий"),
                   QStringLiteral("Выделить предыдущий объект"), QKeySequence(Qt::CTRL | Qt::Key_Tab)),
        [this] { FModel->SelectNext(false); }));
    object->addAction(
        connectTo(makeAction(QStringLiteral("ACT_OBJ_SEL_ALL"), QStringLiteral("Выделить все"),
                             QStringLiteral("Выделить все объекты"), QKeySequence(Qt::CTRL | Qt::Key_A)),
                  [this] { FModel->SelectAll(); }));
    object->addAction(
        connectTo(makeAction(QStringLiteral("ACT_OBJ_CLEAR_SEL"), QStringLiteral("Очистить выделение"),
                             QStringLiteral("Очистить выделение объектов"),
                             QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_O)),
                  [this] { ClearSelection(); }));
    object->addSeparator();
    QAction* saveObj = makeAction(QStringLiteral("ACT_OBJ_SAVEOBJ"),
                                  QStringLiteral("Сохранить выделение как компоненту"), QString());
    saveObj->setIcon(QIcon::fromTheme(QStringLiteral("document-save-as")));
    object->addAction(connectTo(saveObj, [this] { SaveSelectionAsComponent(); }));
    object->addAction(connectTo(
        makeAction(QStringLiteral("ACT_OBJ_ICOOBJ"), QStringLiteral("Изменение компоненты"), QString()),
        [this] { ChangeComponent(); }));
    object->addAction(
        connectTo(makeAction(QStringLiteral("ACT_OBJ_DELOBJ"), QStringLiteral("Удалить компоненту"),
                             QStringLiteral("Удалить пользовательскую компоненту")),
                  [this] { DeleteComponent(); }));
    object->addSeparator();
    objCommand("ACT_OBJ_GROUP", "Сгруппировать", "Сгруппировать выделение",
               QKeySequence(Qt::CTRL | Qt::Key_G), "object-group", [this] { GroupExecute(); });
    objCommand("ACT_OBJ_UNGROUP", "Разгруппировать", "Разгруппировать сложный объект",
               QKeySequence(Qt::CTRL | Qt::Key_U), "object-ungroup", [this] { UngroupExecute(); });
    QAction* info = makeAction(QStringLiteral("ACT_OBJ_INFO"), QStringLiteral("Свойства"),
                               QStringLiteral("Свойства объекта"), QKeySequence(Qt::CTRL | Qt::Key_Return));
    info->setIcon(QIcon::fromTheme(QStringLiteral("document-properties")));
    object->addAction(connectTo(info, [this] { ObjectProperties(); }));

    QMenu* view = menu(QStringLiteral("Вид"));
    QAction* lock = makeAction(QStringLiteral("ACT_VIEW_LOCK"),
                               QStringLiteral("Заблокировать перемещение объектов мышью"), QString(),
                               QKeySequence(Qt::CTRL | Qt::Key_L));
    lock->setCheckable(true);
    lock->setIcon(QIcon::fromTheme(QStringLiteral("object-locked")));
    // The switch writes straight into the model, which exists by now because the constructor's
    // initialiser list makes it before calling this method.
    connect(lock, &QAction::toggled, this, [this](bool On) { FModel->FMouseLocked = On; });
    view->addAction(lock);
    QAction* structure = makeAction(QStringLiteral("ACT_VIEW_STRUCT"), QStringLiteral("Структура объектов"),
                                    QStringLiteral("Показать структуру объектов"));
    structure->setCheckable(true);
    // Checked before the connection is made, so this first change calls no handler.
    structure->setChecked(true);
    structure->setIcon(QIcon::fromTheme(QStringLiteral("view-list-tree")));
    // PanelTree is null until buildTree has run, hence the test. The tree's close button unchecks
    // this action instead of hiding the panel, so the check mark and the panel agree.
    connect(structure, &QAction::toggled, this, [this](bool On) {
        if (PanelTree)
            PanelTree->setVisible(On);
    });
    view->addAction(structure);
    view->addAction(connectTo(makeAction(QStringLiteral("ACT_GOTO_TREE_OBJS"),
                                         QStringLiteral("Переход на окно дерева/изображения"), QString(),
                                         QKeySequence(Qt::CTRL | Qt::Key_End)),
                              [this] { ToggleFocus(); }));
    view->addSeparator();
    QAction* selection = makeAction(QStringLiteral("ACT_TOOL_SELECTION"), QStringLiteral("Режим выделения"),
                                    QString(), QKeySequence(Qt::Key_M));
    selection->setIcon(TemplIcon(0));
    // Index 0 here and 1 for the hand below are places in ToolButtons_, set by the order in which
    // RebuildObjectToolbar adds its buttons.
    view->addAction(connectTo(selection, [this] { SelectTool(0); }));
    QAction* hand = makeAction(QStringLiteral("ACT_TOOL_HAND"), QStringLiteral("Режим перемещения полотна"),
                               QString(), QKeySequence(Qt::Key_H));
    hand->setIcon(TemplIcon(14));
    view->addAction(connectTo(hand, [this] { SelectTool(1); }));
    // One page-scrolling command; Sign is -1 towards the top or left and 1 towards the bottom or
    // right.
    struct Scroll {
        const char* Name;
        const char* Caption;
        QKeyCombination Key;
        Qt::Orientation Orientation;
        int Sign;
    };
    for (const Scroll& s : {Scroll{"ACT_SCROLL_UP", "Переместить страницу вверх",
                                   QKeyCombination(Qt::Key_PageUp), Qt::Vertical, -1},
                            Scroll{"ACT_SCROLL_DOWN", "Переместить страницу вниз",
                                   QKeyCombination(Qt::Key_PageDown), Qt::Vertical, 1},
                            Scroll{"ACT_SCROLL_LEFT", "Переместить страницу влево", Qt::CTRL | Qt::Key_PageUp,
                                   Qt::Horizontal, -1},
                            Scroll{"ACT_SCROLL_RIGHT", "Переместить страницу вправо",
                                   Qt::CTRL | Qt::Key_PageDown, Qt::Horizontal, 1}}) {
        // Copied for the same reason as the move steps: the handler outlives the table.
        // Ctrl+PageDown ends up as ScrollPage(Qt::Horizontal, 1).
        const Qt::Orientation o = s.Orientation;
        const int sign = s.Sign;
        view->addAction(connectTo(makeAction(QString::fromLatin1(s.Name), QString::fromUtf8(s.Caption),
                                             QString(), QKeySequence(s.Key)),
                                  [this, o, sign] { ScrollPage(o, sign); }));
    }

    QMenu* zoom = menu(QStringLiteral("Масштаб"));
    PopupMenuZoom = new QMenu(this);
    PopupMenuZoom->setObjectName(QStringLiteral("PopupMenuZoom"));
    // ZoomPreset gets both the percentage and its place in this array: "100%" calls
    // ZoomPreset(100, 2). Reordering the values changes the second argument, and the loop's limit
    // of 6 has to match their number.
    const int presets[] = {200, 150, 100, 75, 50, 25};
    for (int i = 0; i < 6; ++i) {
        const int z = presets[i];
        QAction* item = PopupMenuZoom->addAction(QStringLiteral("%1%").arg(z));
        connect(item, &QAction::triggered, this, [this, z, i] { ZoomPreset(z, i); });
    }
    connect(PopupMenuZoom->addAction(QStringLiteral("Страница целиком")), &QAction::triggered, this,
            [this] { ZoomWholePage(); });
    QAction* zoomMenu = makeAction(QStringLiteral("ACT_ZOOM"), QStringLiteral("Масштаб ..."), QString());
    zoomMenu->setIcon(QIcon::fromTheme(QStringLiteral("zoom-fit-best")));
    // The same menu serves twice: as a submenu in the menu bar, and opened through PopupUnder when
    // the action is triggered.
    zoomMenu->setMenu(PopupMenuZoom);
    connect(zoomMenu, &QAction::triggered, this, [this, zoomMenu] { PopupUnder(zoomMenu, PopupMenuZoom); });
    zoom->addAction(zoomMenu);
    QAction* inc = makeAction(QStringLiteral("ACT_ZOOM_INC"), QStringLiteral("Увеличить"), QString());
    inc->setIcon(QIcon::fromTheme(QStringLiteral("zoom-in")));
    zoom->addAction(connectTo(inc, [this] { ZoomStep(true); }));
    QAction* dec = makeAction(QStringLiteral("ACT_ZOOM_DEC"), QStringLiteral("Уменьшить"), QString());
    dec->setIcon(QIcon::fromTheme(QStringLiteral("zoom-out")));
    zoom->addAction(connectTo(dec, [this] { ZoomStep(false); }));
    // The "%" stands there only until ShowEditor calls updateZoomCaption, which writes the current
    // value, such as "75%". The action has no handler.
    QAction* current =
        makeAction(QStringLiteral("ACT_ZOOM_CURR"), QStringLiteral("%"), QStringLiteral("Текущий масштаб"));
    zoom->addAction(current);

    // Stays empty until the map actions exist; they are added near the end of this method.
    QMenu* mapMenu = menu(QStringLiteral("Карта"));
    QMenu* other = menu(QStringLiteral("Разное"));
    other->addAction(connectTo(
        makeAction(QStringLiteral("ACT_CLEAR_TEMP"), QStringLiteral("Удалить временные файлы"), QString()),
        [this] { ClearTempExecute(); }));
    other->addAction(connectTo(makeAction(QStringLiteral("ACT_CLEAR_THEMS"),
                                          QStringLiteral("Удалить тематики из шаблонов"), QString()),
                               [this] { ClearThemsExecute(); }));
    QAction* fields = makeAction(QStringLiteral("ACT_INVALID_DBFIELDS"),
                                 QStringLiteral("Сообщения о несуществующих полях бд"), QString());
    // The evaluators' switch follows it for the run (expressions/DbFieldMessages.h).
    fields->setCheckable(true);
    // Sends later changes only. The starting value is set by the constructor, since an action that
    // is already unchecked sends nothing.
    connect(fields, &QAction::toggled, this, [](bool On) { SetDbFieldMessages(On); });
    other->addAction(fields);
    other->addAction(connectTo(makeAction(QStringLiteral("ACT_MULTIRENAME"),
                                          QStringLiteral("Изменить названия шаблонов по маске"),
                                          QStringLiteral("Изменить названия шаблонов по маске")),
                               [this] { MultiRenameExecute(); }));

    // The map tool bar's commands.
    QActionGroup* mapTools = new QActionGroup(this);
    // At most one tool is checked, and having none checked is allowed: a click on the checked tool
    // releases it, and ShowMapToolbar(false) leaves them all off.
    mapTools->setExclusionPolicy(QActionGroup::ExclusionPolicy::ExclusiveOptional);
    QAction* stop = makeAction(QStringLiteral("ACT_MAP_RESET_TOOL"), QStringLiteral("Стоп"),
                               QStringLiteral("Сбросить инструмент"));
    stop->setIcon(TemplIcon(0));
    stop->setCheckable(true);
    mapTools->addAction(stop);
    // Being checked makes the group release the tool that was active; the action then unchecks
    // itself, so it acts like a plain button. After that no map tool is checked and SelectTool(0)
    // leaves the map mode.
    connect(stop, &QAction::triggered, this, [this, stop] {
        stop->setChecked(false);
        SelectTool(0);
        UpdateActions();
    });
    // One map tool; an Icon of -1 means its picture is taken from the matching zoom cursor.
    struct MapTool {
        const char* Name;
        const char* Caption;
        int Icon;
    };
    for (const MapTool& m :
         {MapTool{"ACT_MAP_PAN", "Ладошка", 14}, MapTool{"ACT_MAP_ZOOMIN", "Увеличивать", -1},
          MapTool{"ACT_MAP_ZOOMOUT", "Уменьшать", -1}}) {
        QAction* a = makeAction(QString::fromLatin1(m.Name), QString::fromUtf8(m.Caption), QString());
        a->setCheckable(true);
        if (m.Icon >= 0)
            a->setIcon(TemplIcon(m.Icon));
        else
            a->setIcon(QIcon(
                EditorCursor(QLatin1String(m.Name) == QLatin1String("ACT_MAP_ZOOMIN") ? crZoomIn : crZoomOut)
                    .pixmap()));
        mapTools->addAction(a);
        // The group has already moved the check mark when triggered arrives, so SelectTool(2)
        // reads the new tool from it. One handler therefore serves the three tools.
        connect(a, &QAction::triggered, this, [this] {
            SelectTool(2);
            UpdateActions();
        });
    }
    PopupMenuMapStandartZoom = new QMenu(this);
    PopupMenuMapStandartZoom->setObjectName(QStringLiteral("PopupMenuMapStandartZoom"));
    // The value is the number of metres per centimetre on paper, so the caption multiplies by 100:
    // 5 becomes "1:500" and 100 becomes "1:10000". MapStandardZoom gets the metres, not the scale
    // number.
    for (const int meters : {5, 10, 20, 50, 100}) {
        QAction* item = PopupMenuMapStandartZoom->addAction(QStringLiteral("1:%1").arg(meters * 100));
        item->setData(meters);
        connect(item, &QAction::triggered, this, [this, meters] { MapStandardZoom(meters); });
    }
    QAction* standard =
        makeAction(QStringLiteral("ACT_MAP_ZOOM_STANDART"), QStringLiteral("Стандартный масштаб"),
                   QStringLiteral("Стандартный масштаб"));
    standard->setIcon(QIcon::fromTheme(QStringLiteral("zoom-original")));
    // Only opens the menu; the zooming is done by the item chosen there.
    connect(standard, &QAction::triggered, this,
            [this, standard] { PopupUnder(standard, PopupMenuMapStandartZoom); });
    QAction* resetSize = makeAction(QStringLiteral("ACT_MAP_RESET_SIZE"), QStringLiteral("100% размер"),
                                    QStringLiteral("Установить оригинальный размер окна"));
    resetSize->setIcon(QIcon::fromTheme(QStringLiteral("zoom-fit-best")));
    connect(resetSize, &QAction::triggered, this, [this] {
        MapResetSize();
        UpdateActions();
    });
    // The panel's tool bar in buildMapToolbar repeats these names in the same order, so a new map
    // command has to be added in both places.
    for (const char* name : {"ACT_MAP_RESET_TOOL", "ACT_MAP_PAN", "ACT_MAP_ZOOMIN", "ACT_MAP_ZOOMOUT",
                             "ACT_MAP_ZOOM_STANDART", "ACT_MAP_RESET_SIZE"})
        mapMenu->addAction(Action(QLatin1String(name)));

    ActionToolBarMain = addToolBar(QStringLiteral("Главная"));
    ActionToolBarMain->setObjectName(QStringLiteral("ActionToolBarMain"));
    ActionToolBarMain->installEventFilter(this);
    // The default contents of the main bar. The constructor loads the saved layout after the
    // builders are done, so a layout file can still change this order. The names have to be those
    // given to makeAction above.
    for (const char* name :
         {"ACT_EXIT",         "ACT_TEMPL_NEW", "ACT_TEMPL_SAVE",  "ACT_TEMPL_SAVEAS", "ACT_TEMPL_SETT",
          "ACT_TEMPL_GOPAGE", "ACT_UNDO",      "ACT_REDO",        "ACT_OBJ_COPY",     "ACT_OBJ_PASTE",
          "ACT_OBJ_DEL",      "ACT_OBJ_GROUP", "ACT_OBJ_UNGROUP", "ACT_OBJ_INFO",     "ACT_VIEW_LOCK",
          "ACT_VIEW_STRUCT",  "ACT_ZOOM",      "ACT_ZOOM_INC",    "ACT_ZOOM_DEC",     "ACT_ZOOM_CURR"})
        ActionToolBarMain->addAction(Action(QLatin1String(name)));
}

void TFormEditor::buildPage()
{
    auto* central = new QWidget(this);
    central->setObjectName(QStringLiteral("PanelPreview"));
    // buildMapToolbar later takes this widget as its parent through centralWidget(), so it has to
    // be set before that method runs.
    setCentralWidget(central);
    auto* row = new QHBoxLayout(central);
    row->setContentsMargins(0, 0, 0, 0);

    // An ordinary widget in the row, not a bar docked in the window. It stays empty until
    // RebuildObjectToolbar fills it.
    ToolBarTools = new QToolBar(QStringLiteral("Панель объектов"), central);
    ToolBarTools->setObjectName(QStringLiteral("ToolBarTools"));
    ToolBarTools->setOrientation(Qt::Vertical);
    ToolBarTools->setToolButtonStyle(Qt::ToolButtonIconOnly);
    row->addWidget(ToolBarTools);

    SplitterTree = new QSplitter(Qt::Horizontal, central);
    SplitterTree->setObjectName(QStringLiteral("SplitterTree"));
    row->addWidget(SplitterTree, 1);

    // The first widget in the splitter; buildTree adds the second and sets their stretch by these
    // positions, 0 and 1.
    auto* pagePanel = new QWidget(SplitterTree);
    auto* grid = new QGridLayout(pagePanel);
    grid->setContentsMargins(0, 0, 0, 0);
    grid->setSpacing(0);
    PanelRulerNull = new QLabel(QStringLiteral("см"), pagePanel);
    PanelRulerNull->setObjectName(QStringLiteral("PanelRulerNull"));
    // The corner is as wide as the left ruler and as high as the top one. The 21 is repeated in
    // both rulers and has to be changed in all three together.
    PanelRulerNull->setFixedSize(21, 21);
    PanelRulerNull->setAlignment(Qt::AlignCenter);
    ImageRulerTop = new QLabel(pagePanel);
    ImageRulerTop->setObjectName(QStringLiteral("ImageRulerTop"));
    ImageRulerTop->setFixedHeight(21);
    // Without a small minimum, the label would ask for the full width of its picture and keep the
    // window from being made narrower. The left ruler does the same for its height.
    ImageRulerTop->setMinimumWidth(1);
    ImageRulerTop->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    // With tracking on, mouse moves arrive without a pressed button, and the filter passes them to
    // the window's eventFilter.
    ImageRulerTop->setMouseTracking(true);
    ImageRulerTop->installEventFilter(this);
    ImageRulerLeft = new QLabel(pagePanel);
    ImageRulerLeft->setObjectName(QStringLiteral("ImageRulerLeft"));
    ImageRulerLeft->setFixedWidth(21);
    ImageRulerLeft->setMinimumHeight(1);
    ImageRulerLeft->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    ImageRulerLeft->setMouseTracking(true);
    ImageRulerLeft->installEventFilter(this);
    ScrollBox1 = new QScrollArea(pagePanel);
    ScrollBox1->setObjectName(QStringLiteral("ScrollBox1"));
    ScrollBox1->setBackgroundRole(QPalette::Dark);
    // The scroll area must not stretch the page label to the viewport; the label keeps its own
    // size and is scrolled when larger.
    ScrollBox1->setWidgetResizable(false);
    ScrollBox1->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    // Lets the page area take the keyboard by click or Tab; ShowEditor gives it the focus on
    // opening.
    ScrollBox1->setFocusPolicy(Qt::StrongFocus);
    ScrollBox1->installEventFilter(this);
    // Made without a parent because setWidget below hands it over to the scroll area.
    ImagePage = new QLabel;
    ImagePage->setObjectName(QStringLiteral("ImagePage"));
    ImagePage->setMouseTracking(true);
    ImagePage->setContextMenuPolicy(Qt::CustomContextMenu);
    ImagePage->installEventFilter(this);
    ScrollBox1->setWidget(ImagePage);
    grid->addWidget(PanelRulerNull, 0, 0);
    grid->addWidget(ImageRulerTop, 0, 1);
    grid->addWidget(ImageRulerLeft, 1, 0);
    grid->addWidget(ScrollBox1, 1, 1);
    // Only the cell with the page grows with the window; the rulers keep their thickness.
    grid->setRowStretch(1, 1);
    grid->setColumnStretch(1, 1);

    PopupMenuObj = new QMenu(this);
    PopupMenuObj->setObjectName(QStringLiteral("PopupMenuObj"));
    QAction* props = PopupMenuObj->addAction(QStringLiteral("Свойства объекта"));
    props->setObjectName(QStringLiteral("ItemObjProperties"));
    connect(props, &QAction::triggered, this, [this] {
        ObjectProperties();
        UpdateActions();
    });
    connect(ImagePage, &QWidget::customContextMenuRequested, this, [this](const QPoint& At) {
        // Goes by position: the properties item has to stay first in this menu, or another item
        // would be enabled and disabled in its place. The test allows several selected objects,
        // and ObjectProperties itself returns unless there is exactly one.
        PopupMenuObj->actions().first()->setEnabled(!FModel->FSelection.isEmpty());
        PopupMenuObj->popup(ImagePage->mapToGlobal(At));
    });
}

void TFormEditor::buildTree()
{
    // Goes into the splitter made by buildPage, which therefore has to run first.
    PanelTree = new QWidget(SplitterTree);
    PanelTree->setObjectName(QStringLiteral("PanelTree"));
    auto* column = new QVBoxLayout(PanelTree);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    auto* header = new QHBoxLayout;
    header->addWidget(new QLabel(QStringLiteral("  Структура объектов"), PanelTree), 1);
    BCloseRes = new QToolButton(PanelTree);
    BCloseRes->setObjectName(QStringLiteral("BCloseRes"));
    BCloseRes->setAutoRaise(true);
    BCloseRes->setText(QStringLiteral("×"));
    BCloseRes->setToolTip(QStringLiteral("Закрыть окно"));
    // Works through the action, whose toggled handler hides the panel, so the menu's check mark is
    // cleared as well.
    connect(BCloseRes, &QToolButton::clicked, this,
            [this] { Action(QStringLiteral("ACT_VIEW_STRUCT"))->setChecked(false); });
    header->addWidget(BCloseRes);
    column->addLayout(header);
    TreeObj = new EditorTree(this, PanelTree);
    TreeObj->setObjectName(QStringLiteral("TreeObj"));
    TreeObj->setHeaderHidden(true);
    TreeObj->setRootIsDecorated(false);
    TreeObj->setSelectionMode(QAbstractItemView::ExtendedSelection);
    TreeObj->setSelectionBehavior(QAbstractItemView::SelectRows);
    TreeObj->setEditTriggers(QAbstractItemView::NoEditTriggers);
    TreeObj->setDragEnabled(true);
    TreeObj->setAcceptDrops(true);
    // Qt's internal move is used only to start the drag; EditorTree handles the drop itself and
    // passes it to TreeDrop.
    TreeObj->setDragDropMode(QAbstractItemView::InternalMove);
    TreeObj->viewport()->setAcceptDrops(true);
    TreeObj->setContextMenuPolicy(Qt::CustomContextMenu);
    TreeObj->installEventFilter(this);
    column->addWidget(TreeObj, 1);
    // Extra width goes to the page, while the tree keeps its own when the window grows.
    SplitterTree->setStretchFactor(0, 1);
    SplitterTree->setStretchFactor(1, 0);

    PopupMenuTree = new QMenu(this);
    PopupMenuTree->setObjectName(QStringLiteral("PopupMenuTree"));
    auto item = [this](const char* Name, const char* Caption, QKeySequence Key, auto Handler) {
        QAction* a = PopupMenuTree->addAction(QString::fromUtf8(Caption));
        a->setObjectName(QString::fromLatin1(Name));
        // Some of these keys also belong to window commands: Ctrl+PageUp is ACT_SCROLL_LEFT and Up
        // is ACT_MOVE_TOP. Here the key mainly serves as text in the menu, and the narrow context
        // keeps the two from clashing across the window.
        a->setShortcut(Key);
        a->setShortcutContext(Qt::WidgetShortcut); // the keys act through the tree's own handler
        connect(a, &QAction::triggered, this, [this, Handler] {
            Handler();
            UpdateActions();
        });
        return a;
    };
    item("ItemSelect", "Выделить", QKeySequence(Qt::Key_Return), [this] { SelectObjectAt(); });
    item("ItemProperties", "Свойства", QKeySequence(Qt::Key_F2), [this] { EditObjectAt(); });
    // Up means one row nearer the top of the tree; the object takes its neighbour's index in the
    // object list.
    item("ItemLevelUp", "На уровень вверх", QKeySequence(Qt::CTRL | Qt::Key_PageUp),
         [this] { TreeLevel(true); });
    item("ItemLevelDown", "На уровень вниз", QKeySequence(Qt::CTRL | Qt::Key_PageDown),
         [this] { TreeLevel(false); });
    // Hidden entries do not appear in the menu. TreeStep takes true for down, so "Up" passes
    // false.
    item("Up", "Up", QKeySequence(Qt::Key_Up), [this] { TreeStep(false); })->setVisible(false);
    item("Down", "Down", QKeySequence(Qt::Key_Down), [this] { TreeStep(true); })->setVisible(false);

    connect(TreeObj, &QTreeWidget::itemClicked, this, [this] {
        SelectObjectAt();
        UpdateActions();
    });
    // Qt reports the first click of a double click through itemClicked, so the object is already
    // selected when its properties open.
    connect(TreeObj, &QTreeWidget::itemDoubleClicked, this, [this] {
        EditObjectAt();
        UpdateActions();
    });
    connect(TreeObj, &QWidget::customContextMenuRequested, this, [this](const QPoint& At) {
        // A right click on a node makes it current first, because the menu's commands work on the
        // current node. On empty space the earlier current node stays and the commands apply to
        // it.
        if (QTreeWidgetItem* under = TreeObj->itemAt(At))
            TreeObj->setCurrentItem(under);
        PopupMenuTree->popup(TreeObj->viewport()->mapToGlobal(At));
    });
}

void TFormEditor::buildMapToolbar()
{
    // A child of the central widget but in none of its layouts, so it floats over the page. That
    // is why it is sized and placed by hand below and raised whenever ShowMapToolbar shows it.
    PanelMapToolbar = new QFrame(centralWidget());
    PanelMapToolbar->setObjectName(QStringLiteral("PanelMapToolbar"));
    static_cast<QFrame*>(PanelMapToolbar)->setFrameShape(QFrame::StyledPanel);
    PanelMapToolbar->setAutoFillBackground(true);
    auto* column = new QVBoxLayout(PanelMapToolbar);
    column->setContentsMargins(1, 1, 1, 1);
    column->setSpacing(0);
    auto* caption = new QHBoxLayout;
    PanelMapCaption = new QLabel(QStringLiteral("  Карта"), PanelMapToolbar);
    PanelMapCaption->setObjectName(QStringLiteral("PanelMapCaption"));
    PanelMapCaption->setCursor(Qt::SizeAllCursor);
    // Mouse events on the caption go to the window's eventFilter, as a plain label does nothing
    // with them.
    PanelMapCaption->installEventFilter(this);
    caption->addWidget(PanelMapCaption, 1);
    BCloseMapToolbar = new QToolButton(PanelMapToolbar);
    BCloseMapToolbar->setObjectName(QStringLiteral("BCloseMapToolbar"));
    BCloseMapToolbar->setAutoRaise(true);
    BCloseMapToolbar->setText(QStringLiteral("×"));
    // Hides the panel and leaves the map mode, but keeps the map object selected.
    connect(BCloseMapToolbar, &QToolButton::clicked, this, [this] { ShowMapToolbar(false); });
    caption->addWidget(BCloseMapToolbar);
    column->addLayout(caption);
    ActionToolBarMap = new QToolBar(PanelMapToolbar);
    ActionToolBarMap->setObjectName(QStringLiteral("ActionToolBarMap"));
    // These are the same actions as in the map menu, so a tool checked in one place is checked in
    // the other.
    for (const char* name : {"ACT_MAP_RESET_TOOL", "ACT_MAP_PAN", "ACT_MAP_ZOOMIN", "ACT_MAP_ZOOMOUT",
                             "ACT_MAP_ZOOM_STANDART", "ACT_MAP_RESET_SIZE"})
        ActionToolBarMap->addAction(Action(QLatin1String(name)));
    column->addWidget(ActionToolBarMap);
    PanelMapToolbar->adjustSize();
    PanelMapToolbar->move(40, 10);
    // Hidden at first; UpdateActions shows it once SelectedMap finds a map object.
    PanelMapToolbar->hide();
}

void TFormEditor::hookModel()
{
    // The callbacks capture the window by its plain address. That holds because the window owns
    // the model through FModel.
    TEditorModelHooks& h = FModel->Hooks;
    h.SaveScrollPosition = [this] { SaveScrollPosition(); };
    h.RestoreScrollPosition = [this] { RestoreScrollPosition(); };
    // A null object clears the tree's selection, as SelectTreeNode treats null that way. The tree
    // keeps its nodes here; only the current one changes.
    h.SelectionChanged = [this](TTemplCustomObject* Added) {
        SelectTreeNode(Added);
        UpdateActions();
    };
    // A changed object list needs new nodes, since the old ones may hold addresses of objects that
    // are gone.
    h.ObjectsChanged = [this] {
        UpdateActions();
        RebuildObjectTree();
    };
    // A finished edit becomes one history entry; PushUndoSnapshot also updates the commands, so no
    // separate call is needed.
    h.EditDone = [this] { PushUndoSnapshot(); };
    // Goes back to the selection tool, which also clears the class chosen for creation.
    h.ToolDone = [this] { SelectTool(0); };
    // Redraws the map object together with the texts that depend on it, without adding a history
    // entry.
    h.MapChanged = [this](TTemplCustomObject* Map) { RefreshMapObject(Map); };
}
