// The feedback of the DMF commands in the program: the main window's progress window with its Stop,
// and tables closed everywhere through the main window (WM_CLOSE_TABLE_FILES).
#pragma once

#include "exchange/dmf/catalogue/DmfImport.h"

class MainWindowContext;

class TDmfMainFeedback : public TDmfFeedback {
public:
    // Main: the main window whose progress window and table closing serve the run; without one
    // the run shows no progress and closes nothing.
    explicit TDmfMainFeedback(MainWindowContext* Main) : Main_(Main) {}

    void Begin(const QString& Caption) override;
    void SetInfo(const QString& Text) override;
    void SetRange(int Max) override;
    bool Step() override;
    void End() override;
    void CloseTable(const QString& TableFile) override;

private:
    MainWindowContext* Main_;
};
