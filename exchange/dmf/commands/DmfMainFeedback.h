// The feedback of the DMF commands in the program: the main window's progress window with its Stop,
// and tables closed everywhere through the main window (WM_CLOSE_TABLE_FILES).
#pragma once

#include "exchange/dmf/catalogue/DmfImport.h"

class TDmfMainFeedback : public TDmfFeedback {
public:
    void Begin(const QString& Caption) override;
    void SetInfo(const QString& Text) override;
    void SetRange(int Max) override;
    bool Step() override;
    void End() override;
    void CloseTable(const QString& TableFile) override;
};
