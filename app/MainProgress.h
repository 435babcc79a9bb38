// Inline progress of long loops on the main thread, shown in the program's progress window
// FormWait without a modal loop while the main window is disabled.
#pragma once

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
    // Advances the gauge (back to 0 past Max), lets pending events run once, and answers false
    // once "Стоп" was pressed. True at once while this progress shows nothing.
    bool Step();
    // Hides the window and enables the main window again; nothing when this progress shows nothing.
    void End();

    bool IsVisible() const;
    QDialog* Window() const;
    int Position() const;
    QString CounterText() const;
    QString InfoText() const;

private:
    QPointer<QWidget> MainWindow_;
    // FormWait is shared: only the progress that showed it steps and hides it.
    bool Showing_ = false;
};
