/*
 * Holds the program's shared map state in globals, gives them start values and moves the
 * persistent part to and from the ini file. One table pairs ini keys with pointers to the globals,
 * and loading and saving both walk it. InitMapEngine sets the order: create the engine map, take
 * its default style, apply defaults, overlay the ini values, then pass the result to the engine.
 * That order matters because later defaults are copied from CurrentStyle and DefaultProjection.
 * The unit lists filled on the way serve the name lookups and FillUnitCombo.
 */
#include "core/MapGlobal.h"

#include "core/Codepage.h"
#include "core/GlobalVar.h"
#include "core/IniDocument.h"
#include "core/IniFiles.h"
#include "core/Messages.h"
#include "core/Strings.h"
#include "core/StyleText.h"
#include "core/TFormDlgMapProj.h"
#include "core/UserColors.h"
#include "engine/MapEngineError.h"
#include "engine/coords/Units.h"

#include <QComboBox>
#include <QCoreApplication>
#include <QDate>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QSaveFile>

#include <cstdlib>
#include <functional>

// ---- State ----

QPointer<engine::Map> WorkMap;
int CurrentMapTool = 1007;
engine::Style CurrentStyle;
engine::Style ObjStyle;
engine::Style SelStyle;
engine::Style EditStyle;
int DefaultFeatureEditMode = 3;
bool SaveGWPCompact = false;
int CoordDigits = 2;
engine::LabelProperties DefaultLabelProperties;
QStringList PaletteColours;
// Both unit lists are empty until InitMapEngine builds them; until then the name lookups return an
// empty string and FillUnitCombo adds no items.
QList<mxUnitRec> DistanceUnits;
QList<mxUnitRec> AreaUnits;

// Unit settings hold codes from kDistanceNames and kAreaNames: 7 is the metre, 6 the centimetre,
// 21 the square metre. SetDefaultMapSettings assigns these start values again, so a new default
// has to be changed there to take effect.
int CoordUnit = 7;
int MapUnit = 7;
int AreaUnit = 21;
int PaperUnit = 6;
int PointCoordRoundTo = 4;
bool PointCoordRoundToUse = true;
bool SnapNode = false;
int SnapNodeInterval = 5;
bool SnapNodeMoveDublicate = false;
bool SnapNodeDelDublicate = false;
int SnapToNodeRadius = 3;
int ConversionResolution = 32;
bool ShowBuildMessage = true;
bool SaveBuildPoints = false;
bool LearnMode = true;
double FindDublsRadius = 0.1;
bool DMFLabelsNoBuild = false;
bool DMFNoError = false;
bool OpenNoZoom = false;
bool CanBlock = true;

bool CadastreCorrectUgodieGeometry = true;
bool CadastreWarnOnNoRoundPts = true;
bool CadastreFindDublicates = true;
double CadastreFindDublicatesRadius = 0.1;
bool CadastreCorrectFontSize = false;
bool CadastreHideDBAtStart = false;
bool CadastreNoSaveWork = true;
engine::Style NumericFontStyle;
double NumericLengthToLetter = 2.0;
double AdjoinBorderHeight = 1.0;
int AdjoinBorderType = 0;
engine::Style AdjoinBorderStyle;
bool AdjoinBorderUseDirection = true;
double AdjoinBorderDirectionLength = 3.0;
int AdjoinBorderDirectionType = 1;
bool AdjoinBorderWriteName = false;
// The position here is also the index into OgranichenieStyles, OgranichenieBorderHeights and the
// zones table of SetDefaultCadastreSettings, so all of them must be reordered together. The names
// also end the ini keys, as in OgranichenieStyleLEP; renaming one leaves its saved value under a
// key that is no longer read.
const char* const OgranichenieKindNames[OgranichenieKindCount] = {"LEP",  "LEP2", "KAN",     "TEL", "TEPLO",
                                                                  "VODA", "GAZ",  "VODOOHR", "KUL", "OTHER"};
engine::Style OgranichenieStyles[OgranichenieKindCount];
double OgranichenieBorderHeights[OgranichenieKindCount] = {2, 10, 5, 0.6, 5, 5, 2, 50, 1, 1};
QString ExportOrganizacia;
QString ExportPrecision = QStringLiteral("00");
engine::Style NodeStyle;
engine::Style GetLenStyle;
double GetLenDist = 1.0;
QString GetLenStrAfter;
int GetLenDigital = 2;
int GetLenRelative = 1;
engine::Style GetSqStyle;
QString GetSqStrBefore = QStringLiteral("P=");
QString GetSqStrAfter = QStringLiteral("га.");
int GetSqDigital = 4;
engine::Style ExtractUgodieStyle;
QString GeoBuildChangeCoordSysDel5FileName;
QString AutoRasterizeRastreDir;
QString TifwToTabSrcDir;
QString TabToGridSrcDir;

TRememberedParams RememberedParams;

// ---- Units ----

