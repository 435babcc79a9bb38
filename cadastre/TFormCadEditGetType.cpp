/*
 * Asks which of five object types to create or edit and returns the choice as a zero-based index.
 * Showing the form selects the remembered index, and every way of closing runs through done, which
 * stores the current one. The caller reads ItemIndex after ShowModal has returned mrYes.
 */
#include "cadastre/TFormCadEditGetType.h"

#include "core/base/Messages.h"
#include "core/gui/DialogControls.h"
#include "engine/view/EngineDialog.h"

#include <QApplication>
#include <QButtonGroup>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

// The first dialog of the run offers index 0, "квартал".
int TFormCadEditGetType::RememberedIndex = 0;

TFormCadEditGetType::TFormCadEditGetType(QWidget* Owner)
    : QDialog(Owner ? Owner : QApplication::activeWindow())
{
    setObjectName(QStringLiteral("TFormCadEditGetType"));
    setWindowTitle(QStringLiteral("Выбрать тип объекта"));
    setWindowFlags(Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint |
                   Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint);
    auto* box = new QVBoxLayout(this);
    box->setSizeConstraint(QLayout::SetFixedSize);
    RadioGroup1 = new QGroupBox(this);
    RadioGroup1->setObjectName(QStringLiteral("RadioGroup1"));
    auto* items = new QVBoxLayout(RadioGroup1);
    Items_ = new QButtonGroup(this);
    int index = 0;
    // The position in this list becomes the button's id: "квартал" is 0, "условный участок" is 4.
    // Reordering the texts changes what ItemIndex means to callers.
    for (const QString& text :
         {QStringLiteral("квартал"), QStringLiteral("участок"), QStringLiteral("угодье"),
          QStringLiteral("ограничение/серветут"), QStringLiteral("условный участок")}) {
        auto* item = new QRadioButton(text, RadioGroup1);
        items->addWidget(item);
        Items_->addButton(item, index++);
    }
    box->addWidget(RadioGroup1);
    // Supplies BOk and BCancel, so it must run before they are connected.
    auto* row = okCancelRow(this, QStringLiteral("Сохранить"), BOk, BCancel, {.CancelAutoDefault = false});
    box->addLayout(row);
    connect(BOk, &QPushButton::clicked, this, &TFormCadEditGetType::BOkClick);
    connect(BCancel, &QPushButton::clicked, this, &TFormCadEditGetType::BCancelClick);
}

int TFormCadEditGetType::ItemIndex() const
{
    // Gives -1 when no button is checked.
    return Items_->checkedId();
}

void TFormCadEditGetType::SetItemIndex(int Index)
{
    // An index outside 0 to 4 finds no button and leaves the selection as it was.
    if (QAbstractButton* item = Items_->button(Index))
        item->setChecked(true);
}

int TFormCadEditGetType::ShowModal()
{
    return engine::RunDialog(*this) == mrYes ? mrYes : mrCancel;
}

void TFormCadEditGetType::showEvent(QShowEvent* Event)
{
    QDialog::showEvent(Event);
    FormShow();
}

void TFormCadEditGetType::FormShow()
{
    // Replaces a selection made before the dialog was shown.
    SetItemIndex(RememberedIndex);
}

void TFormCadEditGetType::BOkClick()
{
    done(mrYes);
}

void TFormCadEditGetType::BCancelClick()
{
    done(mrCancel);
}

void TFormCadEditGetType::reject()
{
    // Esc and the close box arrive here; they end with mrCancel instead of Qt's own Rejected code.
    BCancelClick();
}

void TFormCadEditGetType::FormClose()
{
    // Runs on cancel too: choosing "угодье" and cancelling stores 2, which the next dialog
    // preselects. The check keeps -1 out.
    if (ItemIndex() >= 0)
        RememberedIndex = ItemIndex();
}

void TFormCadEditGetType::done(int Result)
{
    // Every way of closing passes here.
    FormClose();
    QDialog::done(Result);
}
