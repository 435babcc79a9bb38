// The fixed choices of the owner dialog: the citizenship names (in Ukrainian, in the order users
// know from the state forms) and the kinds of identity document.
#pragma once

#include <QStringList>

// 246 country names, "Австралія" to "Японія".
const QStringList& AdjoinerCountryNames();
// 15 identity documents.
const QStringList& AdjoinerIdentityDocuments();
