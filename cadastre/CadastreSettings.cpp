/*
 * Holds the catalogue's stored settings and run parameters and registers how each gets its
 * starting value. Both registrations happen while the program's static objects are initialised:
 * cadastreRows hands over the keys with the addresses of their members and their defaults, and
 * cadastreParamsStart is handed over as a function to be called later. Defaults built on
 * CurrentStyle are also passed as functions, because C++ does not fix the order in which globals
 * of different source files are initialised.
 */
#include "cadastre/CadastreSettings.h"

#include "core/settings/MapGlobal.h"
#include "core/settings/SettingRows.h"

#include <QDate>

// Defined above RowsAdded, so the members whose addresses the rows hold are already constructed
// when the rows are registered.
TCadastreSettings CadastreSettings;
TCadastreParams CadastreParams;

namespace {

// The rows get this function and not a style, so a later call copies CurrentStyle as it is at that
// moment.
engine::Style currentStyle()
{
    return CurrentStyle;
}

engine::Style numericFontStyle()
{
    engine::Style s = CurrentStyle;
    s.SetTextFontName(QStringLiteral("Arial"));
    s.SetTextFontSize(10);
    return s;
}

// Pattern 2 and line style 1 must stay non-zero: the adjoiner labels take this style to show a
// border or leader line again, and 0 in those places is their hidden state. The region's own
// border is 0, so the strip shows as fill without an outline.
engine::Style adjoinBorderStyle()
{
    engine::Style s = CurrentStyle;
    s.SetRegionBorderStyle(0);
    s.SetRegionPattern(2);
    s.SetLineStyle(1);
    s.SetLineColor(0);
    s.SetLineWidthUnit(0);
    s.SetLineWidth(1);
    s.SetSymbolCharacter(1);
    s.SetTextFontName(QStringLiteral("Arial"));
    s.SetTextFontSize(14);
    return s;
}

engine::Style nodeStyle()
{
    engine::Style s = CurrentStyle;
    s.SetSymbolType(2);
    s.SetSymbolCharacter(34);
    s.SetSymbolVectorSize(6);
    s.SetSymbolVectorColor(engine::ColorFromRgb(255, 255, 255));
    return s;
}

// Pattern 0 and border style 0 leave the region without fill or outline. The border's colour and
// width matter once a border style is chosen.
engine::Style extractUgodieStyle()
{
    engine::Style s = CurrentStyle;
    s.SetRegionBorderStyle(0);
    s.SetRegionBorderColor(engine::ColorFromRgb(255, 255, 255));
    s.SetRegionBorderWidthUnit(0);
    s.SetRegionBorderWidth(1);
    s.SetRegionPattern(0);
    return s;
}

// The catalogue's keys at their places in the section; the places between are the keys the map
// windows and the table writer read (core/settings/MapGlobal.cpp, documents/DocumentSettings.cpp).
QList<SettingRow> cadastreRows()
{
    using K = SettingKind;
    using Style = SettingStyleStart;
    constexpr bool Read = true;
    SettingRowsBuilder c(QStringLiteral("CADASTRE"), PlaceCadastre);
    c.Add("CadastreCorrectUgodieGeometry", K::Bool, &CadastreSettings.CadastreCorrectUgodieGeometry, Read,
          true);
    c.Add("CadastreWarnOnNoRoundPts", K::Bool, &CadastreSettings.CadastreWarnOnNoRoundPts, Read, true);
    c.Add("CadastreFindDublicates", K::Bool, &CadastreSettings.CadastreFindDublicates, Read, true);
    c.Add("CadastreFindDublicatesRadius", K::Real, &CadastreSettings.CadastreFindDublicatesRadius, Read, 0.1);
    // At sets the place of the next key, and each Add after it moves on by one. From At(7) the
    // five keys take 7 to 11, so At(13) leaves 12 to another reader. A key inserted in the middle
    // shifts those after it up to the next At.
    c.At(5).Add("CadastreHideDBAtStart", K::Bool, &CadastreSettings.CadastreHideDBAtStart, Read, false);
    c.At(7).Add("NumericFontStyle", K::Style, &CadastreSettings.NumericFontStyle, Read,
                Style(numericFontStyle));
    c.Add("NumericLengthToLetter", K::Real, &CadastreSettings.NumericLengthToLetter, Read, 2.0);
    c.Add("AdjoinBorderHeight", K::Real, &CadastreSettings.AdjoinBorderHeight, Read, 1.0);
    c.Add("AdjoinBorderType", K::Int, &CadastreSettings.AdjoinBorderType, Read, 0);
    c.Add("AdjoinBorderStyle", K::Style, &CadastreSettings.AdjoinBorderStyle, Read, Style(adjoinBorderStyle));
    c.At(13).Add("AdjoinBorderDirectionLength", K::Real, &CadastreSettings.AdjoinBorderDirectionLength, Read,
                 3.0);
    c.Add("AdjoinBorderDirectionType", K::Int, &CadastreSettings.AdjoinBorderDirectionType, Read, 1);
    c.Add("AdjoinBorderWriteName", K::Bool, &CadastreSettings.AdjoinBorderWriteName, Read, false);
    c.At(36).Add("ExportOrganizacia", K::Text, &CadastreSettings.ExportOrganizacia, Read, QString());
    // Text and not a number: as an integer "00" would lose a zero.
    c.Add("ExportPrecision", K::Text, &CadastreSettings.ExportPrecision, Read, QStringLiteral("00"));
    c.Add("NodeStyle", K::Style, &CadastreSettings.NodeStyle, Read, Style(nodeStyle));
    c.Add("GetLenStyle", K::Style, &CadastreSettings.GetLenStyle, Read, Style(currentStyle));
    c.Add("GetLenDist", K::Real, &CadastreSettings.GetLenDist, Read, 1.0);
    c.Add("GetLenStrAfter", K::Text, &CadastreSettings.GetLenStrAfter, Read, QString());
    c.Add("GetLenDigital", K::Int, &CadastreSettings.GetLenDigital, Read, 2);
    c.Add("GetLenRelative", K::Int, &CadastreSettings.GetLenRelative, Read, 1);
    c.Add("GetSqStyle", K::Style, &CadastreSettings.GetSqStyle, Read, Style(currentStyle));
    c.Add("GetSqStrBefore", K::Text, &CadastreSettings.GetSqStrBefore, Read, QStringLiteral("P="));
    c.Add("GetSqStrAfter", K::Text, &CadastreSettings.GetSqStrAfter, Read, QStringLiteral("га."));
    c.Add("GetSqDigital", K::Int, &CadastreSettings.GetSqDigital, Read, 4);
    c.Add("ExtractUgodieStyle", K::Style, &CadastreSettings.ExtractUgodieStyle, Read,
          Style(extractUgodieStyle));
    return c.Rows;
}

// The value is not read; initialising it is what registers the rows.
[[maybe_unused]] const bool RowsAdded = AddSettingRows(cadastreRows());

// The catalogue's parameters as a run starts.
void cadastreParamsStart()
{
    // Filled as a local and assigned whole at the end, so a new start leaves nothing of the
    // previous values.
    TCadastreParams r;
    const QDate today = QDate::currentDate();
    QStringList zoneLayers;
    // Pairs each kind's layer with its zone layer. Kinds "a" and "b" would give
    // "a,зона_a,b,зона_b", so a comma inside a name would split it for a reader of the list.
    for (const QString& name : ZoneLayerNames)
        zoneLayers << name << QStringLiteral("зона_") + name;
    r.InvisibleStyle = CurrentStyle;
    r.InvisibleStyle.SetSymbolType(0);
    r.InvisibleStyle.SetSymbolFontName(QStringLiteral("wingding"));
    r.InvisibleStyle.SetSymbolFontSize(1);
    r.InvisibleStyle.SetSymbolCharacter(1);
    r.InvisibleStyle.SetLineStyle(0);
    r.InvisibleStyle.SetRegionPattern(0);
    r.InvisibleStyle.SetRegionBorderStyle(0);
    r.CatalogueTableName = QStringLiteral("cadastre.tab");
    r.CatalogueProjection = DefaultProjection;
    // Taken from the date on which this function runs; "MM" keeps two digits, so May gives "05".
    r.MarkerYear = today.toString(QStringLiteral("yyyy"));
    r.MarkerMonth = today.toString(QStringLiteral("MM"));
    r.MarkerKvartal.clear();
    r.In4ExportCadNumber = QStringLiteral("0000000000000000000");
    r.In4ExportFieldHeaders =
        QStringList{QStringLiteral("DS*Код коатуу*"),       QStringLiteral("SD*Код кад.зоны*"),
                    QStringLiteral("BC*Код кад.квартала*"), QStringLiteral("SC*Код кад.участка*"),
                    QStringLiteral("NM*Собственник*"),      QStringLiteral("AD*Адрес участка*"),
                    QStringLiteral("TX*Целевое испол.*")};
    r.ZoneTablesFileName = QStringLiteral("ограничения.tab");
    r.ZoneTablesProjection = DefaultProjection;
    r.ZoneLayerList = zoneLayers.join(QLatin1Char(','));
    CadastreParams = r;
}

// Registered, not called: the function reads CurrentStyle, DefaultProjection and ZoneLayerNames,
// which are defined elsewhere and need not be ready during static initialisation.
[[maybe_unused]] const bool StartAdded = AddRememberedStart(&cadastreParamsStart);

} // namespace
