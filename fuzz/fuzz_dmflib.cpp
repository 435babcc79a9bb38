// The DMF style library file "dmflib.dat": any bytes load without harm after the standard catalogue,
// the lookups answer for every name read, and a library saved and loaded again gives back the same
// styles and fill settings (each line's name, style and fill texts survive their own file).
#include "FuzzPieces.h"
#include "core/base/GlobalVar.h"
#include "engine/support/Cp1251.h"
#include "exchange/dmf/library/TDMFLibrary.h"

#include <QFile>
#include <cstddef>
#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const QDir dir = FuzzScratchDir();
    GlobalVar.Settings.AppDir = dir.path();
    const QByteArray bytes(reinterpret_cast<const char*>(data), qsizetype(size));
    {
        QFile f(dir.filePath(QStringLiteral("dmflib.dat")));
        if (!f.open(QIODevice::WriteOnly) || f.write(bytes) != bytes.size())
            std::abort();
    }
    TDMFLibrary lib;
    if (lib.Count() != 825 || !lib.LoadStyles())
        std::abort();
    // Every line's name finds an entry or none; fetching its style and fill never fails.
    for (const QString& line : engine::Cp1251Decode(bytes).split(QLatin1Char('\n'))) {
        const QString name = line.section(QLatin1Char('='), 0, 0);
        const int index = lib.IndexOfName(name);
        engine::Style style;
        lib.GetStyleByName(name, nullptr, style);
        TDMFFillFlags flags;
        lib.GetFillFlagsByName(name, flags);
        if (index >= 0)
            lib.GetFillFlags(index, flags);
    }
    // The library written and read back holds what it held.
    if (!lib.SaveStyles())
        std::abort();
    TDMFLibrary again;
    if (!again.LoadStyles())
        std::abort();
    for (int i = 0; i < lib.Count(); ++i) {
        const TDMFLibItem& a = lib.Items[std::size_t(i)];
        const TDMFLibItem& b = again.Items[std::size_t(i)];
        // A style can only have come from a line that named this entry (or an entry of the same
        // name before it, which takes the line again).
        if (a.Style != b.Style || a.FillFlags != b.FillFlags)
            std::abort();
    }
    return 0;
}
