// The template editor's object library and pages dialogs: the checks of a new component, a component
// written through "$$$tmp.peo" (a new class, a second type, the failures of the work file and of the
// copy), its caption and icon rewritten, components deleted, and the pages renumbered, removed, named
// and protected.
#include "TemplateTestSupport.h"

#include "common/DialogScripts.h"
#include "common/WidgetInput.h"
#include "core/base/Messages.h"
#include "core/gui/TFormDialog.h"
#include "platform/RecordingMessageService.h"
#include "templates/editor/ComponentLibrary.h"
#include "templates/editor/EditorDialogs.h"
#include "templates/editor/EditorModel.h"
#include "templates/editor/PageList.h"
#include "templates/editor/TFormEditor.h"
#include "templates/format/TemplLineWriter.h"
#include "templates/model/TTemplate.h"
#include "templates/objects/TTemplUserObject.h"

#include <QAction>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QToolBar>
#include <QToolButton>
#include <QTreeWidget>

using namespace templtest;
using platform::MessageKind;

namespace {

// Scale shared by the fixture's UnitsScope and the click positions: a click meant for 100 mm is
// sent at pixel 400.
constexpr int PxPerMm = 4;

// Reads a CP1251 text file as lines. One closing line break is cut before the split, as it would
// otherwise give an extra empty item; blank lines inside stay. "a\r\n\r\nb\r\n" gives "a", "",
// "b".
QStringList fileLines(const QString& Path)
{
    QString text = engine::Cp1251Decode(testsupport::readBytes(Path));
    if (text.endsWith(QStringLiteral("\r\n")))
        text.chop(2);
    return text.split(QStringLiteral("\r\n"));
}

} // namespace

// Runs CheckNewComponent over a table, where a row with several faults shows which check comes
// first. The order is caption, empty class, base type, forbidden class characters, empty type,
// repeated type.
TEST(EditorComponents, TheChecksOfANewComponentRefuseInTheirOrder)
{
    const QString noValue = QStringLiteral("Не введено значение.");
    const QString base = QStringLiteral("Указан базовый тип, для которого не допустимы новые типы.");
    const QString badClass = QStringLiteral("Указан недопустимый класс.");
    const QString sameType = QStringLiteral("Название типа должно отличаться от уже имеющихся.");
    // Types holds the type names the class already has. An empty Message together with
    // TComponentField::None means the input is accepted; otherwise Field names the input the
    // refusal is about.
    struct Case {
        const char* Caption;
        const char* Class;
        const char* Type;
        QStringList Types;
        QString Message;
        TComponentField Field;
    };
    // The second row lacks both class and type and is refused for the class; "ttext" with no type
    // is refused as a base type, before the missing type counts. "TOUTPUTFILE" and "малый" against
    // "Малый" show that case is ignored. "TTextBlock" passes, so a base type must match as a whole
    // name and not as a beginning.
    const Case cases[] = {
        {"", "Stamp", "Малый", {}, noValue, TComponentField::Caption},
        {"Штамп", "", "", {}, noValue, TComponentField::Class},
        {"Штамп", "TText", "Малый", {}, base, TComponentField::Class},
        {"Штамп", "ttext", "", {}, base, TComponentField::Class},
        {"Штамп", "TOUTPUTFILE", "Малый", {}, base, TComponentField::Class},
        {"Штамп", "../x", "Малый", {}, badClass, TComponentField::Class},
        {"Штамп", "a/b", "Малый", {}, badClass, TComponentField::Class},
        {"Штамп", "a\\b", "Малый", {}, badClass, TComponentField::Class},
        {"Штамп", "Stamp", "", {}, noValue, TComponentField::Type},
        {"Штамп", "Stamp", "малый", {"Малый"}, sameType, TComponentField::Type},
        {"Штамп", "Stamp", "Большой", {"Малый"}, QString(), TComponentField::None},
        {"Штамп", "TTextBlock", "Малый", {}, QString(), TComponentField::None},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(QStringLiteral("%1 / %2 / %3").arg(c.Caption, c.Class, c.Type).toStdString());
        // Reset for each row, so a field reported for one row cannot satisfy the next.
        TComponentField field = TComponentField::None;
        EXPECT_EQ(CheckNewComponent(QString::fromUtf8(c.Caption), QString::fromUtf8(c.Class),
                                    QString::fromUtf8(c.Type), c.Types, field),
                  c.Message);
        EXPECT_EQ(field, c.Field);
    }
}

