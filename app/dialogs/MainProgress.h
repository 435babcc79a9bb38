// Inline progress of long loops on the main thread, shown in the program's progress window
// FormWait without a modal loop while the main window is disabled.
#pragma once

#include <QElapsedTimer>
#include <QPointer>
#include <QString>

class QDialog;
class QWidget;

class MainProgress {
public:
    explicit MainProgress(QWidget* MainWindow);
    ~MainProgress();
    MainProgress(const MainProgress&) = delete;
    MainProgress& operator=(const MainProgress&) = delete;

    // With SkipSmall and Max below 100 nothing is shown (Step then answers true at once).
    // Otherwise FormWait shows Caption, a gauge 0 of Max with the counter "0 из Max", enables
    // "Стоп" and starts no job; the main window is disabled.
    void Begin(int Max, bool SkipSmall, const QString& Caption);
    // Advances the gauge (back to 0 past Max) and answers false once "Стоп" was pressed. The
    // window is redrawn and pending events run at the first step, at Max and otherwise at most
    // every few hundredths of a second: redrawing after every record of a large table costs more
    // than the record. True at once while this progress shows nothing.
    bool Step();
    // Hides the window and enables the main window again; nothing when this progress shows nothing.
    void End();

    bool IsVisible() const;
    QDialog* Window() const;
    // The gauge and its counter, brought up to date with the last step first.
    int Position() const;
    QString CounterText() const;
    QString InfoText() const;

private:
    QPointer<QWidget> MainWindow_;
    // Puts the count into the window.
    void show() const;

    // FormWait is shared: only the progress that showed it steps and hides it.
    bool Showing_ = false;
    int Max_ = 0;
    int Count_ = 0;
    QElapsedTimer Shown_; // since the window last showed the count
};
