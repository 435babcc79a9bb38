// "Подтверждение" before the public cadastral map is loaded while the map is zoomed out beyond the
// scale at which that map shows anything: set the least scale and go on (mrOk), go on as is
// (mrIgnore) or stop (mrCancel).
#pragma once

#include <QDialog>

class QPushButton;

class TFormAskPubZoom : public QDialog {
    Q_OBJECT
public:
    explicit TFormAskPubZoom(QWidget* Parent = nullptr);

    QPushButton* BOk = nullptr;
    QPushButton* BIgnore = nullptr;
    QPushButton* BCancel = nullptr;
};

// Asks the question; mrOk, mrIgnore or mrCancel (closing the window is a Cancel).
int AskPublicMapZoom(QWidget* Parent = nullptr);
