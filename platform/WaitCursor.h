// The hourglass while the program works on something the user waits for: set when made (only
// where widgets exist), taken back when it goes.
#pragma once

#include <QApplication>
#include <QCoreApplication>

namespace platform {

class WaitCursor {
public:
    WaitCursor()
    {
        if (qobject_cast<QApplication*>(QCoreApplication::instance())) {
            QApplication::setOverrideCursor(Qt::WaitCursor);
            Active_ = true;
        }
    }
    ~WaitCursor() { Done(); }
    // Takes the hourglass back before the scope ends (before a message box, say).
    void Done()
    {
        if (Active_)
            QApplication::restoreOverrideCursor();
        Active_ = false;
    }
    WaitCursor(const WaitCursor&) = delete;
    WaitCursor& operator=(const WaitCursor&) = delete;

private:
    bool Active_ = false;
};

} // namespace platform
