// The program's one progress window, FormWait. A job window: prepared for one job, shown modally,
// it starts the job itself (a callback, a document job or a workbook job), shows the outcome in a
// message box and closes. A plain progress window: shown without a modal loop while a caller on
// the main thread steps its gauge and polls Stop.
//
// Decisions:
// - The workbook job runs on a worker thread (QThread). Any exception that escapes a job on either
//   thread becomes Error; the worker never touches a widget: its info-line, gauge and counter
//   updates are handed to the main thread, and the result box and the closing happen there after
//   the worker has written the texts.
// - The window can only be closed by the program: no frame, no close from the window manager, no
//   Escape.
#pragma once

#include <QDialog>
#include <QString>
#include <atomic>
#include <functional>

class QLabel;
class QProgressBar;
class QPushButton;
class QThread;
class QTimer;

// The outcome texts that a job fills and the window shows; all empty when a job starts.
struct TMessages {
    QString Warning; // e.g. "Прервано пользователем." when the user stopped the job
    QString Error;   // the reason of a failure, one line
    QString Details; // the technical detail (an exception text or LastMessage), shown under it
};

// The work of a job window.
using TWaitJobProc = std::function<void(TMessages& Msgs)>;

// What a job window runs (JobCallback in every kind); the kind sets the info line and the caption
// of the outcome box.
enum TWaitJobKind : unsigned char {
    wjCallback = 0, // the caller's own work
    wjDocument = 1, // a document job (core/gui/OfficeJobs.h)
    wjWorkbook = 2, // a workbook job, on the worker thread
    wjOpenFile = 3, // a file opened by the desktop's program
};

class TFormWait : public QDialog {
    Q_OBJECT
public:
    explicit TFormWait(QWidget* Parent = nullptr);
    ~TFormWait() override;

    // Resets the window for a new use: texts empty, DoneText, JobKind and ShowResultBox stored,
    // gauge visible at 0 of 100, no callback, timers off, RunInline, ProgressOnly and Stop off,
    // the info line empty, "Стоп" disabled.
    void Prepare(unsigned char JobKind, bool ShowResult, const QString& DoneText);
    // Gauge maximum and position; the counter "<Position> из <Max>". Any thread.
    void SetRange(int Max, int Position);
    // One step: past the maximum the gauge starts again at 0. Any thread.
    void StepIt();
    // Shows or hides the gauge and the counter together. Any thread.
    void ShowCounter(bool Visible);
    // The info line (the current step). Any thread.
    void SetInfo(const QString& Text);
    // Enables "Стоп".
    void EnableStop(bool Enabled);

    // The job dispatcher: by JobKind hides the counter, sets the info line and ResultCaption and
    // runs the job; its texts become Warning, Error and Details.
    void RunJob();
    // Exactly one outcome box, the first that applies: Error ("<Error>\r<Details>", caption
    // ResultCaption), Warning ("Внимание"), DoneText ("Информация"); none without ShowResultBox.
    void ShowResult();

    // What "Стоп" does: Stop is set, pending events run.
    void BCancelClick();

    // The window's state; callers set it between Prepare and showing.
    unsigned char JobKind = wjCallback;
    bool ShowResultBox = false;
    QString DoneText;
    QString ResultCaption; // "Word" or "Excel"; kept by Prepare
    QString Warning;
    QString Error;
    QString Details;
    TWaitJobProc JobCallback;
    bool RunInline = false;
    bool ProgressOnly = false;
    std::atomic<bool> Stop = false;

    // For the tests and the progress use.
    int Position() const;
    int Maximum() const;
    QString CounterText() const;
    QString InfoText() const;
    bool CounterVisible() const;
    QTimer* Timer1 = nullptr; // 10 ms after showing: starts the job
    QTimer* Timer2 = nullptr; // 1 ms after the job: the outcome, then closing

protected:
    void showEvent(QShowEvent* Event) override;
    void closeEvent(QCloseEvent* Event) override;
    void keyPressEvent(QKeyEvent* Event) override;

private:
    void Timer1Timer();
    void Timer2Timer();
    // The body of the job: run on the main thread or the worker; afterwards Timer2 starts.
    void WaitJobThreadProc();
    // Runs Call on the main thread: at once there, queued from the worker.
    bool onMainThread(const std::function<void()>& Call);

    QLabel* PanelInfo_ = nullptr;
    QProgressBar* ProgressBar1_ = nullptr;
    QLabel* LabelCounter_ = nullptr;
    QPushButton* BCancel_ = nullptr;
    QThread* Worker_ = nullptr;
};

// The one progress window of the run; made by the start block (CreateFormWait).
extern TFormWait* FormWait;
// Makes FormWait when there is none yet and returns it; it goes with the application.
TFormWait& CreateFormWait();
// Deletes FormWait.
void DestroyFormWait();
// Text in the info line of FormWait, when there is one.
void ShowWaitInfo(const QString& Text);
// "Стоп" was pressed in FormWait.
bool WaitStopPressed();
