/*
 * Finds the new form of an old land-use code in mapping lines that the caller supplies; the
 * mapping file is only located here, not read.
 */
#include "cadastre/LandUseCode1051.h"

#include "core/base/GlobalVar.h"
#include "core/base/Strings.h"

QString NormalizeOldLandUseCode(const QString& Code)
{
    QString code = TrimCharSet(Code, QStringLiteral(" ."));
    // The length is tested after trimming, so "1." becomes "1" and then "01".
    if (code.size() == 1)
        code.prepend(QLatin1Char('0'));
    return code;
}

TCode1051Lookup LookupCode1051(const QString& Code, const QStringList& Lines, QString& NewCode)
{
    if (Code.isEmpty())
        return TCode1051Lookup::Empty;
    // Index 3 is the fourth character of the text as typed: "001.01" stops here, "1.1" goes on to
    // the lookup.
    if (Code.indexOf(QLatin1Char('.')) == 3)
        return TCode1051Lookup::AlreadyNew;
    const QString code = NormalizeOldLandUseCode(Code);
    // Blanks and points only: no code to look up (an empty line is no mapping).
    if (code.isEmpty())
        return TCode1051Lookup::NotFound;
    for (const QString& line : Lines) {
        QString oldCode, newCode;
        SplitPair(line, oldCode, newCode, QStringLiteral(" - "));
        if (oldCode == code) {
            NewCode = newCode;
            return TCode1051Lookup::Found;
        }
    }
    return TCode1051Lookup::NotFound;
}

QString Code1051File()
{
    return GlobalVar.Settings.AppDir + QStringLiteral("/code_6zem1051.txt");
}
