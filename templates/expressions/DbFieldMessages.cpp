/*
 * Warns of missing database fields, each pair of table and field once per run, from one state
 * shared by the whole program.
 */
#include "templates/expressions/DbFieldMessages.h"

#include "core/base/Messages.h"

#include <QSet>

namespace {

struct MessagesState {
    bool On = false;
    int RunDepth = 0;
    QSet<QString> Told; // "table!field" in lower case
};

MessagesState& state()
{
    static MessagesState s;
    return s;
}

} // namespace

bool DbFieldMessagesOn()
{
    return state().On;
}

void SetDbFieldMessages(bool On)
{
    state().On = On;
}

void TellMissingDbField(const QString& Table, const QString& Field)
{
    MessagesState& s = state();
    if (!s.On)
        return;
    const QString key = (Table + QLatin1Char('!') + Field).toLower();
    if (s.Told.contains(key))
        return;
    // Stored before the warning, so an evaluation started from within ShowWarning would not repeat
    // it.
    s.Told.insert(key);
    ShowWarning(QStringLiteral("Поле \"%1\" не найдено в таблице \"%2\".").arg(Field, Table));
}

DbFieldMessageRun::DbFieldMessageRun()
{
    // Only the step from 0 to 1 clears the list; a nested run finds a depth of 1 or more.
    if (state().RunDepth++ == 0)
        state().Told.clear();
}

DbFieldMessageRun::~DbFieldMessageRun()
{
    --state().RunDepth;
}
