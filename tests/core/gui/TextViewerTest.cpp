// The text window with real widgets on the offscreen platform: lines split at carriage returns, the
// fonts (small viewer font for one window, the larger interface font), saving in the editor (name
// returned, CP1251 with CRLF, a failed save keeps the window and its text), printing into a PDF file
// read back with poppler's tools, the edit menu's enabling and Ctrl+S in the viewer.
#include "core/base/GlobalVar.h"
#include "core/gui/TFormDlgEditFile.h"
#include "engine/support/Cp1251.h"
#include "platform/RecordingMessageService.h"

#include "common/DialogScripts.h"
#include "common/TestSupport.h"
#include "common/WidgetInput.h"

#include <QAction>
#include <QDir>
#include <QFileDialog>
#include <QLineEdit>
#include <QMenu>
#include <QPageSetupDialog>
#include <QPlainTextEdit>
#include <QPrinter>
#include <QProcess>
#include <QPushButton>
#include <QRegularExpression>

#include <gtest/gtest.h>

using platform::MessageKind;
using testsupport::DialogScripts;

namespace {

// Each test gets its own fixture object, so it starts with its own scratch folder, an empty
// message record and freshly set globals. Window settings are read through GlobalVar, which is
// shared by the whole process; that is why a full copy is kept and put back.
class TextViewer : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The copy has to be taken before the two paths below are changed, or TearDown would
        // restore the scratch paths instead of the earlier ones.
        Saved_ = GlobalVar;
        GlobalVar.Settings.AppDir = Scratch.path();
        // Only the path is set here. No ini file exists until a test writes one, and the test of
        // Ctrl+S in the viewer counts on finding the folder without files.
        GlobalVar.Settings.IniFile = Scratch.file(QStringLiteral("veldmark.ini"));
        ViewerSmallFont = false;
    }
    // GoogleTest runs this after a failed ASSERT as well, so a test that stops halfway does not
    // pass its settings on.
    void TearDown() override
    {
        GlobalVar = Saved_;
        // This flag lives outside GlobalVar, so the copy does not cover it. A test that sets it
        // and ends before a window has used it up would otherwise change the next window's font.
        ViewerSmallFont = false;
    }

    // The name typed into a file dialog, then OK, as the user does it.
    static void Answer(QDialog& D, const QString& Path)
    {
        // The lookup relies on Qt's own widget dialog, whose name field is called fileNameEdit. An
        // ASSERT that fails here leaves only this helper, and the dialog then stays unanswered.
        auto* dialog = qobject_cast<QFileDialog*>(&D);
        ASSERT_NE(dialog, nullptr) << D.objectName().toStdString();
        auto* edit = dialog->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
        ASSERT_NE(edit, nullptr);
        edit->setText(Path);
        // QFileDialog declares accept() protected while QDialog has it public. The call through
        // the base is virtual, so the file dialog's own checks of the name still run.
        static_cast<QDialog*>(dialog)->accept();
    }

    static QString Run(const QString& Program, const QStringList& Arguments)
    {
        // A program that cannot be started, or that runs longer than 20 seconds, gives an empty
        // string. The exit code and the error output are not looked at, so callers have to check
        // the text for what they expect.
        QProcess process;
        process.start(Program, Arguments);
        if (!process.waitForFinished(20000))
            return QString();
        return QString::fromUtf8(process.readAllStandardOutput());
    }

    testsupport::ScratchDir Scratch;
    platform::RecordingMessageService Messages;
    TGlobalVar Saved_;
};

