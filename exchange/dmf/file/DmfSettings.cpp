/*
 * Reads the limit on the unpacked size from the settings file into a global, falling back to the
 * built-in default.
 */
#include "exchange/dmf/file/DmfSettings.h"

#include "core/base/GlobalVar.h"
#include "core/base/IniFiles.h"

qint64 DmfMaxUnpackedSize = DmfDefaultMaxUnpackedSize;

namespace {

const QString Section = QStringLiteral("DEFAULTS");
const QString MaxUnpackedKey = QStringLiteral("DMFMaxUnpackedSize");

} // namespace

void LoadDmfSettings()
{
    // Set back first, so that a second load without a usable key returns to the default.
    DmfMaxUnpackedSize = DmfDefaultMaxUnpackedSize;
    bool ok = false;
    const qint64 value = IniReadString(GlobalVar.Settings.IniFile, Section, MaxUnpackedKey, QString())
                             .trimmed()
                             .toLongLong(&ok);
    if (ok && value > 0)
        DmfMaxUnpackedSize = value;
}
