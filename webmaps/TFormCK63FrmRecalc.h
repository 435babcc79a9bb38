// "Перерасчет СК63 <-> WGS84": up to four typed points converted either way with the parameters and
// zone of FormCK63 in force. Made on first use, kept for the run with its texts.
//
// Decisions:
// - A point is converted when both its edits hold text; a text that is not a number shows "В поле X1
//   не содержится число" (X tested before Y), puts the focus there and ends the command, the later
//   points untouched. A parameter of FormCK63 that is not a number ends it with an error box.
// - The two "Вставить из буфера" buttons do nothing.
#pragma once

#include <QDialog>

class QLineEdit;
class QPushButton;
class QToolButton;

class TFormCK63FrmRecalc : public QDialog {
    Q_OBJECT
public:
    explicit TFormCK63FrmRecalc(QWidget* Parent = nullptr);

    // Index 0 to 3 for the points 1 to 4: SK-63 easting (X) and northing (Y), WGS84 latitude (X)
    // and longitude (Y).
    QLineEdit* Edit63X[4] = {};
    QLineEdit* Edit63Y[4] = {};
    QLineEdit* Edit84X[4] = {};
    QLineEdit* Edit84Y[4] = {};
    QPushButton* BTo84 = nullptr;
    QPushButton* BTo63 = nullptr;
    QToolButton* BParams = nullptr;
    QPushButton* BFromBufferTo63 = nullptr;
    QPushButton* BFromBufferTo84 = nullptr;

    void BTo84Click();
    void BTo63Click();
    void BParamsClick();

private:
    // The common run of both buttons: From edits converted by Convert into To edits.
    template <typename Convert>
    void convertPoints(QLineEdit* const (&FromX)[4], QLineEdit* const (&FromY)[4], QLineEdit* const (&ToX)[4],
                       QLineEdit* const (&ToY)[4], Convert Conversion);
};