TEST_F(TextViewer, ShowsTheTextExactlyAsGivenAndItsLinesAreThePiecesBetweenBreaks)
{
    // Shown: the text control's text, every break of the given text in it (the last ones too).
    const struct {
        // CR, LF and CRLF each count as one break. A break at the end opens one more empty line in
        // the control but adds no entry to Lines: "итог\r\r" shows three lines, the last two
        // empty, while Lines holds "итог" and one empty string.
        QString Text;
        QString Shown;
        QStringList Lines;
    } cases[] = {
        {QStringLiteral("a\rb\rc"), QStringLiteral("a\nb\nc"), {"a", "b", "c"}},
        {QString(), QString(), {}},
        {QStringLiteral("первая\r\rтретья\r"),
         QStringLiteral("первая\n\nтретья\n"),
         {"первая", "", "третья"}},
        {QStringLiteral("dos\r\nunix\nmac"), QStringLiteral("dos\nunix\nmac"), {"dos", "unix", "mac"}},
        // A report ending in a blank line keeps both breaks at its end.
        {QStringLiteral("итог\r\r"), QStringLiteral("итог\n\n"), {"итог", ""}},
        {QStringLiteral("\r"), QStringLiteral("\n"), {""}},
        {QStringLiteral("x\r\n\r\n"), QStringLiteral("x\n\n"), {"x", ""}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Text.toStdString());
        // The queue is made anew for each case, so a script left over from one case cannot answer
        // the window of the next.
        DialogScripts dialogs;
        // The script is queued before the window is opened, because the call below comes back only
        // when the window has been closed. Every script therefore has to end by closing its
        // dialog.
        dialogs.Then([&](QDialog& d) {
            auto& w = dynamic_cast<TFormDlgEditFile&>(d);
            EXPECT_EQ(w.windowTitle(), QStringLiteral("Отчет"));
            EXPECT_EQ(w.Memo->toPlainText(), c.Shown);
            // A text document has at least one block, so the count is one above the number of
            // breaks: "a\nb\nc" has two breaks and three blocks, and the empty text has one block.
            EXPECT_EQ(w.Memo->document()->blockCount(), c.Shown.count(QLatin1Char('\n')) + 1);
            EXPECT_EQ(w.Lines(), c.Lines);
            EXPECT_TRUE(w.Memo->isReadOnly());
            EXPECT_FALSE(w.BSave->isVisible());
            EXPECT_TRUE(w.BPrint->isVisible());
            EXPECT_EQ(w.Memo->lineWrapMode(), QPlainTextEdit::NoWrap);
            w.BCancel->click();
        });
        ShowTextViewer(QStringLiteral("Отчет"), c.Text, false);
        // The expectations above sit inside the script. If no window had opened they would never
        // run and the test would pass without them, so the queue must be empty here.
        EXPECT_EQ(dialogs.Pending(), 0);
    }

    // Word wrap breaks at the window's edge and gives up the horizontal scroll bar.
    DialogScripts dialogs;
    dialogs.Then([](QDialog& d) {
        auto& w = dynamic_cast<TFormDlgEditFile&>(d);
        EXPECT_EQ(w.Memo->lineWrapMode(), QPlainTextEdit::WidgetWidth);
        EXPECT_EQ(w.Memo->horizontalScrollBarPolicy(), Qt::ScrollBarAlwaysOff);
        // Esc in the text closes the window.
        testsupport::KeyClick(w.Memo, Qt::Key_Escape);
    });
    ShowTextViewer(QStringLiteral("Отчет"), QStringLiteral("long line"), true);
    EXPECT_EQ(dialogs.Pending(), 0);
}

