/*
 * Holds the single definition of a switch shared by all windows.
 */
#include "cadastre_tools/adjoiners/AdjoinerContext.h"

bool AdjoinerSimpleMode = false;
