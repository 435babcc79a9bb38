/*
 * Asks for a start number and a few numbering options and returns mrOk only once the number can be
 * converted. Typing passes through EditFromChange, which filters characters, and BOkClick then
 * checks the whole text with StartNumber. The caller calls StartNumber again after ShowModal to
 * get the value, and reads the check boxes directly.
 */
#include "cadastre/TFormNumBegin.h"

#include "core/base/Messages.h"
#include "core/base/Strings.h"
#include "core/gui/DialogControls.h"
#include "core/gui/EditFilters.h"
#include "core/layers/WorkLayers.h"
#include "engine/view/EngineDialog.h"

#include <QApplication>
#include <QCheckBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

TFormNumBegin::TFormNumBegin(QWidget* Owner) : QDialog(Owner ? Owner : QApplication::activeWindow())
{
    setObjectName(QStringLiteral("TFormNumBegin"));
    setWindowTitle(QStringLiteral("Нумерация"));
    setWindowFlags(Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint |
                   Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint);
    auto* box = new QVBoxLayout(this);
    // The window size follows the layout, so hiding a check box through ShowNoShowAgain also
    // shrinks the dialog.
    box->setSizeConstraint(QLayout::SetFixedSize);
    auto* form = new QFormLayout();

    EditObjID = new QLineEdit(this);
    EditObjID->setObjectName(QStringLiteral("EditObjID"));
    EditObjID->setReadOnly(true);
    BShowParentInfo = new QPushButton(QStringLiteral("?"), this);
    BShowParentInfo->setObjectName(QStringLiteral("BShowParentInfo"));
    BShowParentInfo->setFlat(true);
    BShowParentInfo->setToolTip(QStringLiteral("Показать информацию"));
    // Without this, Enter could press the information button instead of the confirming one, as
    // buttons in a dialog are auto-default.
    BShowParentInfo->setAutoDefault(false);
    auto* idRow = new QHBoxLayout();
    idRow->addWidget(EditObjID, 1);
    idRow->addWidget(BShowParentInfo);
    auto* idLabel = new QLabel(QStringLiteral("Объект:"), this);
    idLabel->setBuddy(EditObjID);
    form->addRow(idLabel, idRow);

    EditFrom = new QLineEdit(this);
    EditFrom->setObjectName(QStringLiteral("EditFrom"));
    auto* fromLabel = new QLabel(QStringLiteral("Начать с номера:"), this);
    fromLabel->setBuddy(EditFrom);
    form->addRow(fromLabel, EditFrom);
    box->addLayout(form);

    CheckBoxNumObj = new QCheckBox(QStringLiteral("Нумеровать сам объект (если не был)"), this);
    CheckBoxNumObj->setObjectName(QStringLiteral("CheckBoxNumObj"));
    CheckBoxNumChild = new QCheckBox(QStringLiteral("Нумеровать угодья (если есть)"), this);
    CheckBoxNumChild->setObjectName(QStringLiteral("CheckBoxNumChild"));
    CheckBoxNoShowAgain = new QCheckBox(QStringLiteral("Дальше не показывать и начинать с 1"), this);
    CheckBoxNoShowAgain->setObjectName(QStringLiteral("CheckBoxNoShowAgain"));
    box->addWidget(CheckBoxNumObj);
    box->addWidget(CheckBoxNumChild);
    box->addWidget(CheckBoxNoShowAgain);

    auto* row = okCancelRow(this, QStringLiteral("Сохранить"), BOk, BCancel, {.CancelAutoDefault = false});
    box->addLayout(row);

    connect(BOk, &QPushButton::clicked, this, &TFormNumBegin::BOkClick);
    connect(BCancel, &QPushButton::clicked, this, &TFormNumBegin::BCancelClick);
    connect(BShowParentInfo, &QPushButton::clicked, this, &TFormNumBegin::BShowParentInfoClick);
    // textChanged also fires when code sets the text, unlike textEdited; the Loading flag exists
    // to tell the two apart.
    connect(EditFrom, &QLineEdit::textChanged, this, &TFormNumBegin::EditFromChange);
}

void TFormNumBegin::ShowNoShowAgain(bool Show)
{
    CheckBoxNoShowAgain->setVisible(Show);
}

int TFormNumBegin::ShowModal()
{
    return engine::RunDialog(*this) == mrOk ? mrOk : mrCancel;
}

bool TFormNumBegin::StartNumber(int& Value) const
{
    const QString text = EditFrom->text().trimmed();
    if (!IsIntegerText(text))
        return false;
    bool ok = false;
    // "007" gives 7. "99999999999" consists of digits but exceeds 32 bits, so toInt clears ok and
    // returns 0. Value is thus overwritten in that case, whereas a text refused above leaves it
    // alone; callers must rely on the result only.
    Value = text.toInt(&ok);
    return ok;
}

void TFormNumBegin::BOkClick()
{
    int value = 0;
    // The value itself is not kept; the call only decides whether the dialog may close. On failure
    // the focus returns to the field so that the user can correct it at once.
    if (!StartNumber(value)) {
        EditFrom->setFocus();
        ShowBalloonHint(QStringLiteral("Предупреждение"), QStringLiteral("Введите число."), 2, EditFrom);
        return;
    }
    done(mrOk);
}

void TFormNumBegin::BCancelClick()
{
    done(mrCancel);
}

void TFormNumBegin::BShowParentInfoClick()
{
    QString text;
    CadastreFeatureInfo(Object, text);
    ShowBalloonHint(QStringLiteral("Информация"), text, 1, nullptr);
}

void TFormNumBegin::EditFromChange()
{
    // A caller that sets the text while Loading is true bypasses the filter, so StartNumber
    // remains the check that counts.
    if (!Loading)
        FilterEditChars(EditFrom, QStringLiteral("0123456789"));
}

void TFormNumBegin::reject()
{
    // Esc and the close box arrive here and end like the cancel button.
    BCancelClick();
}