// Puts a real editor over a template with two selected objects, which become the contents of the
// components saved by the tests. Messages are recorded instead of shown, and modal dialogs are
// driven by queued scripts.
class EditorLibrary : public ::testing::Test {
protected:
    // Declared first and therefore destroyed last: C++ destroys members in reverse order, so the
    // folders, units and message service outlast the template and the editor that use them.
    ObjsScope Objs;
    UnitsScope Units{double(PxPerMm)};
    platform::RecordingMessageService Messages;
    platform::ScopedMessageService MessagesScope{&Messages};
    testsupport::DialogScripts Dialogs;
    TTemplate T;
    std::unique_ptr<TFormEditor> E;

    void SetUp() override
    {
        T.NewTemplate();
        T.FPageWidth = T.FPageHeight = 180;
        T.FFileName = QStringLiteral("plan.pet");
        // The rectangle and the point are the two members of a saved component. Later counts start
        // from them: two objects before a placement, three after it.
        ASSERT_TRUE(T.CreateObject(QStringLiteral("TRect"), TRect{20, 20, 60, 50}, false));
        ASSERT_TRUE(T.CreateObject(QStringLiteral("TPoint"), TRect{70, 20, 74, 24}, false));
        // The standard objects and the library are loaded before the editor is built, so its tool
        // bar starts from a filled template.
        T.LoadStandardObjects();
        T.LoadObjectLibrary();
        E = std::make_unique<TFormEditor>(T, nullptr);
        E->ShowEditor();
        // The save action works on the selection; selecting both objects makes the written blocks
        // match what Blocks() collects from the whole template.
        E->Model().SelectAll();
    }
    // The editor works on T, so it is released here, while the template and the scopes still
    // exist.
    void TearDown() override { E.reset(); }

    // "Сохранить выделение как компоненту" with the dialog filled so.
    void SaveAs(const QString& Caption, const QString& Class, const QString& Type, bool ChooseClass = false)
    {
        // The script must be queued before the action is triggered, because the dialog runs inside
        // trigger(). The arguments are captured by copy.
        Dialogs.Then([=](QDialog& D) {
            auto& d = dynamic_cast<TFormProposeCreate&>(D);
            EXPECT_EQ(D.windowTitle(), QStringLiteral("Создание нового объекта"));
            // Picking an existing class locks caption and icon, which then come from that class.
            // The Caption argument is unused on this path, so callers may pass an empty string.
            if (ChooseClass) {
                d.CBClass->setCurrentIndex(d.CBClass->findText(Class));
                EXPECT_FALSE(d.ECaption->isEnabled());
                EXPECT_FALSE(d.CBIcons->isEnabled());
            } else {
                // Icon 10 is the preset choice and is left alone here; it comes back as "Image =
                // 10" in the written file.
                EXPECT_EQ(d.CBIcons->currentIndex(), 10);
                d.ECaption->setText(Caption);
                d.CBClass->setEditText(Class);
            }
            d.EType->setText(Type);
            d.OKBtn->click();
            if (d.result() != QDialog::Accepted) // refused: the dialog stays until cancelled
                d.CancelBtn->click();
        });
        E->Action(QStringLiteral("ACT_OBJ_SAVEOBJ"))->trigger();
        // Zero proves that the dialog did open and use up its script. A leftover script would be
        // run by the next dialog instead.
        EXPECT_EQ(Dialogs.Pending(), 0);
    }
    // Hidden actions are left out, so a component counts as present only if the user can see its
    // button.
    QStringList ToolCaptions() const
    {
        QStringList texts;
        for (QAction* a : E->ToolBarTools->actions())
            if (a->isVisible() && !a->isSeparator())
                texts << a->text();
        return texts;
    }
    // Builds the member part of the expected file from the live objects, in template order: an
    // empty line, then the object's property lines. Skipping empty parts drops the piece after the
    // last line break, so the separating line added here is the only one between blocks.
    QStringList Blocks()
    {
        QStringList lines;
        for (const auto& o : T.FObjects) {
            TTemplLineWriter w;
            o->WriteProperties(w, false);
            lines << QString()
                  << engine::Cp1251Decode(w.Bytes()).split(QStringLiteral("\r\n"), Qt::SkipEmptyParts);
        }
        return lines;
    }
};

