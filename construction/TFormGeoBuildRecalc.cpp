/*
 * Lets the user pick one of three movements and either leave its points to the map or type them.
 * The coordinates live in one array of edits, Edits_, indexed by slot: the constructor creates an
 * edit for each slot, and SetCoords, ReadCoords, BOkClick and the clipboard methods go through
 * that array without knowing the layout. ComboBoxSetChange ties the two combo boxes to the box
 * that is visible. Nothing is transformed here; the choices and numbers are there for the caller
 * to read once BOkClick has accepted them.
 */
#include "construction/TFormGeoBuildRecalc.h"

#include "construction/CoordinateTexts.h"
#include "core/base/Messages.h"
#include "core/base/Strings.h"
#include "core/gui/DialogControls.h"
#include "core/gui/EditFilters.h"

#include <QCheckBox>
#include <QClipboard>
#include <QComboBox>
#include <QGroupBox>
#include <QGuiApplication>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QPushButton>

#include <cmath>

namespace {

// Positions are fixed pixels, so this width has to fit the gaps in the rows: an X edit runs from
// 148 to 238, just before the "Y:" label at 250.
constexpr int EditWidth = 90;
constexpr int RowHeight = 21;

// The first slot and the number of points of each group.
struct TGroupSlots {
    int First;
    int Points;
};
// A point takes two neighbouring slots, X then Y, so the groups cover 4 + 6 + 12 = 22 slots. The
// fit is read as one run of 6 points, which needs the target slots to follow directly on the
// source slots.
constexpr TGroupSlots GroupSlots[3] = {{rcShiftStart, 2}, {rcRotateCentre, 3}, {rcFitSource, 6}};

QLabel* AddLabel(QWidget* Parent, const QString& Text, int Left, int Top, int Width = 100)
{
    auto* label = new QLabel(Text, Parent);
    label->setGeometry(Left, Top, Width, RowHeight);
    return label;
}

} // namespace

