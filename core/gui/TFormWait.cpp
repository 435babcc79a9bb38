/*
 * Runs one job behind a progress window and then reports its outcome. Showing the window starts
 * Timer1, whose timeout runs RunJob either inline or on a new worker thread. When the job has
 * ended, a queued call starts Timer2, whose timeout joins the worker, shows the outcome box and
 * ends the dialog. Gauge, counter and info updates made on the worker are posted to the window's
 * thread by onMainThread. Prepare has to precede each use, and the caller's own settings come
 * after it because it resets them.
 */
#include "core/gui/TFormWait.h"

#include "core/base/Messages.h"
#include "platform/office/OfficeConnection.h"

#include <QApplication>
#include <QCloseEvent>
#include <QCoreApplication>
#include <QGridLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QScreen>
#include <QStyle>
#include <QThread>
#include <QTimer>

TFormWait* FormWait = nullptr;

namespace {

// What each kind of job shows while it starts and which caption its error box carries.
struct JobKindRow {
    unsigned char Kind;
    const char* Info;
    const char* Caption; // nullptr: the caption stays
};

} // namespace

TFormWait::TFormWait(QWidget* Parent)
    : QDialog(Parent, Qt::Dialog | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint)
{
    setObjectName(QStringLiteral("FormWait"));
    setFont(QFont(QStringLiteral("Tahoma"), 8));
    setFixedSize(388, 83);
    auto* grid = new QGridLayout(this);
    grid->setContentsMargins(18, 4, 18, 4);
    grid->setVerticalSpacing(2);
    auto* caption = new QLabel(QStringLiteral("Подождите, пожалуйста:"), this);
    caption->setObjectName(QStringLiteral("Label1"));
    auto* picture = new QLabel(this);
    picture->setObjectName(QStringLiteral("Image1"));
    picture->setPixmap(style()->standardIcon(QStyle::SP_BrowserReload).pixmap(16, 16));
    PanelInfo_ = new QLabel(this);
    PanelInfo_->setObjectName(QStringLiteral("PanelInfo"));
    ProgressBar1_ = new QProgressBar(this);
    ProgressBar1_->setObjectName(QStringLiteral("ProgressBar1"));
    ProgressBar1_->setFixedSize(351, 17);
    ProgressBar1_->setFormat(QStringLiteral("%p%"));
    ProgressBar1_->setTextVisible(true);
    ProgressBar1_->setAlignment(Qt::AlignCenter);
    BCancel_ = new QPushButton(QStringLiteral("Стоп"), this);
    BCancel_->setObjectName(QStringLiteral("BCancel"));
    BCancel_->setFixedSize(101, 21);
    // Without auto-default, Enter does not press "Стоп" by accident.
    BCancel_->setAutoDefault(false);
    LabelCounter_ = new QLabel(this);
    LabelCounter_->setObjectName(QStringLiteral("LabelCounter"));
    LabelCounter_->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    grid->addWidget(caption, 0, 0);
    grid->addWidget(picture, 0, 1, Qt::AlignRight);
    grid->addWidget(PanelInfo_, 1, 0, 1, 2);
    grid->addWidget(ProgressBar1_, 2, 0, 1, 2);
    grid->addWidget(BCancel_, 3, 0, Qt::AlignLeft);
    grid->addWidget(LabelCounter_, 3, 1, Qt::AlignRight);
    connect(BCancel_, &QPushButton::clicked, this, &TFormWait::BCancelClick);

    Timer1 = new QTimer(this);
    Timer1->setObjectName(QStringLiteral("Timer1"));
    // Both timers are single-shot, so one showing starts one job and one finished job gives one
    // outcome.
    Timer1->setSingleShot(true);
    Timer1->setInterval(10);
    connect(Timer1, &QTimer::timeout, this, &TFormWait::Timer1Timer);
    Timer2 = new QTimer(this);
    Timer2->setObjectName(QStringLiteral("Timer2"));
    Timer2->setSingleShot(true);
    Timer2->setInterval(1);
    connect(Timer2, &QTimer::timeout, this, &TFormWait::Timer2Timer);
    // Comes last because Prepare already uses the labels, the gauge, the button and both timers.
    Prepare(wjCallback, false, QString());
}

TFormWait::~TFormWait()
{
    // A job still running at the end of the program must not outlive the window it reports to.
    if (Worker_) {
        Worker_->wait();
        delete Worker_;
    }
}

