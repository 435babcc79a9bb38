// The main window's help and outside programs: the manual, the program's page, the about box, the
// list of keys, the code lists of "Справочники" in the text editor, the calculator and the
// administration tool.
//
// Decisions:
// - Programs and documents are started by argument list or opened by URL, never through a shell,
//   and a document is only ever opened, never run.
#include "app/dialogs/TFormAbout.h"
#include "app/mainwindow/TFormMain.h"
#include "core/base/Files.h"
#include "core/base/GlobalVar.h"
#include "core/base/IniFiles.h"
#include "core/base/Messages.h"
#include "platform/Shell.h"

#include <QAction>
#include <QDesktopServices>
#include <QFileInfo>
#include <QMenuBar>
#include <QStandardPaths>
#include <QUrl>

namespace {

// The code lists of the menu "Справочники".
struct TCodeList {
    // Object name of the menu action, matched exactly by findChild in ConnectMenuCommands. A
    // renamed action simply stops being connected, with no message.
    const char* Item;
    // Bare file name without a folder; OpenCodeList puts the program folder in front of it.
    const char* File;
};
// Each row ties one menu action to one text file, so a new list needs only a row here and an
// action with that object name. MENU_REFS6 has no row, so this table connects nothing to it.
const TCodeList CodeLists[] = {{"MENU_REFS1", "code_6zem.txt"},         {"MENU_REFS2", "code_shifr.txt"},
                               {"MENU_REFS3", "code_ci.txt"},           {"MENU_REFS4", "code_pf.txt"},
                               {"MENU_REFS5", "code_ogranichenie.txt"}, {"MENU_REFS7", "code_grunty.txt"},
                               {"MENU_REFS8", "code_localny.txt"}};

// Reads one key of the INTERFACE section. An unset settings path, a missing key and a value of
// blanks alone all come back as an empty string, which the callers take as "use the default".
QString SettingText(const char* Key)
{
    if (GlobalVar.Settings.IniFile.isEmpty())
        return {};
    return IniReadString(GlobalVar.Settings.IniFile, QStringLiteral("INTERFACE"), QString::fromLatin1(Key),
                         {})
        .trimmed();
}

} // namespace

// Must run after the menu bar has been filled, since actions are looked up by name at that moment.
// Call it once: a second call would add a second connection, and one click would then open the
// file twice.
void TFormMain::ConnectMenuCommands()
{
    // An action that is not found is skipped, and the other rows are still connected. The lambda
    // holds its own copy of the file name, and passing this as context ends the connection
    // together with the window.
    for (const TCodeList& list : CodeLists)
        if (QAction* item = menuBar()->findChild<QAction*>(QString::fromLatin1(list.Item)))
            connect(item, &QAction::triggered, this,
                    [this, file = QString::fromLatin1(list.File)] { OpenCodeList(file); });
}

// ---- Help and code lists ----

void TFormMain::ACT_HELPExecute()
{
    ShellOpenFile(this, GlobalVar.Settings.AppDir + QStringLiteral("/Руководство пользователя.doc"));
}

// Picks the address, checks its scheme, then sends local files and web addresses down separate
// routes.
void TFormMain::ACT_URLExecute()
{
    // INTERFACE HomePage: a web or file address; by default the README beside the program.
    const QString page = SettingText("HomePage");
    // Strict mode makes malformed text an invalid URL instead of having Qt repair it. The default
    // is built with fromLocalFile, so it carries the file scheme and passes the same check below.
    QUrl url = page.isEmpty() ? QUrl::fromLocalFile(GlobalVar.Settings.AppDir + QStringLiteral("/README.md"))
                              : QUrl(page, QUrl::StrictMode);
    const QString scheme = url.scheme().toLower();
    // Only http, https and file go further. A setting typed without a scheme, such as
    // "readme.html", parses as a relative URL with an empty scheme, so it ends in the warning.
    if (!url.isValid() || (scheme != QLatin1String("http") && scheme != QLatin1String("https") &&
                           scheme != QLatin1String("file"))) {
        ShowWarning(QStringLiteral("Неверный адрес страницы программы: ") + page);
        return;
    }
    if (url.isLocalFile())
        ShellOpenFile(this, url.toLocalFile());
    else
        QDesktopServices::openUrl(url);
}

void TFormMain::ACT_ABOUTExecute()
{
    ShowAboutBox(GlobalVar.Title + QStringLiteral(" v") + GlobalVar.Version, this);
}

// Takes a bare name from CodeLists: with the program folder "/opt/app", "code_ci.txt" becomes
// "/opt/app/code_ci.txt".
void TFormMain::OpenCodeList(const QString& FileName)
{
    OpenInTextEditor(this, GlobalVar.Settings.AppDir + QLatin1Char('/') + FileName);
}

