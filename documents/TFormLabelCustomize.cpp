/*
 * Edits one map label: its text and style, pointer line, rotation, visibility and anchor position.
 * EditLabel copies the label into the dialog, runs it modally and writes the values back only
 * after OK, then refreshes the map. The position buttons and the label's position codes are linked
 * by one table, which PositionButton and PositionCode search in opposite directions. The style
 * lives in FStyle while the dialog is open, and DrawStyleSample must run after each change to it
 * for the button to show it.
 */
#include "documents/TFormLabelCustomize.h"

#include "app/mapwindow/MapWindowContext.h"
#include "core/base/Messages.h"
#include "core/gui/DialogControls.h"
#include "core/gui/StylePicker.h"
#include "engine/Map.h"
#include "engine/view/EngineDialog.h"
#include "engine/view/Labels.h"
#include "engine/view/StyleSamples.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

// Label position codes by button, row by row from the top left.
struct TPositionButton {
    // Serves as the button's object name too, by which findChild finds it again.
    const char* Name;
    // The value exchanged with the label's position. It is not the index in the table: the centre
    // is 0, so the codes run 1 to 4, 0, 5 to 8.
    int Code;
    const char* Arrow;
};
// The order must match both the 3 by 3 grid and the fields array in the constructor. Entry 5, for
// example, lands in row 5 / 3 = 1, column 5 % 3 = 2, and is stored in BPosCR.
const TPositionButton PositionButtons[9] = {
    {"BPosTL", 1, "↖"}, {"BPosTC", 2, "↑"}, {"BPosTR", 3, "↗"}, {"BPosCL", 4, "←"}, {"BPosCC", 0, "•"},
    {"BPosCR", 5, "→"}, {"BPosBL", 6, "↙"}, {"BPosBC", 7, "↓"}, {"BPosBR", 8, "↘"},
};

} // namespace

TFormLabelCustomize::TFormLabelCustomize(QWidget* Parent) : QDialog(Parent)
{
    setObjectName(QStringLiteral("FormLabelCustomize"));
    setWindowTitle(QStringLiteral("Настройка подписи"));
    // The same 20 by 20 size as the icon of the style button, so the sample is shown unscaled.
    FSample = QImage(20, 20, QImage::Format_RGB32);
    auto* box = new QVBoxLayout(this);

    auto* textGroup = new QGroupBox(QStringLiteral("Текст"), this);
    auto* textRow = new QHBoxLayout(textGroup);
    EditCaption = lineEdit(textGroup, "EditCaption");
    textRow->addWidget(EditCaption);
    BPickStyleText = new QToolButton(textGroup);
    BPickStyleText->setObjectName(QStringLiteral("BPickStyleText"));
    BPickStyleText->setIconSize(QSize(20, 20));
    textRow->addWidget(BPickStyleText);
    box->addWidget(textGroup);

    auto* lineGroup = new QGroupBox(this);
    auto* lineRow = new QHBoxLayout(lineGroup);
    lineRow->addWidget(new QLabel(QStringLiteral("Указатель:"), lineGroup));
    // All three buttons get lineGroup as their parent, and Qt makes radio buttons with a common
    // parent exclusive, so no button group is needed.
    auto radio = [&](const char* Name, const char* Caption) {
        QRadioButton* r = radioButton(lineGroup, Name, Caption);
        lineRow->addWidget(r);
        return r;
    };
    RadioButtonLineType1 = radio("RadioButtonLineType1", "Нет");
    RadioButtonLineType2 = radio("RadioButtonLineType2", "Линия");
    RadioButtonLineType3 = radio("RadioButtonLineType3", "Стрелка");
    box->addWidget(lineGroup);

    auto* rotationRow = new QHBoxLayout;
    rotationRow->addWidget(new QLabel(QStringLiteral("Поворот:"), this));
    EditRotation = new QSpinBox(this);
    EditRotation->setObjectName(QStringLiteral("EditRotation"));
    EditRotation->setRange(-360, 360);
    rotationRow->addWidget(EditRotation);
    CheckBoxVisible = checkBox(this, "CheckBoxVisible", "Видимая");
    rotationRow->addWidget(CheckBoxVisible);
    rotationRow->addStretch();
    box->addLayout(rotationRow);

    auto* posRow = new QHBoxLayout;
    posRow->addWidget(new QLabel(QStringLiteral("Привязка:"), this), 0, Qt::AlignTop);
    auto* grid = new QGridLayout;
    // Checkable tool buttons are not exclusive by themselves; the group keeps one position checked
    // at a time.
    auto* group = new QButtonGroup(this);
    group->setExclusive(true);
    QToolButton** fields[9] = {&BPosTL, &BPosTC, &BPosTR, &BPosCL, &BPosCC,
                               &BPosCR, &BPosBL, &BPosBC, &BPosBR};
    for (int i = 0; i < 9; ++i) {
        auto* b = new QToolButton(this);
        b->setObjectName(QString::fromLatin1(PositionButtons[i].Name));
        b->setText(QString::fromUtf8(PositionButtons[i].Arrow));
        b->setCheckable(true);
        b->setAutoRaise(true);
        b->setFixedSize(24, 24);
        group->addButton(b);
        grid->addWidget(b, i / 3, i % 3);
        *fields[i] = b;
    }
    // Gives the exclusive group a checked button from the start, which stays checked when a label
    // has a position code without a button.
    BPosCC->setChecked(true);
    posRow->addLayout(grid);
    posRow->addStretch();
    box->addLayout(posRow);
    box->addLayout(okCancelRow(this, QStringLiteral("Сохранить"), BOk, BCancel));

    connect(BPickStyleText, &QToolButton::clicked, this, &TFormLabelCustomize::BPickStyleTextClick);
    // FLoading holds back redrawing while EditLabel fills the controls; showEvent draws the sample
    // afterwards.
    connect(CheckBoxVisible, &QCheckBox::toggled, this, [this] {
        if (!FLoading)
            DrawStyleSample();
    });
    connect(BOk, &QPushButton::clicked, this, &TFormLabelCustomize::BOkClick);
    connect(BCancel, &QPushButton::clicked, this, &QDialog::reject);
}

