/*
 * Lets the user choose between deleting a plot whole and deleting single kinds of its information.
 * The two radio buttons hold the mode; each click on them, and each showing of the dialog, enables
 * the boxes of that mode and disables the others. The delete button checks the custom choice
 * before closing. The dialog deletes nothing itself: the caller reads the buttons and boxes after
 * ShowModal returns mrYes.
 */
#include "cadastre/TFormCadDeleteDilInfo.h"

#include "core/base/Messages.h"
#include "core/gui/DialogControls.h"
#include "engine/view/EngineDialog.h"

#include <QApplication>
#include <QCheckBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>
#include <algorithm>

TFormCadDeleteDilInfo::TFormCadDeleteDilInfo(QWidget* Owner)
    : QDialog(Owner ? Owner : QApplication::activeWindow())
{
    setObjectName(QStringLiteral("TFormCadDeleteDilInfo"));
    setWindowTitle(QStringLiteral("Удаление информации об участке"));
    setWindowFlags(Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint |
                   Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint);
    auto* box = new QVBoxLayout(this);
    box->setSizeConstraint(QLayout::SetFixedSize);
    auto* grid = new QGridLayout();
    grid->setColumnMinimumWidth(0, 16);
    RBDeleteFull = new QRadioButton(QStringLiteral("Удалить участок полностью"), this);
    RBDeleteFull->setObjectName(QStringLiteral("RBDeleteFull"));
    LabelFullNote =
        new QLabel(QStringLiteral("(Вместе с угодьями, узлами, смежниками, нумерацией и др.)"), this);
    CBDeleteFullKv = checkBox(this, "CBDeleteFullKv", "и данные о квартале");
    // Checked from the start although disabled in the initial custom mode, so switching to the
    // full deletion includes the quarter unless the user clears it.
    CBDeleteFullKv->setChecked(true);
    RBDeleteCustom = new QRadioButton(QStringLiteral("Удалить отдельную информацию:"), this);
    RBDeleteCustom->setObjectName(QStringLiteral("RBDeleteCustom"));
    // Both radio buttons have the dialog as parent, so Qt keeps them exclusive: checking one
    // clears the other.
    RBDeleteCustom->setChecked(true);
    CBDeleteNum = checkBox(this, "CBDeleteNum", "Нумерация");
    CBDeleteAdj = checkBox(this, "CBDeleteAdj", "Смежники");
    CBDeleteNode = checkBox(this, "CBDeleteNode", "Узлы");
    CBDeleteLen = checkBox(this, "CBDeleteLen", "Расстояния, площади");
    CBDeleteOgr = checkBox(this, "CBDeleteOgr", "Ограничения/Серветуты");
    CBDeleteUg = checkBox(this, "CBDeleteUg", "Угодья");
    CBDeleteKv = checkBox(this, "CBDeleteKv", "Квартал");

    grid->addWidget(RBDeleteFull, 0, 0, 1, 2);
    grid->addWidget(LabelFullNote, 1, 1);
    grid->addWidget(CBDeleteFullKv, 2, 1);
    grid->addWidget(RBDeleteCustom, 3, 0, 1, 2);
    // Rows 0 to 3 are taken above, so the seven custom boxes fill rows 4 to 10.
    int row = 4;
    for (QCheckBox* custom : CustomBoxes())
        grid->addWidget(custom, row++, 1);
    box->addLayout(grid);

    auto* buttons = okCancelRow(this, QStringLiteral("Удалить"), BOk, BCancel, {.CancelAutoDefault = false});
    box->addLayout(buttons);

    // clicked comes from the user's action and not from setChecked, so a mode set in code takes
    // effect on the boxes when the dialog is shown.
    connect(RBDeleteFull, &QRadioButton::clicked, this, &TFormCadDeleteDilInfo::RBDeleteFullClick);
    connect(RBDeleteCustom, &QRadioButton::clicked, this, &TFormCadDeleteDilInfo::RBDeleteCustomClick);
    connect(BOk, &QPushButton::clicked, this, &TFormCadDeleteDilInfo::BOkClick);
    connect(BCancel, &QPushButton::clicked, this, &TFormCadDeleteDilInfo::BCancelClick);
    ApplyEnabling();
}

// The layout, the enabling and the check for an empty choice all go through this list. A new kind
// of information has to be added here to take part in them, and its box must be created before the
// constructor fills the grid.
QList<QCheckBox*> TFormCadDeleteDilInfo::CustomBoxes() const
{
    return {CBDeleteNum, CBDeleteAdj, CBDeleteNode, CBDeleteLen, CBDeleteOgr, CBDeleteUg, CBDeleteKv};
}

// Whatever else the dialog ends with is turned into mrCancel, so callers need to test for mrYes
// only.
int TFormCadDeleteDilInfo::ShowModal()
{
    return engine::RunDialog(*this) == mrYes ? mrYes : mrCancel;
}

// Runs at each showing, so the enabling matches a mode the caller set after construction.
void TFormCadDeleteDilInfo::showEvent(QShowEvent* Event)
{
    QDialog::showEvent(Event);
    FormShow();
}

// Changes only what is enabled; the check marks are kept, so going to the other mode and back
// loses no choice.
void TFormCadDeleteDilInfo::ApplyEnabling()
{
    const bool full = RBDeleteFull->isChecked();
    CBDeleteFullKv->setEnabled(full);
    for (QCheckBox* custom : CustomBoxes())
        custom->setEnabled(RBDeleteCustom->isChecked());
}

void TFormCadDeleteDilInfo::FormShow()
{
    ApplyEnabling();
}

void TFormCadDeleteDilInfo::RBDeleteFullClick()
{
    ApplyEnabling();
}

void TFormCadDeleteDilInfo::RBDeleteCustomClick()
{
    ApplyEnabling();
}

// A full deletion closes at once, since it is complete without any box; a custom one needs at
// least one.
void TFormCadDeleteDilInfo::BOkClick()
{
    if (RBDeleteCustom->isChecked()) {
        const QList<QCheckBox*> boxes = CustomBoxes();
        if (std::none_of(boxes.begin(), boxes.end(), [](const QCheckBox* B) { return B->isChecked(); })) {
            CBDeleteNum->setFocus();
            ShowBalloonHint(QStringLiteral("Предупреждение"),
                            QStringLiteral("Ничего не выбрано для удаления."), 2, CBDeleteNum);
            // Returning without done keeps the dialog open, with the focus on the first custom
            // box.
            return;
        }
    }
    done(mrYes);
}

void TFormCadDeleteDilInfo::BCancelClick()
{
    done(mrCancel);
}

// Qt calls this for Esc and for the window's close button, so these end the dialog the same way as
// the cancel button.
void TFormCadDeleteDilInfo::reject()
{
    BCancelClick();
}
