/*
 * Runs the shared wait window through callback jobs, progress-only use and real Qt events, then
 * checks the window and the messages it produced. A test calls Prepare first, then sets the fields
 * for that use, such as RunInline, ProgressOnly or JobCallback, and last calls exec() for a job or
 * show() for progress without one. The job callback reports through TMessages, and the recording
 * service holds the resulting message boxes for comparison. The window is one object for the run,
 * so state left in it can reach the next test.
 */
#include "core/base/Messages.h"
#include "core/gui/OfficeJobs.h"
#include "core/gui/TFormWait.h"
#include "platform/RecordingMessageService.h"

#include "common/TestSupport.h"
#include "common/WidgetInput.h"

#include <QCloseEvent>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QThread>
#include <QTimer>
#include <gtest/gtest.h>
#include <stdexcept>

using platform::MessageKind;
using platform::RecordingMessageService;
using testsupport::WaitUntil;

namespace {

class FormWaitTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // A global that outlives the fixture, so it is set here and not taken as an earlier test
        // left it.
        SilentMode = false;
        Wait = &CreateFormWait();
    }
    // Some tests end with the window still visible, and the next one gets the same window.
    void TearDown() override { Wait->hide(); }
    RecordingMessageService Rec;
    // Borrowed from CreateFormWait and shared by the run, so the fixture hides it but does not
    // delete it.
    TFormWait* Wait = nullptr;
};

} // namespace

