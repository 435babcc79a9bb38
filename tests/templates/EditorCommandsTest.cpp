// The template editor's commands through their actions: save as (the overwrite question, the attached
// Word file, the protection, names that leave the Objs folder), the copy buffer and the clipboard,
// delete, group and ungroup, the page and map scale menus under their buttons, new, the template
// settings, the attached Word file, and the maintenance of the Objs folder.
#include "TemplateTestSupport.h"

#include "common/DialogScripts.h"
#include "common/WidgetInput.h"
#include "core/base/Messages.h"
#include "core/gui/TFormDialog.h"
#include "platform/RecordingMessageService.h"
#include "templates/editor/EditorModel.h"
#include "templates/editor/TFormEditor.h"
#include "templates/editor/TemplateMaintenance.h"
#include "templates/editor/UndoHistory.h"
#include "templates/format/TemplLineWriter.h"
#include "templates/model/PageMenuGrid.h"
#include "templates/model/TTemplate.h"
#include "templates/objects/TTemplGroupObject.h"
#include "templates/objects/TTemplMap.h"
#include "templates/objects/TTemplPicture.h"
#include "templates/objects/TTemplText.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QLineEdit>
#include <QMap>
#include <QMenu>
#include <QMenuBar>
#include <QMimeData>
#include <QPushButton>
#include <QToolBar>
#include <QTreeWidget>

#include <functional>

using namespace templtest;
using platform::MessageKind;
using testsupport::DialogScripts;

namespace {

// The fixture's UnitsScope is set to this, which keeps conversions between millimetres and pixels
// the same on every machine: 40 mm are 160 pixels.
constexpr int PxPerMm = 4;

// Builds the text of one object as a template file holds it: an empty line, the class, page 1 and
// the bounds, then the Extra lines, which must stand before "End Object" to belong to the object.
QStringList block(const QString& Class, int Left, int Top, int Width, int Height,
                  const QStringList& Extra = {})
{
    QStringList lines{QString(),
                      QStringLiteral("Object = ") + Class,
                      QStringLiteral("Page = 1"),
                      QStringLiteral("Left = %1").arg(Left),
                      QStringLiteral("Top = %1").arg(Top),
                      QStringLiteral("Width = %1").arg(Width),
                      QStringLiteral("Height = %1").arg(Height)};
    return lines << Extra << QStringLiteral("End Object");
}

// Splitting at the line ends gives one empty string after the last of them, so a file written with
// a closing line end has one entry more than it has lines.
QStringList fileLines(const QString& Path)
{
    return engine::Cp1251Decode(testsupport::readBytes(Path)).split(QStringLiteral("\r\n"));
}

// An object that names a working copy of its own by "File = ", as a picture object does.
class FileObject : public TTemplCustomObject {
public:
    // The class key is that of a rectangle, so the object is written under a class that template
    // files already use, while its File line is what the clean-up has to find.
    FileObject(TTemplate* T, QString File) : TTemplCustomObject(T), File_(std::move(File))
    {
        FClassKey = QStringLiteral("TRect");
    }
    bool WriteProperties(TTemplLineWriter& F, bool Backup) override
    {
        // The base writes the common properties first, and the File line follows them inside the
        // same object.
        TTemplCustomObject::WriteProperties(F, Backup);
        F.WriteValue(QStringLiteral("File"), File_);
        return true;
    }

private:
    QString File_;
};

} // namespace

// Each test starts with plan.pet loaded and its editor shown. The editor works on T by reference,
// so it is dropped in TearDown while T and the folder still exist. Commands run through their
// actions, and the boxes they open are answered from the queue in Messages, which has to be filled
// before the trigger.
class EditorCommands : public ::testing::Test {
protected:
    ObjsScope Objs;
    UnitsScope Units{double(PxPerMm)};
    platform::RecordingMessageService Messages;
    TTemplate T;
    std::unique_ptr<TFormEditor> E;

    void SetUp() override
    {
        ASSERT_TRUE(QFile::copy(testsupport::sourcePath(QStringLiteral("resources/templ.sp")),
                                Objs.App(QStringLiteral("templ.sp"))));
        QStringList lines = Header(QStringLiteral("План"));
        // The index relies on the order of the lines that Header gives. Two pages are enough for
        // the page menu to have somewhere to go.
        lines[8] = QStringLiteral("NumPages = 2");
        // The tests name these objects by index: 0 and 2 are rectangles, 1 is the text. All three
        // are on page 1, which leaves page 2 empty.
        lines << block(QStringLiteral("TRect"), 20, 20, 40, 30)
              << block(QStringLiteral("TText"), 80, 20, 50, 10, {QStringLiteral("Text = Площа ділянки")})
              << block(QStringLiteral("TRect"), 30, 70, 20, 20);
        WriteLines(Objs.Objs(QStringLiteral("plan.pet")), lines);
        T.LoadStandardObjects();
        T.LoadObjectLibrary();
        ASSERT_TRUE(T.LoadFromFile(QStringLiteral("plan.pet")));
        // The name is relative to the Objs folder and set by hand after the load; the save
        // commands take their target and the suggested name from it.
        T.FFileName = QStringLiteral("plan.pet");
        T.SetCurrentPage(1);
        E = std::make_unique<TFormEditor>(T, nullptr);
        E->resize(900, 700);
        E->ShowEditor();
    }
    void TearDown() override { E.reset(); }

    // The template keeps ownership, and an index may mean another object after a command has
    // added, removed or grouped some. The index is not checked.
    TTemplCustomObject* Obj(int Index) const { return T.FObjects[size_t(Index)].get(); }
    void Trigger(const char* Name)
    {
        // A missing action ends only this helper, as ASSERT does in a void function; the test goes
        // on and reports its own failures as well.
        QAction* a = E->Action(QString::fromLatin1(Name));
        ASSERT_NE(a, nullptr) << Name;
        a->trigger();
    }
    // Replaces the selection, in the order of the indexes; an empty list just clears it.
    void Select(std::initializer_list<int> Indexes)
    {
        E->Model().ClearSelection();
        for (int i : Indexes)
            E->Model().AddToSelection(Obj(i));
    }
    // The checked state of this action decides where copy and paste work: on the system clipboard
    // when set, on the editor's own FCopyBuffer when not.
    void UseClipboard(bool On) { E->Action(QStringLiteral("ACT_OBJ_USEBUFFER"))->setChecked(On); }
};

