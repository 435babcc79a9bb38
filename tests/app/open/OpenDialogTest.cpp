// The program's open dialog and folder chooser with real widgets on the offscreen platform, in
// temporary folders filled by the tests: the document types and their columns, sorting, the search
// edit, opening through "Открыть таблицу/рабочий набор" of the main window, favourites, new and
// deleted folders, the path edit; SelectFolder's start rule, its memory and its new folder.
#include "app/AppTestSupport.h"
#include "app/OpenDialogAnswer.h"
#include "app/dialogs/TFormProposeOpen.h"
#include "app/open/Favourites.h"
#include "app/open/FolderFilesModel.h"
#include "app/open/FolderTreeModel.h"
#include "app/open/TFormOpenDialog.h"
#include "app/open/TFormOpenDir.h"
#include "engine/support/Cp1251.h"

#include "common/WidgetInput.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QGroupBox>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QTreeView>
#include <QTreeWidget>

using platform::MessageKind;

namespace {

// An environment variable set for the scope and put back after.
class ScopedEnv {
public:
    ScopedEnv(const char* Name, const QByteArray& Value) : Name_(Name), Saved_(qgetenv(Name))
    {
        qputenv(Name, Value);
    }
    ~ScopedEnv()
    {
        if (Saved_.isNull())
            qunsetenv(Name_);
        else
            qputenv(Name_, Saved_);
    }
    ScopedEnv(const ScopedEnv&) = delete;
    ScopedEnv& operator=(const ScopedEnv&) = delete;

private:
    const char* Name_;
    QByteArray Saved_;
};

// SelectFolderExec replaced and the folder chosen last forgotten, for one test.
class ChooserScope {
public:
    explicit ChooserScope(std::function<int(TFormOpenDir&)> Exec)
        : Saved_(SelectFolderExec), SavedLast_(LastChosenFolder)
    {
        SelectFolderExec = std::move(Exec);
        LastChosenFolder.clear();
    }
    ~ChooserScope()
    {
        SelectFolderExec = Saved_;
        LastChosenFolder = SavedLast_;
    }

private:
    std::function<int(TFormOpenDir&)> Saved_;
    QString SavedLast_;
};

class OpenDialog : public AppTest {
protected:
    void SetUp() override
    {
        AppTest::SetUp();
        Folder = QDir::cleanPath(Scratch.file(QStringLiteral("plans")));
        ASSERT_TRUE(QDir().mkpath(Folder));
    }

    // A file of the folder with the given modification time (local time).
    QString File(const QString& Name, const QDateTime& Time = QDateTime(QDate(2024, 1, 1), QTime(12, 0)))
    {
        const QString path = Folder + QLatin1Char('/') + Name;
        EXPECT_TRUE(testsupport::writeBytes(path, "x"));
        QFile file(path);
        EXPECT_TRUE(file.open(QIODevice::ReadWrite));
        EXPECT_TRUE(file.setFileTime(Time, QFileDevice::FileModificationTime));
        return path;
    }

    // Rows of the list as "name|type|date".
    static QStringList Rows(const TFormOpenDialog& D)
    {
        QStringList rows;
        for (const FolderFilesModel::Row& r : D.FilesModel()->Rows())
            rows << r.Name + QLatin1Char('|') + r.Type + QLatin1Char('|') + r.Date;
        return rows;
    }

    // The same rows as the list's model shows them, each date read as its row is shown.
    static QStringList Shown(const TFormOpenDialog& D)
    {
        const FolderFilesModel& model = *D.FilesModel();
        QStringList rows;
        for (int r = 0; r < model.rowCount(); ++r) {
            QStringList texts;
            for (int c = 0; c < model.columnCount(); ++c)
                texts << model.data(model.index(r, c)).toString();
            rows << texts.join(QLatin1Char('|'));
        }
        return rows;
    }

    static QStringList Selected(const TFormOpenDialog& D)
    {
        QStringList names;
        for (const QString& f : D.SelectedFiles())
            names << QFileInfo(f).fileName();
        return names;
    }