TFormGeoBuildRecalc::TFormGeoBuildRecalc(QWidget* Parent)
    : QDialog(Parent, Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint |
                          Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint)
{
    setObjectName(QStringLiteral("FormGeoBuildRecalc"));
    setWindowTitle(QStringLiteral("Перерасчет координат"));
    setFixedSize(460, 330);

    ComboBoxAction = Named(new QComboBox(this), QStringLiteral("ComboBoxAction"));
    ComboBoxAction->setGeometry(8, 8, 215, RowHeight);
    ComboBoxAction->addItems(
        {QStringLiteral("На расстояние"), QStringLiteral("На угол"), QStringLiteral("По трем точкам")});
    ComboBoxSet = Named(new QComboBox(this), QStringLiteral("ComboBoxSet"));
    ComboBoxSet->setGeometry(235, 8, 215, RowHeight);
    ComboBoxSet->addItems({QStringLiteral("Показать на карте"), QStringLiteral("Задать вручную")});

    // The three boxes lie on the same spot and start hidden; ComboBoxSetChange shows at most one
    // of them.
    const auto group = [this](const char* Name) {
        auto* box = Named(new QGroupBox(this), QString::fromLatin1(Name));
        box->setGeometry(8, 36, 444, 220);
        box->hide();
        return box;
    };
    GroupBox1 = group("GroupBox1");
    GroupBox2 = group("GroupBox2");
    GroupBox3 = group("GroupBox3");

    // Shift and rotation: one row per point, "X:" and "Y:".
    const auto pointRows = [this](QGroupBox* Box, int First, const QStringList& Captions,
                                  const QString& Prefix) {
        // The second shift point (i = 1) lands at top 44 in slots First + 2 and First + 3, with
        // the names EditDistPt2X and EditDistPt2Y.
        for (int i = 0; i < Captions.size(); ++i) {
            const int top = 16 + 28 * i;
            AddLabel(Box, Captions.at(i), 8, top, 120);
            AddLabel(Box, QStringLiteral("X:"), 130, top, 16);
            addEdit(Box, First + 2 * i, Prefix + QString::number(i + 1) + QLatin1Char('X'), 148, top);
            AddLabel(Box, QStringLiteral("Y:"), 250, top, 16);
            addEdit(Box, First + 2 * i + 1, Prefix + QString::number(i + 1) + QLatin1Char('Y'), 268, top);
        }
    };
    pointRows(GroupBox1, rcShiftStart,
              {QStringLiteral("Начальная точка:"), QStringLiteral("Конечная точка:")},
              QStringLiteral("EditDistPt"));
    pointRows(GroupBox2, rcRotateCentre,
              {QStringLiteral("Точка поворота:"), QStringLiteral("Начальная точка:"),
               QStringLiteral("Конечная точка:")},
              QStringLiteral("EditAnglePt"));
    // Fit: the source points left, the target points right.
    AddLabel(GroupBox3, QStringLiteral("Исходные точки:"), 8, 12);
    AddLabel(GroupBox3, QStringLiteral("Конечные точки:"), 226, 12);
    const QString ordinal[3] = {QStringLiteral("1я X:"), QStringLiteral("2я X:"), QStringLiteral("3я X:")};
    // Side 0 is the source column, side 1 the target column. The third target point (i = 2) has
    // its X at top 148 and its Y at 172, in slots rcFitTarget + 4 and + 5.
    for (int side = 0; side < 2; ++side) {
        const int left = 8 + 218 * side;
        const QString prefix = side == 0 ? QStringLiteral("EditBy3Pt") : QStringLiteral("EditBy32Pt");
        const int first = side == 0 ? rcFitSource : rcFitTarget;
        for (int i = 0; i < 3; ++i) {
            const int top = 36 + 56 * i;
            AddLabel(GroupBox3, ordinal[i], left, top, 36);
            addEdit(GroupBox3, first + 2 * i, prefix + QString::number(i + 1) + QLatin1Char('X'), left + 38,
                    top);
            AddLabel(GroupBox3, QStringLiteral("Y:"), left, top + 24, 36);
            addEdit(GroupBox3, first + 2 * i + 1, prefix + QString::number(i + 1) + QLatin1Char('Y'),
                    left + 38, top + 24);
        }
    }

    // Pointers to the button fields let one loop fill all six. The index g is also the group
    // number that the click handlers pass on, so this order has to match GroupSlots.
    QGroupBox* boxes[3] = {GroupBox1, GroupBox2, GroupBox3};
    QPushButton** to[3] = {&BSet1ToClipbrd, &BSet2ToClipbrd, &BSet3ToClipbrd};
    QPushButton** from[3] = {&BSet1FromClipbrd, &BSet2FromClipbrd, &BSet3FromClipbrd};
    for (int g = 0; g < 3; ++g) {
        const QString n = QString::number(g + 1);
        *to[g] = Named(new QPushButton(QStringLiteral("в"), boxes[g]),
                       QStringLiteral("BSet") + n + QStringLiteral("ToClipbrd"));
        (*to[g])->setGeometry(380, 190, 24, 22);
        (*to[g])->setToolTip(QStringLiteral("Вставить координаты в буфер (Х, У)"));
        *from[g] = Named(new QPushButton(QStringLiteral("из"), boxes[g]),
                         QStringLiteral("BSet") + n + QStringLiteral("FromClipbrd"));
        (*from[g])->setGeometry(408, 190, 24, 22);
        (*from[g])->setToolTip(QStringLiteral("Вставить координаты из буфера (Х, У)"));
        connect(*to[g], &QPushButton::clicked, this, [this, g] { SetToClipboard(g); });
        connect(*from[g], &QPushButton::clicked, this, [this, g] { SetFromClipboard(g); });
    }

    CheckBoxQuick = Named(
        new QCheckBox(QStringLiteral("Ускорить перерасчет, если длина объекта не превышает 100 га"), this),
        QStringLiteral("CheckBoxQuick"));
    CheckBoxQuick->setGeometry(8, 264, 444, 17);

    okCancelButtons(this, QStringLiteral("Ок"), BOk, BCancel);
    BOk->setGeometry(290, 296, 75, 25);
    BCancel->setGeometry(375, 296, 75, 25);
    // Goes through BOkClick rather than straight to accept, so the dialog cannot be accepted with
    // an unreadable coordinate.
    connect(BOk, &QPushButton::clicked, this, &TFormGeoBuildRecalc::BOkClick);
    connect(BCancel, &QPushButton::clicked, this, &QDialog::reject);
    // Both boxes decide which group is visible, so both run the same handler. They are connected
    // after their items were added, so filling them does not trigger it.
    connect(ComboBoxAction, &QComboBox::currentIndexChanged, this, [this] { ComboBoxSetChange(); });
    connect(ComboBoxSet, &QComboBox::currentIndexChanged, this, [this] { ComboBoxSetChange(); });
}