namespace {

struct UnitName {
    int code;
    const char* shortName;
    const char* longName;
};

// The code, not the position, identifies a unit: the numbering jumps after 12, so code 30 sits at
// index 13. The ini file stores these codes, so renumbering would change the meaning of saved
// settings.
constexpr UnitName kDistanceNames[] = {
    {0, "ми", "мили"},           {1, "км", "километры"},
    {2, "дюйм", "дюймы"},        {3, "фут", "футы"},
    {4, "ярд", "ярды"},          {5, "мм", "милиметры"},
    {6, "см", "сантиметры"},     {7, "м", "метры"},
    {8, "s.фут", "survey футы"}, {9, "мор.ми", "морские мили"},
    {10, "twip", "twip"},        {11, "point", "point"},
    {12, "pica", "pica"},        {30, "link", "link"},
    {31, "chain", "chain"},      {32, "rod", "rod"},
};

// Area codes share no value with the distance codes, so a code alone tells which table it belongs
// to. Code 21 is at index 7.
constexpr UnitName kAreaNames[] = {
    {14, "кв.ми", "квадратные мили"},
    {15, "кв.км", "квадратные километры"},
    {16, "кв.дюйм", "квадратные дюймы"},
    {17, "кв.фут", "квадратные футы"},
    {18, "кв.ярд", "квадратные ярды"},
    {19, "кв.мм", "квадратные милиметры"},
    {20, "кв.см", "квадратные сантиметры"},
    {21, "кв.м", "квадратные метры"},
    {22, "кв.s.фут", "квадратные survey футы"},
    {23, "кв.мор.ми", "квадратные морские мили"},
    {24, "кв.twip", "квадратные twip"},
    {25, "кв.point", "квадратные point"},
    {26, "кв.pica", "квадратные pica"},
    {28, "ар", "акры"},
    {29, "га", "гектары"},
    {33, "кв.link", "квадратные link"},
    {34, "кв.chain", "квадратные chain"},
    {35, "кв.rod", "квадратные rod"},
    {36, "perch", "perch"},
    {37, "rood", "rood"},
};

template <std::size_t N> QList<mxUnitRec> buildUnits(const UnitName (&names)[N])
{
    QList<mxUnitRec> rows;
    for (const UnitName& n : names)
        rows.append(mxUnitRec{n.code, QString::fromUtf8(n.shortName), QString::fromUtf8(n.longName),
                              engine::UnitKeyword(n.code)});
    return rows;
}

// Searches by code because the gaps in the numbering rule out indexing. The pointer refers into
// rows and holds only while that list stays unchanged; an unknown code gives null, which the name
// functions turn into an empty string.
const mxUnitRec* findUnit(const QList<mxUnitRec>& rows, int code)
{
    for (const mxUnitRec& r : rows)
        if (r.Code == code)
            return &r;
    return nullptr;
}

} // namespace

QList<mxUnitRec> BuildDistanceUnits()
{
    return buildUnits(kDistanceNames);
}

QList<mxUnitRec> BuildAreaUnits()
{
    return buildUnits(kAreaNames);
}

QString DistanceUnitShortName(int Code)
{
    const mxUnitRec* r = findUnit(DistanceUnits, Code);
    return r ? r->ShortName : QString();
}

QString DistanceUnitLongName(int Code)
{
    const mxUnitRec* r = findUnit(DistanceUnits, Code);
    return r ? r->LongName : QString();
}

QString AreaUnitShortName(int Code)
{
    const mxUnitRec* r = findUnit(AreaUnits, Code);
    return r ? r->ShortName : QString();
}

QString AreaUnitLongName(int Code)
{
    const mxUnitRec* r = findUnit(AreaUnits, Code);
    return r ? r->LongName : QString();
}

// Converts by way of metres: 2.5 from code 1 to code 7 is 2.5 * 1000 / 1 = 2500. A code that is
// not a distance unit returns Value unconverted and without any signal, so a caller that needs to
// know must check the codes itself.
double ConvertDistance(int FromUnit, int ToUnit, double Value)
{
    if (Value == 0 || FromUnit == ToUnit || !engine::IsDistanceUnit(FromUnit) ||
        !engine::IsDistanceUnit(ToUnit))
        return Value;
    return Value * engine::UnitToMeters(FromUnit) / engine::UnitToMeters(ToUnit);
}

// Kind 2 lists the area units, any other value the distance units. Items carry only the long name,
// in list order, so the combo index equals the row index and the code is found again by indexing
// the same list.
void FillUnitCombo(int Kind, QComboBox* Combo, int Code)
{
    if (!Combo)
        return;
    const QList<mxUnitRec>& rows = Kind == 2 ? AreaUnits : DistanceUnits;
    Combo->clear();
    int selected = -1;
    for (const mxUnitRec& r : rows) {
        if (selected < 0 && r.Code == Code)
            selected = Combo->count();
        Combo->addItem(r.LongName);
    }
    // Needed even for -1: Qt normally makes the first item added to an empty combo current, so an
    // unknown Code would otherwise show the first unit as chosen.
    Combo->setCurrentIndex(selected);
}

