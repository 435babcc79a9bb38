// The hourglass while the program works on something the user waits for: set when made (only
// where the application has a screen), taken back when it goes.
#pragma once

#include <QCoreApplication>
#include <QCursor>
#include <QGuiApplication>

namespace platform {

class WaitCursor {
public:
    WaitCursor()
    {
        if (qobject_cast<QGuiApplication*>(QCoreApplication::instance())) {
            QGuiApplication::setOverrideCursor(QCursor(Qt::WaitCursor));
            Active_ = true;
        }
    }
    ~WaitCursor() { Done(); }
    // Takes the hourglass back before the scope ends (before a message box, say).
    void Done()
    {
        if (Active_)
            QGuiApplication::restoreOverrideCursor();
        Active_ = false;
    }
    WaitCursor(const WaitCursor&) = delete;
    WaitCursor& operator=(const WaitCursor&) = delete;

private:
    bool Active_ = false;
};

} // namespace platform
