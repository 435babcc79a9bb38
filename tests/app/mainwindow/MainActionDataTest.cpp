// The action data of the main window as the user meets it: every action has its category and a
// hint, the captions filled in from the commands' own descriptions, the tool group checks one tool.
#include "app/AppTestSupport.h"

#include <QAction>
#include <QActionGroup>
#include <QSet>

namespace {

// Builds the real main window and compares what its actions carry with expected values written out
// in the tests. Each test makes its own TFormMain and reads the actions by name or through the
// whole action list, so no state passes from one test to the next. The window is never shown and
// no timer is waited for: captions, hints, categories, tags and the tool group must be complete
// once the constructor returns. The first test sweeps the whole list with loose rules, and the
// others pin exact values for chosen commands.
class MainActionData : public AppTest {};

// Sweeps the whole action list, so a newly added command is covered without touching the test. It
// fails when the command has an unlisted category, has no hint, or still shows its object name as
// its caption.
TEST_F(MainActionData, EveryActionHasAKnownCategoryAndAHint)
{
    // The complete list of categories an action may have. A new category in the program has to be
    // added here too, spelled exactly the same, because the lookup compares whole strings and is
    // case-sensitive.
    const QSet<QString> categories{"Файл",
                                   "Правка",
                                   "Карта",
                                   "Окно",
                                   "Инструменты",
                                   "Создать",
                                   "Стили",
                                   "Выборки",
                                   "Редактирование объектов",
                                   "Оформление объекта",
                                   "Геопостроения",
                                   "Гис анализ",
                                   "Кадастр",
                                   "Ограничение",
                                   "Топознаки",
                                   "DMF",
                                   "Град кадастр",
                                   "Google",
                                   "Утилиты",
                                   "Настройки",
                                   "Справка",
                                   "SERVICE"};
    // Run-time menu items and status buttons carry their own texts.
    const QSet<QString> runTimeText{"ACT_SELECTSET",        "ACT_EDITLAYERSET",      "ACT_RECENTFILELOAD",
                                    "ACT_MAPINFO_ZOOM",     "ACT_MAPINFO_XY",        "ACT_MAPINFO_INFO",
                                    "ACT_MAPINFO_EDITABLE", "ACT_MAPINFO_SELECTABLE"};
    TFormMain form;
    // A lower bound, so adding commands does not break the test while losing some does. It is an
    // ASSERT because the loop below would pass without checking anything if the list were empty.
    ASSERT_GE(form.Actions().size(), 272);
    for (QAction* action : form.Actions()) {
        SCOPED_TRACE(action->objectName().toStdString());
        // The category is a dynamic property. An action that never got one yields an invalid
        // variant, hence an empty string, which is not in the set and fails the next check.
        const QString category = action->property("Category").toString();
        EXPECT_TRUE(categories.contains(category)) << category.toStdString();
        // For these eight the category is pinned to SERVICE, and the caption and hint checks are
        // skipped, since their texts depend on the state of the running program.
        if (runTimeText.contains(action->objectName())) {
            EXPECT_EQ(category, "SERVICE");
            continue;
        }
        // Qt returns the action's text when no tool tip was set, so this fails when there is
        // neither a hint nor a caption to stand in for it.
        EXPECT_FALSE(action->toolTip().isEmpty());
        // The placeholder tool keeps its name as its caption.
        if (action->objectName() != "ACT_TOOL_PICK") {
            // A caption equal to the object name means that no description was filled in for the
            // command.
            EXPECT_NE(action->text(), action->objectName()) << "no caption";
        }
    }
}

// Checks chosen commands field by field. Null entries in the table change what is compared:
// ACT_DRAW_RECT has no hint of its own, so "Прямоугольник" is expected both as text and as tool
// tip, together with category "Создать" and tag 10.
TEST_F(MainActionData, CaptionsHintsAndTagsOfTheCommandDescriptions)
{
    struct Row {
        const char* Name;
        // A null caption means that the text is not checked, as for commands whose text is set at
        // run time.
        const char* Caption;
        const char* Hint; // nullptr: the caption
        const char* Category;
        // Compared with the action's data() read as an integer. An action without data also reads
        // as 0, so 0 covers both an absent tag and a stored zero.
        int Tag;
    };
    // The rows cover the different shapes of a description: hint equal to the caption, hint of its
    // own, hint with a shortcut letter in brackets, caption left open, and tags that are zero or
    // not. ACT_ZOOMTO_500 and ACT_ZOOMTO_25000 show that the tag is the scale divided by 100: 5
    // and 250.
    const Row rows[] = {
        {"ACT_CAD_IMPORT_IN4", "Импорт IN4", nullptr, "Кадастр", 0},
        {"ACT_CAD_IMPORT_INDEX", "Создать инд.кад.карту на основе IN4", nullptr, "Кадастр", 0},
        {"ACT_CAD_INDEKSNA_ANALYSE", "Анализировать икк по участкам", nullptr, "Кадастр", 0},
        {"ACT_CAD_NUN_MEZHOVI", "Нумерация межевых знаков", nullptr, "Кадастр", 0},
        {"ACT_OGR_CREATE", "Создание таблиц зон ограничений", nullptr, "Ограничение", 0},
        {"ACT_GRAD_BAZA_PISMA", "База обращений (карта)", nullptr, "Град кадастр", 0},
        {"ACT_OO_PRIMARY", "Приоритет создания отчетов в OpenOffice", nullptr, "Настройки", 0},
        {"ACT_RECALC_63_84", "Перерасчет координат СК63 <-> WGS84", nullptr, "Google", 0},
        {"ACT_UTILS_TIFW_TO_TAB", "tifw to tab", "Пакетное конвертирование файлов tifw в TAB", "Утилиты", 0},
        {"ACT_TOOL_PICK", "ACT_TOOL_PICK", "Загрушка", "Инструменты", 0},
        {"ACT_GEOBUILD_CHANGE_COORDSYS_DEL5", "Отсечение 7-й цифры координат",
         "Отсечение 7-й цифры координат (для выделенных объектов в новую таблицу)", "Геопостроения", 69},
        {"ACT_RECENTFILELOAD", nullptr, "Открыть файл", "SERVICE", 0},
        {"ACT_SELECT_POINT", "Выделение", "Выделение (V)", "Инструменты", 1007},
        {"ACT_TOOL_RULER", "Линейка", "Линейка (L)", "Инструменты", 3},
        {"ACT_OBJ_ROTATETEXT", "Повернуть текст", "Повернуть текст (O)", "Редактирование объектов", 50},
        {"ACT_DRAW_RECT", "Прямоугольник", nullptr, "Создать", 10},
        {"ACT_SELECT_ALL", "Выделить все", nullptr, "Инструменты", 1},
        {"ACT_SELECT_SHOW", "Найти выборку", nullptr, "Инструменты", 4},
        {"ACT_ZOOMTO_500", "1:500", nullptr, "Инструменты", 5},
        {"ACT_ZOOMTO_25000", "1:25000", nullptr, "Инструменты", 250},
        {"ACT_SELECTSET", nullptr, nullptr, "SERVICE", 0},
        {"ACT_WORKSPACE_SAVE", "Сохранить рабочий набор", nullptr, "Файл", 0},
        {"ACT_PASTE", "Вставить", nullptr, "Правка", 0},
        {"ACT_WND_CLOSE_ALL", "Закрыть все", nullptr, "Окно", 0},
        {"ACT_STYLE_TEXT", "Стиль текста", nullptr, "Стили", 0},
        {"ACT_HELP", "Руководство пользователя", nullptr, "Справка", 0},
    };
    TFormMain form;
    for (const Row& row : rows) {
        SCOPED_TRACE(row.Name);
        QAction* action = form.Action(row.Name);
        // Stops the test at a missing command, because the lines below dereference the pointer.
        // The trace above names the row in the failure message.
        ASSERT_NE(action, nullptr);
        if (row.Caption) {
            EXPECT_EQ(action->text(), QString::fromUtf8(row.Caption));
        }
        // Three cases: a hint of its own is compared as it stands; without one the tool tip must
        // equal the caption; with neither, as for ACT_SELECTSET, the tool tip is not looked at and
        // just category and tag count.
        if (row.Hint) {
            EXPECT_EQ(action->toolTip(), QString::fromUtf8(row.Hint));
        } else if (row.Caption) {
            EXPECT_EQ(action->toolTip(), QString::fromUtf8(row.Caption));
        }
        EXPECT_EQ(action->property("Category").toString(), QString::fromUtf8(row.Category));
        EXPECT_EQ(action->data().toInt(), row.Tag);
    }
}

// Compares tool tips alone, whole string against whole string, so a changed bracket or full stop
// in a hint fails here. Captions, categories and tags are left to the test above.
TEST_F(MainActionData, TheHintsOfTheCommandDescriptions)
{
    // The hints the commands' descriptions give, word for word; a hint that only repeats its caption
    // (Полярные координаты, Раскрасить произвольными цветами) is the caption.
    const struct {
        const char* Name;
        const char* Hint;
    } rows[] = {
        {"ACT_ADJOIN_INFO", "Информация о смежниках (и их редактирование)"},
        {"ACT_CAD_IMPORT_MAPINFO", "Импорт кадастровых объектов из старых проектов"},
        {"ACT_CAD_UPDATE",
         "Обновить участок в каталоге. После изменения точек. Выделить участок и новый объект"},
        {"ACT_DMF_SAVE", "Сохранить/Обновить в Digitals DMF"},
        {"ACT_OGR_CONVERT", "Конвертировать полилинию в стиль ЛЭП"},
        {"ACT_NUM_INFO", "Информация о нумерации (и редактирование имен точек)"},
        {"ACT_TABLE_TOGETHER", "Собрать однотипные таблицы в одну быстро"},
        {"ACT_UTILS_GRID_FROM_TAB", "Создание сетки по файлам планшетов"},
        {"ACT_UTILS_TIFW_TO_TAB", "Пакетное конвертирование файлов tifw в TAB"},
        {"ACT_EXCERPTS_FINDINTERSECT", "Найти пересечения с выделенным объектом в заданном слое"},
        {"ACT_GEOBUILD_PICKETS", "Построение пикетов cvs (N,x,y,z)"},
        {"ACT_GEOBUILD_PICKETS2", "Построение пикетов txt (N y x z)"},
        {"ACT_OBJBUILD_EXPORTCOORDS",
         "Экспорт координат (для всех выделенных точек, ломаных, многоугольников)"},
        {"ACT_OBJBUILD_GETSQ", "Проставить площади (для всех выделенных многоугольников)"},
        {"ACT_OBJBUILD_DIRECTION", "Смена направления обхода (для многоугольников на редактируемом слое)"},
        {"ACT_OBJBUILD_STARTPT", "Задать первую точку объекта (для многоугольников на редактируемом слое)"},
        {"ACT_OBJBUILD_BORDER", "Создание границы (по выделяемым точечным объектам)"},
        {"ACT_OBJBUILD_NUMERIC", "Нумерация узлов объекта (для всех выделенных ломаных, многоугольников)"},
        {"ACT_GEOBUILD_HOLE_CONVERT", "Преобразовать петли во внутренние контура"},
        {"ACT_GEOBUILD_COLOR", "Раскрасить произвольными цветами"},
        {"ACT_GEOBUILD_SIDE_ATTACH",
         "К выделенному объекту пристыковать другой объект в пределах диапазона узлов"},
        {"ACT_GEOBUILD_MIDDLEPOINT", "Выделение средней точки (по двум точкам)"},
        {"ACT_GEOBUILD_EQPARTS", "Создание точек на заданном расстоянии между двумя указанными точками"},
        {"ACT_GEOBUILD_NOTCHBYANG", "Угловые засечки (по двум точкам, направляющей и углам)"},
        {"ACT_GEOBUILD_NOTCHBYLINE", "Линейные засечки (по двум точкам, направляющей и длинам)"},
        {"ACT_GEOBUILD_PERPENDICULAR", "Построение перпендикуляров (по двум точкам, направляющей и длинам)"},
        {"ACT_GEOBUILD_SURVEY", "Прямая геосъемка (по точке, направляющей, углу и длине)"},
        {"ACT_GEOBUILD_POLAR", "Полярные координаты"},
        {"ACT_GEOBUILD_CONT_LINE", "Продление линии (для выделенной ломаной на редактируемом слое)"},
        {"ACT_GEOBUILD_CONT_TOSELFCROSS",
         "Продление линий до пересечения (для двух выделенных ломаных на редактируемом слое)"},
        {"ACT_GEOBUILD_CONT_TOOBJ",
         "Продление линии до объекта (для выделенной ломаной на редактируемом слое)"},
        {"ACT_GEOBUILD_PARALLEL", "Параллельность (для всех выделенных объектов на редактируемом слое)"},
        {"ACT_GEOBUILD_PARALLELSIDE", "Отстроить сторону объекта параллельно (для выделенного "
                                      "многоугольника, ломаной на редактируемом слое)"},
        {"ACT_GEOBUILD_MANUAL", "Построение объектов по координатам"},
        {"ACT_GEOBUILD_CIRCLESIDE", "Отстроить окружность вокруг узла объекта (для выделенного "
                                    "многоугольника, ломаной на редактируемом слое)"},
        {"ACT_GEOBUILD_PERP_TOLINE", "Опустить перпендикуляр на линию (выделить точку и линию)"},
        {"ACT_GEOBUILD_CROSSPOINTS",
         "Построение узлов в точках пересечения объектов (для всех выделенных ломаных, многоугольников)"},
        {"ACT_GEOBUILD_RECALC", "Перерасчет координат (для всех выделенных объектов на редактируемом слое)"},
        {"ACT_GEOBUILD_ROUND", "Округление координат (для всех выделенных объектов на редактируемом слое)"},
        {"ACT_GEOBUILD_CHANGE_COORDSYS",
         "Перерасчет системы координат (для выделенных объектов путем смещения "
         "координат) (создается копия объектов)"},
        {"ACT_GEOBUILD_CHANGE_COORDSYS_DEL5",
         "Отсечение 7-й цифры координат (для выделенных объектов в новую таблицу)"},
        {"ACT_TOOL_PICK", "Загрушка"},
    };
    TFormMain form;
    for (const auto& row : rows) {
        SCOPED_TRACE(row.Name);
        QAction* action = form.Action(row.Name);
        ASSERT_NE(action, nullptr);
        EXPECT_EQ(action->toolTip(), QString::fromUtf8(row.Hint));
    }
    // The overlay of restriction zones says when it is to be used.
    EXPECT_TRUE(form.Action("ACT_CAD_OBM_ADD")->toolTip().contains("после ввода угодий"));
}

// Checks the membership of 22 tool actions in the window's tool group, the group's exclusiveness
// and the tool that is checked at the start. It does not compare the size of the group, so a
// further tool may join without breaking the test.
TEST_F(MainActionData, TheToolActionsFormOneExclusiveGroupStartingAtTheSelectTool)
{
    TFormMain form;
    const char* tools[] = {"ACT_SELECT_POINT",     "ACT_SELECT_RECT",
                           "ACT_SELECT_CIRCLE",    "ACT_SELECT_POLYGON",
                           "ACT_TOOL_PAN",         "ACT_TOOL_ZOOM_IN",
                           "ACT_TOOL_ZOOM_OUT",    "ACT_TOOL_INFO",
                           "ACT_TOOL_RULER",       "ACT_TOOL_ANNOTATION",
                           "ACT_TOOL_SIGN",        "ACT_DRAW_SYMBOL",
                           "ACT_DRAW_TEXT",        "ACT_GEOBUILD_MIDDLEPOINT",
                           "ACT_GEOBUILD_POLAR",   "ACT_GEOBUILD_ORTO",
                           "ACT_GEOBUILD_EQPARTS", "ACT_GEOBUILD_MIDDLELINE",
                           "ACT_OBJ_ROTATETEXT",   "ACT_TOOL_PICK",
                           "ACT_OGR_LEP",          "ACT_OGR_OTHER"};
    QActionGroup* group = form.ToolActions();
    // The group must exist before the loop: comparing a null group with the group of an action
    // that has none would succeed and prove nothing.
    ASSERT_NE(group, nullptr);
    EXPECT_TRUE(group->isExclusive());
    for (const char* name : tools) {
        SCOPED_TRACE(name);
        QAction* action = form.Action(name);
        // An action belongs to one group at most, so equality here also rules out a second group
        // that would let two tools be checked together.
        EXPECT_EQ(action->actionGroup(), group);
        // An exclusive group can keep one action checked only among checkable ones; a tool that is
        // not checkable could be triggered but would never show as the current tool.
        EXPECT_TRUE(action->isCheckable());
    }
    // In an exclusive group one checked action implies that no other member is checked, so this
    // single line settles the starting state of the whole group.
    EXPECT_TRUE(form.Action("ACT_SELECT_POINT")->isChecked());
    // Switches outside the group keep their own state.
    for (const char* name : {"ACT_ANALITIC_TARGET", "ACT_OBJ_NODE_SHOW", "ACT_SETTINGS_NODEROUND"}) {
        SCOPED_TRACE(name);
        // These must be checkable yet outside any group. Inside the tool group, switching one of
        // them on would uncheck the current tool.
        EXPECT_TRUE(form.Action(name)->isCheckable());
        EXPECT_EQ(form.Action(name)->actionGroup(), nullptr);
    }
}

} // namespace