// Measures in the caller's unit by switching the map's own unit for the duration of the call. The
// distance is computed before the guard's destructor runs, so the result is in Unit, while the map
// gets its former unit back on return and on an exception alike.
double MapDistance(engine::Map& Map, int Unit, double X1, double Y1, double X2, double Y2)
{
    const int saved = Map.MapUnit();
    struct Restore {
        engine::Map& map;
        int unit;
        // Destructors are noexcept by default, so an exception leaving this one would end the
        // program; a failed restore is swallowed instead.
        ~Restore()
        {
            try {
                map.SetMapUnit(unit);
            } catch (...) {
            }
        }
    } restore{Map, saved};
    Map.SetMapUnit(Unit);
    return Map.Distance(X1, Y1, X2, Y2);
}

// ---- Settings table ----

namespace {

enum class Kind { Int, Bool, Real, Style, Text, Proj };

struct Setting {
    QString section;
    QString key;
    Kind kind;
    // Address of a global, cast back according to kind. The compiler cannot check the pairing:
    // Kind::Real on an int variable would write past its end.
    void* value;
    // Entries with false are still written, so an edit made to them in the file has no effect and
    // is replaced at the next save.
    bool read;                                 // read back by LoadMapSettings
    QString missingDefault;                    // value of a missing key (texts with a default of their own)
    std::function<bool(int)> accept = nullptr; // integers: the values that fit
};

bool rangeFits(int v, int lo, int hi)
{
    return v >= lo && v <= hi;
}

// Built once, on first use, and shared by load and save. It stores addresses rather than values,
// so each pass works on the present content of the globals.
const QList<Setting>& settingsTable()
{
    static const QList<Setting> table = [] {
        const QString D = QStringLiteral("DEFAULTS");
        const QString C = QStringLiteral("CADASTRE");
        QList<Setting> t;
        const auto add = [&t](const QString& section, const QString& key, Kind kind, void* value, bool read,
                              const QString& missing = QString(), std::function<bool(int)> accept = nullptr) {
            t.append(Setting{section, key, kind, value, read, missing, std::move(accept)});
        };
        const auto distanceUnit = [](int v) { return engine::IsDistanceUnit(v); };
        const auto areaUnit = [](int v) { return engine::IsAreaUnit(v); };
        add(D, "BOUNDS_XMIN", Kind::Int, &DefaultPlanBounds.XMin, true);
        add(D, "BOUNDS_YMIN", Kind::Int, &DefaultPlanBounds.YMin, true);
        add(D, "BOUNDS_XMAX", Kind::Int, &DefaultPlanBounds.XMax, true);
        add(D, "BOUNDS_YMAX", Kind::Int, &DefaultPlanBounds.YMax, true);
        add(D, "Proj", Kind::Proj, &DefaultProjection, true);
        add(D, "CoordUnit", Kind::Int, &CoordUnit, false);
        // The check turns down a code of the wrong family: 21, the square metre, is not stored in
        // MapUnit, which then keeps its value.
        add(D, "MapUnit", Kind::Int, &MapUnit, true, QString(), distanceUnit);
        add(D, "AreaUnit", Kind::Int, &AreaUnit, true, QString(), areaUnit);
        add(D, "PaperUnit", Kind::Int, &PaperUnit, false);
        add(D, "ObjStyle", Kind::Style, &ObjStyle, true);
        add(D, "SelStyle", Kind::Style, &SelStyle, true);
        add(D, "EditStyle", Kind::Style, &EditStyle, true);
        // Takes 0 to 4, both ends included; a 5 in the file leaves the variable as it was.
        add(D, "PointCoordRoundTo", Kind::Int, &PointCoordRoundTo, true, QString(),
            [](int v) { return rangeFits(v, 0, 4); });
        add(D, "PointCoordRoundToUse", Kind::Bool, &PointCoordRoundToUse, true);
        add(D, "SnapNode", Kind::Bool, &SnapNode, false);
        add(D, "SnapNodeInterval", Kind::Int, &SnapNodeInterval, false);
        add(D, "SnapNodeMoveDublicate", Kind::Bool, &SnapNodeMoveDublicate, true);
        add(D, "SnapNodeDelDublicate", Kind::Bool, &SnapNodeDelDublicate, true);
        add(D, "SnapToNodeRadius", Kind::Int, &SnapToNodeRadius, true, QString(),
            [](int v) { return rangeFits(v, 1, 15); });
        add(D, "ConversionResolution", Kind::Int, &ConversionResolution, false);
        add(D, "ShowBuildMessage", Kind::Bool, &ShowBuildMessage, true);
        add(D, "SaveBuildPoints", Kind::Bool, &SaveBuildPoints, true);
        add(D, "LearnMode", Kind::Bool, &LearnMode, true);
        add(D, "FindDublsRadius", Kind::Real, &FindDublsRadius, true);
        add(D, "DMFLabelsNoBuild", Kind::Bool, &DMFLabelsNoBuild, true);
        add(D, "DMFNoError", Kind::Bool, &DMFNoError, true);
        add(D, "OpenNoZoom", Kind::Bool, &OpenNoZoom, true);
        add(D, "CanBlock", Kind::Bool, &CanBlock, true);

        add(C, "CadastreCorrectUgodieGeometry", Kind::Bool, &CadastreCorrectUgodieGeometry, true);
        add(C, "CadastreWarnOnNoRoundPts", Kind::Bool, &CadastreWarnOnNoRoundPts, true);
        add(C, "CadastreFindDublicates", Kind::Bool, &CadastreFindDublicates, true);
        add(C, "CadastreFindDublicatesRadius", Kind::Real, &CadastreFindDublicatesRadius, true);
        add(C, "CadastreCorrectFontSize", Kind::Bool, &CadastreCorrectFontSize, true);
        add(C, "CadastreHideDBAtStart", Kind::Bool, &CadastreHideDBAtStart, true);
        add(C, "CadastreNoSaveWork", Kind::Bool, &CadastreNoSaveWork, true);
        add(C, "NumericFontStyle", Kind::Style, &NumericFontStyle, true);
        add(C, "NumericLengthToLetter", Kind::Real, &NumericLengthToLetter, true);
        add(C, "AdjoinBorderHeight", Kind::Real, &AdjoinBorderHeight, true);
        add(C, "AdjoinBorderType", Kind::Int, &AdjoinBorderType, true);
        add(C, "AdjoinBorderStyle", Kind::Style, &AdjoinBorderStyle, true);
        add(C, "AdjoinBorderUseDirection", Kind::Bool, &AdjoinBorderUseDirection, true);
        add(C, "AdjoinBorderDirectionLength", Kind::Real, &AdjoinBorderDirectionLength, true);
        add(C, "AdjoinBorderDirectionType", Kind::Int, &AdjoinBorderDirectionType, true);
        add(C, "AdjoinBorderWriteName", Kind::Bool, &AdjoinBorderWriteName, true);
        for (int k = 0; k < OgranichenieKindCount; ++k)
            add(C, QStringLiteral("OgranichenieStyle") + QLatin1String(OgranichenieKindNames[k]), Kind::Style,
                &OgranichenieStyles[k], true);
        for (int k = 0; k < OgranichenieKindCount; ++k)
            add(C, QStringLiteral("OgranichenieBorderHeight") + QLatin1String(OgranichenieKindNames[k]),
                Kind::Real, &OgranichenieBorderHeights[k], true);
        add(C, "ExportOrganizacia", Kind::Text, &ExportOrganizacia, true);
        // The default repeats the start value because a missing text key overwrites the global;
        // without it the precision would become empty.
        add(C, "ExportPrecision", Kind::Text, &ExportPrecision, true, QStringLiteral("00"));
        add(C, "NodeStyle", Kind::Style, &NodeStyle, true);
        add(C, "GetLenStyle", Kind::Style, &GetLenStyle, true);
        add(C, "GetLenDist", Kind::Real, &GetLenDist, true);
        add(C, "GetLenStrAfter", Kind::Text, &GetLenStrAfter, true);
        add(C, "GetLenDigital", Kind::Int, &GetLenDigital, true);
        add(C, "GetLenRelative", Kind::Int, &GetLenRelative, true);
        add(C, "GetSqStyle", Kind::Style, &GetSqStyle, true);
        add(C, "GetSqStrBefore", Kind::Text, &GetSqStrBefore, true, QStringLiteral("P="));
        add(C, "GetSqStrAfter", Kind::Text, &GetSqStrAfter, true, QStringLiteral("га."));
        add(C, "GetSqDigital", Kind::Int, &GetSqDigital, true);
        add(C, "ExtractUgodieStyle", Kind::Style, &ExtractUgodieStyle, true);
        add(QStringLiteral("MODULES"), "GeoBuildChangeCoordSysDel5FileName", Kind::Text,
            &GeoBuildChangeCoordSysDel5FileName, true);
        add(QStringLiteral("VARS"), "AutoRasterizeRastreDir", Kind::Text, &AutoRasterizeRastreDir, true);
        add(QStringLiteral("VARS"), "TifwToTabSrcDir", Kind::Text, &TifwToTabSrcDir, true);
        add(QStringLiteral("VARS"), "TabToGridSrcDir", Kind::Text, &TabToGridSrcDir, true);
        return t;
    }();
    return table;
}

// A missing or unreadable file, or a directory at that path, yields an empty document, so a first
// start runs on the defaults and a first save begins from nothing.
IniDocument readSettingsDocument(const QString& path)
{
    QFile f(path);
    if (!QFileInfo(path).isFile() || !f.open(QIODevice::ReadOnly))
        return IniDocument();
    return IniDocument::fromBytes(f.readAll());
}

// A style as its ini value; false (and LastMessage) when the style cannot be written.
bool styleValue(const engine::Style& s, QString& text)
{
    return StyleToText(s, StylePartAll, text);
}

} // namespace

