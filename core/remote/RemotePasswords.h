// Passwords of remote connections. A password the user asked to keep goes into the desktop keyring
// (the Secret Service through libsecret; attributes: kind, server, user, database); every password
// given in this run stays in memory until the program ends. None is ever written to a file.
#pragma once

#include "core/remote/RemoteNames.h"

#include <optional>

namespace remotepasswords {

// Remembers Connection.Password for the rest of the run.
void Remember(const TRemoteConnection& Connection);
// Keeps Connection.Password in the keyring and for the run; false when no keyring answers (the
// password then lasts for the run only).
bool Keep(const TRemoteConnection& Connection);
// Removes a kept password from the keyring and from memory.
void Forget(const TRemoteConnection& Connection);
// The password of this run, else (when the connection keeps it) the keyring's; nullopt when neither
// knows one.
std::optional<QString> Find(const TRemoteConnection& Connection);
// Forgets every password of the run (the keyring keeps its own).
void ClearRun();

} // namespace remotepasswords
