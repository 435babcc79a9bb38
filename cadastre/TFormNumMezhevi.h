// The dialog "Нумерация межевых знаков": the year, month and cadastral quarter from which the
// boundary marker numbers of a plot are made.
//
// Decisions:
// - "Сохранить" checks year, month and quarter in this order and stops at the first fault with a
//   balloon at its field: a length other than 4, 2 or 3 characters ("Введите значение из N
//   знаков."), then a character that cannot stand in a file name here or on Windows
//   (/ \ : * ? " < > | and control characters: "Недопустимый символ в значении."). Any other
//   character is accepted, letters included.
// - Result: mrOk on "Сохранить", mrCancel otherwise.
#pragma once

#include <QDialog>

class QLineEdit;
class QPushButton;

class TFormNumMezhevi : public QDialog {
public:
    explicit TFormNumMezhevi(QWidget* Owner = nullptr);

    QLineEdit* EditYear = nullptr;
    QLineEdit* EditMonth = nullptr;
    QLineEdit* EditKvartal = nullptr;
    QPushButton* BOk = nullptr;
    QPushButton* BCancel = nullptr;

    int ShowModal();
    void BOkClick();
    void BCancelClick();
    void reject() override;

    // True when Text may be part of a file name on both systems.
    static bool FitsFileName(const QString& Text);
};
