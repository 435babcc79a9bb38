#include "documents/TFormAskPubZoom.h"

#include "core/base/Messages.h"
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
    auto* row = new QHBoxLayout;
    auto button = [&](const char* Name, const char* Caption, int Result) {
        auto* b = new QPushButton(QString::fromUtf8(Caption), this);
        b->setObjectName(QString::fromLatin1(Name));
        connect(b, &QPushButton::clicked, this, [this, Result] { done(Result); });
        row->addWidget(b);
        return b;
    };
    BOk = button("BOk", "Установить минимальный масштаб и продолжить", mrOk);
    BOk->setDefault(true);
    BIgnore = button("BIgnore", "Продолжить как есть", mrIgnore);
    BCancel = button("BCancel", "Отменить", mrCancel);
    box->addLayout(row);
}

int AskPublicMapZoom(QWidget* Parent)
{
    TFormAskPubZoom dialog(Parent);
    const int result = engine::RunDialog(dialog);
    return result == mrOk || result == mrIgnore ? result : int(mrCancel);
}