TEST_F(TextViewer, SmallFontServesOneWindowAndBigFontEnlargesTheWindowFont)
{
    QStringList families;
    QList<int> sizes;
    DialogScripts dialogs;
    // The same script serves both windows. It collects values instead of checking them, so the two
    // fonts can be compared side by side once both windows are closed.
    const auto record = [&](QDialog& d) {
        auto& w = dynamic_cast<TFormDlgEditFile&>(d);
        families << w.Memo->font().family();
        sizes << w.Memo->font().pointSize();
        w.reject();
    };
    dialogs.Then(record);
    dialogs.Then(record);
    // The flag is set once and two windows follow. The first takes Arial 8 and clears the flag, so
    // the second, an editor, is back at Courier New 11.
    ViewerSmallFont = true;
    ShowTextViewer(QStringLiteral("1"), QStringLiteral("x"), false);
    EXPECT_FALSE(ViewerSmallFont);
    QString name;
    ShowTextEditor(QStringLiteral("2"), QStringLiteral("x"), name);
    EXPECT_EQ(families, (QStringList{"Arial", "Courier New"}));
    EXPECT_EQ(sizes, (QList<int>{8, 11}));

    // Only the value 1 enlarges the font, from 8 to 9 points; 2 and an empty file leave it at 8.
    // Section and key are found in either letter case.
    const struct {
        QByteArray Ini;
        int Size;
    } cases[] = {
        {"", 8},
        {"[INTERFACE]\r\nBIGFONT=1\r\n", 9},
        {"[INTERFACE]\r\nBIGFONT=2\r\n", 8},
        {"[interface]\r\nbigfont=1\r\n", 9},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Ini.toStdString());
        ASSERT_TRUE(testsupport::writeBytes(GlobalVar.Settings.IniFile, c.Ini));
        // The window is built after the ini file is written and is never shown, so the size must
        // already be settled by the constructor. Button and menu are checked too, since each has a
        // font of its own.
        TFormDlgEditFile w;
        EXPECT_EQ(w.font().pointSize(), c.Size);
        EXPECT_EQ(w.BPrint->font().pointSize(), c.Size);
        EXPECT_EQ(w.PopupMenu->font().pointSize(), c.Size);
    }
}

TEST_F(TextViewer, EditorSavesUnderTheChosenNameAsCp1251WithCrLf)
{
    // Two breaks go in and three CRLF pairs are expected, because the last line is ended in the
    // file as well.
    const QString text = QStringLiteral("N  X  Y\r1  5401.25  3102.50\rТочка Ж");
    const QByteArray expected =
        engine::Cp1251Encode(QStringLiteral("N  X  Y\r\n1  5401.25  3102.50\r\nТочка Ж\r\n"));
    const QString given = Scratch.file(QStringLiteral("given.txt"));
    const QString chosen = Scratch.file(QStringLiteral("координаты.txt"));
    // The new content is 39 bytes long, so writing over the 4000 old ones without cutting the file
    // would leave a tail that the byte comparison finds.
    ASSERT_TRUE(testsupport::writeBytes(chosen, QByteArray(4000, 'z'))); // an older, longer file

    // Saved under a new name, then closed: the caller gets that name; the window stayed open.
    DialogScripts dialogs;
    // The two scripts nest. The click on BSave opens the file dialog, which takes the next script
    // from the queue, and only when that dialog is answered does this script go on to check that
    // the editor is still open.
    dialogs.Then([&](QDialog& d) {
        auto& w = dynamic_cast<TFormDlgEditFile&>(d);
        EXPECT_TRUE(w.BSave->isVisible());
        EXPECT_FALSE(w.Memo->isReadOnly());
        w.BSave->click();
        EXPECT_TRUE(w.isVisible());
        w.BCancel->click();
    });
    dialogs.Then([&](QDialog& d) {
        EXPECT_EQ(d.windowTitle(), QStringLiteral("Сохранить файл"));
        auto& files = dynamic_cast<QFileDialog&>(d);
        EXPECT_EQ(files.acceptMode(), QFileDialog::AcceptSave);
        EXPECT_EQ(files.defaultSuffix(), QStringLiteral("txt"));
        EXPECT_EQ(files.selectedFiles().value(0), given) << "starts at the name given";
        // The overwrite question of the dialog answers itself: Yes.
        files.setOption(QFileDialog::DontConfirmOverwrite);
        Answer(d, chosen);
    });
    // The variable works both ways: its value on entry is the name proposed in the dialog, and its
    // value afterwards is the name the text was saved under.
    QString name = given;
    ShowTextEditor(QStringLiteral("Каталог координат"), text, name);
    EXPECT_EQ(name, chosen);
    EXPECT_EQ(testsupport::readBytes(chosen), expected);
    // The proposed name is only a suggestion, so no file may appear under it once another name has
    // been chosen.
    EXPECT_FALSE(QFileInfo::exists(given));
    EXPECT_TRUE(Messages.Shown.isEmpty());
    // The filter looks for the target's name followed by a dot and more, so the saved file itself
    // does not match, but a temporary file named after it would.
    EXPECT_TRUE(
        QDir(Scratch.path()).entryList(QDir::Files).filter(QStringLiteral("координаты.txt.")).isEmpty())
        << "no temporary file left";

    // Closed without saving: the name given comes back. Save dialog cancelled: nothing written.
    dialogs.Then([](QDialog& d) {
        auto& w = dynamic_cast<TFormDlgEditFile&>(d);
        w.BSave->click();
        // A cancelled save dialog must not touch the window's file name, since this is what the
        // caller gets back.
        EXPECT_EQ(w.FileName, QStringLiteral("/nowhere/given.txt"));
        w.BCancel->click();
    });
    dialogs.Then([](QDialog& d) { d.reject(); });
    name = QStringLiteral("/nowhere/given.txt");
    ShowTextEditor(QStringLiteral("Каталог координат"), text, name);
    EXPECT_EQ(name, QStringLiteral("/nowhere/given.txt"));
    EXPECT_EQ(dialogs.Pending(), 0);
}

