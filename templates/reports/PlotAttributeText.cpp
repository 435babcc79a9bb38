/*
 * Produces the printed text of one object in two ways: GetPlotAttributeText reads the object's row
 * in a dataset and may pass a code on to a code list, while GetFeatureMeasureText measures the
 * geometry itself. Both empty Text and LastMessage first, then turn a standard exception into its
 * message in LastMessage and the default text of the kind. The helpers may therefore throw freely,
 * and a caller tells a failure from a real zero by LastMessage, not by Text.
 */
#include "templates/reports/PlotAttributeText.h"

#include "cadastre/Codebooks.h"
#include "core/base/GlobalVar.h"
#include "core/base/Messages.h"
#include "core/base/Strings.h"
#include "core/layers/WorkLayers.h"
#include "engine/Dataset.h"
#include "engine/Feature.h"
#include "engine/coords/Units.h"
#include "engine/support/FileNoCase.h"

#include <QSet>

#include <exception>

namespace {

// Each mask is also the text of zero in its own format, so it is returned as it stands where there
// is no number to format.
const QString AreaMask = QStringLiteral("0.0000");
const QString LengthMask = QStringLiteral("0.00");

QString field(const engine::Feature& Feature, const engine::Dataset& Dataset, const char* Name)
{
    return Dataset.Value(Feature, QLatin1String(Name));
}

// The outcome of the lookup is not passed on: a code for which it leaves name untouched gives "".
QString codeName(const char* List, const QString& Code)
{
    QString name;
    LookupCodebook(CodeListFile(QLatin1String(List)), Code, name);
    return name;
}

QString quotesForApostrophes(const QString& S)
{
    return ReplaceSubstr(S, QStringLiteral("'"), QStringLiteral("\""), false);
}

// Divides before formatting: "12345" with divisor 10000 and the area mask gives "1.2345". A text
// that is not a number, an empty one included, gives the mask and raises no error.
QString maskedNumber(const QString& Text, double Divisor, const QString& Mask)
{
    const QString t = Text.trimmed();
    if (!IsFloatText(t))
        return Mask;
    return FormatFloatMask(Mask, FloatFromText(t) / Divisor);
}

// Counts distinct positions, not stored points: a square stored as five points with the first
// repeated at the end gives 4. Positions are compared as texts of four decimals over all parts
// together, so a vertex shared by two parts also counts once.
QString vertexCount(const engine::Feature& Feature)
{
    QSet<QString> distinct;
    const engine::Parts& parts = Feature.Parts();
    for (int p = 1; p <= parts.Count(); ++p) {
        const engine::Points& points = parts.Item(p);
        for (int i = 1; i <= points.Count(); ++i)
            distinct.insert(FormatFloatMask(AreaMask, points.X(i)) + QLatin1Char('*') +
                            FormatFloatMask(AreaMask, points.Y(i)));
    }
    return QString::number(distinct.size());
}

QString attributeText(const engine::Feature& F, const engine::Dataset& D, int Kind)
{
    // The enumeration has int as its fixed underlying type, so casting a number without an
    // enumerator is well defined; it matches no case and reaches the empty text at the end.
    switch (static_cast<TPlotText>(Kind)) {
    case TPlotText::AreaHa:
        return maskedNumber(field(F, D, "obj_sq"), 10000, AreaMask);
    case TPlotText::Perimeter:
        return maskedNumber(field(F, D, "obj_perim"), 1, LengthMask);
    case TPlotText::LandUseCode:
        return field(F, D, "code_6zem");
    case TPlotText::LandUseGroup:
        return LandUseCodeGroup(field(F, D, "code_6zem"));
    case TPlotText::LandUseName:
        return codeName("code_6zem.txt", field(F, D, "code_6zem"));
    case TPlotText::LandUseInfo:
    case TPlotText::RestrictionInfo:
        return field(F, D, "info");
    case TPlotText::PurposeCode:
        return field(F, D, "code_ci");
    case TPlotText::PurposeName:
        return codeName("code_ci.txt", field(F, D, "code_ci"));
    case TPlotText::Cipher:
        return field(F, D, "code_shifr");
    case TPlotText::CipherName:
        return codeName("code_shifr.txt", field(F, D, "code_shifr"));
    case TPlotText::RestrictionCode:
        return field(F, D, "code_ogr");
    case TPlotText::RestrictionName:
        // The presence of the field decides, not its content: an empty text_ogr is printed empty
        // and the code list is not consulted.
        if (DatasetHasField(D, QStringLiteral("text_ogr")))
            return field(F, D, "text_ogr");
        return codeName("code_ogranichenie.txt", field(F, D, "code_ogr"));
    case TPlotText::AdjoinerName:
        return quotesForApostrophes(field(F, D, "name"));
    case TPlotText::AdjoinerBoundary:
        // The replacement runs over the joined text, so apostrophes in L_1 and L_2 change as well
        // as those in the name.
        return quotesForApostrophes(field(F, D, "L_1") + QStringLiteral(" - ") + field(F, D, "L_2") +
                                    QLatin1Char(' ') + field(F, D, "name"));
    case TPlotText::VertexCount:
        return vertexCount(F);
    case TPlotText::ObjectId:
        return field(F, D, "obj_id");
    case TPlotText::Owner:
        return field(F, D, "fio");
    }
    return QString();
}

// Chosen by kind alone, because the row may be what failed. "0" for the group agrees with what
// LandUseCodeGroup gives for an empty code.
QString defaultText(int Kind)
{
    switch (static_cast<TPlotText>(Kind)) {
    case TPlotText::AreaHa:
        return AreaMask;
    case TPlotText::Perimeter:
        return LengthMask;
    case TPlotText::LandUseGroup:
        return QStringLiteral("0");
    default:
        return QString();
    }
}

} // namespace