TEST_F(EditorCommands, EveryMenuHoldsItsCommandsWithTheirKeys)
{
    // An empty key means that the command must have no shortcut, which is compared as strictly as
    // a given one.
    const struct {
        const char* Menu;
        const char* Name;
        const char* Caption;
        QKeySequence Key;
    } cases[] = {
        {"Шаблон", "ACT_TEMPL_NEW", "Новый", {}},
        {"Шаблон", "ACT_TEMPL_SAVE", "Сохранить", QKeySequence(Qt::CTRL | Qt::Key_S)},
        {"Шаблон", "ACT_TEMPL_SAVEAS", "Сохранить как", QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_S)},
        {"Шаблон", "ACT_TEMPL_RELOAD", "Обновить", QKeySequence(Qt::CTRL | Qt::Key_R)},
        {"Шаблон", "ACT_PRINTER_SETT", "Параметры принтера", {}},
        {"Шаблон", "ACT_TEMPL_SETT", "Параметры шаблона", QKeySequence(Qt::CTRL | Qt::Key_T)},
        {"Шаблон", "ACT_TEMPL_GOPAGE", "№ стр....", {}},
        {"Шаблон", "ACT_TEMPL_ATTACH_DOT_OPEN", "Открыть связанный файл MS Word с параметрами", {}},
        {"Шаблон", "ACT_TEMPL_ATTACH_DOT_DEL", "Удалить связанный файл MS Word", {}},
        {"Объект", "ACT_OBJ_COPY", "Копировать", QKeySequence(Qt::CTRL | Qt::Key_C)},
        {"Объект", "ACT_OBJ_PASTE", "Вставить", QKeySequence(Qt::CTRL | Qt::Key_V)},
        {"Объект", "ACT_OBJ_DEL", "Удалить", QKeySequence(Qt::Key_Delete)},
        {"Объект", "ACT_OBJ_USEBUFFER", "Использовать буфер обмена", {}},
        {"Объект", "ACT_OBJ_GROUP", "Сгруппировать", QKeySequence(Qt::CTRL | Qt::Key_G)},
        {"Объект", "ACT_OBJ_UNGROUP", "Разгруппировать", QKeySequence(Qt::CTRL | Qt::Key_U)},
        {"Карта", "ACT_MAP_ZOOM_STANDART", "Стандартный масштаб", {}},
        {"Карта", "ACT_MAP_RESET_SIZE", "100% размер", {}},
        {"Разное", "ACT_CLEAR_TEMP", "Удалить временные файлы", {}},
        {"Разное", "ACT_CLEAR_THEMS", "Удалить тематики из шаблонов", {}},
        {"Разное", "ACT_INVALID_DBFIELDS", "Сообщения о несуществующих полях бд", {}},
        {"Разное", "ACT_MULTIRENAME", "Изменить названия шаблонов по маске", {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        QAction* a = E->Action(QString::fromLatin1(c.Name));
        ASSERT_NE(a, nullptr);
        EXPECT_EQ(a->text(), QString::fromUtf8(c.Caption));
        EXPECT_EQ(a->shortcut(), c.Key);
        QMenu* menu = nullptr;
        // The menu is found by its caption on the bar, so a command that sits under another menu
        // fails here even when its text and key are right.
        for (QAction* m : E->ActionMainMenuBar1->actions())
            if (m->text() == QString::fromUtf8(c.Menu))
                menu = m->menu();
        ASSERT_NE(menu, nullptr);
        EXPECT_TRUE(menu->actions().contains(a));
    }
    EXPECT_EQ(E->Action(QStringLiteral("ACT_MAP_RESET_SIZE"))->toolTip(),
              QStringLiteral("Установить оригинальный размер окна"));
    EXPECT_FALSE(E->Action(QStringLiteral("ACT_INVALID_DBFIELDS"))->isChecked());
}

TEST_F(EditorCommands, SaveAsUnderItsOwnNameKeepsTheWordFileAndClearsTheProtection)
{
    const QByteArray dot("word template");
    ASSERT_TRUE(testsupport::writeBytes(Objs.Objs(QStringLiteral("plan.dot")), dot));
    // Protection, the changed flag and the Word file are all set beforehand, so that each check
    // below sees a change or a survival and not a starting value.
    T.FProtection = true;
    E->FModified = true;
    // The answers wait in two queues, one for the text question and one for the buttons. The name
    // is typed without ".pet", which the command adds.
    Messages.AnswerText(QStringLiteral("plan"));
    Messages.Answer(platform::MessageButton::Yes);
    Trigger("ACT_TEMPL_SAVEAS");
    // One question means that the name was accepted at the first try.
    ASSERT_EQ(Messages.TextQuestions.size(), 1);
    EXPECT_EQ(Messages.TextQuestions[0].Caption, QStringLiteral("Сохранить шаблон как"));
    EXPECT_EQ(Messages.TextQuestions[0].Prompt, QStringLiteral("Новое название:"));
    EXPECT_EQ(Messages.TextQuestions[0].Value, QStringLiteral("plan"));
    EXPECT_EQ(Messages.TextsOfKind(MessageKind::Question),
              QStringList{QStringLiteral("Файл: \"plan\" существует.\rПерезаписать его?")});
    const QStringList saved = fileLines(Objs.Objs(QStringLiteral("plan.pet")));
    // The saved copy is unprotected and takes its description from the typed name, so the "План"
    // of the fixture becomes "plan".
    EXPECT_TRUE(saved.contains(QStringLiteral("Protection = Нет")));
    EXPECT_TRUE(saved.contains(QStringLiteral("Description = plan")));
    EXPECT_FALSE(T.FProtection);
    EXPECT_FALSE(E->FModified);
    // Source and target of the Word file are the same here; removing the target before copying
    // would lose it.
    EXPECT_EQ(testsupport::readBytes(Objs.Objs(QStringLiteral("plan.dot"))), dot);

    // Under a new name the Word file goes with it, and replaces an older one of that name.
    ASSERT_TRUE(testsupport::writeBytes(Objs.Objs(QStringLiteral("копия.dot")), "old"));
    Messages.AnswerText(QStringLiteral("копия"));
    // No button answer is queued this time: no template has the new name, so there is no
    // overwriting to confirm. The old Word file of that name is replaced without a question.
    Trigger("ACT_TEMPL_SAVEAS");
    EXPECT_EQ(T.FFileName, QStringLiteral("копия.pet"));
    EXPECT_TRUE(QFile::exists(Objs.Objs(QStringLiteral("копия.pet"))));
    EXPECT_EQ(testsupport::readBytes(Objs.Objs(QStringLiteral("копия.dot"))), dot);
}

TEST_F(EditorCommands, SaveAsOverAProtectedTemplateWithAWrongPasswordWritesNothing)
{
    QStringList other = Header(QStringLiteral("Чужой"));
    // The line goes in among the header lines, where the template's own properties stand. The
    // position relies on the length of Header.
    other.insert(12, QStringLiteral("Protection = Да"));
    WriteLines(Objs.Objs(QStringLiteral("other.pet")), other);
    const QByteArray before = testsupport::readBytes(Objs.Objs(QStringLiteral("other.pet")));
    DialogScripts dialogs;
    // The script is registered before the command starts, because the password dialog is modal and
    // Trigger does not return until it is closed.
    dialogs.Then([](QDialog& D) {
        EXPECT_EQ(D.windowTitle(), QStringLiteral("Шаблон защищен от редактирования"));
        testsupport::TypeText(D.findChild<QLineEdit*>(QStringLiteral("EPassword")), QStringLiteral("не тот"));
        D.findChild<QPushButton*>(QStringLiteral("BOk"))->click();
    });
    Messages.AnswerText(QStringLiteral("other"));
    // The order matters: the overwrite question comes before the password, and the offer of
    // another try after it. Swapped answers would stop at the first question and leave the dialog
    // script pending.
    Messages.Answer(platform::MessageButton::Yes); // overwrite
    Messages.Answer(platform::MessageButton::No);  // no second try
    Trigger("ACT_TEMPL_SAVEAS");
    EXPECT_EQ(dialogs.Pending(), 0);
    EXPECT_EQ(testsupport::readBytes(Objs.Objs(QStringLiteral("other.pet"))), before);
    // Name and description of the open template are checked as well as the file, because a save as
    // changes both when it succeeds; a refused one must leave them as they were.
    EXPECT_EQ(T.FFileName, QStringLiteral("plan.pet"));
    EXPECT_EQ(T.FDescription, QStringLiteral("План"));
    // Giving up after a wrong password is the user's choice, so it ends without an error box.
    EXPECT_TRUE(Messages.TextsOfKind(MessageKind::Error).isEmpty());

    // With the right one it is written.
    DialogScripts right;
    right.Then([](QDialog& D) { D.findChild<QPushButton*>(QStringLiteral("BOk"))->click(); });
    Messages.AnswerText(QStringLiteral("other"));
    Messages.Answer(platform::MessageButton::Yes);
    Trigger("ACT_TEMPL_SAVEAS");
    EXPECT_TRUE(
        fileLines(Objs.Objs(QStringLiteral("other.pet"))).contains(QStringLiteral("Description = other")));
}

TEST_F(EditorCommands, SaveAsRefusesNamesOutsideTheObjsFolderAndAsksAgain)
{
    // The names cover climbing out directly and through a subfolder, an absolute path, a drive, a
    // backslash, a path that ends without a file name, and no name at all.
    const char* bad[] = {"../x", "a/../../x", "/tmp/x", "C:\\x", "..\\x", "a//", ""};
    for (const char* name : bad) {
        SCOPED_TRACE(name);
        Messages.Clear();
        Messages.AnswerText(QString::fromUtf8(name));
        // A refused name brings the question back, so the second answer has to cancel it;
        // otherwise the command would go on asking.
        Messages.AnswerTextCancel();
        Trigger("ACT_TEMPL_SAVEAS");
        EXPECT_EQ(Messages.TextQuestions.size(), 2) << "asked again";
        // The empty name has a warning of its own, and the first character tells which text to
        // expect.
        EXPECT_EQ(Messages.TextsOfKind(MessageKind::Warning),
                  QStringList{*name ? QStringLiteral("Недопустимое название шаблона.")
                                    : QStringLiteral("Не введено название.")});
        EXPECT_EQ(T.FFileName, QStringLiteral("plan.pet"));
    }
    // This is where "../x" would have landed, since the Objs folder lies in the program folder.
    EXPECT_FALSE(QFile::exists(Objs.App(QStringLiteral("x.pet"))));
    // A subfolder inside the Objs folder is allowed; a slash by itself does not make a name
    // invalid.
    EXPECT_TRUE(TemplateMaintenance::IsValidTemplateName(QStringLiteral("Новые/план")));
    // Save of a template without a name is a save as.
    T.FFileName.clear();
    Messages.AnswerText(QStringLiteral("новый"));
    Trigger("ACT_TEMPL_SAVE");
    EXPECT_TRUE(QFile::exists(Objs.Objs(QStringLiteral("новый.pet"))));
}

TEST_F(EditorCommands, PasteFromTheEditorsBufferTwiceGivesTwoCopiesOnTopOfTheCopied)
{
    // Indexes 0 and 2 leave the text between them out, so the copies must follow the selection and
    // not a run of neighbours.
    Select({0, 2});
    Trigger("ACT_OBJ_COPY");
    EXPECT_EQ(E->FCopyBuffer.size(), 2u);
    EXPECT_EQ(T.FObjects.size(), 3u) << "the copies are kept outside the template";
    Trigger("ACT_OBJ_PASTE");
    Trigger("ACT_OBJ_PASTE");
    // Three objects and two pastes of two make seven. The pastes append at the end, the first as 3
    // and 4, the second as 5 and 6, each pair in the order of the copied objects.
    ASSERT_EQ(T.FObjects.size(), 7u);
    for (int copy : {3, 5}) {
        EXPECT_EQ(Obj(copy)->GetBounds(), Obj(0)->GetBounds());
        EXPECT_EQ(Obj(copy + 1)->GetBounds(), Obj(2)->GetBounds());
        // Equal bounds alone would also fit the same object listed twice; the pointers show that
        // it is a new one.
        EXPECT_NE(Obj(copy), Obj(0));
    }
    // After a paste the new copies are selected and the earlier ones are not, so a following
    // command works on the latest pair.
    EXPECT_EQ(E->Model().FSelection, (QList<TTemplCustomObject*>{Obj(5), Obj(6)}));
    EXPECT_EQ(E->TreeObj->topLevelItemCount(), 7);
    // Each paste is a step of the history.
    Trigger("ACT_UNDO");
    // One undo takes back both objects of the last paste, 7 to 5, and leaves the first paste in
    // place.
    EXPECT_EQ(T.FObjects.size(), 5u);
}

TEST_F(EditorCommands, TheClipboardTakesOneBaseObjectAndGivesBackText)
{
    UseClipboard(true);
    // Two objects are too many for the clipboard, though the editor's own buffer takes any number.
    Select({0, 1});
    Trigger("ACT_OBJ_COPY");
    Select({});
    EXPECT_EQ(Messages.TextsOfKind(MessageKind::Warning),
              QStringList{QStringLiteral("В буфер обмена можно поместить только один объект.")});

    Select({1});
    Trigger("ACT_OBJ_COPY");
    // A text object goes out as plain text without its place or size, which is why the paste below
    // cannot restore them.
    EXPECT_EQ(QGuiApplication::clipboard()->text(), QStringLiteral("Площа ділянки"));
    Trigger("ACT_OBJ_PASTE");
    ASSERT_EQ(T.FObjects.size(), 4u);
    auto* pasted = dynamic_cast<TTemplText*>(Obj(3));
    ASSERT_NE(pasted, nullptr);
    EXPECT_EQ(pasted->GetText(), QStringLiteral("Площа ділянки"));
    // A newly made text object supplies the expected place and size, so the test does not repeat
    // the default numbers and follows them if they change.
    const TTemplText fresh(&T);
    EXPECT_EQ(QRect(pasted->FLeft, pasted->FTop, pasted->FWidth, pasted->FHeight),
              QRect(fresh.FLeft, fresh.FTop, fresh.FWidth, fresh.FHeight));
    EXPECT_NE(pasted->GetBounds(), Obj(1)->GetBounds());
    EXPECT_EQ(E->Model().FSelection, QList<TTemplCustomObject*>{pasted});

    // Line feeds go; the text's own line breaks stay.
    QGuiApplication::clipboard()->setText(QStringLiteral("рядок 1\r\nрядок 2"));
    Trigger("ACT_OBJ_PASTE");
    // Only the line feed of the pair is taken out; the carriage return stays and is the line break
    // inside a text object.
    EXPECT_EQ(dynamic_cast<TTemplText*>(Obj(4))->GetText(), QStringLiteral("рядок 1\rрядок 2"));

    // Any other object goes as its picture; a group is refused.
    Select({0});
    // A rectangle has no text to give, so it is offered as an SVG drawing.
    Trigger("ACT_OBJ_COPY");
    const QMimeData* data = QGuiApplication::clipboard()->mimeData();
    ASSERT_TRUE(data->hasFormat(QStringLiteral("image/svg+xml")));
    EXPECT_TRUE(data->data(QStringLiteral("image/svg+xml")).contains("<svg"));
    Messages.Clear();
    UseClipboard(false);
    // Grouping leaves the new group selected, so the copy that follows takes the group. It is a
    // single object, hence the warning about base objects and not the one about their number.
    Select({0, 2});
    Trigger("ACT_OBJ_GROUP");
    UseClipboard(true);
    Trigger("ACT_OBJ_COPY");
    EXPECT_EQ(Messages.TextsOfKind(MessageKind::Warning),
              QStringList{QStringLiteral(
                  "В буфер обмена можно поместить только базовый объект (Текст, Карту, Регион и тд).")});

    // What is neither text nor a picture is not pasted.
    auto* other = new QMimeData;
    // A format that holds neither text nor an image leaves the paste nothing to build from.
    other->setData(QStringLiteral("application/x-something"), "x");
    QGuiApplication::clipboard()->setMimeData(other);
    // The count is taken just before the paste, because the earlier steps have already added and
    // grouped objects.
    const size_t count = T.FObjects.size();
    Trigger("ACT_OBJ_PASTE");
    EXPECT_EQ(T.FObjects.size(), count);
    const QList<platform::ShownMessage> errors = Messages.OfKind(MessageKind::Error);
    ASSERT_EQ(errors.size(), 1);
    EXPECT_EQ(errors[0].Caption, QStringLiteral("Вставка объекта из буфера обмена"));
    EXPECT_EQ(errors[0].Text, QStringLiteral("Неподдерживаемый формат содержимого буфера."));
}

TEST_F(EditorCommands, APictureOnTheClipboardIsPastedAsAPictureObject)
{
    UseClipboard(true);
    // Data is a function and not a ready object because the clipboard takes ownership of the
    // QMimeData it is given; each case makes its own at the moment of use.
    const struct {
        const char* Name;
        std::function<QMimeData*()> Data;
        QSize Pixels;
    } cases[] = {
        {"bitmap",
         [] {
             auto* d = new QMimeData;
             QImage image(120, 60, QImage::Format_RGB32);
             image.fill(Qt::blue);
             d->setImageData(image);
             return d;
         },
         QSize(120, 60)},
        {"SVG drawing",
         [] {
             auto* d = new QMimeData;
             // The drawing states its size in its root element, and the 80 by 40 expected below
             // come from there.
             d->setData(QStringLiteral("image/svg+xml"),
                        "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"80\" height=\"40\">"
                        "<rect width=\"80\" height=\"40\" fill=\"red\"/></svg>");
             return d;
         },
         QSize(80, 40)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        QGuiApplication::clipboard()->setMimeData(c.Data());
        const size_t count = T.FObjects.size();
        Trigger("ACT_OBJ_PASTE");
        ASSERT_EQ(T.FObjects.size(), count + 1);
        auto* picture = dynamic_cast<TTemplPicture*>(T.FObjects.back().get());
        ASSERT_NE(picture, nullptr);
        // The object keeps its size in millimetres. At 4 pixels per millimetre the bitmap of 120
        // by 60 becomes 30 by 15 and the drawing of 80 by 40 becomes 20 by 10.
        EXPECT_EQ(picture->FWidth, PxToMmX(c.Pixels.width()));
        EXPECT_EQ(picture->FHeight, PxToMmY(c.Pixels.height()));
        // The pasted picture needs a file that outlives the clipboard; FWorkFile names it relative
        // to the Objs folder.
        EXPECT_TRUE(QFileInfo::exists(Objs.Objs(picture->FWorkFile)));
        EXPECT_EQ(E->Model().FSelection, QList<TTemplCustomObject*>{picture});
        // The exchange files of the paste are gone.
        EXPECT_FALSE(QFileInfo::exists(Objs.Objs(QStringLiteral("$$$tmp.bmp"))));
        EXPECT_FALSE(QFileInfo::exists(Objs.Objs(QStringLiteral("$$$tmp.svg"))));
    }
    EXPECT_TRUE(Messages.OfKind(MessageKind::Error).isEmpty());
}

TEST_F(EditorCommands, GroupUngroupAndDeleteThroughTheirCommands)
{
    Select({0, 2});
    Trigger("ACT_OBJ_GROUP");
    // The two rectangles leave the list and the group is added at its end: 3 - 2 + 1 = 2, with the
    // text now at 0 and the group at 1.
    ASSERT_EQ(T.FObjects.size(), 2u);
    auto* group = dynamic_cast<TTemplGroupObject*>(Obj(1));
    ASSERT_NE(group, nullptr);
    EXPECT_EQ(E->Model().FSelection, QList<TTemplCustomObject*>{group});
    // A group is no member of another group.
    Select({0, 1});
    Trigger("ACT_OBJ_GROUP");
    EXPECT_EQ(Messages.TextsOfKind(MessageKind::Warning),
              QStringList{QStringLiteral(
                  "Сложный(сгруппированный) объект может состоять только из базовых объектов.")});
    // The text and the group are still both selected, which gives the warning about one object;
    // the text alone then gives the one about its kind. mid(1) below skips the warning of the
    // grouping.
    Trigger("ACT_OBJ_UNGROUP");
    Select({0});
    Trigger("ACT_OBJ_UNGROUP");
    EXPECT_EQ(Messages.TextsOfKind(MessageKind::Warning).mid(1),
              (QStringList{QStringLiteral("Для разгруппировки нужно выделить только один объект."),
                           QStringLiteral("Разгрупприровать можно только сложный объект.")}));

    // Ungrouping keeps the members of the group's own type only.
    ASSERT_EQ(group->MemberCount(), 2);
    // The member's address is kept, because ungrouping must hand back the same object and not a
    // copy of it.
    TTemplCustomObject* kept = group->FMembers[0].get();
    // With another type name the second member no longer belongs to the group's type and is
    // dropped, so the group is replaced by one object and the count stays at 2.
    group->FMembers[1]->FTypeName = QStringLiteral("Другой");
    Select({1});
    Trigger("ACT_OBJ_UNGROUP");
    ASSERT_EQ(T.FObjects.size(), 2u);
    // From here on the group has left the template, so the pointer to it must not be used again.
    EXPECT_EQ(Obj(1), kept);
    EXPECT_EQ(E->Model().FSelection, QList<TTemplCustomObject*>{kept});

    // Delete takes the selection out; undo brings it back.
    Select({0, 1});
    Trigger("ACT_OBJ_DEL");
    EXPECT_TRUE(T.FObjects.empty());
    EXPECT_TRUE(E->Model().FSelection.isEmpty());
    EXPECT_EQ(E->TreeObj->topLevelItemCount(), 0);
    Trigger("ACT_UNDO");
    // Both come back with one undo. Only their number is compared, since the restored objects need
    // not be at the old addresses.
    EXPECT_EQ(T.FObjects.size(), 2u);
}

TEST_F(EditorCommands, ThePageMenuOpensUnderItsButtonAndGoesToThePage)
{
    QToolBar* bar = E->ActionToolBarMain;
    QWidget* button = bar->widgetForAction(E->Action(QStringLiteral("ACT_TEMPL_GOPAGE")));
    ASSERT_NE(button, nullptr);
    Trigger("ACT_TEMPL_GOPAGE");
    ASSERT_TRUE(E->PopupMenuPages->isVisible());
    // The menu starts at the left edge of its button and at the lower edge of the bar, so the
    // position takes x from the button and y from the bar's height.
    EXPECT_EQ(E->PopupMenuPages->pos(), bar->mapToGlobal(QPoint(button->x(), bar->height())));
    const TPageMenuGrid* grid = PageMenuGridOf(E->PopupMenuPages);
    ASSERT_NE(grid, nullptr);
    const QList<QAction*> items = grid->Items();
    ASSERT_EQ(items.size(), 2);
    EXPECT_EQ(items[1]->text(), QStringLiteral("Страница № 2"));
    // The click goes to the widget that the grid shows for the item, as a mouse would, instead of
    // triggering the action directly.
    testsupport::Click(grid->ButtonOf(items[1]), QPoint(5, 5));
    EXPECT_FALSE(E->PopupMenuPages->isVisible()) << "a click closes the menu";
    EXPECT_EQ(T.CurrentPage(), 2);
    // The tree lists the objects of the current page, and all those of the fixture are on page 1.
    EXPECT_EQ(E->TreeObj->topLevelItemCount(), 0);
    // "Масштаб ..." opens its menu too (under its button when the bar shows it).
    Trigger("ACT_ZOOM");
    EXPECT_TRUE(E->PopupMenuZoom->isVisible());
    E->PopupMenuZoom->hide();
}

TEST_F(EditorCommands, ThePageMenuOfThirtyPagesShowsThreeColumnsOfTwelve)
{
    // Only the page count is changed; the menu is filled from it when the command opens it, so the
    // editor need not be rebuilt.
    T.FPageCount = 30;
    Trigger("ACT_TEMPL_GOPAGE");
    ASSERT_TRUE(E->PopupMenuPages->isVisible());
    const TPageMenuGrid* grid = PageMenuGridOf(E->PopupMenuPages);
    ASSERT_NE(grid, nullptr);
    const QList<QAction*> items = grid->Items();
    ASSERT_EQ(items.size(), 30);
    // The columns as the menu shows them: the buttons' left edges, each column's pages top to bottom.
    QMap<int, QList<int>> columns;
    // Both maps are keyed by the left edge, and a QMap runs through its keys in ascending order,
    // so their values come out as columns from left to right.
    QMap<int, QList<int>> tops;
    for (QAction* item : items) {
        const QWidget* shown = grid->ButtonOf(item);
        ASSERT_NE(shown, nullptr);
        EXPECT_TRUE(shown->isVisible());
        EXPECT_EQ(shown->property("text").toString(), item->text());
        // The item's data is its page number, which the checks use instead of taking the caption
        // apart.
        columns[shown->x()] << item->data().toInt();
        tops[shown->x()] << shown->y();
    }
    QList<QList<int>> pages;
    for (auto c = columns.cbegin(); c != columns.cend(); ++c)
        pages << c.value();
    const auto range = [](int From, int To) {
        QList<int> r;
        for (int i = From; i <= To; ++i)
            r << i;
        return r;
    };
    // Twelve rows fill a column before the next one starts: 30 pages give 12, 12 and a last column
    // of 6.
    EXPECT_EQ(pages, (QList<QList<int>>{range(1, 12), range(13, 24), range(25, 30)}));
    // The pages were collected in ascending order, so sorted top edges mean that they run
    // downwards in each column.
    for (const QList<int>& y : tops)
        EXPECT_TRUE(std::is_sorted(y.begin(), y.end()));
    EXPECT_EQ(tops.first().first(), tops.last().first()) << "pages 1 and 25 on the same row";
    // The cell is column and row, both from 0: item 12 is page 13, the first of the second column.
    EXPECT_EQ(grid->CellOf(items[12]), QPoint(1, 0));
    // The check mark stands at the current page, which SetUp made page 1.
    EXPECT_TRUE(items[0]->isChecked());

    // The arrow keys move by rows and columns; Enter goes to the page.
    grid->ButtonOf(items[0])->setFocus();
    // The focus moves with each key, so the next key goes to whatever has it now: from page 1
    // right to 13, right to 25, down to 26, which is item 25.
    testsupport::KeyClick(grid->ButtonOf(items[0]), Qt::Key_Right);
    testsupport::KeyClick(QApplication::focusWidget(), Qt::Key_Right);
    testsupport::KeyClick(QApplication::focusWidget(), Qt::Key_Down);
    EXPECT_EQ(QApplication::focusWidget(), grid->ButtonOf(items[25]));
    testsupport::KeyClick(QApplication::focusWidget(), Qt::Key_Return);
    EXPECT_EQ(T.CurrentPage(), 26);
    EXPECT_FALSE(E->PopupMenuPages->isVisible());
}

TEST_F(EditorCommands, NewAsksForUnsavedChangesAndStartsAnEmptyTemplate)
{
    E->FModified = true;
    // Cancel must stop the command before anything is emptied, so the three objects are still
    // counted afterwards.
    Messages.Answer(platform::MessageButton::Cancel);
    Trigger("ACT_TEMPL_NEW");
    EXPECT_EQ(Messages.TextsOfKind(MessageKind::Question),
              QStringList{QStringLiteral("В текущем шаблоне не были сохранены изменения.\rПродолжить?")});
    EXPECT_EQ(T.FObjects.size(), 3u);
    // The changed flag is still set, so the question comes a second time and needs its own answer.
    Messages.Answer(platform::MessageButton::Yes);
    Trigger("ACT_TEMPL_NEW");
    EXPECT_TRUE(T.FObjects.empty());
    // Without a file name the next save asks for one, and cannot write over the template that was
    // open before.
    EXPECT_TRUE(T.FFileName.isEmpty());
    EXPECT_EQ(E->TreeObj->topLevelItemCount(), 0);
    EXPECT_TRUE(E->FModified) << "New leaves the flag as it was";
    EXPECT_FALSE(E->Action(QStringLiteral("ACT_UNDO"))->isEnabled()) << "the old history is gone";
}

TEST_F(EditorCommands, TemplateSettingsOpenTheSettingsDialogAndApplyIt)
{
    DialogScripts dialogs;
    // The dialog runs inside Trigger, so its script is queued first. It changes one field and
    // presses save.
    dialogs.Then([](QDialog& D) {
        EXPECT_EQ(D.windowTitle(), QStringLiteral("Настройка свойств шаблона"));
        D.findChild<QLineEdit*>(QStringLiteral("EPageWidth"))->setText(QStringLiteral("300"));
        D.findChild<QPushButton*>(QStringLiteral("BSave"))->click();
    });
    // Cleared here so that the check at the end shows that applying the dialog set it.
    E->FModified = false;
    Trigger("ACT_TEMPL_SETT");
    EXPECT_EQ(dialogs.Pending(), 0);
    EXPECT_EQ(T.FPageWidth, 300);
    // The page size in pixels is kept besides the one in millimetres and has to follow it: 300 mm
    // turned into pixels and then scaled by the zoom.
    EXPECT_EQ(T.PageWidthPx(true), T.ZoomValue(MmToPxX(300)));
    EXPECT_TRUE(E->FModified);
}

TEST_F(EditorCommands, TheWordFileCommandsWithoutAFileSaySo)
{
    // Both commands build the file's name from the template's, so without one they stop with the
    // same warning.
    T.FFileName.clear();
    Trigger("ACT_TEMPL_ATTACH_DOT_OPEN");
    Trigger("ACT_TEMPL_ATTACH_DOT_DEL");
    T.FFileName = QStringLiteral("plan.pet");
    // The template has a name now but no Word file beside it, which is a different warning from
    // the two before.
    Trigger("ACT_TEMPL_ATTACH_DOT_DEL");
    // No "default.dot" in the program folder: nothing is made.
    Messages.Answer(platform::MessageButton::Ok);
    Trigger("ACT_TEMPL_ATTACH_DOT_OPEN");
    // The warnings are compared in the order of the four calls, so each text also belongs to its
    // own command.
    EXPECT_EQ(
        Messages.TextsOfKind(MessageKind::Warning),
        (QStringList{QStringLiteral("Шаблон еще не сохранен."), QStringLiteral("Шаблон еще не сохранен."),
                     QStringLiteral("Файл не был связан с шаблоном."),
                     QStringLiteral("Привязанный файл не создан. Нет шаблона или права на запись.")}));
    EXPECT_EQ(Messages.TextsOfKind(MessageKind::Question),
              QStringList{QStringLiteral("Привязанный файл не существует. Создать новый сейчас?")});
    // Deleting asks first.
    ASSERT_TRUE(testsupport::writeBytes(Objs.Objs(QStringLiteral("plan.dot")), "dot"));
    // Cleared before the deletion, so that the check at the end shows that removing the Word file
    // counts as a change of the template.
    E->FModified = false;
    Messages.Answer(platform::MessageButton::Cancel);
    Trigger("ACT_TEMPL_ATTACH_DOT_DEL");
    EXPECT_TRUE(QFile::exists(Objs.Objs(QStringLiteral("plan.dot"))));
    Messages.Answer(platform::MessageButton::Ok);
    Trigger("ACT_TEMPL_ATTACH_DOT_DEL");
    EXPECT_FALSE(QFile::exists(Objs.Objs(QStringLiteral("plan.dot"))));
    EXPECT_TRUE(E->FModified);
}

TEST_F(EditorCommands, ClearingTemporaryFilesSparesWhatAnythingNames)
{
    // The names differ in case from the files on disk (фон.JPG and фон.jpg, Pic2.PNG and
    // pic2.png), so the search for references has to ignore case, for Cyrillic letters too. A
    // background, a picture of an object and a library file each name one.
    WriteLines(Objs.Objs(QStringLiteral("a.pet")),
               QStringList(Header(QStringLiteral("А")))
                   << QStringLiteral("Background = фон.JPG")
                   << block(QStringLiteral("TRect"), 1, 1, 5, 5, {QStringLiteral("File = pic1.bmp")}));
    WriteLines(Objs.Objs(QStringLiteral("b.peo")), {QStringLiteral("File = Pic2.PNG")});
    // plan.bmp stays while a.bmp goes, though both plan.pet and a.pet exist: plan is the template
    // that is open. The last two names are found in no file, only in objects in memory.
    const QStringList kept{"a.pet", "b.peo",   "c.pes",    "pic1.bmp", "pic2.png",
                           "a.dot", "фон.jpg", "plan.bmp", "open.bmp", "buffer.bmp"};
    // The last three names are those that must go: a numbered picture that nothing names, a.bmp
    // and an exchange file of the clipboard.
    for (const char* name : {"c.pes", "pic1.bmp", "pic2.png", "a.dot", "фон.jpg", "plan.bmp", "open.bmp",
                             "buffer.bmp", "1234567890.bmp", "a.bmp", "$$$tmp.bmp"})
        ASSERT_TRUE(testsupport::writeBytes(Objs.Objs(QString::fromUtf8(name)), "x"));
    // The unsaved pictures of the open template and of the copy buffer.
    T.AddObject(std::make_unique<FileObject>(&T, QStringLiteral("open.bmp")));
    // The copy buffer is filled directly. Its objects are outside the template, so a clean-up that
    // looked only at the open template would delete their pictures, and a later paste would lack
    // them.
    E->FCopyBuffer.push_back(std::make_unique<FileObject>(&T, QStringLiteral("buffer.bmp")));
    Trigger("ACT_CLEAR_TEMP");
    EXPECT_EQ(Messages.TextsOfKind(MessageKind::Information), QStringList{QStringLiteral("Завершено.")});
    QStringList left = QDir(GlobalVar.Settings.ObjsDir).entryList(QDir::Files);
    // Lower case on the files found, so that the comparison does not depend on how their names are
    // spelled on disk.
    for (QString& n : left)
        n = n.toLower();
    QStringList expected = kept;
    // plan.pet was written by the fixture and not by this test, but it is in the same folder.
    expected << QStringLiteral("plan.pet");
    left.sort();
    expected.sort();
    EXPECT_EQ(left, expected);
}

TEST_F(EditorCommands, ClearingCategoriesEmptiesEveryThematicLine)
{
    // Puts the line right after the first header line, so the checks can find it at index 1 again.
    auto withThematic = [](const QString& Thematic) {
        QStringList lines = Header();
        lines.insert(1, QStringLiteral("Thematic = ") + Thematic);
        return lines;
    };
    WriteLines(Objs.Objs(QStringLiteral("a.pet")), withThematic(QStringLiteral("Землеустрій")));
    WriteLines(Objs.Objs(QStringLiteral("b.pet")), withThematic(QStringLiteral("Архив")));
    // plan.pet was written without a category by this test's helper; a file with nothing to clear
    // must keep its bytes.
    const QByteArray plan = testsupport::readBytes(Objs.Objs(QStringLiteral("plan.pet")));
    // The command asks before it touches any file, and a refusal leaves the categories in place.
    Messages.Answer(platform::MessageButton::Cancel);
    Trigger("ACT_CLEAR_THEMS");
    EXPECT_TRUE(
        fileLines(Objs.Objs(QStringLiteral("a.pet"))).contains(QStringLiteral("Thematic = Землеустрій")));
    Messages.Answer(platform::MessageButton::Ok);
    Trigger("ACT_CLEAR_THEMS");
    for (const char* name : {"a.pet", "b.pet"}) {
        const QStringList lines = fileLines(Objs.Objs(QString::fromLatin1(name)));
        // The key stays with its blank after the sign; the value is emptied and the line is not
        // removed.
        EXPECT_EQ(lines[1], QStringLiteral("Thematic = ")) << name;
        // The extra one is the empty string that fileLines gives after the last line end, so the
        // number of lines has not changed.
        EXPECT_EQ(lines.size(), withThematic(QString()).size() + 1) << name;
    }
    EXPECT_EQ(testsupport::readBytes(Objs.Objs(QStringLiteral("plan.pet"))), plan);
    EXPECT_EQ(Messages.TextsOfKind(MessageKind::Information), QStringList{QStringLiteral("все")});
}

TEST_F(EditorCommands, ReplacingByMaskRewritesOnlyTheValuesOfTheKey)
{
    const QString a = Objs.Objs(QStringLiteral("a.pet")), b = Objs.Objs(QStringLiteral("b.pet"));
    const QString c = Objs.Objs(QStringLiteral("c.pet"));
    for (const QString& path : {a, b, c}) {
        // The old word stands twice in the description, to show that each occurrence in the value
        // is replaced. It also stands under the keys Text and Description2, which must be left
        // alone.
        QStringList lines = Header(QStringLiteral("Старый план Старый"));
        lines << block(QStringLiteral("TText"), 1, 1, 5, 5, {QStringLiteral("Text = Старый")});
        lines << QStringLiteral("Description2 = Старый");
        WriteLines(path, lines);
    }
    // c.pet has the same content but is never chosen in the file dialogs, so it must not change by
    // a byte.
    const QByteArray untouched = testsupport::readBytes(c);
    TFormDialog dialog;
    // The command uses the global FormDialog, so a dialog of this test takes its place. It lives
    // on the stack and the old pointer has to be put back before the test ends.
    QPointer<TFormDialog> saved = FormDialog;
    FormDialog = &dialog;
    DialogScripts dialogs;
    // The scripts run in the order in which the dialogs open: two choices of files, then the form
    // with the replacement.
    dialogs.Then([&](QDialog& D) {
        auto& files = dynamic_cast<QFileDialog&>(D);
        EXPECT_EQ(files.windowTitle(), QStringLiteral("А как бы выбрать файлики шаблонов"));
        EXPECT_EQ(QDir(files.directory()).canonicalPath(), QDir(GlobalVar.Settings.ObjsDir).canonicalPath());
        EXPECT_EQ(files.fileMode(), QFileDialog::ExistingFiles);
        // Typed into the name box as a user would.
        files.findChild<QLineEdit*>(QStringLiteral("fileNameEdit"))
            ->setText(Objs.Objs(QStringLiteral("a.pet")));
        // QFileDialog makes accept protected while QDialog has it public, so the call goes through
        // the base; being virtual it still runs the file dialog's own check of the typed name.
        static_cast<QDialog&>(files).accept();
    });
    dialogs.Then([&](QDialog& D) {
        auto& files = dynamic_cast<QFileDialog&>(D);
        files.findChild<QLineEdit*>(QStringLiteral("fileNameEdit"))
            ->setText(Objs.Objs(QStringLiteral("b.pet")));
        static_cast<QDialog&>(files).accept();
    });
    dialogs.Then([&](QDialog& D) {
        EXPECT_EQ(D.windowTitle(), QStringLiteral("И чего надо делать?"));
        // An ASSERT in here leaves only the lambda, so a missing field is reported and the others
        // are still filled in.
        auto set = [&](const char* Name, const QString& Text) {
            auto* edit = qobject_cast<QLineEdit*>(dialog.FieldControl(QString::fromLatin1(Name)));
            ASSERT_NE(edit, nullptr) << Name;
            edit->setText(Text);
        };
        // The separator is offered as a bare "=". The template lines have a blank on both sides,
        // so the test types " = "; together with the key this gives "Description = ", which does
        // not fit "Description2 = ".
        QString sep;
        dialog.GetFieldText(QStringLiteral("B3"), sep);
        EXPECT_EQ(sep, QStringLiteral("="));
        set("B0", QStringLiteral("Старый"));
        set("B1", QStringLiteral("Новый"));
        set("B2", QStringLiteral("Description"));
        set("B3", QStringLiteral(" = "));
        dialog.BSave->click();
    });
    // The first answer leads to the second file dialog, the next closes the choice of files, and
    // the last ends the command after one replacement instead of opening the form again.
    Messages.Answer(platform::MessageButton::Ok); // more files
    Messages.Answer(platform::MessageButton::No); // no more
    Messages.Answer(platform::MessageButton::No); // no other replacement
    Trigger("ACT_MULTIRENAME");
    FormDialog = saved;
    EXPECT_EQ(dialogs.Pending(), 0);
    for (const QString& path : {a, b}) {
        const QStringList lines = fileLines(path);
        EXPECT_EQ(lines[0], QStringLiteral("Description = Новый план Новый"));
        EXPECT_TRUE(lines.contains(QStringLiteral("Text = Старый")));
        EXPECT_TRUE(lines.contains(QStringLiteral("Description2 = Старый")));
    }
    EXPECT_EQ(testsupport::readBytes(c), untouched);
    EXPECT_EQ(Messages.TextsOfKind(MessageKind::Information), QStringList{QStringLiteral("Вот и все!")});
}

TEST_F(EditorCommands, TheMapScaleMenuOpensUnderItsButtonOnTheMapToolBar)
{
    auto map = std::make_unique<TTemplMap>(&T);
    map->FLeft = 20;
    map->FTop = 100;
    map->FWidth = map->FHeight = 40;
    // Right and bottom are fields of their own and are filled to match: 20 + 40 = 60 and 100 + 40
    // = 140.
    map->FRight = 60;
    map->FBottom = 140;
    // Kept because the template owns the map after the move, and the selection below needs its
    // address.
    TTemplMap* raw = map.get();
    T.AddObject(std::move(map));
    E->Model().SelectOnly(raw);
    // Called by hand after the selection was changed through the model, so that the map tool bar
    // is up to date before it is checked.
    E->UpdateActions();
    ASSERT_TRUE(E->PanelMapToolbar->isVisible());
    Trigger("ACT_MAP_ZOOM_STANDART");
    ASSERT_TRUE(E->PopupMenuMapStandartZoom->isVisible());
    QWidget* button =
        E->ActionToolBarMap->widgetForAction(E->Action(QStringLiteral("ACT_MAP_ZOOM_STANDART")));
    ASSERT_NE(button, nullptr);
    // Placed by the same rule as the page menu, but measured on the map tool bar, where the button
    // of this command sits.
    EXPECT_EQ(E->PopupMenuMapStandartZoom->pos(),
              E->ActionToolBarMap->mapToGlobal(QPoint(button->x(), E->ActionToolBarMap->height())));
    QStringList captions;
    QList<int> meters;
    for (QAction* a : E->PopupMenuMapStandartZoom->actions()) {
        captions << a->text();
        meters << a->data().toInt();
    }
    EXPECT_EQ(captions, (QStringList{"1:500", "1:1000", "1:2000", "1:5000", "1:10000"}));
    // The data of an item is the number of metres in one centimetre of the drawing, which is the
    // scale divided by 100: 1:500 gives 5 and 1:10000 gives 100.
    EXPECT_EQ(meters, (QList<int>{5, 10, 20, 50, 100}));
    E->PopupMenuMapStandartZoom->hide();
    // The tool bar's button of the command is on it.
    EXPECT_TRUE(E->ActionToolBarMap->actions().contains(E->Action(QStringLiteral("ACT_MAP_RESET_SIZE"))));
}
