/*
 * Builds the common frame of the parameter dialogs and the input controls a derived dialog places
 * in it. The constructor makes the window, group box and buttons; the Add methods then fill the
 * rows and may add the mode combo. AddLengthEdit also enters its field in LengthEdits_, which
 * BOkClick walks before it calls the derived CheckValues. The mode combo, when there is one,
 * decides at show time and on each change whether the group box is visible.
 */
#include "construction/GeoBuildDialog.h"

#include "core/base/Messages.h"
#include "core/base/Strings.h"
#include "core/geometry/MathOp.h"
#include "core/gui/DialogControls.h"
#include "core/gui/EditFilters.h"

#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QPushButton>
#include <QSpinBox>
#include <QStyle>

#include <cmath>

namespace {

// The rows of the group box and the columns of a row.
constexpr int RowTop[2] = {12, 36};
constexpr int RowHeight = 21;
constexpr int CaptionLeft = 8;
constexpr int InputLeft = 106;
constexpr int InputWidth = 73;
constexpr int UnitLeft = 183;
constexpr int UnitWidth = 40;
constexpr int GroupLeft = 32;
constexpr int GroupWidth = 233;
constexpr int ClientWidth = 272;

} // namespace

TGeoBuildDialog::TGeoBuildDialog(QWidget* Parent, const char* Name, const QString& Caption, int Height,
                                 int GroupTop, int GroupHeight, int ButtonTop)
    : QDialog(Parent, Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint |
                          Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint)
{
    setObjectName(QString::fromLatin1(Name));
    setWindowTitle(Caption);
    setFixedSize(ClientWidth, Height);

    Image1 = Named(new QLabel(this), "Image1");
    Image1->setGeometry(12, 12, 32, 32);
    Image1->setPixmap(style()->standardIcon(QStyle::SP_MessageBoxQuestion).pixmap(32, 32));

    GroupBox1 = Named(new QGroupBox(this), "GroupBox1");
    GroupBox1->setGeometry(GroupLeft, GroupTop, GroupWidth, GroupHeight);

    // This call supplies BOk and BCancel, so it has to come before the lines that place and
    // connect them.
    okCancelButtons(this, QStringLiteral("Ок"), BOk, BCancel);
    BOk->setGeometry(103, ButtonTop, 75, 25);
    BCancel->setGeometry(190, ButtonTop, 75, 25);
    // In a QDialog, Enter can press an auto-default button; this keeps Cancel out of that choice.
    BCancel->setAutoDefault(false);
    connect(BOk, &QPushButton::clicked, this, &TGeoBuildDialog::BOkClick);
    connect(BCancel, &QPushButton::clicked, this, &QDialog::reject);
}

void TGeoBuildDialog::BOkClick()
{
    for (QLineEdit* edit : LengthEdits_)
        if (edit->text().isEmpty())
            edit->setText(QStringLiteral("0"));
    if (CheckValues())
        accept();
}

void TGeoBuildDialog::SetAngle(QSpinBox* Grad, QSpinBox* Min, QSpinBox* Sec, double Degrees)
{
    // QSpinBox limits a value to its range, so with boxes from AddAngleEdits nothing below 0 or
    // above the box's maximum is shown.
    Grad->setValue(DmsDegrees(Degrees));
    Min->setValue(DmsMinutes(Degrees));
    Sec->setValue(DmsSeconds(Degrees));
}

double TGeoBuildDialog::Angle(const QSpinBox* Grad, const QSpinBox* Min, const QSpinBox* Sec)
{
    return DmsToDeg(Grad->value(), Min->value(), Sec->value());
}

void TGeoBuildDialog::SetLength(QLineEdit* Edit, double Value)
{
    Edit->setText(FloatToStrGeneral(Value));
}

bool TGeoBuildDialog::ReadLength(const QLineEdit* Edit, double& Value)
{
    return ReadTypedNumber(Edit, Value);
}

QLabel* TGeoBuildDialog::AddRowLabel(int Row, const QString& Caption, const char* Name)
{
    auto* label = Named(new QLabel(Caption, GroupBox1), Name);
    // Row indexes RowTop and must be 0 or 1. The width is 106 - 8 - 2 = 96, which leaves a gap of
    // 2 before the input.
    label->setGeometry(CaptionLeft, RowTop[Row], InputLeft - CaptionLeft - 2, RowHeight);
    return label;
}

QLineEdit* TGeoBuildDialog::AddLengthEdit(int Row, const char* Name, bool Filtered)
{
    auto* edit = Named(new QLineEdit(QStringLiteral("0.0000"), GroupBox1), Name);
    edit->setGeometry(InputLeft, RowTop[Row], InputWidth, RowHeight);
    // Unfiltered fields are entered too, so an empty one also becomes "0" on OK.
    LengthEdits_.append(edit);
    if (Filtered)
        connect(edit, &QLineEdit::textChanged, this, [this, edit] {
            // textChanged also fires on setText, so without this flag the filter would run on
            // values the caller fills in.
            if (!FLoading)
                FilterNumericEdit(edit, 15, 4);
        });
    return edit;
}

QLabel* TGeoBuildDialog::AddUnitLabel(int Row, const char* Name)
{
    auto* label = Named(new QLabel(GroupBox1), Name);
    label->setGeometry(UnitLeft, RowTop[Row], UnitWidth, RowHeight);
    label->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    return label;
}

void TGeoBuildDialog::AddAngleEdits(int Row, QSpinBox*& Grad, QSpinBox*& Min, QSpinBox*& Sec,
                                    const char* GradName, const char* MinName, const char* SecName)
{
    const struct {
        // The member is a reference to the caller's pointer, so the assignment in the loop below
        // hands the new spin box back to the caller.
        QSpinBox*& Box;
        const char* Name;
        int Max;
    } parts[] = {{Grad, GradName, 360}, {Min, MinName, 59}, {Sec, SecName, 59}};
    int left = InputLeft;
    for (const auto& p : parts) {
        p.Box = Named(new QSpinBox(GroupBox1), p.Name);
        p.Box->setRange(0, p.Max);
        p.Box->setValue(0);
        // The degrees box is wider for its three digits. The boxes start at 106, 152 and 192, and
        // the last ends at 230, inside the group width of 233.
        const int width = p.Max == 360 ? 44 : 38;
        p.Box->setGeometry(left, RowTop[Row], width, RowHeight);
        left += width + 2;
    }
}

void TGeoBuildDialog::Refuse(QWidget* Control, const QString& Text, bool Focus)
{
    if (Focus)
        Control->setFocus();
    ShowBalloonHint(QStringLiteral("Предупреждение"), Text, 2, Control);
}

QComboBox* TGeoBuildDialog::AddModeCombo()
{
    ModeCombo_ = Named(new QComboBox(this), "ComboBoxSet");
    ModeCombo_->setGeometry(GroupLeft, 8, GroupWidth, RowHeight);
    ModeCombo_->addItems({QStringLiteral("Показать на карте"), QStringLiteral("Задать вручную")});
    ModeCombo_->setCurrentIndex(0);
    // Connected after the items are filled, so building the combo does not trigger it; showEvent
    // sets the first state.
    connect(ModeCombo_, &QComboBox::currentIndexChanged, this, [this] { showGroupForMode(); });
    return ModeCombo_;
}

void TGeoBuildDialog::showEvent(QShowEvent* Event)
{
    showGroupForMode();
    QDialog::showEvent(Event);
}

void TGeoBuildDialog::showGroupForMode()
{
    // A dialog without the mode combo keeps its group box visible.
    if (ModeCombo_)
        GroupBox1->setVisible(ModeCombo_->currentIndex() == 1);
}
