/*
 * Drives the shared wait window from inside a running loop: Begin sets it up and disables the main
 * window, Step advances it and lets events through, and End reverses Begin. Showing_ records that
 * this object put the window up; without it Step and End leave everything alone.
 */
#include "app/MainProgress.h"

#include "core/TFormWait.h"

#include <QCoreApplication>

MainProgress::MainProgress(QWidget* MainWindow) : MainWindow_(MainWindow)
{
}

MainProgress::~MainProgress()
{
    // Brings the main window back to life even when the loop is left early by a return or an
    // exception.
    End();
}

void MainProgress::Begin(int Max, bool SkipSmall, const QString& Caption)
{
    if (SkipSmall && Max < 100)
        return;
    TFormWait& wait = CreateFormWait();
    wait.Prepare(wjCallback, false, QString());
    wait.SetInfo(Caption);
    wait.EnableStop(true);
    wait.SetRange(std::max(0, Max), 0);
    wait.ShowCounter(true);
    wait.ProgressOnly = true;
    if (MainWindow_)
        MainWindow_->setEnabled(false);
    wait.show();
    Showing_ = true;
}

bool MainProgress::Step()
{
    if (!IsVisible())
        return true;
    FormWait->StepIt();
    // The loop occupies the main thread, so a click on the stop button arrives only here; Stop is
    // therefore read afterwards.
    QCoreApplication::processEvents();
    return !FormWait->Stop;
}

void MainProgress::End()
{
    if (!Showing_)
        return;
    // Cleared first, so a second End, such as the destructor's, does nothing.
    Showing_ = false;
    if (FormWait)
        FormWait->hide();
    if (MainWindow_)
        MainWindow_->setEnabled(true);
}

bool MainProgress::IsVisible() const
{
    return Showing_ && FormWait && FormWait->isVisible();
}

QDialog* MainProgress::Window() const
{
    return &CreateFormWait();
}

int MainProgress::Position() const
{
    return CreateFormWait().Position();
}

QString MainProgress::CounterText() const
{
    return CreateFormWait().CounterText();
}

QString MainProgress::InfoText() const
{
    return CreateFormWait().InfoText();
}