TEST_F(TextViewer, AFailedSaveShowsTheErrorAndKeepsTheWindowAndItsText)
{
    // An existing folder serves as the target because a file cannot be written in its place, which
    // makes the save fail without any change to access rights.
    const QString folder = Scratch.file(QStringLiteral("папка"));
    ASSERT_TRUE(QDir().mkpath(folder));
    DialogScripts dialogs;
    dialogs.Then([&](QDialog& d) {
        auto& w = dynamic_cast<TFormDlgEditFile&>(d);
        w.BSave->click();
        EXPECT_TRUE(w.isVisible());
        EXPECT_EQ(w.Lines(), (QStringList{"a", "b"}));
        w.BCancel->click();
    });
    dialogs.Then([&](QDialog& d) {
        auto& files = dynamic_cast<QFileDialog&>(d);
        // A folder's name chosen as the file: the dialog itself would open the folder, so the
        // choice is made as a dialog that accepts any name would make it.
        files.selectFile(folder);
        // As with accept(), done() is protected in QFileDialog and is reached through QDialog. It
        // closes the dialog with a result straight away, without the step in accept() that would
        // enter the folder.
        static_cast<QDialog&>(files).done(QDialog::Accepted);
    });
    QString name;
    ShowTextEditor(QStringLiteral("Список"), QStringLiteral("a\rb"), name);
    // This has to be an ASSERT, since the lines below index the first entry. Exactly one message
    // also means that the failure is not reported twice.
    ASSERT_EQ(Messages.Shown.size(), 1);
    EXPECT_EQ(Messages.Shown[0].Kind, MessageKind::Error);
    EXPECT_EQ(Messages.Shown[0].Caption, QStringLiteral("Ошибка"));
    // Only the fixed beginning is compared; the reason that follows it is left open.
    EXPECT_TRUE(Messages.Shown[0].Text.startsWith(QStringLiteral("Операция: Сохранение файла\rОшибка: ")))
        << Messages.Shown[0].Text.toStdString();
    // The failed save must leave the folder as it was, neither replaced by a file nor with a
    // partly written one inside.
    EXPECT_TRUE(QFileInfo(folder).isDir());
    EXPECT_TRUE(QDir(folder).isEmpty());

    // Ctrl+S of a window with a file name outside editor use: a failure is shown once and the save
    // button then asks for a name.
    Messages.Clear();
    TFormDlgEditFile w;
    w.SetLines({"x"});
    w.FileName = folder;
    w.show();
    EXPECT_EQ(w.MenuSave->shortcut(), QKeySequence(QStringLiteral("Ctrl+S")));
    // The first trigger writes straight to FileName, fails with one message and switches
    // SaveAsMode on. The second adds no message, so the count stays at 1.
    w.MenuSave->trigger();
    EXPECT_EQ(Messages.Shown.size(), 1);
    EXPECT_TRUE(w.SaveAsMode);
    w.MenuSave->trigger();
    EXPECT_EQ(Messages.Shown.size(), 1);
}

