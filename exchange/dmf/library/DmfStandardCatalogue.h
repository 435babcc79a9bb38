// The standard layer catalogue of DMF maps: the topographic classifier's codes and names in catalogue
// order, one row "code-name" each, "*" before the code of a group row; the last row is
// "0-Default layer". Built into the program (resources/dmflibdef.txt), never shown.
#pragma once

#include <QStringList>

// The rows, read once from the program's resources.
const QStringList& DmfStandardCatalogue();