void TFormMain::ACT_CALCExecute()
{
    // INTERFACE Calculator: a program of the user's choice, started with no arguments; by default the
    // first calculator of the desktop that is installed.
    const QString chosen = SettingText("Calculator");
    // A configured program is final: if it fails to start, the user is warned and the search below
    // is not tried. The whole setting is passed as the program with an empty argument list, so it
    // has no place for options.
    if (!chosen.isEmpty()) {
        if (!RunProgram(chosen, {}, false, false))
            ShowWarning(QStringLiteral("Невозможно запустить программу \"%1\".").arg(chosen));
        return;
    }
    // The order is the preference. findExecutable looks along PATH and returns an empty string for
    // a name that is not there; the first hit is started and ends the search.
    for (const char* calculator :
         {"gnome-calculator", "kcalc", "mate-calc", "galculator", "qalculate-gtk", "xcalc"}) {
        const QString exe = QStandardPaths::findExecutable(QLatin1String(calculator));
        if (!exe.isEmpty()) {
            RunProgram(exe, {}, false, false);
            return;
        }
    }
    ShowWarning(QStringLiteral("Калькулятор не найден."));
}

// Builds the text shown by ACT_SHOTCUTSExecute. The list is written by hand and not read from the
// actions, so a changed key must be changed here too.
QString TFormMain::ShortcutsText()
{
    const char* lines[] = {"Построения:",
                           "F2 - сделать выделенной слой редактируемым",
                           "F3 - привязаться к узлу",
                           "F4 - работа с узлами",
                           "F5 - режим добавления узлов",
                           "F7 - геоинформация",
                           "F8 - информация по полям",
                           "",
                           "Инструменты:",
                           "\"H\" - ладошка",
                           "\"Z\" - лупа увеличивать",
                           "\"V\" - выделение",
                           "\"I\" - информация",
                           "\"N\" - подписывание",
                           "\"M\" - выделение многих",
                           "\"L\" - линейка",
                           "\"O\" - поворот текста",
                           "\"P\" - привязаться к узлу",
                           "",
                           "Кадастр:",
                           "F9  - инфо о кадастровом объекте",
                           "",
                           "Таблица:",
                           "Ctrl+O - открыть",
                           "Ctrl+S - сохранить",
                           "Ctrl+Shift+S - сохранить рабочий набор",
                           "Ctrl+R - восстановить",
                           "",
                           "Другое:",
                           "Ctrl+A - выделить все",
                           "Ctrl+F - поиск",
                           "Ctrl+E - выбрать по стилю",
                           "Ctrl+D - стиль заливки изменить",
                           "Ctrl+P - печать",
                           "Ctrl+W - закрыть окно",
                           "Tab - выделить объект под курсором",
                           "Alt + клавиши навигации - переместить объект",
                           "Клавиши навигации - переместить карту"};
    QString text;
    // Every line gets a carriage return, the last one included, and an empty entry becomes a blank
    // line between groups. fromUtf8 is needed because the literals hold Cyrillic text.
    for (const char* line : lines)
        text += QString::fromUtf8(line) + QLatin1Char('\r');
    return text;
}

// Returns the full path of the first match, or an empty string if there is none. The program's own
// folder is tried before the sibling one, and in each folder the .exe name comes before the plain
// one.
QString TFormMain::FindAdminTool(const QString& AppDir)
{
    // The trailing separator has to go first: for "/opt/app" absolutePath gives "/opt", but for
    // "/opt/app/" it would give "/opt/app", and the sibling folder would be sought inside the
    // program's own.
    const QString dir = RemoveTrailingBackslash(AppDir);
    const QString sibling = QFileInfo(dir).absolutePath() + QStringLiteral("/Kestrune");
    for (const QString& folder : {dir, sibling})
        for (const char* name : {"Kestrune.exe", "Kestrune"})
            if (FileExistsQuiet(folder + QLatin1Char('/') + QLatin1String(name)))
                return folder + QLatin1Char('/') + QLatin1String(name);
    return {};
}

// The tool is looked up again on each call, so one installed while the window is open is found
// without a restart.
void TFormMain::ACT_MAPADMINExecute()
{
    const QString tool = FindAdminTool(GlobalVar.Settings.AppDir);
    if (tool.isEmpty()) {
        ShowWarning(QStringLiteral(
            "Невозможно найти программу Инструмент. Возможна была перемещена или не установлена."));
        return;
    }
    // A program of ours is started; anything else goes to the desktop's program for it.
    if (QFileInfo(tool).isExecutable())
        RunProgram(tool, {}, false, false);
    else
        ShellOpenFile(this, tool);
}

void TFormMain::ACT_SHOTCUTSExecute()
{
    ShowInfo(ShortcutsText());
}
