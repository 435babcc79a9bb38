// Synthetic input as the window system delivers it to real widgets; waiting (WaitUntil) comes with
// TestSupport.h.
#pragma once

#include "common/TestSupport.h"

#include <QCoreApplication>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QString>
#include <QWidget>

namespace testsupport {

// At is in the widget's own coordinates; the global position is derived from it. sendEvent
// delivers directly and returns after handling, so the event can live on the stack.
inline void SendMouse(QWidget* To, QEvent::Type Type, Qt::MouseButton Button, Qt::MouseButtons Held,
                      Qt::KeyboardModifiers Mods, QPoint At)
{
    QMouseEvent e(Type, QPointF(At), To->mapToGlobal(QPointF(At)), Button, Held, Mods);
    QCoreApplication::sendEvent(To, &e);
}
inline void Press(QWidget* To, QPoint At, Qt::KeyboardModifiers Mods = Qt::NoModifier,
                  Qt::MouseButton Button = Qt::LeftButton)
{
    // Qt counts the pressed button among those held during a press, but no longer during its
    // release.
    SendMouse(To, QEvent::MouseButtonPress, Button, Button, Mods, At);
}
inline void Release(QWidget* To, QPoint At, Qt::KeyboardModifiers Mods = Qt::NoModifier,
                    Qt::MouseButton Button = Qt::LeftButton)
{
    SendMouse(To, QEvent::MouseButtonRelease, Button, Qt::NoButton, Mods, At);
}
inline void MoveTo(QWidget* To, QPoint At, Qt::MouseButtons Held = Qt::NoButton)
{
    // A move has no causing button; a drag is expressed through Held alone.
    SendMouse(To, QEvent::MouseMove, Qt::NoButton, Held, Qt::NoModifier, At);
}
inline void Click(QWidget* To, QPoint At)
{
    Press(To, At);
    Release(To, At);
}
// Follows Qt's order, in which the double-click event takes the place of the second press and has
// its own release.
inline void DoubleClick(QWidget* To, QPoint At)
{
    Press(To, At);
    Release(To, At);
    SendMouse(To, QEvent::MouseButtonDblClick, Qt::LeftButton, Qt::LeftButton, Qt::NoModifier, At);
    Release(To, At);
}
// These events carry no text, so entering characters into an editor needs TypeText.
inline void KeyClick(QWidget* To, Qt::Key Key, Qt::KeyboardModifiers Mods = Qt::NoModifier)
{
    QKeyEvent press(QEvent::KeyPress, Key, Mods);
    QCoreApplication::sendEvent(To, &press);
    QKeyEvent release(QEvent::KeyRelease, Key, Mods);
    QCoreApplication::sendEvent(To, &release);
}
// Types Text one character at a time, as key presses carrying the character.
inline void TypeText(QWidget* To, const QString& Text)
{
    for (const QChar c : Text) {
        // Qt's key codes for Latin letters are the capitals: 'a' gives 65, Qt::Key_A, while the
        // event's text stays "a". No Shift is reported for capitals.
        const int key = c.isLetterOrNumber() ? c.toUpper().unicode() : c.unicode();
        QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier, QString(c));
        QCoreApplication::sendEvent(To, &press);
        QKeyEvent release(QEvent::KeyRelease, key, Qt::NoModifier, QString(c));
        QCoreApplication::sendEvent(To, &release);
    }
}

} // namespace testsupport