// Belongs on the window's thread, as it stops timers and touches widgets directly. JobCallback,
// RunInline and ProgressOnly set before this call are lost.
void TFormWait::Prepare(unsigned char Kind, bool ShowResult, const QString& Done)
{
    Warning.clear();
    Error.clear();
    Details.clear();
    DoneText = Done;
    JobKind = Kind;
    ShowResultBox = ShowResult;
    JobCallback = nullptr;
    Timer1->stop();
    Timer2->stop();
    RunInline = false;
    ProgressOnly = false;
    Stop = false;
    SetRange(100, 0);
    ShowCounter(true);
    PanelInfo_->clear();
    BCancel_->setEnabled(false);
}

// Returns true when the call was handed over, and the caller must then return at once. The queued
// call runs the same method again on the window's thread, where this gives false and the real work
// is done. Callers capture their arguments by value because the call runs after they have
// returned.
bool TFormWait::onMainThread(const std::function<void()>& Call)
{
    if (QThread::currentThread() == thread())
        return false;
    QMetaObject::invokeMethod(this, Call, Qt::QueuedConnection);
    return true;
}

void TFormWait::SetRange(int Max, int Position)
{
    if (onMainThread([this, Max, Position] { SetRange(Max, Position); }))
        return;
    // A negative Max counts as 0, which also keeps the bounds of std::clamp in order. The position
    // is clamped because QProgressBar ignores a value outside its range.
    ProgressBar1_->setRange(0, std::max(Max, 0));
    ProgressBar1_->setValue(std::clamp(Position, 0, std::max(Max, 0)));
    LabelCounter_->setText(QStringLiteral("%1 из %2").arg(Position).arg(Max));
}

void TFormWait::StepIt()
{
    if (onMainThread([this] { StepIt(); }))
        return;
    // With a maximum of 100, a step from 99 gives 100, and the next one gives 101, which wraps to
    // 0 and shows "0 из 100".
    int next = ProgressBar1_->value() + 1;
    if (next > ProgressBar1_->maximum())
        next = 0;
    ProgressBar1_->setValue(next);
    LabelCounter_->setText(QStringLiteral("%1 из %2").arg(next).arg(ProgressBar1_->maximum()));
}

void TFormWait::ShowCounter(bool Visible)
{
    if (onMainThread([this, Visible] { ShowCounter(Visible); }))
        return;
    ProgressBar1_->setVisible(Visible);
    LabelCounter_->setVisible(Visible);
}

void TFormWait::SetInfo(const QString& Text)
{
    if (onMainThread([this, Text] { SetInfo(Text); }))
        return;
    PanelInfo_->setText(Text);
}

void TFormWait::EnableStop(bool Enabled)
{
    // Unlike the gauge methods this one does not hand itself over, so it is for the window's
    // thread only.
    BCancel_->setEnabled(Enabled);
}

void TFormWait::BCancelClick()
{
    // Only raises the flag: a job ends early only if it polls Stop itself. The flag stays set
    // until the next Prepare.
    Stop = true;
    QCoreApplication::processEvents();
}

int TFormWait::Position() const
{
    return ProgressBar1_->value();
}

int TFormWait::Maximum() const
{
    return ProgressBar1_->maximum();
}

QString TFormWait::CounterText() const
{
    return LabelCounter_->text();
}

QString TFormWait::InfoText() const
{
    return PanelInfo_->text();
}

bool TFormWait::CounterVisible() const
{
    // isHidden reports the explicit hide state of the two widgets, so the answer holds even while
    // the window itself is not on screen; isVisible would give false then.
    return !LabelCounter_->isHidden() && !ProgressBar1_->isHidden();
}

void TFormWait::showEvent(QShowEvent* Event)
{
    QDialog::showEvent(Event);
    // Centres the window on the free area of the primary screen. With 1920 x 1040 available the
    // centre is (959, 519), the window's own centre is (193, 41), and the corner goes to (766,
    // 478).
    if (const QScreen* screen = QGuiApplication::primaryScreen())
        move(screen->availableGeometry().center() - rect().center());
    // The job starts from a timer and not from here, so that the show event finishes first.
    Timer1->start();
}

void TFormWait::closeEvent(QCloseEvent* Event)
{
    // Only the program closes the window (through done or hide), never the window manager.
    Event->ignore();
}

void TFormWait::keyPressEvent(QKeyEvent* Event)
{
    // QDialog would answer Escape with reject and hide the window under a running job, so the key
    // is swallowed here.
    if (Event->key() == Qt::Key_Escape) {
        Event->accept();
        return;
    }
    QDialog::keyPressEvent(Event);
}

