/*
 * Converts symbol-fill presets between one-line text and a struct, and loads or saves the lines of
 * topofill.dat. The file functions handle raw lines only; a caller passes them through
 * SplitTopoFillPreset and JoinTopoFillPreset with a matching separator. Scale and steps stay text
 * until TopoFillNumber reads them.
 */
#include "documents/TopoFillPresets.h"

#include "core/base/GlobalVar.h"
#include "core/base/Messages.h"
#include "core/base/PresetFiles.h"
#include "core/base/Strings.h"
#include "core/gui/EditFilters.h"

namespace {
constexpr int PresetFields = 7;
}

std::optional<TTopoFillPreset> SplitTopoFillPreset(const QString& Line, const QString& Separator)
{
    const QStringList fields = Line.split(Separator);
    if (fields.size() < PresetFields)
        return std::nullopt;
    TTopoFillPreset preset;
    // fields[1] is skipped: JoinTopoFillPreset writes a constant "0" there, so another value does
    // not survive a round trip.
    preset.Name = fields[0];
    preset.Scale = fields[2];
    preset.StepX = fields[3];
    preset.StepY = fields[4];
    // Any text other than "0" counts as staggered, an empty one included.
    preset.Staggered = fields[5] != QStringLiteral("0");
    preset.StyleText = fields[6];
    return preset;
}

QString JoinTopoFillPreset(const TTopoFillPreset& Preset, const QString& Separator)
{
    return QStringList{Preset.Name,     QStringLiteral("0"),
                       Preset.Scale,    Preset.StepX,
                       Preset.StepY,    Preset.Staggered ? QStringLiteral("1") : QStringLiteral("0"),
                       Preset.StyleText}
        .join(Separator);
}

double TopoFillNumber(const QString& Text)
{
    // The zero set here is the result when ReadTypedNumber stores nothing.
    double value = 0;
    ReadTypedNumber(Text, value);
    return value;
}

QString TopoFillPresetFile()
{
    return GlobalVar.Settings.AppDir + QStringLiteral("/topofill.dat");
}

QStringList ReadTopoFillPresets()
{
    if (GlobalVar.Settings.AppDir.isEmpty() || GlobalVar.Settings.IniFile.isEmpty())
        return {};
    return LoadPresetFile(TopoFillPresetFile(), 7);
}

bool WriteTopoFillPresets(const QString& FileName, const QStringList& Lines)
{
    if (WritePresetFile(FileName, Lines))
        return true;
    LastMessage = QStringLiteral("Ошибка открытия файла \"") + FileName + QStringLiteral("\" для записи.");
    return false;
}
