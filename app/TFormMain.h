// The main window: an MDI frame that hosts map, table and report windows.
#pragma once

#include <QMainWindow>

class QMdiArea;

class TFormMain : public QMainWindow {
    Q_OBJECT
public:
    explicit TFormMain(QWidget* parent = nullptr);

    QMdiArea* MdiArea() const { return MdiArea_; }

private:
    QMdiArea* MdiArea_ = nullptr;
};