TEST_F(TextViewer, CtrlSInTheViewerDoesNothing)
{
    DialogScripts dialogs;
    dialogs.Then([&](QDialog& d) {
        auto& w = dynamic_cast<TFormDlgEditFile&>(d);
        // No script is queued for a file dialog and none is expected: the command has to leave the
        // window open, show no message and write no file.
        w.MenuSave->trigger();
        EXPECT_TRUE(w.isVisible());
        w.BCancel->click();
    });
    ShowTextViewer(QStringLiteral("Отчет"), QStringLiteral("a"), false);
    EXPECT_TRUE(Messages.Shown.isEmpty());
    EXPECT_EQ(dialogs.Pending(), 0);
    EXPECT_EQ(QDir(Scratch.path()).entryList(QDir::Files | QDir::NoDotAndDotDot).size(), 0);
}

TEST_F(TextViewer, PrintsIntoAPdfWhoseTitleIsTheCaption)
{
    const QString pdf = Scratch.file(QStringLiteral("отчет.pdf"));
    const QString chosenPdf = Scratch.file(QStringLiteral("file.pdf"));
    DialogScripts dialogs;
    // Five dialogs are scripted in the order they open. The first click uses the set-up that names
    // a file, the second uses a set-up and then the file dialog, and the third uses the set-up
    // that is rejected. All of them run inside this first script.
    dialogs.Then([&](QDialog& d) {
        auto& w = dynamic_cast<TFormDlgEditFile&>(d);
        w.BPrint->click(); // the printer given a file in the page set-up
        w.BPrint->click(); // the PDF printer without a file: its name is asked for
        w.BPrint->click(); // the page set-up cancelled
        w.BCancel->click();
    });
    const auto checkSetup = [](QPageSetupDialog& Setup) {
        const QPageLayout layout = Setup.printer()->pageLayout();
        EXPECT_EQ(layout.pageSize().id(), QPageSize::A4);
        const QMarginsF margins = layout.margins(QPageLayout::Millimeter);
        // The margins are compared with a tolerance because converting between page units can
        // leave a small rounding difference.
        EXPECT_NEAR(margins.left(), 25, 0.01);
        EXPECT_NEAR(margins.top(), 25, 0.01);
        EXPECT_NEAR(margins.right(), 25, 0.01);
        EXPECT_NEAR(margins.bottom(), 25, 0.01);
    };
    dialogs.Then([&](QDialog& d) {
        auto& setup = dynamic_cast<QPageSetupDialog&>(d);
        checkSetup(setup);
        // The script plays the user's part by changing the dialog's printer directly. Qt chooses
        // PDF output by itself for a file name ending in .pdf.
        setup.printer()->setOutputFileName(pdf);
        d.done(QDialog::Accepted);
    });
    dialogs.Then([&](QDialog& d) {
        auto& setup = dynamic_cast<QPageSetupDialog&>(d);
        setup.printer()->setOutputFormat(QPrinter::PdfFormat);
        // With no output file set, the program has to ask for one, which brings up the file dialog
        // answered by the next script.
        setup.printer()->setOutputFileName(QString());
        d.done(QDialog::Accepted);
    });
    dialogs.Then([&](QDialog& d) { Answer(d, chosenPdf); });
    dialogs.Then([&](QDialog& d) { d.reject(); });
    ShowTextViewer(QStringLiteral("Ведомость участков"),
                   QStringLiteral("Line 17\rУчасток 5 площадь 1200\rThird line"), false);
    EXPECT_EQ(dialogs.Pending(), 0);
    EXPECT_TRUE(Messages.Shown.isEmpty());

    for (const QString& file : {pdf, chosenPdf}) {
        SCOPED_TRACE(file.toStdString());
        // Stopping here keeps a missing or foreign file from being reported as a string of text
        // mismatches from the tools.
        ASSERT_TRUE(testsupport::readBytes(file).startsWith("%PDF"));
        // The dash makes pdftotext write to standard output, where Run picks it up. Finding the
        // Cyrillic line shows that the PDF holds readable characters and not just drawn shapes.
        const QString text = Run(QStringLiteral("pdftotext"), {file, QStringLiteral("-")});
        EXPECT_TRUE(text.contains(QStringLiteral("Line 17"))) << text.toStdString();
        EXPECT_TRUE(text.contains(QStringLiteral("Участок 5 площадь 1200"))) << text.toStdString();
        EXPECT_TRUE(text.contains(QStringLiteral("Third line"))) << text.toStdString();
        const QString info = Run(QStringLiteral("pdfinfo"), {file});
        // The tool pads its labels with blanks, hence the loose space. The line end in the pattern
        // makes sure that nothing follows the caption in the title.
        EXPECT_TRUE(info.contains(QRegularExpression(QStringLiteral("Title:\\s+Ведомость участков\n"))))
            << info.toStdString();
        EXPECT_TRUE(info.contains(QStringLiteral("A4"))) << info.toStdString();
    }
}

