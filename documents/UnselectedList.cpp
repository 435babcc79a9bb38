#include "documents/UnselectedList.h"

void TUnselectedList::focusInEvent(QFocusEvent* Event)
{
    // Skips QAbstractItemView's choice of a current item on focus.
    QAbstractScrollArea::focusInEvent(Event);
    viewport()->update();
}
