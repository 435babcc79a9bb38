/*
 * Drives the shared FormWait from inside a running loop. Begin shows it and disables the main
 * window, Step counts and lets events run so that a press on stop gets through, and End reverses
 * Begin. The destructor calls End, so leaving the loop early also enables the main window.
 */
#include "app/dialogs/MainProgress.h"

#include "core/gui/TFormWait.h"

#include <QCoreApplication>

MainProgress::MainProgress(QWidget* MainWindow) : MainWindow_(MainWindow)
{
}

MainProgress::~MainProgress()
{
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
    Max_ = std::max(0, Max);
    Count_ = 0;
    // An invalid timer makes the first Step redraw at once.
    Shown_.invalidate();
    wait.SetRange(Max_, 0);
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
    // With Max_ 3 the count runs 1, 2, 3, 0, 1; with Max_ 0 it stays 0, and each step redraws.
    if (++Count_ > Max_)
        Count_ = 0;
    if (!Shown_.isValid() || Count_ == Max_ || Shown_.hasExpired(40)) {
        show();
        QCoreApplication::processEvents();
        Shown_.start();
    }
    // Tested again because events have just run; a null FormWait answers like a stop.
    return FormWait && !FormWait->Stop;
}

void MainProgress::End()
{
    if (!Showing_)
        return;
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

void MainProgress::show() const
{
    if (Showing_ && FormWait && FormWait->Position() != Count_)
        FormWait->SetRange(Max_, Count_);
}

int MainProgress::Position() const
{
    show();
    return CreateFormWait().Position();
}

QString MainProgress::CounterText() const
{
    show();
    return CreateFormWait().CounterText();
}

QString MainProgress::InfoText() const
{
    return CreateFormWait().InfoText();
}