TEST_F(EditorLibrary, ANewClassAndASecondTypeAreWrittenAndPlaced)
{
    const QStringList blocks = Blocks();
    SaveAs(QStringLiteral("Штамп"), QStringLiteral("Stamp"), QStringLiteral("Малый"));
    // Header, blank line, a rule of 40 slashes, the type, its member blocks and the closing line.
    // The position of "Type = Малый" at index 6 matters, as the second expectation is cut from
    // there.
    const QStringList first = QStringList{"Caption = Штамп",
                                          "Class = Stamp",
                                          "Image = 10",
                                          "Types = Малый",
                                          "",
                                          QString(40, QLatin1Char('/')),
                                          "Type = Малый"}
                              << blocks << QStringLiteral("End Type");
    EXPECT_EQ(fileLines(Objs.Objs(QStringLiteral("Stamp.peo"))), first);
    // The work file must not stay behind after a successful save.
    EXPECT_FALSE(QFileInfo::exists(Objs.Objs(QStringLiteral("$$$tmp.peo"))));
    EXPECT_TRUE(ToolCaptions().contains(QStringLiteral("Штамп")));

    // Same class, new type: the file is extended instead of replaced, and the caption and icon of
    // the first save are kept.
    SaveAs(QString(), QStringLiteral("Stamp"), QStringLiteral("Большой"), true);
    QStringList second{"Caption = Штамп", "Class = Stamp",   "Image = 10",
                       "Types = Малый",   "Types = Большой", ""};
    // mid(6) drops the four header lines, the blank line and the slash rule. The rewritten file
    // therefore has no rule before the first type, only one before the added type.
    second << first.mid(6) << QString() << QString(40, QLatin1Char('/')) << QStringLiteral("Type = Большой")
           << blocks << QStringLiteral("End Type");
    EXPECT_EQ(fileLines(Objs.Objs(QStringLiteral("Stamp.peo"))), second);
    EXPECT_TRUE(Messages.Shown.isEmpty());

    // The component's button places its members.
    for (QAction* a : E->ToolBarTools->actions())
        if (a->text() == QStringLiteral("Штамп"))
            a->trigger();
    // Triggering the button places nothing yet; it switches the editor to creation mode, and the
    // click on the page sets the position.
    ASSERT_EQ(E->Model().FMouseMode, emCreate);
    testsupport::Click(E->ImagePage, QPoint(100 * PxPerMm, 120 * PxPerMm));
    // The component arrives as one user object, not as copies of its two members: 2 + 1 = 3.
    ASSERT_EQ(T.FObjects.size(), 3u);
    auto* placed = dynamic_cast<TTemplUserObject*>(T.FObjects.back().get());
    ASSERT_NE(placed, nullptr);
    EXPECT_EQ(placed->FClassKey, QStringLiteral("Stamp"));
    // The top left corner lands on the click, 400 / 4 = 100 and 480 / 4 = 120, although the saved
    // members began at 20, 20.
    EXPECT_EQ(placed->GetBounds().Left, 100);
    EXPECT_EQ(placed->GetBounds().Top, 120);
    EXPECT_TRUE(Messages.Shown.isEmpty());
}

// Carries the class checks through the real dialog and makes sure that a refusal comes before
// anything touches the disk.
TEST_F(EditorLibrary, RefusedClassesWriteNothing)
{
    for (const char* key : {"TText", "tText", "../x"}) {
        SCOPED_TRACE(key);
        // Cleared for each key so that the count below means one warning per refusal, not a
        // running total.
        Messages.Clear();
        SaveAs(QStringLiteral("Штамп"), QString::fromUtf8(key), QStringLiteral("Малый"));
        ASSERT_EQ(Messages.TextsOfKind(MessageKind::Warning).size(), 1);
    }
    // The pattern also matches "$$$tmp.peo", so this shows that not even the work file was
    // started.
    EXPECT_EQ(QDir(Objs.Objs(QString())).entryList({QStringLiteral("*.peo")}, QDir::Files), QStringList());
    // "../x" would lead out of the folder the name is joined to, so the file is looked for under
    // its bare name in both places.
    EXPECT_FALSE(QFileInfo::exists(Objs.Objs(QStringLiteral("x.peo"))));
    EXPECT_FALSE(QFileInfo::exists(Objs.App(QStringLiteral("x.peo"))));
}

