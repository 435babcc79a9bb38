// "Описание WMS-сервера": a read-only view of a server's URL, name, version and abstract, filled
// by the layer dialog and the server dialogs and shown modally.
#pragma once

#include <QDialog>

class QLineEdit;
class QPushButton;
class QTextEdit;

class TFormWMSServerDescr : public QDialog {
    Q_OBJECT
public:
    explicit TFormWMSServerDescr(QWidget* Parent = nullptr);

    QLineEdit* EUrl = nullptr;
    QLineEdit* EName = nullptr;
    QLineEdit* EVersion = nullptr;
    QTextEdit* RDescription = nullptr;
    QPushButton* BCancel = nullptr;

    // Empties the four fields.
    void clearform();

protected:
    void showEvent(QShowEvent* Event) override;
};
