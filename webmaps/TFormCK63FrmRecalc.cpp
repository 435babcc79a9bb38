/*
 * Builds the dialog that converts typed points between SK-63 and WGS84 and runs the conversion in
 * either direction. Both direction buttons go through one loop, convertPoints, and differ in the
 * edits they hand over and in a lambda that puts the coordinates into the order Ck63Form()
 * expects. The zone, the shift parameters and the projection belong to that other form and are
 * read again for each converted point, so a change made through the "..." button counts from the
 * next click.
 */
#include "webmaps/TFormCK63FrmRecalc.h"

#include "core/base/Messages.h"
#include "core/base/Strings.h"
#include "core/settings/StyleText.h"
#include "core/gui/EditFilters.h"
#include "engine/view/EngineDialog.h"
#include "webmaps/Ck63Commands.h"
#include "webmaps/ck63/TFormCK63.h"

#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>

#include <exception>

namespace {

QLineEdit* pointEdit(QWidget* Parent, const QString& Name, const char* Text = "")
{
    auto* edit = new QLineEdit(QString::fromUtf8(Text), Parent);
    edit->setObjectName(Name);
    edit->setMinimumWidth(130);
    return edit;
}

// One column of four points: the caption, the X and Y edits and the clipboard button.
QGroupBox* pointColumn(QWidget* Parent, const QString& Caption, const QString& Prefix, QLineEdit* (&X)[4],
                       QLineEdit* (&Y)[4], QPushButton*& FromBuffer, const QString& FromBufferName)
{
    auto* box = new QGroupBox(Caption, Parent);
    auto* grid = new QGridLayout(box);
    grid->addWidget(new QLabel(QStringLiteral("X"), box), 0, 1);
    grid->addWidget(new QLabel(QStringLiteral("Y"), box), 0, 2);
    for (int i = 0; i < 4; ++i) {
        grid->addWidget(new QLabel(QString::number(i + 1), box), i + 1, 0);
        // Object names count from 1 while the arrays count from 0: with the prefix Edit63, X[0] is
        // named "Edit63X1" and stands beside the label 1.
        X[i] = pointEdit(box, Prefix + QStringLiteral("X%1").arg(i + 1));
        Y[i] = pointEdit(box, Prefix + QStringLiteral("Y%1").arg(i + 1));
        grid->addWidget(X[i], i + 1, 1);
        grid->addWidget(Y[i], i + 1, 2);
    }
    FromBuffer = new QPushButton(QStringLiteral("Вставить из буфера"), box);
    FromBuffer->setObjectName(FromBufferName);
    grid->addWidget(FromBuffer, 5, 1, 1, 2);
    return box;
}

} // namespace

TFormCK63FrmRecalc::TFormCK63FrmRecalc(QWidget* Parent) : QDialog(Parent)
{
    setObjectName(QStringLiteral("FormCK63FrmRecalc"));
    setWindowTitle(QStringLiteral("Перерасчет СК63 <-> WGS84"));
    auto* top = new QVBoxLayout(this);
    auto* columns = new QHBoxLayout;
    columns->addWidget(pointColumn(this, QStringLiteral("СК-63"), QStringLiteral("Edit63"), Edit63X, Edit63Y,
                                   BFromBufferTo63, QStringLiteral("BFromBufferTo63")));
    columns->addWidget(pointColumn(this, QStringLiteral("WGS84"), QStringLiteral("Edit84"), Edit84X, Edit84Y,
                                   BFromBufferTo84, QStringLiteral("BFromBufferTo84")));
    top->addLayout(columns);
    auto* buttons = new QHBoxLayout;
    BTo84 = new QPushButton(QStringLiteral("В WGS84"), this);
    BTo84->setObjectName(QStringLiteral("BTo84"));
    BTo63 = new QPushButton(QStringLiteral("В СК63"), this);
    BTo63->setObjectName(QStringLiteral("BTo63"));
    BParams = new QToolButton(this);
    BParams->setObjectName(QStringLiteral("BParams"));
    BParams->setText(QStringLiteral("..."));
    BParams->setToolTip(QStringLiteral("Параметры пересчета координат"));
    // Qt makes the push buttons of a dialog auto-default, so Enter in an edit could click one of
    // them; with this off, Enter starts no conversion.
    for (QPushButton* b : {BTo84, BTo63})
        b->setAutoDefault(false);
    buttons->addWidget(BTo84);
    buttons->addWidget(BTo63);
    buttons->addStretch();
    buttons->addWidget(BParams);
    top->addLayout(buttons);

    // The sample texts sit in different rows and do not overwrite each other: "В WGS84" reads and
    // writes point 1 and skips point 4, which has no SK-63 text, and "В СК63" does the reverse.
    Edit63X[0]->setText(QStringLiteral("5313463.82814775"));
    Edit63Y[0]->setText(QStringLiteral("5306079.19455946"));
    Edit84X[3]->setText(QStringLiteral("47.97071"));
    Edit84Y[3]->setText(QStringLiteral("35.67875"));

    connect(BTo84, &QPushButton::clicked, this, &TFormCK63FrmRecalc::BTo84Click);
    connect(BTo63, &QPushButton::clicked, this, &TFormCK63FrmRecalc::BTo63Click);
    connect(BParams, &QToolButton::clicked, this, &TFormCK63FrmRecalc::BParamsClick);
}

