/*
 * Delivers numbered messages to QObjects that also implement WindowMessageTarget, recognised by
 * dynamic_cast. Sending calls the handler directly, while posting goes through Qt's event queue.
 */
#include "app/commands/WindowMessages.h"

#include <QMetaObject>
#include <QObject>
#include <QPointer>

namespace {
WindowMessageTarget* TargetOf(QObject* Target)
{
    return Target ? dynamic_cast<WindowMessageTarget*>(Target) : nullptr;
}
} // namespace

qintptr SendWindowMessage(QObject* Target, unsigned Msg, quintptr WParam, qintptr LParam)
{
    WindowMessageTarget* handler = TargetOf(Target);
    return handler ? handler->HandleWindowMessage(Msg, WParam, LParam) : 0;
}

void PostWindowMessage(QObject* Target, unsigned Msg, quintptr WParam, qintptr LParam)
{
    if (!TargetOf(Target))
        return;
    // The guard reads null once the target is destroyed, so the cast is repeated at delivery
    // instead of keeping a handler pointer.
    QPointer<QObject> guard(Target);
    QMetaObject::invokeMethod(
        Target,
        [guard, Msg, WParam, LParam]() {
            if (WindowMessageTarget* handler = TargetOf(guard.data()))
                handler->HandleWindowMessage(Msg, WParam, LParam);
        },
        Qt::QueuedConnection);
}