void TFormWait::Timer1Timer()
{
    Timer1->stop();
    // In this mode no job starts and Timer2 is not triggered, so the caller hides the window
    // itself.
    if (ProgressOnly)
        return;
    // An inline job occupies the window's thread until it returns.
    if (RunInline) {
        WaitJobThreadProc();
        return;
    }
    if (Worker_) { // the thread of the previous job has ended by now (it started Timer2 last)
        Worker_->wait();
        delete Worker_;
    }
    Worker_ = QThread::create([this] { WaitJobThreadProc(); });
    Worker_->setObjectName(QStringLiteral("WaitJobThread"));
    Worker_->start();
}

void TFormWait::WaitJobThreadProc()
{
    // An exception must not leave a thread's body, as that would end the program. The text caught
    // here replaces any Error the job had set, while its Warning and Details stay. Timer2 is
    // started by a queued call because a QTimer may only be started from its own thread; being
    // posted last, it also runs after the updates the worker queued earlier.
    try {
        RunJob();
    } catch (...) {
        Error = platform::office::CurrentExceptionText();
    }
    // Texts are written before this; the main thread reads them after the timer fires.
    QMetaObject::invokeMethod(Timer2, qOverload<>(&QTimer::start), Qt::QueuedConnection);
}

// The kind chooses only the texts, and JobCallback is the work in each row. A JobKind without a
// row runs nothing and leaves the three texts empty.
void TFormWait::RunJob()
{
    TMessages msgs;
    const JobKindRow rows[] = {
        {wjCallback, "...", nullptr},
        {wjDocument, "Запуск Word...", "Word"},
        {wjWorkbook, "Запуск Excel...", "Excel"},
        {wjOpenFile, "Запуск Excel...", "Excel"},
    };
    for (const JobKindRow& row : rows) {
        if (row.Kind != JobKind)
            continue;
        // The counter starts hidden; a job that knows its number of steps can show it again with
        // ShowCounter.
        ShowCounter(false);
        if (row.Caption)
            ResultCaption = QString::fromUtf8(row.Caption);
        SetInfo(QString::fromUtf8(row.Info));
        // The texts a job left before it failed are kept; the failure adds the error.
        try {
            if (JobCallback)
                JobCallback(msgs);
        } catch (...) {
            Warning = msgs.Warning;
            Error = msgs.Error;
            Details = msgs.Details;
            // Passed on so that WaitJobThreadProc can turn the exception into Error.
            throw;
        }
        break;
    }
    Warning = msgs.Warning;
    Error = msgs.Error;
    Details = msgs.Details;
}

void TFormWait::Timer2Timer()
{
    Timer2->stop();
    if (Worker_) {
        // The worker posts the start of Timer2 just before it ends, so it may still be running
        // here, and deleting a running QThread is fatal.
        Worker_->wait();
        delete Worker_;
        Worker_ = nullptr;
    }
    // The box comes before done, so a caller waiting in exec continues only after the user has
    // closed it.
    ShowResult();
    // The result code is the same for success and failure; the outcome is in Error and Warning.
    done(QDialog::Rejected);
}

void TFormWait::ShowResult()
{
    if (!Error.isEmpty()) {
        if (ShowResultBox)
            ShowError(ResultCaption, Error + QLatin1Char('\r') + Details);
    } else if (!Warning.isEmpty()) {
        if (ShowResultBox)
            ShowWarning(Warning);
    } else if (!DoneText.isEmpty()) {
        if (ShowResultBox)
            ShowInfo(DoneText);
    }
}

TFormWait& CreateFormWait()
{
    // Remembers the registration across windows: after DestroyFormWait a new window may be made,
    // but the clean-up routine is registered only once.
    static bool postRoutine = false;
    if (!FormWait) {
        FormWait = new TFormWait();
        // Widgets must go before the application does; the start block deletes it earlier.
        if (!postRoutine)
            qAddPostRoutine(DestroyFormWait);
        postRoutine = true;
    }
    return *FormWait;
}

void DestroyFormWait()
{
    delete FormWait;
    // Cleared so that a second call, such as the one at application exit, deletes nothing, and
    // ShowWaitInfo and WaitStopPressed see that there is no window.
    FormWait = nullptr;
}

void ShowWaitInfo(const QString& Text)
{
    if (FormWait)
        FormWait->SetInfo(Text);
}

bool WaitStopPressed()
{
    return FormWait && FormWait->Stop;
}
