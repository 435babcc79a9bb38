// The code chooser: the tree of a code list of the program folder, the preselected code, the
// warning for an unknown one, "(нет)" as the empty code and cancelling without a change.
#include "EditorTestSupport.h"

using namespace editortest;

namespace {

class CodeChooserTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(Program.Made);
        WriteProgramFile(QStringLiteral("code_shifr.txt"),
                         {QStringLiteral("*01=Сельхозугодья"), QStringLiteral("01.01=Пашня"),
                          QStringLiteral("01.01.1=Пашня орошаемая"), QStringLiteral("02=Леса"),
                          QStringLiteral("02.01=Лес=лишнее"), QStringLiteral("Ab.1=Регистр")});
    }
    // Opens the chooser with Code; Script answers it. The result and the code afterwards.
    bool Pick(const QString& FileName, bool Flat, QString& Code, testsupport::DialogScripts::Script Script)
    {
        Dialogs.Then(std::move(Script));
        return PickCodeFromList(FileName, QStringLiteral("Шифр рядка:"), Flat, Code);
    }
    static TFormDlgEditCode& Form(QDialog& D)
    {
        auto* form = dynamic_cast<TFormDlgEditCode*>(&D);
        EXPECT_NE(form, nullptr);
        return *form;
    }
    static QString Selected(QDialog& D)
    {
        QTreeWidgetItem* item = Form(D).TreeView1->currentItem();
        return item ? item->text(0) : QString();
    }

    testsupport::ScratchDir Scratch;
    ProgramFolderScope Program{Scratch.file(QStringLiteral("prog/veldmark"))};
    platform::RecordingMessageService Messages;
    testsupport::DialogScripts Dialogs;
};

} // namespace

TEST_F(CodeChooserTest, ABareNameOpensTheListOfTheProgramFolderAsATreeAndPreselectsTheExactCode)
{
    QString code = QStringLiteral("01.01");
    QStringList tree;
    QString caption, title, selected;
    const bool picked = Pick(QStringLiteral("code_shifr.txt"), false, code, [&](QDialog& d) {
        TFormDlgEditCode& form = Form(d);
        title = d.windowTitle();
        caption = form.LabelCaption->text();
        EXPECT_TRUE(form.LabelCaption->font().bold());
        EXPECT_EQ(form.BSave->text(), QStringLiteral("OK"));
        EXPECT_EQ(form.BCancel->text(), QStringLiteral("Отменить"));
        tree = TreeTexts(*form.TreeView1);
        selected = Selected(d);
        // The user takes the node below the preselected one.
        form.TreeView1->setCurrentItem(form.TreeView1->currentItem()->child(0));
        form.BSave->click();
    });
    EXPECT_EQ(title, QStringLiteral("Выбрать код"));
    EXPECT_EQ(caption, QStringLiteral("Шифр рядка:"));
    // A heading loses its "*"; 01.01 has no level-0 parent and hangs under the top node; 02 (level 0)
    // is a child of the last top node; the node shows the whole line, its second "=" included.
    EXPECT_EQ(tree,
              (QStringList{QStringLiteral("(нет)"), QStringLiteral("01=Сельхозугодья"),
                           QStringLiteral("  01.01=Пашня"), QStringLiteral("    01.01.1=Пашня орошаемая"),
                           QStringLiteral("  02=Леса"), QStringLiteral("    02.01=Лес=лишнее"),
                           QStringLiteral("    Ab.1=Регистр")}));
    EXPECT_EQ(selected, QStringLiteral("01.01=Пашня"));
    EXPECT_TRUE(picked);
    EXPECT_EQ(code, QStringLiteral("01.01.1"));
    EXPECT_TRUE(Messages.Shown.isEmpty());
}