TEST_F(FormWaitTest, IsTheDesignedFramelessWindowThatOnlyTheProgramCloses)
{
    EXPECT_EQ(&CreateFormWait(), FormWait) << "one window for the run";
    EXPECT_EQ(Wait->size(), QSize(388, 83));
    EXPECT_TRUE(Wait->windowFlags() & Qt::FramelessWindowHint);
    EXPECT_NE(Wait->findChild<QLabel*>("Label1"), nullptr);
    EXPECT_EQ(Wait->findChild<QLabel*>("Label1")->text(), "Подождите, пожалуйста:");
    EXPECT_EQ(Wait->findChild<QPushButton*>("BCancel")->text(), "Стоп");
    Wait->Prepare(wjCallback, false, QString());
    EXPECT_FALSE(Wait->findChild<QPushButton*>("BCancel")->isEnabled());
    // No JobCallback is set in this test; progress-only use lets the window be shown without a
    // job.
    Wait->ProgressOnly = true;
    Wait->show();
    // QWidget::close() hides the widget when the close event is accepted, so a window still
    // visible here has ignored the event.
    Wait->close();
    EXPECT_TRUE(Wait->isVisible()) << "the window manager's close is refused";
    // QDialog rejects itself on Escape by default. Sending the event straight to the window needs
    // no keyboard focus and is handled before the next check.
    QKeyEvent escape(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
    QCoreApplication::sendEvent(Wait, &escape);
    EXPECT_TRUE(Wait->isVisible()) << "Escape does not close it";
}

TEST_F(FormWaitTest, TheGaugeWrapsPastItsMaximumAndTheCounterFollows)
{
    Wait->Prepare(wjCallback, false, QString());
    EXPECT_EQ(Wait->CounterText(), "0 из 100");
    EXPECT_TRUE(Wait->CounterVisible());
    // The maximum is itself a valid position, and the wrap to 0 takes one more step. A gauge with
    // Max 3 therefore has four positions: five steps from 0 go 1, 2, 3, 0, 1. From 99 of 100, one
    // step shows 100 and the second shows 0.
    const struct {
        int Max, Position, Steps;
        int After;
        const char* Counter;
    } cases[] = {
        {100, 99, 1, 100, "100 из 100"}, {100, 100, 1, 0, "0 из 100"}, {100, 99, 2, 0, "0 из 100"},
        {5, 2, 0, 2, "2 из 5"},          {3, 0, 5, 1, "1 из 3"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Counter);
        Wait->SetRange(c.Max, c.Position);
        for (int i = 0; i < c.Steps; ++i)
            Wait->StepIt();
        EXPECT_EQ(Wait->Position(), c.After);
        EXPECT_EQ(Wait->CounterText(), c.Counter);
    }
    Wait->ShowCounter(false);
    EXPECT_FALSE(Wait->CounterVisible());
}

TEST_F(FormWaitTest, AJobShowsExactlyOneOutcomeAndClosesTheWindow)
{
    // Error wins over Warning, and Warning over Done; with all three empty no box appears.
    // ShowResult false suppresses the box even for an error. The error text is Error, "\r" and
    // Details, and the "\r" stays when Details is empty, as in "Сбой.\r". Errors take their
    // caption from ResultCaption, while warnings and results have fixed captions.
    const struct {
        const char* What;
        QString Warning, Error, Details, Done;
        bool ShowResult;
        bool Inline;
        QList<MessageKind> Kinds;
        QString Caption;
        QString Text;
    } cases[] = {
        {"error over warning and done",
         "осторожно",
         "Сбой.",
         "подробности",
         "Выполнено.",
         true,
         true,
         {MessageKind::Error},
         "Excel",
         "Сбой.\rподробности"},
        {"error from the worker", "", "Сбой.", "", "", true, false, {MessageKind::Error}, "Excel", "Сбой.\r"},
        {"warning over done",
         "Прервано пользователем.",
         "",
         "",
         "Выполнено.",
         true,
         true,
         {MessageKind::Warning},
         "Внимание",
         "Прервано пользователем."},
        {"done",
         "",
         "",
         "",
         "Выполнено.",
         true,
         false,
         {MessageKind::Information},
         "Информация",
         "Выполнено."},
        {"nothing to say", "", "", "", "", true, true, {}, "", ""},
        {"error without result box", "", "Сбой.", "д", "", false, true, {}, "", ""},
        {"warning without result box", "Прервано пользователем.", "", "", "", false, false, {}, "", ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.What);
        Rec.Clear();
        Wait->Prepare(wjCallback, c.ShowResult, c.Done);
        Wait->ResultCaption = "Excel"; // a callback job keeps the caption of the last office job
        Wait->RunInline = c.Inline;
        Qt::HANDLE jobThread = nullptr;
        // Captures locals by reference and may run on another thread; this holds because exec()
        // does not return before the job has finished.
        Wait->JobCallback = [&](TMessages& M) {
            jobThread = QThread::currentThreadId();
            M.Warning = c.Warning;
            M.Error = c.Error;
            M.Details = c.Details;
        };
        Wait->exec();
        EXPECT_FALSE(Wait->isVisible());
        // An inline job runs on the calling thread, any other on a different one.
        EXPECT_EQ(jobThread == QThread::currentThreadId(), c.Inline);
        QList<MessageKind> kinds;
        for (const auto& m : Rec.Shown)
            kinds << m.Kind;
        EXPECT_EQ(kinds, c.Kinds);
        // first() must not be called on an empty list, and the cases without a box leave it empty.
        if (!Rec.Shown.isEmpty()) {
            EXPECT_EQ(Rec.Shown.first().Caption, c.Caption);
            EXPECT_EQ(Rec.Shown.first().Text, c.Text);
        }
    }
}

TEST_F(FormWaitTest, AnExceptionEscapingAJobBecomesTheErrorOnEitherThread)
{
    const struct {
        const char* What;
        bool Inline;
        // The text comes from what() for a std::exception; a thrown int has none, so a fixed
        // message is used.
        std::function<void()> Throw;
        QString Error;
    } cases[] = {
        {"std::exception on the worker", false, [] { throw std::runtime_error("сбой записи"); },
         "сбой записи"},
        {"unknown type on the worker", false, [] { throw 42; }, "Неизвестная ошибка."},
        {"std::exception inline", true, [] { throw std::logic_error("нет листа"); }, "нет листа"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.What);
        Rec.Clear();
        Wait->Prepare(wjCallback, true, "Выполнено.");
        Wait->RunInline = c.Inline;
        Wait->JobCallback = [&](TMessages& M) {
            // Details written before the throw must survive it and follow the error text: "сбой
            // записи\rзаписано 3 строки".
            M.Details = "записано 3 строки";
            c.Throw();
        };
        Wait->exec();
        EXPECT_FALSE(Wait->isVisible()) << "the window still closes";
        EXPECT_EQ(Wait->Error, c.Error);
        // ASSERT and not EXPECT, since the lines below read the first element.
        ASSERT_EQ(Rec.Shown.size(), 1);
        EXPECT_EQ(Rec.Shown.first().Kind, MessageKind::Error);
        EXPECT_EQ(Rec.Shown.first().Text, c.Error + "\rзаписано 3 строки");
    }
}

TEST_F(FormWaitTest, TheWorkersUpdatesReachTheWindowOnTheMainThread)
{
    Wait->Prepare(wjCallback, false, QString());
    QList<int> seen;
    // Updates go through the global FormWait, the same object as Wait, as job code would do it.
    Wait->JobCallback = [&](TMessages&) {
        FormWait->ShowCounter(true);
        FormWait->SetRange(10, 0);
        FormWait->SetInfo("Экспорт строк");
        for (int i = 0; i < 3; ++i)
            FormWait->StepIt();
    };
    Wait->exec();
    // Read right after exec(), so the callback's updates must have been applied by the time it
    // returns: three steps from 0 in a range of 10 give "3 из 10".
    EXPECT_EQ(Wait->InfoText(), "Экспорт строк");
    EXPECT_EQ(Wait->CounterText(), "3 из 10");
    EXPECT_TRUE(Wait->CounterVisible());
}

TEST_F(FormWaitTest, ProgressUseStartsNoJobAndStopOnlySetsTheFlag)
{
    Wait->Prepare(wjCallback, false, QString());
    bool ran = false;
    // Set on purpose, so that a job started by mistake would show up in ran.
    Wait->JobCallback = [&ran](TMessages&) { ran = true; };
    Wait->ProgressOnly = true;
    // click() does nothing on a disabled button, and Prepare leaves this one disabled.
    Wait->EnableStop(true);
    Wait->show();
    ASSERT_TRUE(WaitUntil([&] { return !Wait->Timer1->isActive(); })) << "the start timer fired";
    // Gives work queued by the timer a chance to run before ran is checked.
    QCoreApplication::processEvents();
    EXPECT_FALSE(ran);
    EXPECT_FALSE(Wait->Timer2->isActive());
    EXPECT_FALSE(Wait->Stop);
    Wait->findChild<QPushButton*>("BCancel")->click();
    // Stop is a plain flag: the click neither hides the window nor shows a message, so running
    // code has to look at the flag itself.
    EXPECT_TRUE(Wait->Stop);
    EXPECT_TRUE(Wait->isVisible()) << "nothing is interrupted by force";
    EXPECT_TRUE(Rec.Shown.isEmpty());
    Wait->Prepare(wjCallback, false, QString());
    EXPECT_FALSE(Wait->Stop) << "a new use forgets the old stop";
}