// Blocks one stage of the save at a time, first the work file and then the copy to the final name,
// and checks that an existing component and the tool bar stay unchanged.
TEST_F(EditorLibrary, AFailedWorkFileOrCopyLeavesTheLibraryAsItWas)
{
    SaveAs(QStringLiteral("Штамп"), QStringLiteral("Stamp"), QStringLiteral("Малый"));
    // Raw bytes are kept, so that the comparison at the end notices any change, including line
    // breaks and encoding.
    const QByteArray stamp = testsupport::readBytes(Objs.Objs(QStringLiteral("Stamp.peo")));
    struct Case {
        const char* InTheWay; // a folder where a file should go
        const char* Class;
        QString Message;
    };
    const QString work = QDir::toNativeSeparators(Objs.Objs(QStringLiteral("$$$tmp.peo")));
    // The first case fails on opening the work file and reports its full native path. The second
    // gets past the work file, fails on the copy and reports just the file name.
    const Case cases[] = {
        {"$$$tmp.peo", "Seal",
         QStringLiteral("Ошибка открытия временного файла: \"%1\" для записи.").arg(work)},
        {"Seal.peo", "Seal", QStringLiteral("Ошибка записи файла: \"Seal.peo\".")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.InTheWay);
        Messages.Clear();
        // A folder cannot be opened as a file. The inner folder keeps it from being empty, so a
        // plain file or folder removal cannot clear it out of the way.
        ASSERT_TRUE(QDir().mkpath(Objs.Objs(QString::fromUtf8(c.InTheWay) + QStringLiteral("/inner"))));
        SaveAs(QStringLiteral("Печать"), QString::fromUtf8(c.Class), QStringLiteral("Круглая"));
        EXPECT_EQ(Messages.TextsOfKind(MessageKind::Error), QStringList{c.Message});
        // isFile() is used because in the first case a folder of this name does exist; what must
        // be absent is a work file.
        EXPECT_FALSE(QFileInfo(Objs.Objs(QStringLiteral("$$$tmp.peo"))).isFile());
        EXPECT_FALSE(ToolCaptions().contains(QStringLiteral("Печать")));
        // The obstacle has to go before the next round, or the second case would fail on the work
        // file and never reach the copy.
        ASSERT_TRUE(QDir(Objs.Objs(QString::fromUtf8(c.InTheWay))).removeRecursively());
    }
    EXPECT_EQ(testsupport::readBytes(Objs.Objs(QStringLiteral("Stamp.peo"))), stamp);
}

TEST_F(EditorLibrary, ChangingAComponentRewritesItsCaptionsAndFirstImageLineOnly)
{
    // The type body has its own Caption and Image lines. They are there to show that a rewrite of
    // the header leaves "Caption = внутри" and "Image = 3" alone.
    WriteLines(Objs.Objs(QStringLiteral("Seal.peo")),
               {"Caption = Печать", "Class = Seal", "Image = 11", "Types = Круглая", "", "Type = Круглая",
                "Caption = внутри", "Image = 3", "End Type"});
    // The file was written behind the template's back, so the library is reloaded to make the
    // component available to the dialog.
    T.LoadObjectLibrary();
    Dialogs.Then([](QDialog& D) {
        auto& d = dynamic_cast<TFormProposeIco&>(D);
        d.OKBtn->click(); // nothing chosen: the dialog stays
        EXPECT_NE(d.result(), QDialog::Accepted);
        // Choosing a component fills the inputs from its header: "Image = 11" selects icon 11.
        d.ComboBox1->setCurrentIndex(0);
        EXPECT_EQ(d.ECaption->text(), QStringLiteral("Печать"));
        EXPECT_EQ(d.CBIcons->currentIndex(), 11);
        d.ECaption->setText(QStringLiteral("Печать круглая"));
        d.CBIcons->setCurrentIndex(12);
        d.OKBtn->click();
    });
    E->Action(QStringLiteral("ACT_OBJ_ICOOBJ"))->trigger();
    EXPECT_EQ(fileLines(Objs.Objs(QStringLiteral("Seal.peo"))),
              (QStringList{"Caption = Печать круглая", "Class = Seal", "Image = 12", "Types = Круглая", "",
                           "Type = Круглая", "Caption = внутри", "Image = 3", "End Type"}));
    // The loaded library entry must follow the file, without another load by the test.
    EXPECT_EQ(T.FLibraryObjects.first()->Caption, QStringLiteral("Печать круглая"));
    EXPECT_TRUE(ToolCaptions().contains(QStringLiteral("Печать круглая")));

    // A file that cannot be written says so and leaves the tool bar.
    ASSERT_TRUE(QFile::remove(Objs.Objs(QStringLiteral("Seal.peo"))));
    // With a folder in place of the file the rewrite fails, while the component is still in the
    // loaded library and can be chosen.
    ASSERT_TRUE(QDir().mkpath(Objs.Objs(QStringLiteral("Seal.peo"))));
    Dialogs.Then([](QDialog& D) {
        auto& d = dynamic_cast<TFormProposeIco&>(D);
        d.ComboBox1->setCurrentIndex(0);
        d.ECaption->setText(QStringLiteral("Другая"));
        d.OKBtn->click();
    });
    E->Action(QStringLiteral("ACT_OBJ_ICOOBJ"))->trigger();
    EXPECT_EQ(Messages.TextsOfKind(MessageKind::Error),
              QStringList{QStringLiteral("Отсутствует доступ к файлу \"%1\"")
                              .arg(QDir::toNativeSeparators(Objs.Objs(QStringLiteral("Seal.peo"))))});
    EXPECT_FALSE(ToolCaptions().contains(QStringLiteral("Другая")));
}

