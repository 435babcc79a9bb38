// Document and workbook jobs against the test office: what stays open, what the user is told,
// and the files the callbacks store.
#include "core/gui/OfficeJobs.h"
#include "core/base/Messages.h"
#include "core/gui/TFormWait.h"
#include "platform/RecordingMessageService.h"
#include "platform/office/OOCalc.h"
#include "platform/office/OOWriter.h"
#include "platform/office/OfficeConnection.h"

#include "common/OfficeTestServer.h"
#include "common/TestSupport.h"
#include "common/ZipEntry.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QThread>
#include <gtest/gtest.h>
#include <stdexcept>

using platform::MessageKind;
using platform::RecordingMessageService;

namespace {

// Runs jobs through StartDocumentJob and StartWorkbookJob and checks the messages recorded in Rec,
// the files the callbacks saved and what the office still holds open. A test passes a lambda that
// fills a document and saves it into Dir. The checks after the call read what the lambda left
// behind, so they rely on the job being finished when the call returns. A document left open
// outlives its job, which is why several tests end by closing it. Saved text is read from the file
// itself, not asked from the office.
class OfficeJobsTest : public ::testing::Test {
protected:
    // Set before each test because the checks count the messages shown.
    void SetUp() override { SilentMode = false; }
    // Returns the raw XML, or an empty string when the entry cannot be read. A check that some
    // text is absent would therefore also pass on a missing file, so pair it with a check for text
    // that must be there.
    static QString Content(const QString& File)
    {
        const auto content = testsupport::ZipEntry(File, "content.xml");
        return content ? QString::fromUtf8(*content) : QString();
    }
    // Members are destroyed in reverse order, so the office scope outlives both the scratch folder
    // and the recorder.
    testsupport::OfficeTestScope Office;
    testsupport::ScratchDir Dir;
    RecordingMessageService Rec;
};

} // namespace

TEST_F(OfficeJobsTest, ANewDocumentIsFilledAndStaysOpen)
{
    const QString file = Dir.file("отчёт.odt");
    // Starts as false so that a callback that never runs fails the check too.
    bool onMainThread = false;
    StartDocumentJob(
        {},
        [&](TOOWriter& W, TMessages&) {
            onMainThread = QThread::currentThread() == QCoreApplication::instance()->thread();
            W.GetModelCursor().SetText("Ведомость площадей");
            W.SaveAs(file, "Writer");
        },
        "Выполнено.");
    EXPECT_TRUE(onMainThread) << "document jobs run on the main thread";
    // An ASSERT, since first() on an empty list is not allowed.
    ASSERT_EQ(Rec.Shown.size(), 1);
    EXPECT_EQ(Rec.Shown.first().Kind, MessageKind::Information);
    EXPECT_EQ(Rec.Shown.first().Text, "Выполнено.");
    EXPECT_FALSE(FormWait->isVisible());
    EXPECT_TRUE(Content(file).contains("Ведомость площадей"));
    EXPECT_TRUE(testsupport::OfficeHasOpen(file)) << "the document is left open for the user";
    testsupport::CloseOfficeDocument(file);
}

// The first job only produces the file. The second opens it by name, appends to it and reports a
// failure through Msgs without throwing.
TEST_F(OfficeJobsTest, AnExistingFileIsOpenedAndACallbacksErrorLeavesItOpen)
{
    const QString file = Dir.file("план.odt");
    StartDocumentJob({},
                     [&](TOOWriter& W, TMessages&) {
                         W.GetModelCursor().SetText("Начало.");
                         W.SaveAs(file, "Writer");
                         // Closed here so that the second job has to open the file from disk
                         // instead of finding it already open.
                         W.CloseDocument();
                     },
                     {});
    ASSERT_TRUE(QFileInfo(file).isFile());
    ASSERT_FALSE(testsupport::OfficeHasOpen(file));
    Rec.Clear();
    StartDocumentJob(
        file,
        [&](TOOWriter& W, TMessages& Msgs) {
            // Without moving to the end first, the new text would not follow the old; the file is
            // expected to hold both sentences in a row.
            W.GetModelCursor().GotoEnd(false);
            W.GetModelCursor().SetText(" Продолжение.");
            W.SaveAs(file, "Writer");
            // The callback still returns normally. Filling Error is enough to replace the closing
            // message with an error box, where Error and Details are joined by a carriage return.
            Msgs.Error = "Шаблон заполнен не полностью.";
            Msgs.Details = "поле \"Площадь\" пусто";
        },
        "Выполнено.");
    ASSERT_EQ(Rec.Shown.size(), 1) << "the error box only";
    EXPECT_EQ(Rec.Shown.first().Kind, MessageKind::Error);
    EXPECT_EQ(Rec.Shown.first().Caption, "Word");
    EXPECT_EQ(Rec.Shown.first().Text, "Шаблон заполнен не полностью.\rполе \"Площадь\" пусто");
    EXPECT_TRUE(Content(file).contains("Начало. Продолжение."));
    EXPECT_TRUE(testsupport::OfficeHasOpen(file));
    testsupport::CloseOfficeDocument(file);
}

