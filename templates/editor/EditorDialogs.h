// The four small dialogs of the template editor's object library and pages: "Создание нового
// объекта" (the selection saved as a component), "Изменение компоненты" (a component's caption and
// icon), "Удаление" (component files deleted) and "Настройка страниц шаблона". Each is made for one
// use and shown modally by the editor; what they do to the files and the template is in
// ComponentLibrary.h and PageList.h.
#pragma once

#include "templates/editor/PageList.h"
#include "templates/objects/TFileObjInfo.h"

#include <QDialog>

class QComboBox;
class QLineEdit;
class QListWidget;
class QPushButton;
class QToolButton;
class TTemplate;

// One item per icon of ImageListTempl, item i for icon i.
void FillIconCombo(QComboBox* Combo);

class TFormProposeCreate : public QDialog {
    Q_OBJECT
public:
    TFormProposeCreate(const TTemplate& Template, QWidget* Parent);

    // The library entry of the class chosen or typed (none for a new class).
    TFileObjInfoPtr ChosenEntry() const;

    QLineEdit* ECaption = nullptr;
    QComboBox* CBClass = nullptr;
    QListWidget* CBTypes = nullptr;
    QLineEdit* EType = nullptr;
    QComboBox* CBIcons = nullptr;
    QPushButton* OKBtn = nullptr;
    QPushButton* CancelBtn = nullptr;

    void CBClassChange();
    void OKBtnClick();

private:
    const TTemplate& FTemplate;
};

class TFormProposeIco : public QDialog {
    Q_OBJECT
public:
    TFormProposeIco(const TTemplate& Template, QWidget* Parent);

    QComboBox* ComboBox1 = nullptr;
    QLineEdit* ECaption = nullptr;
    QComboBox* CBIcons = nullptr;
    QPushButton* OKBtn = nullptr;
    QPushButton* CancelBtn = nullptr;

private:
    const TTemplate& FTemplate;
};

class TFormProposeDel : public QDialog {
    Q_OBJECT
public:
    explicit TFormProposeDel(QWidget* Parent);

    QListWidget* ListItems = nullptr;
    QPushButton* OKBtn = nullptr;
    QPushButton* CancelBtn = nullptr;

    void OKBtnClick();
};

class TFormProposePages : public QDialog {
    Q_OBJECT
public:
    TFormProposePages(const TTemplate& Template, QWidget* Parent);

    TPageList Pages;
    QListWidget* ListItems = nullptr;
    QListWidget* ListItems2 = nullptr;
    QToolButton *BAdd = nullptr, *BEdit = nullptr, *BDel = nullptr, *BUp = nullptr, *BDown = nullptr;
    QPushButton* OKBtn = nullptr;
    QPushButton* CancelBtn = nullptr;

    void BAddClick();
    void BEditClick();
    void BDelClick();
    void BUpClick();
    void BDownClick();
    void OKBtnClick();

private:
    // Both lists from Pages, Row chosen.
    void showRows(int Row);
};
