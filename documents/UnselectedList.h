// A list widget that starts and stays without a current item until the user picks one: taking the
// focus does not make the first item current (as Qt's item views do), so that "nothing chosen yet"
// can be told apart from a choice.
#pragma once

#include <QListWidget>

class TUnselectedList : public QListWidget {
    Q_OBJECT
public:
    using QListWidget::QListWidget;

protected:
    void focusInEvent(QFocusEvent* Event) override;
};