    QString Folder;
};

TEST_F(OpenDialog, EachTypeListsItsBlocksWithTypeAndDate)
{
    for (const char* name : {"a.tfw", "b.sdw", "c.tif", "d.tiff", "e.TFWX", "cadastre.tab", "roads.tab",
                             "X.TAB", "pickets.txt", "plan.tab.bak"})
        File(QString::fromLatin1(name));
    File(QStringLiteral("dated.gwp"), QDateTime(QDate(2024, 1, 31), QTime(14, 5, 59)));
    ASSERT_TRUE(QDir(Folder).mkdir(QStringLiteral("folder.tab")));

    TFormOpenDialog d(nullptr, {Scratch.path()});
    d.show();
    EXPECT_EQ(d.windowTitle(), QStringLiteral("Открыть таблицу/рабочий набор"));
    ASSERT_TRUE(d.GotoFolder(Folder));
    EXPECT_EQ(d.FFolder, Folder);
    EXPECT_EQ(d.EPath->text(), Folder);
    EXPECT_EQ(d.GroupFiles->title(), Folder);
    ASSERT_EQ(d.ComboBoxType->count(), 14);
    EXPECT_EQ(d.ComboBoxType->currentIndex(), 0);
    QStringList headers;
    for (int c = 0; c < 3; ++c)
        headers << d.FilesModel()->headerData(c, Qt::Horizontal).toString();
    EXPECT_EQ(headers, (QStringList{"Имя", "Тип", "Дата изменения"}));

    const QString noon = QStringLiteral("2024.01.01 12:00");
    const struct {
        int Item;
        QStringList Rows;
    } cases[] = {
        {0, {"cadastre.tab|Кадастр|" + noon, "roads.tab||" + noon, "X.TAB||" + noon}},
        {2, {"cadastre.tab|Кадастровый каталог|" + noon}},
        {1, {QStringLiteral("dated.gwp|Рабочий набор|2024.01.31 14:05")}},
        {6, {"pickets.txt|Пикеты (N y x z)|" + noon}},
        {8, {"c.tif|Растр TIF|" + noon, "d.tiff|Растр TIF|" + noon}},
        // "*.tifw" in its text holds the key mask "*.tif": the rasters come along.
        {9,
         {"a.tfw|ArcGIS привязка|" + noon, "b.sdw|ArcGIS привязка|" + noon, "c.tif|Растр TIF|" + noon,
          "d.tiff|Растр TIF|" + noon, "e.TFWX|ArcGIS привязка|" + noon}},
        {13, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Item);
        d.ComboBoxType->setCurrentIndex(c.Item);
        EXPECT_EQ(Shown(d), c.Rows);
        EXPECT_EQ(Rows(d), c.Rows);
    }

    // The open-as and read-only boxes belong to tables and MapInfo workspaces only.
    for (int item = 0; item < 14; ++item) {
        SCOPED_TRACE(item);
        d.ComboBoxType->setCurrentIndex(item);
        const bool tables = item == 0 || item == 3;
        EXPECT_EQ(d.ComboBoxOpenAs->isVisible(), tables);
        EXPECT_EQ(d.CheckBoxReadOnly->isVisible(), tables);
    }
}

TEST_F(OpenDialog, ColumnsSortWithTheLocaleAndDatesChronologically)
{
    File(QStringLiteral("b.tab"), QDateTime(QDate(2024, 2, 1), QTime(9, 0)));
    File(QStringLiteral("A.tab"), QDateTime(QDate(2024, 1, 31), QTime(14, 5)));
    File(QStringLiteral("cadastre.tab"), QDateTime(QDate(2009, 5, 5), QTime(23, 59)));
    File(QStringLiteral("Участок.tab"), QDateTime(QDate(2023, 12, 31), QTime(0, 1)));
    File(QStringLiteral("дорога.tab"), QDateTime(QDate(2024, 1, 31), QTime(14, 4)));

    TFormOpenDialog d(nullptr, {Scratch.path()});
    d.show();
    ASSERT_TRUE(d.GotoFolder(Folder));
    EXPECT_EQ(d.ListedNames(), (QStringList{"A.tab", "b.tab", "cadastre.tab", "дорога.tab", "Участок.tab"}));

    const auto click = [&d](int Column) {
        QHeaderView* header = d.ListViewFiles->header();
        const QPoint at(header->sectionViewportPosition(Column) + 5, header->height() / 2);
        testsupport::Click(header->viewport(), at);
    };
    click(2);
    EXPECT_EQ(d.FSortColumn, 2);
    EXPECT_EQ(d.ListedNames(), (QStringList{"cadastre.tab", "Участок.tab", "дорога.tab", "A.tab", "b.tab"}));
    // Type: the empty texts first, the cadastre after them; equal texts keep the date order.
    click(1);
    EXPECT_EQ(d.ListedNames(), (QStringList{"Участок.tab", "дорога.tab", "A.tab", "b.tab", "cadastre.tab"}));
    // The sort column is kept when the folder is listed again.
    d.ACT_REFRESH->trigger();
    EXPECT_EQ(d.ListedNames().last(), QStringLiteral("cadastre.tab"));
    click(0);
    EXPECT_EQ(d.ListedNames(), (QStringList{"A.tab", "b.tab", "cadastre.tab", "дорога.tab", "Участок.tab"}));
}

TEST_F(OpenDialog, SearchSelectsTheFirstNameBeginningWithTheTextAndOpenNeedsASelection)
{
    for (const char* name : {"bca.tab", "Ca1.tab", "cadastre.tab", "CB.tab"})
        File(QString::fromLatin1(name));
    TFormOpenDialog d(nullptr, {Scratch.path()});
    d.show();
    ASSERT_TRUE(d.GotoFolder(Folder));

    // Nothing selected: "Открыть" keeps the dialog open.
    d.BOpen->click();
    EXPECT_TRUE(d.isVisible());
    EXPECT_NE(d.result(), QDialog::Accepted);

    testsupport::KeyClick(d.ListViewFiles, Qt::Key_A, Qt::ControlModifier);
    EXPECT_EQ(Selected(d).size(), 4);
    testsupport::TypeText(d.EditFind, QStringLiteral("ca"));
    EXPECT_EQ(Selected(d), QStringList{"Ca1.tab"});
    EXPECT_EQ(d.ListViewFiles->currentIndex().row(), 1);
    d.EditFind->clear();
    testsupport::TypeText(d.EditFind, QStringLiteral("CAD"));
    EXPECT_EQ(Selected(d), QStringList{"cadastre.tab"});
    // No name begins with it: the selection stays.
    testsupport::TypeText(d.EditFind, QStringLiteral("x"));
    EXPECT_EQ(Selected(d), QStringList{"cadastre.tab"});

    // Enter in the search edit opens.
    testsupport::KeyClick(d.EditFind, Qt::Key_Return);
    EXPECT_FALSE(d.isVisible());
    EXPECT_EQ(d.result(), QDialog::Accepted);
    EXPECT_EQ(d.SelectedFiles(), QStringList{Folder + "/cadastre.tab"});
}

TEST_F(OpenDialog, TheMainWindowOpensTheChosenFilesWithTheChosenModeAndReadOnly)
{
    File(QStringLiteral("a.tab"));
    File(QStringLiteral("b.tab"));
    File(QStringLiteral("c.tab"));
    TFormMain form;
    form.show();
    QAction* open = form.Action(QStringLiteral("ACT_TABLE_OPEN"));

    struct Prepared {
        int OpenAs = -1;
        bool OpenAsEnabled = false;
        bool ReadOnly = true;
    } seen;
    int setOpenAs = 0;
    bool setReadOnly = false;
    TFormOpenDialog* shown = nullptr;
    OpenDialogAnswer answer([&](TFormOpenDialog& D) {
        shown = &D;
        seen = {D.ComboBoxOpenAs->currentIndex(), D.ComboBoxOpenAs->isEnabled(),
                D.CheckBoxReadOnly->isChecked()};
        D.ComboBoxOpenAs->setCurrentIndex(setOpenAs);
        D.CheckBoxReadOnly->setChecked(setReadOnly);
    });

    // No window: "В новой карте", fixed; two tables, read-only.
    answer.Files = {Folder + "/a.tab", Folder + "/b.tab"};
    setOpenAs = 1;
    setReadOnly = true;
    open->trigger();
    EXPECT_EQ(seen.OpenAs, 1);
    EXPECT_FALSE(seen.OpenAsEnabled);
    EXPECT_FALSE(seen.ReadOnly);
    EXPECT_EQ(FakeMapWindow::Calls, QStringList{"layers:a.tab,b.tab:ro"});
    EXPECT_EQ(Created, 1);
    EXPECT_EQ(FormOpenDialog.data(), shown) << "the shared dialog";

    // A window open: "В активной карте" offered, read-only unchecked again; into the active window.
    FakeMapWindow::Calls.clear();
    answer.Files = {Folder + "/c.tab"};
    setOpenAs = 0;
    setReadOnly = false;
    open->trigger();
    EXPECT_EQ(seen.OpenAs, 0);
    EXPECT_TRUE(seen.OpenAsEnabled);
    EXPECT_FALSE(seen.ReadOnly);
    EXPECT_EQ(FakeMapWindow::Calls, QStringList{"layers:c.tab"});
    EXPECT_EQ(Created, 1);

    // "В новой карте" with a window open.
    FakeMapWindow::Calls.clear();
    setOpenAs = 1;
    open->trigger();
    EXPECT_EQ(FakeMapWindow::Calls, QStringList{"layers:c.tab"});
    EXPECT_EQ(Created, 2);

    // Cancelled: nothing; the dialog kept its folder for the next time.
    FakeMapWindow::Calls.clear();
    answer.Files.clear();
    QString folderSeen;
    OpenDialogAnswer cancel([&](TFormOpenDialog& D) { folderSeen = D.FFolder; });
    open->trigger();
    EXPECT_TRUE(FakeMapWindow::Calls.isEmpty());
    EXPECT_EQ(Created, 2);
    EXPECT_EQ(folderSeen, Folder);
    EXPECT_EQ(cancel.Shown, 1);
    EXPECT_EQ(answer.Shown, 3);
    EXPECT_TRUE(Messages.Shown.isEmpty());
}

TEST_F(OpenDialog, TheStartProposalsOpenATableItemShowsTheOpenDialog)
{
    File(QStringLiteral("a.tab"));
    TFormMain::ProposeOpenExec = [](TFormProposeOpen& Form) {
        Form.SetItemIndex(1);
        return int(QDialog::Accepted);
    };
    OpenDialogAnswer answer;
    answer.Files = {Folder + "/a.tab"};
    TFormMain form;
    form.TimerProposeOpenTimer();
    EXPECT_EQ(answer.Shown, 1);
    EXPECT_EQ(FakeMapWindow::Calls, QStringList{"layers:a.tab"});
    EXPECT_EQ(Created, 1);
}

TEST_F(OpenDialog, FavouritesAreKeptInTheFavFileBesideTheSettings)
{
    const QString fav = Scratch.file(QStringLiteral("veldmark.fav"));
    EXPECT_EQ(FavouritesFileName(GlobalVar.Settings.IniFile), fav);
    const QString other = Scratch.file(QStringLiteral("Карты"));
    ASSERT_TRUE(QDir().mkpath(other));
    // Empty lines of the file are skipped; "\" written on Windows is read as "/".
    ASSERT_TRUE(testsupport::writeBytes(
        fav,
        engine::Cp1251Encode(QStringLiteral("\r\n") + QString(other).replace('/', '\\') + "\r\n\r\n\r\n")));

    TFormOpenDialog d(nullptr, {Scratch.path()});
    d.show();
    EXPECT_EQ(d.Favourites(), QStringList{other});

    ASSERT_TRUE(d.GotoFolder(Folder));
    d.ACT_SHELL_FAVADD->trigger();
    EXPECT_EQ(d.Favourites(), (QStringList{other, Folder}));
    EXPECT_EQ(d.TreeViewFav->currentItem()->text(0), Folder);
    EXPECT_EQ(testsupport::readBytes(fav), engine::Cp1251Encode(other + "\r\n" + Folder + "\r\n"));

    // Added again: the node there is selected, nothing is added.
    d.TreeViewFav->setCurrentItem(d.TreeViewFav->topLevelItem(0));
    d.ACT_SHELL_FAVADD->trigger();
    EXPECT_EQ(d.Favourites().size(), 2);
    EXPECT_EQ(d.TreeViewFav->currentItem()->text(0), Folder);

    // A double click on a favourite goes there.
    d.TreeViewFav->itemDoubleClicked(d.TreeViewFav->topLevelItem(0), 0);
    EXPECT_EQ(d.CurrentFolder(), other);
    EXPECT_EQ(d.FFolder, other);

    // Removing asks; Cancel keeps it, OK removes it from the tree and the file.
    d.TreeViewFav->setCurrentItem(d.TreeViewFav->topLevelItem(0));
    Messages.Answer(platform::MessageButton::Cancel);
    EXPECT_EQ(d.ACT_SHELL_FAVDEL->shortcut(), QKeySequence(Qt::Key_Delete));
    EXPECT_TRUE(d.TreeViewFav->actions().contains(d.ACT_SHELL_FAVDEL));
    d.ACT_SHELL_FAVDEL->trigger();
    ASSERT_EQ(Messages.OfKind(MessageKind::Question).size(), 1);
    EXPECT_EQ(Messages.OfKind(MessageKind::Question)[0].Text, "Удалить \"" + other + "\" из избранного?");
    EXPECT_EQ(d.Favourites().size(), 2);
    Messages.Answer(platform::MessageButton::Ok);
    d.ACT_SHELL_FAVDEL->trigger();
    EXPECT_EQ(d.Favourites(), QStringList{Folder});
    EXPECT_EQ(testsupport::readBytes(fav), engine::Cp1251Encode(Folder + "\r\n"));

    // A selected folder that is gone cannot become a favourite.
    Messages.Clear();
    const QString gone = Scratch.file(QStringLiteral("gone"));
    ASSERT_TRUE(QDir().mkpath(gone));
    ASSERT_TRUE(d.GotoFolder(gone));
    ASSERT_TRUE(QDir(gone).removeRecursively());
    EXPECT_TRUE(d.CurrentFolder().isEmpty());
    d.ACT_SHELL_FAVADD->trigger();
    ASSERT_EQ(Messages.OfKind(MessageKind::Balloon).size(), 1);
    EXPECT_EQ(Messages.OfKind(MessageKind::Balloon)[0].Caption, QStringLiteral("Предупреждение"));
    EXPECT_EQ(Messages.OfKind(MessageKind::Balloon)[0].Text,
              QStringLiteral("Эту директорию нельзя добавить в избранное."));
    EXPECT_EQ(d.Favourites(), QStringList{Folder});

    // A new dialog reads the file again.
    TFormOpenDialog again(nullptr, {Scratch.path()});
    EXPECT_EQ(again.Favourites(), QStringList{Folder});
}

TEST_F(OpenDialog, FavouritesFileRoundTripsNamesTheCodePageLacks)
{
    const QStringList folders{QStringLiteral("/data/Планшеты"), QStringLiteral("/data/日本"),
                              QStringLiteral("/data/*star")};
    EXPECT_EQ(ParseFavourites(FavouritesBytes(folders)), folders);
    EXPECT_EQ(ParseFavourites("a\rb\nc\r\n\r\n"), (QStringList{"a", "b", "c"}));
    EXPECT_TRUE(ParseFavourites(QByteArray()).isEmpty());
    EXPECT_TRUE(ReadFavouritesFile(Scratch.file(QStringLiteral("none.fav"))).isEmpty());
}

TEST_F(OpenDialog, NewAndDeletedFoldersAndThePathEdit)
{
    const ScopedEnv xdg("XDG_DATA_HOME", Scratch.file(QStringLiteral("xdg")).toLocal8Bit());
    TFormOpenDialog d(nullptr, {Scratch.path()});
    d.show();
    ASSERT_TRUE(d.GotoFolder(Folder));

    // A new folder is created and selected.
    Messages.AnswerText(QStringLiteral("new"));
    d.ACT_SHELL_NEWDIR->trigger();
    ASSERT_EQ(Messages.TextQuestions.size(), 1);
    EXPECT_EQ(Messages.TextQuestions[0].Caption, QStringLiteral("Создание директории"));
    EXPECT_EQ(Messages.TextQuestions[0].Prompt, QStringLiteral("Введите имя"));
    EXPECT_TRUE(QFileInfo(Folder + "/new").isDir());
    EXPECT_EQ(d.CurrentFolder(), Folder + "/new");
    EXPECT_EQ(d.FFolder, Folder + "/new");

    // A name that is not one name creates nothing.
    for (const QString& name : {QStringLiteral("a/b"), QStringLiteral(".."), QStringLiteral("new")}) {
        SCOPED_TRACE(name.toStdString());
        Messages.Clear();
        ASSERT_TRUE(d.GotoFolder(Folder));
        Messages.AnswerText(name);
        d.ACT_SHELL_NEWDIR->trigger();
        ASSERT_EQ(Messages.OfKind(MessageKind::Error).size(), 1);
        EXPECT_EQ(Messages.Shown[0].Caption, QStringLiteral("Создание директории"));
        EXPECT_EQ(Messages.Shown[0].Text, "Ошибка создания директории: \"" + name + "\"");
        EXPECT_EQ(d.CurrentFolder(), Folder);
    }
    EXPECT_FALSE(QFileInfo::exists(Folder + "/a"));
    // Cancelled: nothing.
    Messages.Clear();
    Messages.AnswerTextCancel();
    d.ACT_SHELL_NEWDIR->trigger();
    EXPECT_TRUE(Messages.Shown.isEmpty());

    // Deleting moves the folder with its content to the trash and selects the parent.
    ASSERT_TRUE(testsupport::writeBytes(Folder + "/new/inside.tab", "table"));
    ASSERT_TRUE(d.GotoFolder(Folder + "/new"));
    EXPECT_EQ(d.ACT_SHELL_DELDIR->shortcut(), QKeySequence(Qt::Key_Delete));
    EXPECT_TRUE(d.ShellTreeView1->actions().contains(d.ACT_SHELL_DELDIR));
    d.ACT_SHELL_DELDIR->trigger();
    EXPECT_FALSE(QFileInfo::exists(Folder + "/new"));
    EXPECT_EQ(testsupport::readBytes(Scratch.file(QStringLiteral("xdg/Trash/files/new/inside.tab"))),
              "table");
    EXPECT_EQ(d.CurrentFolder(), Folder);
    EXPECT_EQ(d.FFolder, Folder);
    EXPECT_EQ(d.TreeModel()->ChildNamed(d.ShellTreeView1->currentIndex(), QStringLiteral("new")),
              QModelIndex());

    // No trash to move it to: the folder stays and the error says so.
    Messages.Clear();
    ASSERT_TRUE(QDir().mkpath(Folder + "/keep"));
    ASSERT_TRUE(testsupport::writeBytes(Scratch.file(QStringLiteral("nofolder")), "a file"));
    {
        const ScopedEnv noTrash("XDG_DATA_HOME", Scratch.file(QStringLiteral("nofolder")).toLocal8Bit());
        ASSERT_TRUE(d.GotoFolder(Folder + "/keep"));
        d.ACT_SHELL_DELDIR->trigger();
    }
    ASSERT_EQ(Messages.OfKind(MessageKind::Error).size(), 1);
    EXPECT_EQ(Messages.Shown[0].Caption, QStringLiteral("Ошибка"));
    EXPECT_EQ(Messages.Shown[0].Text, "Ошибка удаления директории \"" + Folder + "/keep\" в корзину.");
    EXPECT_TRUE(QFileInfo(Folder + "/keep").isDir());

    // Backspace in the tree goes up; up at a top node stays there.
    testsupport::KeyClick(d.ShellTreeView1, Qt::Key_Backspace);
    EXPECT_EQ(d.CurrentFolder(), Folder);
    d.ACT_SHELL_UP->trigger();
    d.ACT_SHELL_UP->trigger();
    EXPECT_EQ(d.CurrentFolder(), QDir::cleanPath(Scratch.path()));
    EXPECT_FALSE(d.ACT_SHELL_DELDIR->isEnabled()) << "a top node is never deleted";

    // Enter in the path edit: an existing folder (trailing separators dropped) is shown and the tree
    // moves there; a missing one changes nothing.
    Messages.Clear();
    d.EPath->setText(Folder + "/keep//");
    testsupport::KeyClick(d.EPath, Qt::Key_Return);
    EXPECT_EQ(d.FFolder, Folder + "/keep");
    EXPECT_EQ(d.CurrentFolder(), Folder + "/keep");
    EXPECT_TRUE(d.isVisible());
    d.EPath->setText(Folder + "/missing");
    testsupport::KeyClick(d.EPath, Qt::Key_Return);
    EXPECT_EQ(d.FFolder, Folder + "/keep");
    EXPECT_EQ(d.CurrentFolder(), Folder + "/keep");
    EXPECT_TRUE(d.isVisible());
    EXPECT_TRUE(Messages.Shown.isEmpty());

    // The history holds each folder shown once; a path the tree cannot reach gets the balloon.
    QStringList history;
    for (QAction* a : d.PopupMenuHistory->actions())
        history << a->toolTip();
    EXPECT_EQ(history.count(Folder), 1);
    EXPECT_TRUE(history.contains(Folder + "/keep"));
    EXPECT_FALSE(d.GotoFolder(QStringLiteral("/no/such/folder")));
    ASSERT_EQ(Messages.OfKind(MessageKind::Balloon).size(), 1);
    EXPECT_EQ(Messages.Shown[0].Text, QStringLiteral("Путь не найден."));
}

TEST_F(OpenDialog, TheTreeStartsWithTheFoldersASurveyorExpects)
{
    QStringList roots = FolderTreeModel::DefaultRoots();
    ASSERT_GE(roots.size(), 2);
    EXPECT_EQ(roots.first(), QDir::cleanPath(QDir::homePath()));
    EXPECT_TRUE(roots.contains(QStringLiteral("/")));
    EXPECT_EQ(roots.removeDuplicates(), 0);
}

// ---- The folder chooser ----

TEST_F(OpenDialog, SelectFolderStartsWhereTheRuleSaysAndRemembersTheFolderAtClose)
{
    const QString a = Scratch.file(QStringLiteral("a"));
    const QString b = Scratch.file(QStringLiteral("a/b"));
    ASSERT_TRUE(QDir().mkpath(b));
    QString startedAt;
    std::function<void(TFormOpenDir&)> act;
    ChooserScope scope([&](TFormOpenDir& d) {
        d.show();
        startedAt = d.Folder();
        EXPECT_EQ(d.EditPath->text(), startedAt);
        act(d);
        return d.result();
    });

    // A missing folder and no earlier choice: the first node of the tree.
    QString folder = Scratch.file(QStringLiteral("gone"));
    act = [&](TFormOpenDir& d) {
        EXPECT_EQ(d.minimumSize(), QSize(350, 300));
        EXPECT_EQ(d.BOk->text(), QStringLiteral("Ok"));
        EXPECT_EQ(d.BCancel->text(), QStringLiteral("Отменить"));
        EXPECT_EQ(d.BDir->text(), QStringLiteral("Новая папка"));
        EXPECT_FALSE(d.PanelInfo->isVisible());
        // Typing an existing folder moves the tree; then Cancel.
        d.EditPath->clear();
        testsupport::TypeText(d.EditPath, a + "/");
        EXPECT_EQ(d.Folder(), a);
        EXPECT_EQ(d.EditPath->text(), a + "/") << "what is typed stays as typed";
        d.BCancel->click();
    };
    EXPECT_FALSE(SelectFolder(folder, QString()));
    EXPECT_EQ(startedAt, QDir::cleanPath(QDir::homePath()));
    EXPECT_EQ(folder, Scratch.file(QStringLiteral("gone"))) << "Cancel leaves Folder";
    EXPECT_EQ(LastChosenFolder, a) << "the folder selected at Cancel is remembered";

    // The next call starts there; OK gives the folder without a trailing "/".
    act = [&](TFormOpenDir& d) {
        EXPECT_TRUE(d.PanelInfo->isVisible());
        EXPECT_EQ(d.LabelInfo->text(), QStringLiteral("Укажите путь"));
        EXPECT_TRUE(d.SetFolder(b + "/"));
        d.BOk->click();
    };
    EXPECT_TRUE(SelectFolder(folder, QStringLiteral("Укажите путь")));
    EXPECT_EQ(startedAt, a);
    EXPECT_EQ(folder, b);
    EXPECT_FALSE(folder.endsWith('/'));
    EXPECT_EQ(LastChosenFolder, b);

    // An existing Folder wins over the remembered one.
    folder = a;
    act = [](TFormOpenDir& d) { d.BCancel->click(); };
    EXPECT_FALSE(SelectFolder(folder, QString()));
    EXPECT_EQ(startedAt, a);
}

TEST_F(OpenDialog, TheChoosersNewFolderAndItsButtonsFollowTheSelection)
{
    TFormOpenDir d(nullptr, {Scratch.path()});
    d.show();
    EXPECT_FALSE(d.BOk->isEnabled());
    EXPECT_FALSE(d.BDir->isEnabled());
    ASSERT_TRUE(d.SetFolder(Folder));
    EXPECT_TRUE(d.BOk->isEnabled());
    EXPECT_TRUE(d.BDir->isEnabled());

    Messages.AnswerText(QStringLiteral("Новая"));
    d.BDir->click();
    ASSERT_EQ(Messages.TextQuestions.size(), 1);
    EXPECT_EQ(Messages.TextQuestions[0].Caption, QStringLiteral("Создание папки"));
    EXPECT_EQ(Messages.TextQuestions[0].Prompt, QStringLiteral("Введите имя папки"));
    EXPECT_TRUE(QFileInfo(Folder + "/Новая").isDir());
    EXPECT_EQ(d.Folder(), Folder + "/Новая");
    EXPECT_EQ(d.EditPath->text(), Folder + "/Новая");

    Messages.AnswerText(QStringLiteral("x/y"));
    d.BDir->click();
    ASSERT_EQ(Messages.OfKind(MessageKind::Error).size(), 1);
    EXPECT_EQ(Messages.Shown[0].Caption, QStringLiteral("Создание папки"));
    EXPECT_EQ(Messages.Shown[0].Text, QStringLiteral("Ошибка создания директории: \"x/y\""));
    EXPECT_FALSE(QFileInfo::exists(Folder + "/Новая/x"));

    // A folder made outside appears after F5.
    ASSERT_TRUE(d.SetFolder(Folder));
    ASSERT_TRUE(QDir().mkpath(Folder + "/outside"));
    QAction* refresh = d.findChild<QAction*>(QStringLiteral("ActRefresh"));
    ASSERT_NE(refresh, nullptr);
    EXPECT_EQ(refresh->shortcut(), QKeySequence(Qt::Key_F5));
    refresh->trigger();
    EXPECT_TRUE(
        d.TreeModel()->ChildNamed(d.ShellTreeView1->currentIndex(), QStringLiteral("OUTSIDE")).isValid());

    // The folder selected is removed: OK and "Новая папка" go off at the next change.
    ASSERT_TRUE(d.SetFolder(Folder + "/outside"));
    ASSERT_TRUE(QDir(Folder + "/outside").removeRecursively());
    ASSERT_TRUE(d.SetFolder(Folder));
    d.ShellTreeView1->setCurrentIndex(d.TreeModel()->ChildNamed(d.ShellTreeView1->currentIndex(), "outside"));
    EXPECT_FALSE(d.BOk->isEnabled());
}

TEST_F(OpenDialog, BigFontMakesTheChoosersFontOnePointLarger)
{
    const int design = TFormOpenDir().font().pointSize();
    const struct {
        QByteArray Ini;
        int Extra;
    } cases[] = {{"[INTERFACE]\r\nBIGFONT=1\r\n", 1}, {"[INTERFACE]\r\nBIGFONT=2\r\n", 0}, {"", 0}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Ini.toStdString());
        ASSERT_TRUE(testsupport::writeBytes(GlobalVar.Settings.IniFile, c.Ini));
        TFormOpenDir d;
        EXPECT_EQ(d.font().pointSize(), design + c.Extra);
    }
}

} // namespace