// Overlays the ini file on the present values, so defaults have to be set before the call. An
// integer or projection that does not parse leaves its variable alone, and no failure is reported
// to the caller.
void LoadMapSettings()
{
    const IniDocument doc = readSettingsDocument(IniFilePath(GlobalVar.Settings.IniFile));
    for (const Setting& s : settingsTable()) {
        if (!s.read)
            continue;
        const QString v = doc.value(s.section, s.key, s.missingDefault);
        switch (s.kind) {
        case Kind::Int: {
            int n = 0;
            if (TryTextToInt(v, n) && (!s.accept || s.accept(n)))
                *static_cast<int*>(s.value) = n;
            break;
        }
        case Kind::Bool:
            TryTextToBool(v, *static_cast<bool*>(s.value));
            break;
        case Kind::Real:
            TryTextToFloat(v, *static_cast<double*>(s.value));
            break;
        case Kind::Style: {
            auto* style = static_cast<engine::Style*>(s.value);
            try {
                TextToStyle(v, style, *style);
            } catch (const std::exception&) {
                // A style text that does not read keeps the style; start-up goes on.
            }
            // The entry is recognised by its address. This runs even after a failed parse and
            // brings CurrentStyle in line with ObjStyle before SetDefaultCadastreSettings copies
            // from it.
            if (style == &ObjStyle)
                CurrentStyle = ObjStyle;
            break;
        }
        // Unlike an integer, a text is assigned without a check: a missing key replaces the
        // present value by missingDefault, which is empty unless the table names one.
        case Kind::Text:
            *static_cast<QString*>(s.value) = v;
            break;
        case Kind::Proj: {
            // Parsed into a local, so a clause that fails halfway cannot leave DefaultProjection
            // half changed. The entry's pointer is not used here: a second entry of this kind
            // would also load into DefaultProjection.
            mxProjection p;
            if (!v.isEmpty() && ProjectionFromClause(v, p))
                DefaultProjection = p;
            break;
        }
        }
    }
}

