// "Сообщения о несуществующих полях бд" of the template editor: while the switch is on, evaluating a
// template tells the user of every database field ("[БД table!field]") that an open table lacks,
// once per field and table in a run of evaluation.
//
// Decisions:
// - The switch is off at start; the editor's command is the only place that sets it.
// - A run is a drawing of the template's pictures (the preview's rebuild), a print job or an export:
//   a run begun inside another continues it, so that a print job's pages and its redraw after tell of
//   a field once. Outside any run the fields told of are kept until the next run begins.
// - Only a table that is open (a data layer of some map window) and lacks the field is told of; a
//   table that no window holds stays silent, as its empty text says enough.
#pragma once

#include <QString>

bool DbFieldMessagesOn();
void SetDbFieldMessages(bool On);

// "Поле "<Field>" не найдено в таблице "<Table>"." through the message service when the switch is on
// and the pair was not told of in this run.
void TellMissingDbField(const QString& Table, const QString& Field);

// A run of template evaluation for its lifetime: the outermost one forgets the fields told of.
class DbFieldMessageRun {
public:
    DbFieldMessageRun();
    ~DbFieldMessageRun();
    DbFieldMessageRun(const DbFieldMessageRun&) = delete;
    DbFieldMessageRun& operator=(const DbFieldMessageRun&) = delete;
};
