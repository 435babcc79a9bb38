// The screen's side of the message service: Qt's message boxes with the buttons in Russian, one
// balloon at a time, the point a balloon shows at on a control and the desktop's beep.
#pragma once

#include "platform/MessageService.h"

namespace platform {

// Makes the screen's routines the program's defaults (a service installed over them still wins).
// Called once at start, after the application object exists.
void InstallScreenMessages();

} // namespace platform
