// The LibreOffice of a test run. CTest starts one headless office with its own profile and a pipe
// named for the run before the tests labelled "office" (the fixture roles below) and stops it
// after them; a test executable started by hand without that office starts its own for the
// process. Office tests install OfficeTestSettings() for their scope.
#pragma once

#include "platform/office/OfficeConnection.h"

#include <QString>

namespace testsupport {

// The settings that reach the office of this run: its pipe, headless, the default program.
platform::office::OfficeSettings OfficeTestSettings();

// A pipe name on which no office listens (for tests of a missing office).
QString UnusedOfficePipe();

// True while the office has the document of File open.
bool OfficeHasOpen(const QString& File);
// Closes the document of File, unsaved, when the office has it open.
void CloseOfficeDocument(const QString& File);

// Installs OfficeTestSettings() for its lifetime.
class OfficeTestScope {
public:
    OfficeTestScope() : Scope_(OfficeTestSettings()) {}

private:
    platform::office::ScopedOfficeSettings Scope_;
};

} // namespace testsupport