// Deletes a component through its dialog and follows the result in the file, the tool bar and the
// template.
TEST_F(EditorLibrary, DeletedComponentsLeaveTheToolBarAndThePlacedObjects)
{
    SaveAs(QStringLiteral("Штамп"), QStringLiteral("Stamp"), QStringLiteral("Малый"));
    ASSERT_TRUE(ToolCaptions().contains(QStringLiteral("Штамп")));
    // The answer is set beforehand, because the question is asked inside the click on OK.
    Messages.Answer(platform::MessageButton::Ok);
    Dialogs.Then([this](QDialog& D) {
        auto& d = dynamic_cast<TFormProposeDel&>(D);
        ASSERT_EQ(d.ListItems->count(), 1);
        d.ListItems->setCurrentRow(0);
        d.OKBtn->click();
        EXPECT_EQ(d.ListItems->count(), 0);
        EXPECT_NE(d.result(), QDialog::Accepted) << "the dialog stays open";
        // The dialog allows further deletions and does not close on OK, so the script has to
        // cancel it for trigger() to return.
        d.CancelBtn->click();
    });
    E->Action(QStringLiteral("ACT_OBJ_DELOBJ"))->trigger();
    ASSERT_EQ(Messages.OfKind(MessageKind::Question).size(), 1);
    EXPECT_EQ(Messages.OfKind(MessageKind::Question).first().Text, QStringLiteral("Удалить \"Stamp.peo\"?"));
    EXPECT_FALSE(QFileInfo::exists(Objs.Objs(QStringLiteral("Stamp.peo"))));
    EXPECT_FALSE(ToolCaptions().contains(QStringLiteral("Штамп")));
    // Deleting the component does not touch the two objects it was saved from.
    EXPECT_EQ(T.FObjects.size(), 2u);
}

// Gives a template of three pages and no editor; tests that need one build it themselves. Page
// numbers start at 1, while the rows of TPageList and of the dialog start at 0.
class EditorPages : public ::testing::Test {
protected:
    ObjsScope Objs;
    platform::RecordingMessageService Messages;
    platform::ScopedMessageService MessagesScope{&Messages};
    TTemplate T;

    void SetUp() override
    {
        T.NewTemplate();
        T.SetPageCount(3);
        // Names are joined by "|", and an empty part is a page without a name: here page 2.
        T.SetPageNames(QStringLiteral("Титул||Схема"));
    }
    // A created object is appended, so back() is the new one. The template owns it; the returned
    // pointer is valid only while the object stays in FObjects.
    TTemplCustomObject* Add(int Page, bool AllPages = false)
    {
        EXPECT_TRUE(T.CreateObject(QStringLiteral("TRect"), TRect{10, 10, 20, 20}, false));
        TTemplCustomObject* o = T.FObjects.back().get();
        o->SetPage(Page);
        o->FAllPages = AllPages;
        return o;
    }
    // Page numbers in object order, so a comparison shows both which objects survived and where
    // they went.
    QList<int> PagesOf() const
    {
        QList<int> pages;
        for (const auto& o : T.FObjects)
            pages << o->PageOf(false);
        return pages;
    }
};