TEST_F(OfficeJobsTest, CloseFirstAndCloseAfterCloseUnsavedAndHoldForTheirJobOnly)
{
    const QString first = Dir.file("first.odt");
    const QString second = Dir.file("second.odt");
    StartDocumentJob({},
                     [&](TOOWriter& W, TMessages&) {
                         W.GetModelCursor().SetText("сохранено");
                         W.SaveAs(first, "Writer");
                         // Text added after SaveAs exists only in the open document, so closing
                         // without saving must lose it.
                         W.GetModelCursor().GotoEnd(false);
                         W.GetModelCursor().SetText(" и не сохранено");
                     },
                     {});
    ASSERT_TRUE(testsupport::OfficeHasOpen(first));
    TOfficeJob job;
    job.CloseFirst = first;
    job.CloseAfter = true;
    // Starts as true, so the check fails if the callback never runs.
    bool firstOpenDuringCallback = true;
    job.Document = [&](TOOWriter& W, TMessages&) {
        // Asked inside the callback, because after the job nobody could tell whether the first
        // document was closed before or after the new one was filled.
        firstOpenDuringCallback = testsupport::OfficeHasOpen(first);
        W.GetModelCursor().SetText("второй");
        W.SaveAs(second, "Writer");
    };
    StartDocumentJob(job, {});
    EXPECT_FALSE(firstOpenDuringCallback) << "closed before the new document was made";
    EXPECT_FALSE(testsupport::OfficeHasOpen(first));
    EXPECT_FALSE(testsupport::OfficeHasOpen(second)) << "closed after the callback";
    // Proves that the file was readable. The word is also part of the unsaved text, so only the
    // next check shows that the addition was dropped.
    EXPECT_TRUE(Content(first).contains("сохранено"));
    EXPECT_FALSE(Content(first).contains("не сохранено")) << "closed without saving";
    EXPECT_TRUE(Content(second).contains("второй"));
    // The next job closes nothing: what the first asked for was its own.
    const QString third = Dir.file("third.odt");
    StartDocumentJob({},
                     [&](TOOWriter& W, TMessages&) {
                         W.GetModelCursor().SetText("третий");
                         W.SaveAs(third, "Writer");
                     },
                     {});
    EXPECT_TRUE(testsupport::OfficeHasOpen(third));
    testsupport::CloseOfficeDocument(third);
    // None of the three jobs had a closing text or an error, so none may show a message.
    EXPECT_TRUE(Rec.Shown.isEmpty());
}

TEST_F(OfficeJobsTest, TemplatesMakeNewDocumentsAndAMissingOneRunsNoCallback)
{
    const QString wordTemplate = Dir.file("бланк.doc");
    StartDocumentJob({},
                     [&](TOOWriter& W, TMessages&) {
                         W.GetModelCursor().SetText("Бланк справки");
                         W.SaveAs(wordTemplate, "Word97");
                         // Closed so that the later check on the template sees only what the job
                         // that uses it did.
                         W.CloseDocument();
                     },
                     {});
    ASSERT_TRUE(QFileInfo(wordTemplate).isFile());
    const QString filled = Dir.file("справка.odt");
    TOfficeJob fill;
    fill.Template = wordTemplate;
    fill.Document = [&](TOOWriter& W, TMessages&) {
        W.GetModelCursor().GotoEnd(false);
        W.GetModelCursor().SetText(" №15");
        W.SaveAs(filled, "Writer");
    };
    StartDocumentJob(fill, {});
    EXPECT_TRUE(Rec.Shown.isEmpty());
    EXPECT_TRUE(Content(filled).contains("Бланк справки №15"));
    EXPECT_FALSE(testsupport::OfficeHasOpen(wordTemplate))
        << "a Word file is a template: a new document was made from it";
    testsupport::CloseOfficeDocument(filled);

    TOfficeJob missing;
    // The subfolder is never created, so this path cannot exist.
    missing.Template = Dir.file("нет/бланк.dot");
    bool ran = false;
    missing.Document = [&ran](TOOWriter&, TMessages&) { ran = true; };
    StartDocumentJob(missing, "Выполнено.");
    EXPECT_FALSE(ran);
    ASSERT_EQ(Rec.Shown.size(), 1);
    EXPECT_EQ(Rec.Shown.first().Caption, "Word");
    // Only the fixed part is compared. What follows the carriage return comes from the office.
    EXPECT_TRUE(Rec.Shown.first().Text.startsWith(
        "Файл имеет неправильный формат или не существует. Возможно не хватает прав на папке программы.\r"));
    // section('\r', 1) gives everything after the first carriage return, so "A\rB\rC" would yield
    // "B\rC".
    EXPECT_GT(Rec.Shown.first().Text.section('\r', 1).size(), 0) << "the office's reason is the detail";
}

