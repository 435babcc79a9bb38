/*
 * Asks how to go on when the map scale is too small, and returns the answer as a result code. The
 * buttons close the dialog with their own codes, and the calling function narrows the outcome to
 * three values.
 */
#include "documents/TFormAskPubZoom.h"

#include "core/base/Messages.h"
#include "core/gui/DialogControls.h"
#include "engine/view/EngineDialog.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

TFormAskPubZoom::TFormAskPubZoom(QWidget* Parent) : QDialog(Parent)
{
    setObjectName(QStringLiteral("FormAskPubZoom"));
    setWindowTitle(QStringLiteral("Подтверждение"));
    auto* box = new QVBoxLayout(this);
    box->addWidget(
        new QLabel(QStringLiteral("Публичная карта начинает отображаться на масштабе 1:6200."), this));
    box->addWidget(new QLabel(QStringLiteral("Сейчас масштаб карты меньше необходимого."), this));
    QHBoxLayout* row =
        okCancelRow(this, QStringLiteral("Установить минимальный масштаб и продолжить"), BOk, BCancel);
    BIgnore = Named(new QPushButton(QStringLiteral("Продолжить как есть"), this), "BIgnore");
    // Between the two: OK, go on as it is, Cancel.
    row->insertWidget(row->indexOf(BCancel), BIgnore);
    // done() closes the dialog with the given code. The init-capture copies the code into each
    // lambda, because a structured binding cannot be captured by plain name in C++17.
    for (const auto& [button, result] :
         {std::pair{BOk, int(mrOk)}, std::pair{BIgnore, int(mrIgnore)}, std::pair{BCancel, int(mrCancel)}})
        connect(button, &QPushButton::clicked, this, [this, result = result] { done(result); });
    box->addLayout(row);
}

int AskPublicMapZoom(QWidget* Parent)
{
    TFormAskPubZoom dialog(Parent);
    const int result = engine::RunDialog(dialog);
    // QDialog reports 0 when its window is simply closed, so a result other than the first two
    // becomes mrCancel.
    return result == mrOk || result == mrIgnore ? result : int(mrCancel);
}