// The objects start on pages 1, 2, 3, 2 and 2, the last one shown on all pages. Without page 2 its
// two ordinary objects go, the one on page 3 moves to 2, and the last falls back to page 1, which
// gives 1, 2, 1.
TEST_F(EditorPages, DeletingAPageRemovesItsObjectsAndRenumbersTheRest)
{
    Add(1);
    Add(2);
    Add(3);
    Add(2);
    TTemplCustomObject* exchange = Add(2, true);
    TPageList pages(T);
    EXPECT_EQ(pages.Rows[0].Text, QStringLiteral("Страница № 1 - Титул"));
    EXPECT_EQ(pages.Rows[1].Text, QStringLiteral("Страница № 2"));
    QString message;
    // Row 1 is page 2. Apply then carries the edited rows over to the template.
    ASSERT_TRUE(pages.Delete(1, message));
    pages.Apply(T);
    EXPECT_EQ(T.PageCount(), 2);
    EXPECT_EQ(PagesOf(), (QList<int>{1, 2, 1}));
    EXPECT_EQ(T.FObjects.back().get(), exchange) << "the object on every page is kept, on page 1";
    EXPECT_EQ(T.FPageNames, QStringLiteral("Титул|Схема"));
    EXPECT_EQ(T.CurrentPage(), 1);
}

// Moves a new page from the end to the front. The order becomes new, 1, 2, 3, so objects on pages
// 1 and 3 end up on 2 and 4, and the name list starts with an empty part.
TEST_F(EditorPages, AnAddedPageMovedToTheFrontPushesTheOthersBack)
{
    Add(1);
    Add(3);
    TPageList pages(T);
    pages.Add();
    EXPECT_EQ(pages.Rows.last().Text, QStringLiteral("Страница 4"));
    // Original ties a row to its page in the template; -1 marks a row that has none yet.
    EXPECT_EQ(pages.Rows.last().Original, -1);
    for (int row = 3; row > 0; --row)
        ASSERT_TRUE(pages.MoveUp(row));
    // The ends of the list refuse to move further: row 0 up, and row 3, the last of four, down.
    EXPECT_FALSE(pages.MoveUp(0));
    EXPECT_FALSE(pages.MoveDown(3));
    pages.Apply(T);
    EXPECT_EQ(T.PageCount(), 4);
    EXPECT_EQ(PagesOf(), (QList<int>{2, 4}));
    EXPECT_EQ(T.FPageNames, QStringLiteral("|Титул||Схема"));
}