// Unlike document jobs, workbook callbacks run off the main thread. The test also uses FormWait
// from there and reads its counter afterwards.
TEST_F(OfficeJobsTest, AWorkbookJobFillsASpreadsheetOnTheWorker)
{
    const QString file = Dir.file("таблица.ods");
    bool onWorker = false;
    StartWorkbookJob(
        {},
        [&](TOOCalc* Calc, TMessages&) {
            onWorker = QThread::currentThread() != QCoreApplication::instance()->thread();
            // A failed ASSERT leaves only this lambda, not the test; the checks after the job
            // still run.
            ASSERT_NE(Calc, nullptr);
            TOOCalcSheet& sheet = Calc->GetSheets().GetSheet(0);
            sheet.GetCell(1, 1).SetText("Номер");
            // Written as text, so the trailing zero has to survive into the file.
            sheet.GetCell(2, 3).SetText("0.1520");
            // A range of 2 and a single step give "1 из 2", which is still readable after the job.
            FormWait->SetRange(2, 0);
            FormWait->StepIt();
            Calc->SaveAs(file, "Calc");
        },
        "Выполнено.");
    EXPECT_TRUE(onWorker);
    ASSERT_EQ(Rec.Shown.size(), 1);
    EXPECT_EQ(Rec.Shown.first().Text, "Выполнено.");
    EXPECT_EQ(FormWait->CounterText(), "1 из 2");
    const QString content = Content(file);
    EXPECT_TRUE(content.contains("Номер"));
    EXPECT_TRUE(content.contains("0.1520"));
    // The callback's Calc belongs to the job, so a separate object finds the open workbook by its
    // file and then closes it.
    TOOCalc finder;
    finder.Connect(true);
    EXPECT_TRUE(finder.FindDocument(file)) << "the spreadsheet stays open";
    finder.CloseDocument();
}

// Each case throws something different from the callback. The job must catch them all, hide the
// wait window and show one error box in place of the closing text.
TEST_F(OfficeJobsTest, AWorkbookCallbackThatThrowsStillClosesTheWindowAndReportsTheError)
{
    const struct {
        const char* What;
        std::function<void(TOOCalc&)> Fail;
        QString Error; // empty: the office's own text
    } cases[] = {
        {"an exception of the office bridge", [](TOOCalc& C) { C.GetSheets().GetSheet(99); }, {}},
        {"a std::exception", [](TOOCalc&) { throw std::runtime_error("Не удалось прочитать строку 7"); },
         "Не удалось прочитать строку 7"},
        {"an exception of no known type", [](TOOCalc&) { throw 7; }, "Неизвестная ошибка."},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.What);
        Rec.Clear();
        // Only compared with null afterwards. It must not be dereferenced, as nothing here keeps
        // the object alive past the job.
        TOOCalc* used = nullptr;
        StartWorkbookJob(
            {},
            [&](TOOCalc* Calc, TMessages& Msgs) {
                used = Calc;
                // Set before the throw: details already gathered must survive the exception and
                // follow the error text.
                Msgs.Details = "строк: 12";
                c.Fail(*Calc);
            },
            "Выполнено.");
        EXPECT_NE(used, nullptr);
        EXPECT_FALSE(FormWait->isVisible());
        ASSERT_EQ(Rec.Shown.size(), 1);
        EXPECT_EQ(Rec.Shown.first().Kind, MessageKind::Error);
        EXPECT_EQ(Rec.Shown.first().Caption, "Excel");
        // The text before the first carriage return: "Неизвестная ошибка.\rстрок: 12" gives
        // "Неизвестная ошибка.", and the rest is checked against Details below.
        const QString error = Rec.Shown.first().Text.section('\r', 0, 0);
        if (c.Error.isEmpty())
            EXPECT_FALSE(error.isEmpty());
        else
            EXPECT_EQ(error, c.Error);
        EXPECT_EQ(Rec.Shown.first().Text.section('\r', 1), "строк: 12");
    }
}
