// The dialog "Нумерация" shown before each plot or conditional plot of a numbering run: the number
// to start from and whether to number the object itself and its dependants.
//
// Decisions:
// - EditFrom keeps digits only while the user types; "Сохранить" accepts only a text that converts
//   to an integer (a text of too many digits gets the balloon "Введите число." and the dialog stays).
// - CheckBoxNoShowAgain is shown only when the caller reads it (ShowNoShowAgain).
// - Result: mrOk on "Сохранить", mrCancel otherwise.
#pragma once

#include "engine/Feature.h"

#include <QDialog>

class QCheckBox;
class QLineEdit;
class QPushButton;

class TFormNumBegin : public QDialog {
public:
    explicit TFormNumBegin(QWidget* Owner = nullptr);

    QLineEdit* EditObjID = nullptr;
    QPushButton* BShowParentInfo = nullptr;
    QLineEdit* EditFrom = nullptr;
    QCheckBox* CheckBoxNumObj = nullptr;
    QCheckBox* CheckBoxNumChild = nullptr;
    QCheckBox* CheckBoxNoShowAgain = nullptr;
    QPushButton* BOk = nullptr;
    QPushButton* BCancel = nullptr;

    // The object whose information BShowParentInfo shows.
    engine::Feature Object;
    // True while the caller fills the controls: the input filter stays idle.
    bool Loading = false;

    void ShowNoShowAgain(bool Show);
    int ShowModal();
    // The integer of EditFrom; false when the text is not a 32-bit integer.
    bool StartNumber(int& Value) const;

    void BOkClick();
    void BCancelClick();
    void BShowParentInfoClick();
    void EditFromChange();
    void reject() override;
};