// The template can be defined here and not in the header because its two callers are in this file.
template <typename Convert>
void TFormCK63FrmRecalc::convertPoints(QLineEdit* const (&FromX)[4], QLineEdit* const (&FromY)[4],
                                       QLineEdit* const (&ToX)[4], QLineEdit* const (&ToY)[4],
                                       Convert Conversion)
{
    // Points are read, converted and written one at a time, so a stop at point 3 leaves the
    // results of points 1 and 2 in their edits.
    for (int i = 0; i < 4; ++i) {
        if (FromX[i]->text().isEmpty() || FromY[i]->text().isEmpty())
            continue;
        double x = 0, y = 0;
        for (auto [edit, axis, value] : {std::tuple{FromX[i], 'X', &x}, std::tuple{FromY[i], 'Y', &y}}) {
            if (!ReadTypedNumber(edit, *value)) {
                ShowInfo(QStringLiteral("В поле %1%2 не содержится число").arg(QChar(axis)).arg(i + 1));
                edit->setFocus();
                return;
            }
        }
        try {
            // Throws when a parameter field of Ck63Form() holds no number. That is noticed at the
            // first complete point, so with no complete point the click ends without a message.
            const TCk63Pair converted = Conversion(x, y);
            ToX[i]->setText(FloatToStrGeneral(converted.First));
            ToY[i]->setText(FloatToStrGeneral(converted.Second));
        } catch (const std::exception& e) {
            ShowError(QString(), QString::fromUtf8(e.what()));
            return;
        }
    }
}

// Sk63ToWgs84 takes North before East, hence (Y, X). Its result, latitude then longitude, already
// has the order of the WGS84 edits.
void TFormCK63FrmRecalc::BTo84Click()
{
    // X is the easting, Y the northing.
    convertPoints(Edit63X, Edit63Y, Edit84X, Edit84Y,
                  [](double X, double Y) { return Ck63Form().Sk63ToWgs84(Y, X); });
}

void TFormCK63FrmRecalc::BTo63Click()
{
    // X is the latitude, Y the longitude; the result (North, East) goes into Y and X.
    convertPoints(Edit84X, Edit84Y, Edit63X, Edit63Y, [](double X, double Y) {
        const TCk63Pair plane = Ck63Form().Wgs84ToSk63(X, Y);
        // convertPoints writes First into the X edit and Second into the Y edit, so the pair is
        // turned round: (5306079, 5313463) becomes (5313463, 5306079).
        return TCk63Pair{plane.Second, plane.First};
    });
}

void TFormCK63FrmRecalc::BParamsClick()
{
    // Opens the same object the conversions read. Its parameters follow the typing, so they do not
    // wait for its Ok button.
    engine::RunDialog(Ck63Form());
}