// Drives the pages dialog from start to finish: the protected continuation row, a renaming in a
// nested dialog, two deletions, then OK answered first with Cancel and then with Ok.
TEST_F(EditorPages, TheDialogNamesRefusesAndAsksBeforeApplying)
{
    // The page name is edited through this global form, so it must exist before the edit button is
    // used. The test creates it and deletes it at the end.
    FormDialog = new TFormDialog;
    Add(2);
    T.SetPageCount(4);
    T.SetPageNames(QStringLiteral("Титул||Схема|<Продолжение>"));
    testsupport::DialogScripts dialogs;
    dialogs.Then([&](QDialog& D) {
        auto& d = dynamic_cast<TFormProposePages&>(D);
        EXPECT_EQ(D.windowTitle(), QStringLiteral("Настройка страниц шаблона"));
        ASSERT_EQ(d.ListItems->count(), 4);
        EXPECT_EQ(d.ListItems2->item(3)->text(), QStringLiteral("4"));
        EXPECT_TRUE(d.ListItems2->isHidden());
        // The continuation row: neither edited, moved nor deleted.
        d.ListItems->setCurrentRow(3);
        d.BEdit->click();
        d.BUp->click();
        d.BDel->click();
        EXPECT_EQ(d.ListItems->item(3)->text(), QStringLiteral("Страница № 4 - <Продолжение>"));
        // Page 2 named "Схема - 1".
        dialogs.Then([](QDialog& Name) {
            EXPECT_EQ(Name.windowTitle(), QStringLiteral("Редактирование свойств страницы"));
            auto* edit = qobject_cast<QLineEdit*>(FormDialog->FieldControl(QStringLiteral("B0")));
            ASSERT_NE(edit, nullptr);
            EXPECT_EQ(FormDialog->FieldLabel(QStringLiteral("B0"))->text(),
                      QStringLiteral("Название страницы"));
            edit->setText(QStringLiteral("Схема - 1"));
            FormDialog->BSave->click();
        });
        d.ListItems->setCurrentRow(1);
        d.BEdit->click();
        EXPECT_EQ(d.ListItems->item(1)->text(), QStringLiteral("Страница № 2 - Схема - 1"));
        // Two rows deleted.
        for (int row : {2, 0})
            d.ListItems->setCurrentRow(row), d.BDel->click();
        // The rows go from the higher index to the lower, since removing row 2 does not shift row
        // 0. Former pages 2 and 4 remain.
        EXPECT_EQ(d.ListItems->count(), 2);
        Messages.Answer(platform::MessageButton::Cancel);
        d.OKBtn->click();
        EXPECT_NE(d.result(), QDialog::Accepted) << "Cancel keeps the dialog open";
        Messages.Answer(platform::MessageButton::Ok);
        d.OKBtn->click();
    });
    TFormEditor editor(T, nullptr);
    editor.ShowEditor();
    editor.Action(QStringLiteral("ACT_TEMPL_PAGES"))->trigger();
    EXPECT_EQ(dialogs.Pending(), 0);
    // One question for each click on OK: the cancelled one and the confirmed one.
    EXPECT_EQ(Messages.TextsOfKind(MessageKind::Question),
              QStringList(2, QStringLiteral("Применить изменение страниц?")));
    EXPECT_EQ(T.PageCount(), 2);
    // The row showed the full "Схема - 1", but the name stored in the template is "Схема", without
    // the second " - " and what follows it.
    EXPECT_EQ(T.FPageNames, QStringLiteral("Схема|<Продолжение>"));
    // The object added on page 2 follows its page, which is now the first.
    EXPECT_EQ(PagesOf(), QList<int>{1});
    EXPECT_EQ(editor.TreeObj->topLevelItemCount(), 1);

    // The last page cannot go.
    TPageList one(T);
    QString message;
    // Two pages are left at this point, so the first deletion succeeds and the second meets the
    // limit.
    ASSERT_TRUE(one.Delete(0, message));
    EXPECT_FALSE(one.Delete(0, message));
    EXPECT_EQ(message, QStringLiteral("В документе должна быть по крайней мере одна страница."));
    delete FormDialog.data();
}

// Tries the same limit through the dialog, where the refusal appears as a warning and the row
// stays in the list.
TEST_F(EditorPages, TheLastPageOfTheDialogStaysWithItsWarning)
{
    T.SetPageCount(1);
    T.SetPageNames(QString());
    // Gives the page an object, so that a deletion carried out by mistake would also show in the
    // object count.
    Add(1);
    testsupport::DialogScripts dialogs;
    dialogs.Then([&](QDialog& D) {
        auto& d = dynamic_cast<TFormProposePages&>(D);
        // Row -1 clears the selection, which sets up the case of a delete click without a target.
        d.ListItems->setCurrentRow(-1);
        d.BDel->click(); // no row chosen: nothing
        EXPECT_TRUE(Messages.Shown.isEmpty());
        d.ListItems->setCurrentRow(0);
        d.BDel->click();
        EXPECT_EQ(d.ListItems->count(), 1);
        EXPECT_EQ(Messages.TextsOfKind(MessageKind::Warning),
                  QStringList{QStringLiteral("В документе должна быть по крайней мере одна страница.")});
        d.CancelBtn->click();
    });
    TFormEditor editor(T, nullptr);
    editor.ShowEditor();
    editor.Action(QStringLiteral("ACT_TEMPL_PAGES"))->trigger();
    EXPECT_EQ(dialogs.Pending(), 0);
    EXPECT_EQ(T.PageCount(), 1);
    EXPECT_EQ(T.FObjects.size(), 1u);
    EXPECT_TRUE(Messages.TextsOfKind(MessageKind::Question).isEmpty()) << "\"Отменить\" changes nothing";
}