void TFormLabelCustomize::showEvent(QShowEvent* Event)
{
    // FStyle is set after construction, so the first sample showing the label's own style can be
    // drawn only here.
    DrawStyleSample();
    QDialog::showEvent(Event);
}

void TFormLabelCustomize::DrawStyleSample()
{
    FSample.fill(palette().color(QPalette::Button));
    {
        // The inner block ends the painter before the image is converted to a pixmap.
        QPainter p(&FSample);
        engine::DrawTextSample(FStyle, p, QRectF(1, 1, 17, 17), QStringLiteral("Aa"));
    }
    BPickStyleText->setIcon(QIcon(QPixmap::fromImage(FSample)));
}

bool TFormLabelCustomize::ValidateInput()
{
    // Only an empty text is refused; one made of spaces passes.
    if (!EditCaption->text().isEmpty())
        return true;
    EditCaption->setFocus();
    ShowBalloonHint(QStringLiteral("Предупреждение"), QStringLiteral("Подпись должна иметь значение."), 2,
                    EditCaption);
    return false;
}

void TFormLabelCustomize::BPickStyleTextClick()
{
    if (PickStyleExec(3, FStyle, this))
        DrawStyleSample();
}

void TFormLabelCustomize::BOkClick()
{
    if (ValidateInput())
        accept();
}

QToolButton* TFormLabelCustomize::PositionButton(int Code) const
{
    // Codes outside 0 to 8 have no entry and give null, which the caller must test.
    for (const TPositionButton& b : PositionButtons)
        if (b.Code == Code)
            return findChild<QToolButton*>(QString::fromLatin1(b.Name));
    return nullptr;
}

int TFormLabelCustomize::PositionCode() const
{
    for (const TPositionButton& b : PositionButtons)
        if (auto* button = findChild<QToolButton*>(QString::fromLatin1(b.Name));
            button && button->isChecked())
            return b.Code;
    return 0;
}

void EditLabel(MapWindowContext& Map, engine::Label& Label)
{
    TFormLabelCustomize dialog(Map.DialogParent());
    // Set before the first control is filled, because setting the visibility box can emit toggled.
    dialog.FLoading = true;
    dialog.EditCaption->setText(Label.Caption());
    dialog.CheckBoxVisible->setChecked(Label.Visible());
    QRadioButton* lines[3] = {dialog.RadioButtonLineType1, dialog.RadioButtonLineType2,
                              dialog.RadioButtonLineType3};
    // With a type outside 0 to 2 no radio button is checked here. Unless the user picks one, the
    // loop after OK then finds none and the label keeps its type.
    if (Label.LineType() >= 0 && Label.LineType() <= 2)
        lines[Label.LineType()]->setChecked(true);
    // The spin box limits the value to its range, so an angle of 400 appears as 360, and OK then
    // stores 360.
    dialog.EditRotation->setValue(qint16(Label.Angle()));
    dialog.FStyle = Label.Style();
    if (QToolButton* b = dialog.PositionButton(Label.Position()))
        b->setChecked(true);
    dialog.FLoading = false;
    if (engine::RunDialog(dialog) != QDialog::Accepted)
        return;
    // Everything up to here worked on the dialog's own copies, so cancelling leaves the label
    // untouched.
    Label.SetCaption(dialog.EditCaption->text());
    Label.SetVisible(dialog.CheckBoxVisible->isChecked());
    for (int code = 0; code < 3; ++code)
        if (lines[code]->isChecked())
            Label.SetLineType(code);
    Label.SetAngle(dialog.EditRotation->value());
    Label.SetStyle(dialog.FStyle);
    Label.SetPosition(dialog.PositionCode());
    // One refresh after all the setters, so the map is redrawn with the complete new label.
    Map.Map().Refresh();
}