// Writes every table entry, including those that are not read back. Returns false with LastMessage
// set in three cases: no file name, a failed write, or styles that could not be turned into text.
// In the last case the file has been written all the same, with the other entries up to date.
bool SaveMapSettings()
{
    const QString path = IniFilePath(GlobalVar.Settings.IniFile);
    if (GlobalVar.Settings.IniFile.isEmpty()) {
        LastMessage = QStringLiteral("Не задан файл настроек программы.");
        return false;
    }
    // Starting from the document on disk carries over entries outside the table, and also the
    // earlier text of a style refused below.
    IniDocument doc = readSettingsDocument(path);
    QStringList refused;
    for (const Setting& s : settingsTable()) {
        QString text;
        switch (s.kind) {
        case Kind::Int:
            text = QString::number(*static_cast<const int*>(s.value));
            break;
        case Kind::Bool:
            text = *static_cast<const bool*>(s.value) ? QStringLiteral("-1") : QStringLiteral("0");
            break;
        case Kind::Real:
            text = FloatToStrGeneral(*static_cast<const double*>(s.value));
            break;
        case Kind::Style:
            // A refused style skips setValue, so it costs its own key and not the whole save.
            // LastMessage is collected at once because the next refusal would overwrite it.
            if (!styleValue(*static_cast<const engine::Style*>(s.value), text)) {
                refused.append(s.key + QStringLiteral(": ") + LastMessage);
                continue;
            }
            break;
        case Kind::Text:
            text = *static_cast<const QString*>(s.value);
            break;
        case Kind::Proj:
            ProjectionClause(*static_cast<const mxProjection*>(s.value), text);
            break;
        }
        doc.setValue(s.section, s.key, text);
    }
    const QByteArray bytes = doc.toBytes();
    QSaveFile out(path);
    // QSaveFile writes to a temporary file and replaces the target only in commit, so a failure at
    // any of the three steps leaves the former settings file intact. A short write counts as a
    // failure too.
    if (!out.open(QIODevice::WriteOnly) || out.write(bytes) != bytes.size() || !out.commit()) {
        LastMessage = QStringLiteral("Ошибка записи файла: \"%1\".").arg(QDir::toNativeSeparators(path));
        return false;
    }
    if (!refused.isEmpty()) {
        LastMessage =
            QStringLiteral("Не все стили сохранены в файле настроек:\r") + refused.join(QChar('\r'));
        return false;
    }
    return true;
}

// ---- Start values ----

namespace {

// Starts from a copy of CurrentStyle, so whatever is not set here, such as the font, follows the
// base style in force at the time of the call.
engine::Style restrictionStyle(int linePattern, int regionPattern, qint32 regionColor, qint32 borderColor)
{
    engine::Style s = CurrentStyle;
    s.SetLineWidth(1);
    s.SetLineColor(0);
    s.SetRegionTransparent(true);
    s.SetRegionBorderStyle(2);
    s.SetRegionBorderWidth(1);
    s.SetLineStyle(linePattern);
    s.SetRegionPattern(regionPattern);
    s.SetRegionColor(regionColor);
    s.SetRegionBorderColor(borderColor);
    return s;
}

// A separator this long allows commas and single blanks inside list items, since an item would
// need 256 blanks in a row to be split by mistake.
QString blanks256()
{
    return QString(256, QLatin1Char(' '));
}

} // namespace