// Examples: "003.1" has its point at index 3 and stays whole; "01.2" is cut to "01" and gives "1";
// "012" has no point and gives "12"; "00" loses both zeros and gives "0".
QString LandUseCodeGroup(const QString& Code)
{
    const qsizetype point = Code.indexOf(QLatin1Char('.'));
    if (point == 3)
        return Code;
    QString group = point < 0 ? Code : Code.left(point);
    qsizetype zeros = 0;
    while (zeros < group.size() && group.at(zeros) == QLatin1Char('0'))
        ++zeros;
    group.remove(0, zeros);
    return group.isEmpty() ? QStringLiteral("0") : group;
}

double TextNumber(const QString& Text)
{
    const QString t = Text.trimmed();
    return IsFloatText(t) ? FloatFromText(t) : 0.0;
}

QString CodeListFile(const QString& Name)
{
    return engine::FindFileNoCase(GlobalVar.Settings.AppDir, Name);
}

void GetPlotAttributeText(const engine::Feature& Feature, const engine::Dataset& Dataset, int Kind,
                          QString& Text)
{
    Text.clear();
    // Emptied first so that an old message is not taken for a failure of this call.
    LastMessage.clear();
    try {
        Text = attributeText(Feature, Dataset, Kind);
    } catch (const std::exception& e) {
        LastMessage = QString::fromUtf8(e.what());
        Text = defaultText(Kind);
    }
}

QString PlotAttributeText(const engine::Feature& Feature, const engine::Dataset& Dataset, TPlotText Kind)
{
    QString text;
    GetPlotAttributeText(Feature, Dataset, static_cast<int>(Kind), text);
    return text;
}

void GetFeatureMeasureText(const engine::Feature& Feature, int Kind, QString& Text)
{
    Text.clear();
    LastMessage.clear();
    const engine::FeatureType type = Feature.Type();
    try {
        if (Kind == 1) {
            // The default goes in first, so an object type that has no such measure keeps it. A
            // region of 25000 square metres gives "2.5000".
            Text = AreaMask;
            if (type == engine::FeatureType::Region)
                Text = FormatFloatMask(AreaMask, Feature.Area(engine::unit::SquareMeter) / 10000);
        } else if (Kind == 2) {
            Text = LengthMask;
            if (type == engine::FeatureType::Region)
                Text = FormatFloatMask(LengthMask, Feature.Perimeter(engine::unit::Meter));
            else if (type == engine::FeatureType::Polyline)
                Text = FormatFloatMask(LengthMask, Feature.Length(engine::unit::Meter));
        }
    } catch (const std::exception& e) {
        LastMessage = QString::fromUtf8(e.what());
        // Two choices are enough: for other kinds nothing in the try block runs, so nothing can
        // throw.
        Text = Kind == 1 ? AreaMask : LengthMask;
    }
}
