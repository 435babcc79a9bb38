/*
 * Asks one question with three radio buttons and hands the answer back as a number. The button
 * group is the only state: each button gets its position in the caption array as its id, and the
 * item methods all look buttons up by that id. The order of the captions is therefore part of the
 * contract with callers.
 */
#include "app/dialogs/TFormProposeOpen.h"

#include "core/gui/DialogControls.h"

#include <QBoxLayout>
#include <QButtonGroup>
#include <QGroupBox>
#include <QPushButton>
#include <QRadioButton>

TFormProposeOpen::TFormProposeOpen(QWidget* Parent) : QDialog(Parent)
{
    setObjectName(QStringLiteral("FormProposeOpen"));
    setWindowTitle(QStringLiteral("Открыть сразу"));
    setWindowFlag(Qt::WindowStaysOnTopHint);
    auto* layout = new QVBoxLayout(this);
    auto* group = new QGroupBox(this);
    group->setObjectName(QStringLiteral("RadioGroupPropose"));
    auto* groupLayout = new QVBoxLayout(group);
    Items_ = new QButtonGroup(this);
    const QString captions[] = {QStringLiteral("Восстановить предыдущий сеанс"),
                                QStringLiteral("Открыть таблицу"), QStringLiteral("Создать таблицу")};
    for (int i = 0; i < 3; ++i) {
        auto* radio = new QRadioButton(captions[i], group);
        Items_->addButton(radio, i);
        groupLayout->addWidget(radio);
    }
    layout->addWidget(group);
    QPushButton *ok = nullptr, *cancel = nullptr;
    layout->addLayout(okCancelRow(this, QStringLiteral("Ок"), ok, cancel));
    connect(ok, &QPushButton::clicked, this, &TFormProposeOpen::BOkClick);
    connect(cancel, &QPushButton::clicked, this, &TFormProposeOpen::BCancelClick);
    // A button group starts with nothing checked and would report -1, so the first item is chosen
    // here.
    SetItemIndex(0);
}

int TFormProposeOpen::ItemIndex() const
{
    return Items_->checkedId();
}

void TFormProposeOpen::SetItemIndex(int Index)
{
    // An unknown index yields null and leaves the choice as it was.
    if (QAbstractButton* button = Items_->button(Index))
        button->setChecked(true);
}

void TFormProposeOpen::SetItemEnabled(int Index, bool Enabled)
{
    if (QAbstractButton* button = Items_->button(Index))
        button->setEnabled(Enabled);
}

bool TFormProposeOpen::IsItemEnabled(int Index) const
{
    QAbstractButton* button = Items_->button(Index);
    return button && button->isEnabled();
}