// Resets the general settings in memory only; the ini file is not touched. CurrentStyle must
// already be set, because the label defaults take it over, while ObjStyle, SelStyle and EditStyle
// are left to InitMapEngine.
void SetDefaultMapSettings()
{
    CoordUnit = 7;
    MapUnit = 7;
    AreaUnit = 21;
    PaperUnit = 6;
    PointCoordRoundTo = 4;
    PointCoordRoundToUse = true;
    SnapNode = false;
    SnapNodeInterval = 5;
    SnapNodeMoveDublicate = false;
    SnapNodeDelDublicate = false;
    SnapToNodeRadius = 3;
    ConversionResolution = 32;
    ShowBuildMessage = true;
    SaveBuildPoints = false;
    LearnMode = true;
    FindDublsRadius = 0.1;
    DMFLabelsNoBuild = false;
    DMFNoError = false;
    OpenNoZoom = false;
    CanBlock = true;

    DefaultFeatureEditMode = 3;
    SaveGWPCompact = false;
    CoordDigits = 2;
    DefaultPlanBounds = TDefaultPlanBounds();
    // Cleared first so that nothing of an earlier projection survives. Params is then parsed into
    // CoordSys, which keeps the text and its parsed form in agreement.
    ClearProjection(DefaultProjection);
    DefaultProjection.Params = QStringLiteral("0,7");
    ParseProjectionParams(DefaultProjection.Params, DefaultProjection.CoordSys);

    engine::LabelProperties p;
    p.SetStyle(CurrentStyle);
    p.SetVisible(true);
    p.SetLabelZoom(false);
    p.SetLabelZoomMin(0);
    p.SetLabelZoomMax(0);
    p.SetLineType(0);
    p.SetOffset(0);
    p.SetParallel(true);
    p.SetDuplicate(true);
    p.SetOverlap(true);
    p.SetLabelMax(100);
    p.SetDataField(QString());
    p.SetPosition(0);
    p.SetExtraFlag(true);
    p.SetLabelPartialObjects(true);
    p.SetExtraMode(1);
    DefaultLabelProperties = p;
}