// Slot is not checked and has to be below rcCount. Leaving one out would put a null pointer in the
// way of the loops over Edits_.
QLineEdit* TFormGeoBuildRecalc::addEdit(QGroupBox* Box, int Slot, const QString& Name, int Left, int Top)
{
    auto* edit = Named(new QLineEdit(QStringLiteral("0.0000"), Box), Name);
    edit->setGeometry(Left, Top, EditWidth, RowHeight);
    // FLoading is looked at on each change, not when connecting, so a caller can switch the filter
    // off just while it fills the fields.
    connect(edit, &QLineEdit::textChanged, this, [this, edit] {
        if (!FLoading)
            FilterNumericEdit(edit, 15, 4);
    });
    Edits_[Slot] = edit;
    return edit;
}

// Coords must hold rcCount values in slot order. FLoading is not set here, so the filter runs on
// each text unless the caller has set it.
void TFormGeoBuildRecalc::SetCoords(const double* Coords)
{
    for (int i = 0; i < rcCount; ++i)
        Edits_[i]->setText(FloatToStrGeneral(Coords[i]));
}

bool TFormGeoBuildRecalc::ReadCoords(double* Coords) const
{
    // Values are gathered locally first, so Coords stays untouched when one of the edits cannot be
    // read.
    double values[rcCount];
    for (int i = 0; i < rcCount; ++i) {
        if (!ReadTypedNumber(Edits_[i], values[i]))
            return false;
    }
    std::copy(values, values + rcCount, Coords);
    return true;
}

void TFormGeoBuildRecalc::ComboBoxSetChange()
{
    const int action = ComboBoxAction->currentIndex();
    // Unlocked first, so that leaving the fit gives the choice back. The index stays at typed
    // input, since the earlier choice is not remembered.
    ComboBoxSet->setEnabled(true);
    if (action == int(TRecalcAction::Fit)) {
        // The index change emits a signal that runs this method again, because FLoading does not
        // hold it back. The nested run finds index 1 already set, causes no further signal and
        // returns. The old flag is restored rather than cleared, as the caller may have set it.
        const bool loading = FLoading;
        FLoading = true;
        ComboBoxSet->setCurrentIndex(1);
        FLoading = loading;
        ComboBoxSet->setEnabled(false);
    }
    // The numbers are the item positions from the constructor, so a new or moved item has to be
    // followed up here. With the map chosen all three boxes stay hidden.
    const bool typed = ComboBoxSet->currentIndex() == 1;
    GroupBox1->setVisible(typed && action == 0);
    GroupBox2->setVisible(typed && action == 1);
    GroupBox3->setVisible(typed && action == 2);
}

// Covers the edits of all three movements and not only the visible ones, and stops at the first
// one that is no number.
void TFormGeoBuildRecalc::BOkClick()
{
    for (QLineEdit* edit : Edits_) {
        // Comes before the parse, so an empty field becomes 0 instead of being refused.
        if (edit->text().isEmpty())
            edit->setText(QStringLiteral("0"));
        if (double v = 0; !ReadTypedNumber(edit, v)) {
            edit->setFocus();
            ShowBalloonHint(QStringLiteral("Предупреждение"),
                            QStringLiteral("Значение должно быть вещественным числом."), 2, edit);
            return;
        }
    }
    accept();
}

// Copies the texts as typed, without parsing them. Group must be 0 to 2; in group 1 the third
// point comes from slots rcRotateCentre + 4 and + 5.
void TFormGeoBuildRecalc::SetToClipboard(int Group)
{
    const TGroupSlots g = GroupSlots[Group];
    QList<TCoordText> points;
    for (int i = 0; i < g.Points; ++i)
        points.append({Edits_[g.First + 2 * i]->text(), Edits_[g.First + 2 * i + 1]->text()});
    QGuiApplication::clipboard()->setText(CoordPointsToClipboard(points));
}

void TFormGeoBuildRecalc::SetFromClipboard(int Group)
{
    const TGroupSlots g = GroupSlots[Group];
    const QList<TCoordText> points = ClipboardToCoordPoints(QGuiApplication::clipboard()->text());
    // Stops at the shorter of the two lists: two points pasted into the rotation leave the third
    // as it was, and surplus points are ignored.
    for (int i = 0; i < g.Points && i < points.size(); ++i) {
        // Null means that there is no value for this coordinate, and the edit keeps its text. An
        // empty text that is not null would clear it.
        if (!points.at(i).X.isNull())
            Edits_[g.First + 2 * i]->setText(points.at(i).X);
        if (!points.at(i).Y.isNull())
            Edits_[g.First + 2 * i + 1]->setText(points.at(i).Y);
    }
}

// The constructor leaves the boxes hidden, and presetting an index that is already current emits
// no signal, so the visible box is settled here before the dialog appears.
void TFormGeoBuildRecalc::showEvent(QShowEvent* Event)
{
    ComboBoxSetChange();
    QDialog::showEvent(Event);
}