TEST_F(CodeChooserTest, AnUnknownCodeIsWarnedAboutAndNoCodeIsSelected)
{
    const struct {
        const char* Code;
        bool Found;
    } cases[] = {{"99", false}, {"ab.1", false}, {"Ab.1", true},
                 {"01", true},  {"*01", false},  {"02.01=Лес", false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Code);
        Messages.Clear();
        QString code = QString::fromUtf8(c.Code);
        QString selected;
        Pick(QStringLiteral("code_shifr.txt"), false, code, [&](QDialog& d) {
            selected = Selected(d);
            Form(d).BCancel->click();
        });
        if (c.Found) {
            EXPECT_TRUE(selected.startsWith(QString::fromUtf8(c.Code) + QLatin1Char('=')));
            EXPECT_TRUE(Messages.Shown.isEmpty());
        } else {
            EXPECT_EQ(selected, QStringLiteral("(нет)"));
            ASSERT_EQ(Messages.Shown.size(), 1);
            EXPECT_EQ(Messages.Shown[0].Kind, platform::MessageKind::Warning);
            EXPECT_EQ(Messages.Shown[0].Text,
                      QStringLiteral("Код \"") + QString::fromUtf8(c.Code) + QStringLiteral("\" не найден."));
        }
    }
}

TEST_F(CodeChooserTest, NoCodeConfirmedEmptiesTheCodeAndCancellingLeavesIt)
{
    // "(нет)" confirmed: True with an empty code.
    QString code = QStringLiteral("02");
    EXPECT_TRUE(Pick(QStringLiteral("code_shifr.txt"), false, code, [&](QDialog& d) {
        Form(d).TreeView1->setCurrentItem(Form(d).TreeView1->topLevelItem(0));
        Form(d).BSave->click();
    }));
    EXPECT_EQ(code, QString());

    // Cancel, Esc and the close box: False, the code as it was, whatever node was chosen.
    const std::function<void(QDialog&)> closers[] = {
        [](QDialog& d) { Form(d).BCancel->click(); },
        [](QDialog& d) { testsupport::KeyClick(Form(d).TreeView1, Qt::Key_Escape); },
        [](QDialog& d) { d.close(); },
    };
    for (const auto& close : closers) {
        code = QStringLiteral("01.01");
        EXPECT_FALSE(Pick(QStringLiteral("code_shifr.txt"), false, code, [&](QDialog& d) {
            Form(d).TreeView1->setCurrentItem(Form(d).TreeView1->topLevelItem(2));
            close(d);
        }));
        EXPECT_EQ(code, QStringLiteral("01.01"));
    }
    EXPECT_TRUE(Messages.Shown.isEmpty());
}

TEST_F(CodeChooserTest, FlatListsMissingListsAndListsNamedWithTheirFolder)
{
    // Flat: every line a top node, the deep code included.
    QString code;
    QStringList tree;
    auto look = [&](QDialog& d) {
        tree = TreeTexts(*Form(d).TreeView1);
        Form(d).BCancel->click();
    };
    Pick(QStringLiteral("code_shifr.txt"), true, code, look);
    EXPECT_EQ(tree.size(), 7);
    for (const QString& node : tree)
        EXPECT_FALSE(node.startsWith(QLatin1Char(' '))) << node.toStdString();
    EXPECT_TRUE(tree.contains(QStringLiteral("01.01.1=Пашня орошаемая")));

    // No such list: only "(нет)", and an empty code comes back on OK.
    code = QStringLiteral("x");
    Messages.Clear();
    EXPECT_TRUE(Pick(QStringLiteral("code_pf.txt"), true, code, [&](QDialog& d) {
        tree = TreeTexts(*Form(d).TreeView1);
        Form(d).BSave->click();
    }));
    EXPECT_EQ(tree, QStringList{QStringLiteral("(нет)")});
    EXPECT_EQ(code, QString());
    ASSERT_EQ(Messages.Shown.size(), 1); // "x" is not in the empty list
    EXPECT_EQ(Messages.Shown[0].Text, QStringLiteral("Код \"x\" не найден."));

    // A name with a folder is taken as it is, not from the program folder.
    const QString other = Scratch.file(QStringLiteral("elsewhere"));
    QDir().mkpath(other);
    testsupport::writeBytes(other + QStringLiteral("/code_shifr.txt"),
                            engine::Cp1251Encode(QStringLiteral("77=Другой\r\n")));
    Pick(other + QStringLiteral("/code_shifr.txt"), false, code, look);
    EXPECT_EQ(tree, (QStringList{QStringLiteral("(нет)"), QStringLiteral("77=Другой")}));
}