// Resets the cadastre settings and RememberedParams. The styles start as copies of CurrentStyle
// and the projections as copies of DefaultProjection, so both need their final values before the
// call. Cadastre values loaded earlier are overwritten, so the ini file has to be read again
// afterwards.
void SetDefaultCadastreSettings()
{
    CadastreCorrectUgodieGeometry = true;
    CadastreWarnOnNoRoundPts = true;
    CadastreFindDublicates = true;
    CadastreFindDublicatesRadius = 0.1;
    CadastreCorrectFontSize = false;
    CadastreHideDBAtStart = false;
    CadastreNoSaveWork = true;

    NumericFontStyle = CurrentStyle;
    NumericFontStyle.SetTextFontName(QStringLiteral("Arial"));
    NumericFontStyle.SetTextFontSize(10);
    NumericLengthToLetter = 2.0;

    AdjoinBorderHeight = 1.0;
    AdjoinBorderType = 0;
    AdjoinBorderStyle = CurrentStyle;
    AdjoinBorderStyle.SetRegionBorderStyle(0);
    AdjoinBorderStyle.SetRegionPattern(2);
    AdjoinBorderStyle.SetLineStyle(1);
    AdjoinBorderStyle.SetLineColor(0);
    AdjoinBorderStyle.SetLineWidthUnit(0);
    AdjoinBorderStyle.SetLineWidth(1);
    AdjoinBorderStyle.SetSymbolCharacter(1);
    AdjoinBorderStyle.SetTextFontName(QStringLiteral("Arial"));
    AdjoinBorderStyle.SetTextFontSize(14);
    AdjoinBorderUseDirection = true;
    AdjoinBorderDirectionLength = 3.0;
    AdjoinBorderDirectionType = 1;
    AdjoinBorderWriteName = false;

    using engine::ColorFromRgb;
    const qint32 red = ColorFromRgb(255, 0, 0);
    const qint32 darkRed = ColorFromRgb(128, 0, 0);
    const qint32 navy = ColorFromRgb(0, 0, 128);
    struct Zone {
        int line, region;
        qint32 fill, border;
        double width;
    };
    const Zone zones[OgranichenieKindCount] = {
        {109, 29, red, red, 2},
        {37, 29, red, red, 10},
        {101, 5, darkRed, navy, 5},
        {110, 5, ColorFromRgb(85, 85, 255), ColorFromRgb(85, 85, 255), 0.6},
        {94, 70, ColorFromRgb(176, 80, 0), ColorFromRgb(176, 80, 0), 5},
        {87, 4, ColorFromRgb(0, 170, 0), ColorFromRgb(0, 170, 0), 5},
        {92, 3, ColorFromRgb(255, 255, 0), ColorFromRgb(255, 255, 0), 2},
        {1, 4, ColorFromRgb(0, 0, 255), ColorFromRgb(0, 0, 255), 50},
        {1, 5, darkRed, navy, 1},
        {1, 5, 0, 0, 1},
    };
    for (int k = 0; k < OgranichenieKindCount; ++k) {
        OgranichenieStyles[k] =
            restrictionStyle(zones[k].line, zones[k].region, zones[k].fill, zones[k].border);
        OgranichenieBorderHeights[k] = zones[k].width;
    }

    ExportOrganizacia.clear();
    ExportPrecision = QStringLiteral("00");
    NodeStyle = CurrentStyle;
    NodeStyle.SetSymbolType(2);
    NodeStyle.SetSymbolCharacter(34);
    NodeStyle.SetSymbolVectorSize(6);
    NodeStyle.SetSymbolVectorColor(ColorFromRgb(255, 255, 255));
    GetLenStyle = CurrentStyle;
    GetLenDist = 1.0;
    GetLenStrAfter.clear();
    GetLenDigital = 2;
    GetLenRelative = 1;
    GetSqStyle = CurrentStyle;
    GetSqStrBefore = QStringLiteral("P=");
    GetSqStrAfter = QStringLiteral("га.");
    GetSqDigital = 4;
    ExtractUgodieStyle = CurrentStyle;
    ExtractUgodieStyle.SetRegionBorderStyle(0);
    ExtractUgodieStyle.SetRegionBorderColor(ColorFromRgb(255, 255, 255));
    ExtractUgodieStyle.SetRegionBorderWidthUnit(0);
    ExtractUgodieStyle.SetRegionBorderWidth(1);
    ExtractUgodieStyle.SetRegionPattern(0);

    GeoBuildChangeCoordSysDel5FileName.clear();
    AutoRasterizeRastreDir.clear();
    TifwToTabSrcDir.clear();
    TabToGridSrcDir.clear();

    // Parameters the operation dialogs remember during the run.
    TRememberedParams r;
    // The local replaces the global as a whole at the end, so values remembered earlier in the run
    // are dropped, including those of members not named here.
    r.TargetLayerName = QStringLiteral("Косметический слой");
    r.AreaLabelUnit = engine::unit::Hectare;
    r.AreaLabelPrefix = QStringLiteral("P=");
    r.AreaLabelSuffix = QStringLiteral("га.");
    r.AreaLabelDigits = 4;
    r.ReportFileName = QStringLiteral("Untitled.txt");
    const auto picket = [](qint32 colour) {
        engine::Style s = CurrentStyle;
        s.SetSymbolType(0);
        s.SetSymbolCharacter(37);
        s.SetSymbolFontName(QStringLiteral("ZAriruvavi"));
        s.SetSymbolFontSize(12);
        s.SetSymbolFontColor(colour);
        return s;
    };
    r.PicketsCsvStyle = picket(0);
    r.PicketsTxtStyle = picket(ColorFromRgb(0, 0, 255));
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
    const QDate today = QDate::currentDate();
    r.MarkerYear = today.toString(QStringLiteral("yyyy"));
    r.MarkerMonth = today.toString(QStringLiteral("MM"));
    r.In4ImportProjection = DefaultProjection;
    r.XmlImportProjection = DefaultProjection;
    // The index projections keep the default coordinate system but get bounds of 10,000,000 in
    // each direction on both axes.
    mxProjection wide = DefaultProjection;
    wide.CoordSys.Bounds.Defined = true;
    wide.CoordSys.Bounds.XMin = -10000000;
    wide.CoordSys.Bounds.YMin = -10000000;
    wide.CoordSys.Bounds.XMax = 10000000;
    wide.CoordSys.Bounds.YMax = 10000000;
    r.IndexMapTable = QStringLiteral("kvartals.tab");
    r.IndexMapProjection = wide;
    r.IndexAnalysisTable = QStringLiteral("kvartals.tab");
    r.IndexAnalysisField = QStringLiteral("cadnum");
    r.IndexAnalysisProjection = wide;
    r.In4ExportCadNumber = QStringLiteral("0000000000000000000");
    r.In4ExportFieldHeaders =
        QStringList{QStringLiteral("DS*Код коатуу*"),       QStringLiteral("SD*Код кад.зоны*"),
                    QStringLiteral("BC*Код кад.квартала*"), QStringLiteral("SC*Код кад.участка*"),
                    QStringLiteral("NM*Собственник*"),      QStringLiteral("AD*Адрес участка*"),
                    QStringLiteral("TX*Целевое испол.*")};
    r.ZoneTablesFileName = QStringLiteral("ограничения.tab");
    r.ZoneTablesProjection = DefaultProjection;
    // Each name yields two entries, the layer and its zone: ЛЕП_до1квт is followed by
    // зона_ЛЕП_до1квт. Ten names make 20 comma-separated entries, in the order of
    // OgranichenieKindNames.
    QStringList zoneLayers;
    for (const char* name : {"ЛЕП_до1квт", "ЛЕП_свыше1квт", "канализация", "телефон", "теплотрасса", "вода",
                             "газ", "водоохранка", "культура", "др_ограничения"}) {
        zoneLayers << QString::fromUtf8(name) << QStringLiteral("зона_") + QString::fromUtf8(name);
    }
    r.ZoneLayerList = zoneLayers.join(QLatin1Char(','));
    r.CoordGridTableFile = GlobalVar.Settings.AppDir + QStringLiteral("/сетка.tab");
    r.SheetGridTableFile = r.CoordGridTableFile;
    r.LegendCaption = QStringLiteral("УМОВНІ ПОЗНАЧЕННЯ");
    r.LegendBlockWidth = 10;
    r.LegendBlockHeight = 5;
    r.LegendFont = QFont(QStringLiteral("Times New Roman"));
    r.LegendFont.setPointSize(10);
    r.TopoFillSeparator = blanks256();
    // Written with commas and then given the real separator: 7 fields with 9 characters in total
    // and 6 runs of 256 blanks make 1545 characters. TopoFillSeparator must be set before this
    // line.
    r.FillPreset = QStringLiteral("-,0,500,1,1,0,-").replace(QLatin1Char(','), r.TopoFillSeparator);
    r.OverlapAreaUnit = QStringLiteral("га");
    r.ListSeparator1 = blanks256();
    r.ListSeparator2 = blanks256();
    RememberedParams = r;
    CoordDigits = 2; // the rounding of constructed points
}