TEST_F(TextViewer, TheEditMenuIsEnabledByTheTextsState)
{
    TFormDlgEditFile w;
    w.show();
    const auto item = [&w](const char* Name) {
        return w.PopupMenu->findChild<QAction*>(QLatin1String(Name));
    };
    // Undo, paste and delete depend only on the text being editable, cut also needs a selection,
    // copy needs just the selection, and select all needs some text. So a read-only text with a
    // selection leaves copy and select all.
    const struct {
        const char* Name;
        QString Text;
        bool Select;
        bool ReadOnly;
        // undo, cut, copy, paste, delete, select all
        bool Enabled[6];
    } cases[] = {
        {"empty", QString(), false, false, {true, false, false, true, true, false}},
        {"text", QStringLiteral("abc"), false, false, {true, false, false, true, true, true}},
        {"selected", QStringLiteral("abc"), true, false, {true, true, true, true, true, true}},
        {"read-only selected", QStringLiteral("abc"), true, true, {false, false, true, false, false, true}},
        {"read-only", QStringLiteral("abc"), false, true, {false, false, false, false, false, true}},
    };
    const char* names[] = {"MenuUndo", "MenuCut", "MenuCopy", "MenuPaste", "MenuDelete", "MenuSelectAll"};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        w.Memo->setReadOnly(c.ReadOnly);
        // Setting the text drops the previous selection, so cases do not affect each other;
        // selecting has to come after it. It also clears the undo history, yet undo is expected to
        // be enabled in an editable text.
        w.Memo->setPlainText(c.Text);
        if (c.Select)
            w.Memo->selectAll();
        // The states are worked out by this call and not by opening the menu, so it has to follow
        // every change of text, selection or read-only mode.
        w.UpdatePopupMenu();
        for (int i = 0; i < 6; ++i) {
            SCOPED_TRACE(names[i]);
            ASSERT_NE(item(names[i]), nullptr);
            EXPECT_EQ(item(names[i])->isEnabled(), c.Enabled[i]);
        }
    }
    QStringList texts;
    for (QAction* a : w.PopupMenu->actions())
        texts << (a->isSeparator() ? QStringLiteral("-") : a->text());
    EXPECT_EQ(texts, (QStringList{"Отменить", "-", "Вырезать", "Копировать", "Вставить", "Удалить", "-",
                                  "Выделить все"}));

    // Delete sends the key to the text: the selection goes.
    w.Memo->setReadOnly(false);
    w.Memo->setPlainText(QStringLiteral("abc"));
    QTextCursor cursor = w.Memo->textCursor();
    // The anchor goes to 1 and the cursor to 2, which selects the "b" of "abc". This happens on a
    // copy of the cursor, so it must be handed back to the control.
    cursor.setPosition(1);
    cursor.setPosition(2, QTextCursor::KeepAnchor);
    w.Memo->setTextCursor(cursor);
    // The last case also left the delete item disabled, and triggering a disabled action does
    // nothing, so the states are refreshed first.
    w.UpdatePopupMenu();
    item("MenuDelete")->trigger();
    EXPECT_EQ(w.Memo->toPlainText(), QStringLiteral("ac"));
}

} // namespace
