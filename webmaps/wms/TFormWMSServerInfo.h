// "Информация о WMS-сервере": the parameters of one server of the WMS list (URL, name, time-outs,
// pixel limits), with "Проверка URL" (the server's description) and "Взять с сервера" (its own
// title as the name), both through the engine's capabilities fetch. The list dialog fills it and
// reads its edits after "Сохранить".
#pragma once

#include <QDialog>
#include <memory>

class QCheckBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;

class TFormWMSServerInfo : public QDialog {
    Q_OBJECT
public:
    explicit TFormWMSServerInfo(QWidget* Parent = nullptr);

    QLabel* Label1 = nullptr;
    QLineEdit* EUrl = nullptr;
    QPushButton* BTest = nullptr;
    QLabel* Label2 = nullptr;
    QLineEdit* EName = nullptr;
    QPushButton* BGet = nullptr;
    QGroupBox* GroupBox1 = nullptr;
    QCheckBox* CheckBox1 = nullptr;
    QLabel* Label4 = nullptr;
    QLineEdit* EDelayCon = nullptr;
    QLabel* Label3 = nullptr;
    QLineEdit* EDelaySend = nullptr;
    QLabel* Label5 = nullptr;
    QLineEdit* EDelayRec = nullptr;
    QGroupBox* GroupBox2 = nullptr;
    QCheckBox* CheckBox2 = nullptr;
    QLabel* Label9 = nullptr;
    QLineEdit* EMaxW = nullptr;
    QLabel* Label10 = nullptr;
    QLineEdit* EMaxH = nullptr;
    QPushButton* BOk = nullptr;
    QPushButton* BCancel = nullptr;

    // Empty URL and name, both boxes unticked, the number edits off showing the engine's defaults.
    void ResetForm();
    void ChangeServerParam();
    void CheckBox1Click();
    void CheckBox2Click();
    void BOkClick();
    void BTestClick();
    void BGetClick();

private:
    // The capabilities document of the URL typed (fetched and stored for the run); empty after a
    // failure, which is shown.
    QString fetch();
};

// The parameters dialog of the run, made with the WMS layer dialog (CreateWmsDialogs).
extern std::unique_ptr<TFormWMSServerInfo> FormWMSServerInfo;
