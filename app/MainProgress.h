// Inline progress of long loops on the main thread: a small window with a gauge, a counter and
// the button "Стоп", shown without a modal loop while the main window is disabled.
#pragma once

#include <QPointer>
#include <QString>

class QDialog;
class QLabel;
class QProgressBar;
class QPushButton;
class QWidget;

class MainProgress {
public:
    explicit MainProgress(QWidget* MainWindow);
    ~MainProgress();
    MainProgress(const MainProgress&) = delete;
    MainProgress& operator=(const MainProgress&) = delete;

    // With SkipSmall and Max below 100 nothing is shown (Step then answers true at once).
    // Otherwise shows Caption, a gauge 0 of Max with the counter "0 из Max", enables "Стоп" and
    // disables the main window.
    void Begin(int Max, bool SkipSmall, const QString& Caption);
    // Advances the gauge (back to 0 past Max), lets pending events run once, and answers false
    // once "Стоп" was pressed. True at once while no window is shown.
    bool Step();
    // Hides the window and enables the main window again; nothing when it is not shown.
    void End();

    bool IsVisible() const;
    QDialog* Window() const { return Window_; }
    int Position() const;
    QString CounterText() const;
    QString InfoText() const;
    // What the button "Стоп" does.
    void PressStop() { Stop_ = true; }

private:
    QPointer<QWidget> MainWindow_;
    QDialog* Window_ = nullptr;
    QLabel* PanelInfo_ = nullptr;
    QProgressBar* Gauge_ = nullptr;
    QLabel* Counter_ = nullptr;
    QPushButton* BCancel_ = nullptr;
    int Max_ = 0;
    bool Stop_ = false;
};
