// What every stage of the old project import shares: the failure of a stage and the end of the run,
// quoting and the reason of an exception in a report entry, and the integers and numbers the old
// tables keep as texts.
#pragma once

#include "engine/MapEngineError.h"

#include <QString>
#include <exception>

namespace oldproject {

inline const QString ErrorJoint = QStringLiteral("\rОшибка: ");

QString Quoted(const QString& S);
QString Reason(const std::exception& e);

// A failure of one stage; its text is the reason of the stage's report entry.
using StageFailure = engine::MapEngineError;

// The run ends here (its entry is made); the catalogue is put back and the old tables detached.
struct RunEnds {};

// The integer an old table keeps as text; a text that is no integer fails the row.
int IntegerValue(const QString& Text);

// A number as the old tables write coordinates ("12,5" read as "12.5"); a text that is no number
// fails the row.
double NumberValue(const QString& Text);

} // namespace oldproject