// Refills PaletteColours from palette.dat in the program folder. The list is cleared first, so
// without a readable file it ends up empty, and no message is shown.
void LoadPalette()
{
    PaletteColours.clear();
    const QString dir = GlobalVar.Settings.AppDir;
    QString path = QDir(dir).filePath(QStringLiteral("palette.dat"));
    if (!QFileInfo(path).isFile()) {
        // Windows users share the folder: the name is matched without regard to case.
        const QStringList found = QDir(dir).entryList({QStringLiteral("palette.dat")}, QDir::Files);
        if (found.isEmpty())
            return;
        path = QDir(dir).filePath(found.first());
    }
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return;
    const QString text = Cp1251Decode(f.readAll());
    for (QString line : text.split(QRegularExpression(QStringLiteral("\r\n|\r|\n")))) {
        if (line.isEmpty() || line.startsWith(QLatin1Char('#')))
            continue;
        // The value is all that follows the first blank: "red 255" gives 255, while "dark red 128"
        // gives "red 128", which is no integer and is dropped.
        const qsizetype blank = line.indexOf(QLatin1Char(' '));
        const QString value = blank < 0 ? QString() : line.mid(blank + 1).trimmed();
        if (IsIntegerText(value))
            PaletteColours.append(value);
    }
}

// ---- Start and end ----

void InitMapEngine()
{
    // Allows a repeated call: the earlier map is destroyed before WorkMap is overwritten.
    DoneMapEngine();
    try {
        WorkMap = new engine::Map(QCoreApplication::instance());
    } catch (const std::exception&) {
        SilentMode = false;
        ShowError(QStringLiteral("Инициализация MapX"),
                  QStringLiteral("MapX не установлен.\rДальнейшее выполнение программы невозможно."));
        std::exit(1);
    }
    // Neither the redraw switch nor the start size is essential, so a refusal of either is ignored
    // and the map is still used.
    try {
        WorkMap->SetAutoRedraw(false);
    } catch (const std::exception&) {
    }
    try {
        WorkMap->SetSize(300, 300);
    } catch (const std::exception&) {
    }

    CurrentMapTool = 1007;
    // Must come before SetDefaultMapSettings, which takes over CurrentStyle, and before the ini
    // file is read over ObjStyle, SelStyle and EditStyle.
    CurrentStyle = WorkMap->DefaultStyle();
    ObjStyle = CurrentStyle;
    SelStyle = CurrentStyle;
    EditStyle = CurrentStyle;

    SetDefaultMapSettings();

    DistanceUnits = BuildDistanceUnits();
    AreaUnits = BuildAreaUnits();
    LoadProjectionCatalogue();

    // Both loads are needed. The first brings in the default projection and ObjStyle, and with it
    // CurrentStyle; the cadastre defaults are then derived from them; the second puts the saved
    // cadastre values back over those defaults. Without the first the defaults would rest on the
    // engine's style, without the second the saved cadastre settings would be lost.
    LoadMapSettings();
    SetDefaultCadastreSettings();
    LoadMapSettings();

    LoadPalette();
    // Every colour dialog of the run offers the custom colours saved last.
    LoadUserColors();

    // Each step on its own: one value the engine refuses must not stop the start.
    const auto attempt = [](const std::function<void()>& step) {
        try {
            step();
        } catch (const std::exception&) {
        }
    };
    // The engine receives the globals only here, after the defaults and both loads, so these calls
    // carry the final values.
    attempt([] { WorkMap->SetDefaultStyle(CurrentStyle); });
    attempt([] { WorkMap->SetMapUnit(MapUnit); });
    attempt([] { WorkMap->SetAreaUnit(AreaUnit); });
    attempt([] { WorkMap->SetPaperUnit(PaperUnit); });
    attempt([] { WorkMap->SetDefaultConversionResolution(ConversionResolution); });
    attempt([] {
        WorkMap->SetNumericCoordSys(engine::CoordSys::NonEarth(
            engine::unit::Meter, engine::Rectangle(-10000000, -10000000, 10000000, 10000000)));
    });
}

// InitMapEngine calls this too, so it has to work when no map exists; deleting a null pointer does
// nothing.
void DoneMapEngine()
{
    FreeFormDlgMapProj();
    try {
        delete WorkMap.data();
    } catch (...) {
    }
    WorkMap = nullptr;
}
