// The splash window shown while the program starts: its name and version and a status line.
#pragma once

#include <QWidget>

class QLabel;

class TFormSplash : public QWidget {
    Q_OBJECT
public:
    explicit TFormSplash(QWidget* Parent = nullptr);
    // Shows Text in the status line and repaints at once.
    void SetStatus(const QString& Text);
    QString StatusText() const;
    QString ProgramNameText() const;

private:
    QLabel* ProgramName_ = nullptr;
    QLabel* Status_ = nullptr;
};
