#include "core/settings/MapGlobal.h"
#include "core/remote/RemoteConnections.h"

#include "core/base/GlobalVar.h"
#include "core/base/IniDocument.h"
#include "core/base/IniFiles.h"
#include "core/base/Messages.h"
#include "core/base/Strings.h"
#include "core/settings/StyleText.h"
#include "engine/MapEngineError.h"
#include "engine/coords/Units.h"
#include "engine/support/Cp1251.h"
#include "engine/support/FileNoCase.h"

#include <QCoreApplication>
#include <QDate>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QSaveFile>

#include <cstdlib>
#include <functional>
#include <variant>

// ---- State ----

// The settings of the table below take their start values from it (settingsTable).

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
QList<mxUnitRec> DistanceUnits;
QList<mxUnitRec> AreaUnits;

int CoordUnit;
int MapUnit;
int AreaUnit;
int PaperUnit;
int PointCoordRoundTo;
bool PointCoordRoundToUse;
bool SnapNode;
int SnapNodeInterval;
bool SnapNodeMoveDublicate;
bool SnapNodeDelDublicate;
int SnapToNodeRadius;
int ConversionResolution;
bool ShowBuildMessage;
bool SaveBuildPoints;
bool LearnMode;
double FindDublsRadius;
bool DMFLabelsNoBuild;
bool DMFNoError;
bool OpenNoZoom;
bool CanBlock;

bool CadastreCorrectUgodieGeometry;
bool CadastreWarnOnNoRoundPts;
bool CadastreFindDublicates;
double CadastreFindDublicatesRadius;
bool CadastreCorrectFontSize;
bool CadastreHideDBAtStart;
bool CadastreNoSaveWork;
engine::Style NumericFontStyle;
double NumericLengthToLetter;
double AdjoinBorderHeight;
int AdjoinBorderType;
engine::Style AdjoinBorderStyle;
bool AdjoinBorderUseDirection;
double AdjoinBorderDirectionLength;
int AdjoinBorderDirectionType;
bool AdjoinBorderWriteName;
const char* const OgranichenieKindNames[OgranichenieKindCount] = {"LEP",  "LEP2", "KAN",     "TEL", "TEPLO",
                                                                  "VODA", "GAZ",  "VODOOHR", "KUL", "OTHER"};
const QString ZoneLayerNames[OgranichenieKindCount] = {
    QStringLiteral("ЛЕП_до1квт"),    QStringLiteral("ЛЕП_свыше1квт"), QStringLiteral("канализация"),
    QStringLiteral("телефон"),       QStringLiteral("теплотрасса"),   QStringLiteral("вода"),
    QStringLiteral("газ"),           QStringLiteral("водоохранка"),   QStringLiteral("культура"),
    QStringLiteral("др_ограничения")};
const QString ZoneKindCaptions[OgranichenieKindCount] = {QStringLiteral("ЛЭП (менее 1квт)"),
                                                         QStringLiteral("ЛЭП (свыше 1квт)"),
                                                         QStringLiteral("Канализация"),
                                                         QStringLiteral("Телефон"),
                                                         QStringLiteral("Теплотрасса"),
                                                         QStringLiteral("Водопровод"),
                                                         QStringLiteral("Газопровод"),
                                                         QStringLiteral("Водоохранная зона"),
                                                         QStringLiteral("Зона культурно-историч."),
                                                         QStringLiteral("Др.ограничения")};
int ZoneKindOfTool(int Tool)
{
    return Tool >= 40 && Tool < 40 + OgranichenieKindCount ? Tool - 40 : -1;
}
const QString WebMapLayerNames[WebMapLayerCount] = {QStringLiteral("google"), QStringLiteral("публичная")};
engine::Style OgranichenieStyles[OgranichenieKindCount];
double OgranichenieBorderHeights[OgranichenieKindCount];
QString ExportOrganizacia;
QString ExportPrecision;
engine::Style NodeStyle;
engine::Style GetLenStyle;
double GetLenDist;
QString GetLenStrAfter;
int GetLenDigital;
int GetLenRelative;
engine::Style GetSqStyle;
QString GetSqStrBefore;
QString GetSqStrAfter;
int GetSqDigital;
engine::Style ExtractUgodieStyle;
QString GeoBuildChangeCoordSysDel5FileName;
QString AutoRasterizeRastreDir;
QString TifwToTabSrcDir;
QString TabToGridSrcDir;

QString PicketsCsvSourceFile;
QString PicketsCsvTableFile;
mxProjection PicketsCsvProjection;
QString PicketsTxtSourceFile;
QString PicketsTxtTableFile;
mxProjection PicketsTxtProjection;
QString XmlImportTable;
bool XmlImportZone = false;
bool XmlImportPlots = true;
bool XmlImportLandUses = false;
bool XmlImportAdjoiners = false;
bool XmlImportRestrictions = false;
std::optional<QStringList> AdjoinerNames;

TRememberedParams RememberedParams;
TPolygonCheckSettings PolygonCheckSettings;

// ---- Units ----

namespace {

QList<mxUnitRec> buildUnits(std::span<const engine::UnitInfo> units)
{
    QList<mxUnitRec> rows;
    for (const engine::UnitInfo& u : units)
        rows.append(mxUnitRec{u.Code, QString::fromUtf8(u.ShortName), QString::fromUtf8(u.LongName),
                              QString::fromUtf8(u.Keyword)});
    return rows;
}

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
    return buildUnits(engine::DistanceUnitTable());
}

QList<mxUnitRec> BuildAreaUnits()
{
    return buildUnits(engine::AreaUnitTable());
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

double MapDistance(engine::Map& Map, int Unit, double X1, double Y1, double X2, double Y2)
{
    const int saved = Map.MapUnit();
    struct Restore {
        engine::Map& map;
        int unit;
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

// Start values that depend on the run: styles are made from the user's default style, the
// projection from the catalogue's parser.
using StyleStart = std::function<engine::Style()>;
using ProjStart = std::function<mxProjection()>;
using StartValue = std::variant<int, bool, double, QString, StyleStart, ProjStart>;

// One key of the settings file: where it lives, the variable it sets, its start value and the
// values it accepts. Start values are also what a missing text key reads as.
struct Setting {
    QString section;
    QString key;
    Kind kind;
    void* value;
    bool read; // read back by LoadMapSettings; the others are only written
    StartValue start;
    std::function<bool(int)> accept = nullptr; // integers: the values that fit
};

const QString SectionDefaults = QStringLiteral("DEFAULTS");

bool rangeFits(int v, int lo, int hi)
{
    return v >= lo && v <= hi;
}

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

// A restriction zone: a thin black line of its own pattern, a transparent fill of its own pattern and
// colours, and the zone's width in metres.
struct ZoneStart {
    int line, region;
    qint32 fill, border;
    double width;
};

const ZoneStart& zoneStart(int Kind)
{
    using engine::ColorFromRgb;
    static const qint32 red = ColorFromRgb(255, 0, 0);
    static const qint32 darkRed = ColorFromRgb(128, 0, 0);
    static const qint32 navy = ColorFromRgb(0, 0, 128);
    static const ZoneStart zones[OgranichenieKindCount] = {
        {109, 29, red, red, 2},                                              // LEP
        {37, 29, red, red, 10},                                              // LEP2
        {101, 5, darkRed, navy, 5},                                          // KAN
        {110, 5, ColorFromRgb(85, 85, 255), ColorFromRgb(85, 85, 255), 0.6}, // TEL
        {94, 70, ColorFromRgb(176, 80, 0), ColorFromRgb(176, 80, 0), 5},     // TEPLO
        {87, 4, ColorFromRgb(0, 170, 0), ColorFromRgb(0, 170, 0), 5},        // VODA
        {92, 3, ColorFromRgb(255, 255, 0), ColorFromRgb(255, 255, 0), 2},    // GAZ
        {1, 4, ColorFromRgb(0, 0, 255), ColorFromRgb(0, 0, 255), 50},        // VODOOHR
        {1, 5, darkRed, navy, 1},                                            // KUL
        {1, 5, 0, 0, 1},                                                     // OTHER
    };
    return zones[Kind];
}

engine::Style restrictionStyle(const ZoneStart& Zone)
{
    engine::Style s = CurrentStyle;
    s.SetLineWidth(1);
    s.SetLineColor(0);
    s.SetRegionTransparent(true);
    s.SetRegionBorderStyle(2);
    s.SetRegionBorderWidth(1);
    s.SetLineStyle(Zone.line);
    s.SetRegionPattern(Zone.region);
    s.SetRegionColor(Zone.fill);
    s.SetRegionBorderColor(Zone.border);
    return s;
}

const QList<Setting>& settingsTable()
{
    static const QList<Setting> table = [] {
        const QString D = SectionDefaults;
        const QString C = QStringLiteral("CADASTRE");
        const QString M = QStringLiteral("MODULES");
        const QString V = QStringLiteral("VARS");
        constexpr bool Read = true;
        constexpr bool WriteOnly = false;
        QList<Setting> t;
        const auto add = [&t](const QString& section, const QString& key, Kind kind, void* value, bool read,
                              StartValue start, std::function<bool(int)> accept = nullptr) {
            t.append(Setting{section, key, kind, value, read, std::move(start), std::move(accept)});
        };
        const auto distanceUnit = [](int v) { return engine::IsDistanceUnit(v); };
        const auto areaUnit = [](int v) { return engine::IsAreaUnit(v); };
        const TDefaultPlanBounds bounds;
        add(D, "BOUNDS_XMIN", Kind::Int, &DefaultPlanBounds.XMin, Read, bounds.XMin);
        add(D, "BOUNDS_YMIN", Kind::Int, &DefaultPlanBounds.YMin, Read, bounds.YMin);
        add(D, "BOUNDS_XMAX", Kind::Int, &DefaultPlanBounds.XMax, Read, bounds.XMax);
        add(D, "BOUNDS_YMAX", Kind::Int, &DefaultPlanBounds.YMax, Read, bounds.YMax);
        add(D, "Proj", Kind::Proj, &DefaultProjection, Read, ProjStart(DefaultProjectionStart));
        add(D, "CoordUnit", Kind::Int, &CoordUnit, WriteOnly, 7);
        add(D, "MapUnit", Kind::Int, &MapUnit, Read, 7, distanceUnit);
        add(D, "AreaUnit", Kind::Int, &AreaUnit, Read, 21, areaUnit);
        add(D, "PaperUnit", Kind::Int, &PaperUnit, WriteOnly, 6);
        add(D, "ObjStyle", Kind::Style, &ObjStyle, Read, StyleStart(currentStyle));
        add(D, "SelStyle", Kind::Style, &SelStyle, Read, StyleStart(currentStyle));
        add(D, "EditStyle", Kind::Style, &EditStyle, Read, StyleStart(currentStyle));
        add(D, "PointCoordRoundTo", Kind::Int, &PointCoordRoundTo, Read, 4,
            [](int v) { return rangeFits(v, 0, 4); });
        add(D, "PointCoordRoundToUse", Kind::Bool, &PointCoordRoundToUse, Read, true);
        add(D, "SnapNode", Kind::Bool, &SnapNode, WriteOnly, false);
        add(D, "SnapNodeInterval", Kind::Int, &SnapNodeInterval, WriteOnly, 5);
        add(D, "SnapNodeMoveDublicate", Kind::Bool, &SnapNodeMoveDublicate, Read, false);
        add(D, "SnapNodeDelDublicate", Kind::Bool, &SnapNodeDelDublicate, Read, false);
        add(D, "SnapToNodeRadius", Kind::Int, &SnapToNodeRadius, Read, 3,
            [](int v) { return rangeFits(v, 1, 15); });
        add(D, "ConversionResolution", Kind::Int, &ConversionResolution, WriteOnly, 32);
        add(D, "ShowBuildMessage", Kind::Bool, &ShowBuildMessage, Read, true);
        add(D, "SaveBuildPoints", Kind::Bool, &SaveBuildPoints, Read, false);
        add(D, "LearnMode", Kind::Bool, &LearnMode, Read, true);
        add(D, "FindDublsRadius", Kind::Real, &FindDublsRadius, Read, 0.1);
        add(D, "DMFLabelsNoBuild", Kind::Bool, &DMFLabelsNoBuild, Read, false);
        add(D, "DMFNoError", Kind::Bool, &DMFNoError, Read, false);
        add(D, "OpenNoZoom", Kind::Bool, &OpenNoZoom, Read, false);
        add(D, "CanBlock", Kind::Bool, &CanBlock, Read, true);

        add(C, "CadastreCorrectUgodieGeometry", Kind::Bool, &CadastreCorrectUgodieGeometry, Read, true);
        add(C, "CadastreWarnOnNoRoundPts", Kind::Bool, &CadastreWarnOnNoRoundPts, Read, true);
        add(C, "CadastreFindDublicates", Kind::Bool, &CadastreFindDublicates, Read, true);
        add(C, "CadastreFindDublicatesRadius", Kind::Real, &CadastreFindDublicatesRadius, Read, 0.1);
        add(C, "CadastreCorrectFontSize", Kind::Bool, &CadastreCorrectFontSize, Read, false);
        add(C, "CadastreHideDBAtStart", Kind::Bool, &CadastreHideDBAtStart, Read, false);
        add(C, "CadastreNoSaveWork", Kind::Bool, &CadastreNoSaveWork, Read, true);
        add(C, "NumericFontStyle", Kind::Style, &NumericFontStyle, Read, StyleStart(numericFontStyle));
        add(C, "NumericLengthToLetter", Kind::Real, &NumericLengthToLetter, Read, 2.0);
        add(C, "AdjoinBorderHeight", Kind::Real, &AdjoinBorderHeight, Read, 1.0);
        add(C, "AdjoinBorderType", Kind::Int, &AdjoinBorderType, Read, 0);
        add(C, "AdjoinBorderStyle", Kind::Style, &AdjoinBorderStyle, Read, StyleStart(adjoinBorderStyle));
        add(C, "AdjoinBorderUseDirection", Kind::Bool, &AdjoinBorderUseDirection, Read, true);
        add(C, "AdjoinBorderDirectionLength", Kind::Real, &AdjoinBorderDirectionLength, Read, 3.0);
        add(C, "AdjoinBorderDirectionType", Kind::Int, &AdjoinBorderDirectionType, Read, 1);
        add(C, "AdjoinBorderWriteName", Kind::Bool, &AdjoinBorderWriteName, Read, false);
        for (int k = 0; k < OgranichenieKindCount; ++k)
            add(C, QStringLiteral("OgranichenieStyle") + QLatin1String(OgranichenieKindNames[k]), Kind::Style,
                &OgranichenieStyles[k], Read, StyleStart([k] { return restrictionStyle(zoneStart(k)); }));
        for (int k = 0; k < OgranichenieKindCount; ++k)
            add(C, QStringLiteral("OgranichenieBorderHeight") + QLatin1String(OgranichenieKindNames[k]),
                Kind::Real, &OgranichenieBorderHeights[k], Read, zoneStart(k).width);
        add(C, "ExportOrganizacia", Kind::Text, &ExportOrganizacia, Read, QString());
        add(C, "ExportPrecision", Kind::Text, &ExportPrecision, Read, QStringLiteral("00"));
        add(C, "NodeStyle", Kind::Style, &NodeStyle, Read, StyleStart(nodeStyle));
        add(C, "GetLenStyle", Kind::Style, &GetLenStyle, Read, StyleStart(currentStyle));
        add(C, "GetLenDist", Kind::Real, &GetLenDist, Read, 1.0);
        add(C, "GetLenStrAfter", Kind::Text, &GetLenStrAfter, Read, QString());
        add(C, "GetLenDigital", Kind::Int, &GetLenDigital, Read, 2);
        add(C, "GetLenRelative", Kind::Int, &GetLenRelative, Read, 1);
        add(C, "GetSqStyle", Kind::Style, &GetSqStyle, Read, StyleStart(currentStyle));
        add(C, "GetSqStrBefore", Kind::Text, &GetSqStrBefore, Read, QStringLiteral("P="));
        add(C, "GetSqStrAfter", Kind::Text, &GetSqStrAfter, Read, QStringLiteral("га."));
        add(C, "GetSqDigital", Kind::Int, &GetSqDigital, Read, 4);
        add(C, "ExtractUgodieStyle", Kind::Style, &ExtractUgodieStyle, Read, StyleStart(extractUgodieStyle));
        add(M, "GeoBuildChangeCoordSysDel5FileName", Kind::Text, &GeoBuildChangeCoordSysDel5FileName, Read,
            QString());
        add(V, "AutoRasterizeRastreDir", Kind::Text, &AutoRasterizeRastreDir, Read, QString());
        add(V, "TifwToTabSrcDir", Kind::Text, &TifwToTabSrcDir, Read, QString());
        add(V, "TabToGridSrcDir", Kind::Text, &TabToGridSrcDir, Read, QString());
        return t;
    }();
    return table;
}

// Which rows a start-value pass sets.
enum class StartGroup { Map, Cadastre };

bool inGroup(const Setting& S, StartGroup Group)
{
    return (S.section == SectionDefaults) == (Group == StartGroup::Map);
}

void applyStartValue(const Setting& S)
{
    switch (S.kind) {
    case Kind::Int:
        *static_cast<int*>(S.value) = std::get<int>(S.start);
        break;
    case Kind::Bool:
        *static_cast<bool*>(S.value) = std::get<bool>(S.start);
        break;
    case Kind::Real:
        *static_cast<double*>(S.value) = std::get<double>(S.start);
        break;
    case Kind::Text:
        *static_cast<QString*>(S.value) = std::get<QString>(S.start);
        break;
    case Kind::Style:
        *static_cast<engine::Style*>(S.value) = std::get<StyleStart>(S.start)();
        break;
    case Kind::Proj:
        *static_cast<mxProjection*>(S.value) = std::get<ProjStart>(S.start)();
        break;
    }
}

void applyStartValues(StartGroup Group)
{
    for (const Setting& s : settingsTable())
        if (inGroup(s, Group))
            applyStartValue(s);
}

// Numbers and texts hold their start values from the beginning, before the engine starts; styles
// and the projection wait for InitMapEngine, which has the user's default style.
[[maybe_unused]] const bool PlainStartValuesSet = [] {
    for (const Setting& s : settingsTable())
        if (s.kind != Kind::Style && s.kind != Kind::Proj)
            applyStartValue(s);
    return true;
}();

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

void LoadMapSettings()
{
    const IniDocument doc = readSettingsDocument(IniFilePath(GlobalVar.Settings.IniFile));
    for (const Setting& s : settingsTable()) {
        if (!s.read)
            continue;
        // A missing text key reads as the text's start value; other kinds keep what they hold.
        const QString missing = s.kind == Kind::Text ? std::get<QString>(s.start) : QString();
        const QString v = doc.value(s.section, s.key, missing);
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
            if (style == &ObjStyle)
                CurrentStyle = ObjStyle;
            break;
        }
        case Kind::Text:
            *static_cast<QString*>(s.value) = v;
            break;
        case Kind::Proj: {
            mxProjection p;
            if (!v.isEmpty() && ProjectionFromClause(v, p))
                DefaultProjection = p;
            break;
        }
        }
    }
    // Only read: an installation sets the server layers' data source, the program never writes it.
    LoadRemotePostgisSettings();
}

bool SaveMapSettings()
{
    const QString path = IniFilePath(GlobalVar.Settings.IniFile);
    if (GlobalVar.Settings.IniFile.isEmpty()) {
        LastMessage = QStringLiteral("Не задан файл настроек программы.");
        return false;
    }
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

QString blanks256()
{
    return QString(256, QLatin1Char(' '));
}

// The parameters the operation dialogs remember during the run, as a run starts.
TRememberedParams rememberedParamsStart()
{
    TRememberedParams r;
    r.TargetLayerName = QStringLiteral("Косметический слой");
    r.AreaLabelUnit = engine::unit::Hectare;
    r.AreaLabelPrefix = QStringLiteral("P=");
    r.AreaLabelSuffix = QStringLiteral("га.");
    r.AreaLabelDigits = 4;
    r.ReportFileName = QStringLiteral("Untitled.txt");
    r.AreaLabelVertexDigits = -1;
    r.AreaLabelStyle = CurrentStyle;
    r.NodeNumberStyle = CurrentStyle;
    r.NodeNumberDistance = 1.0;
    r.CoordReportVariant = 0;
    r.CoordReportAngleMode = 0;
    r.CoordReportAngleSide = 0;
    r.CoordReportDirSide = 0;
    r.TraversalMode = 0;
    r.BorderWidth = 1.0;
    r.BorderSide = 0;
    r.BorderStyle = CurrentStyle;
    r.BorderStyle.SetRegionPattern(0);
    r.BorderStyle.SetRegionBorderColor(255);
    r.BorderStyle.SetRegionBorderStyle(1);
    r.BorderStyle.SetRegionBorderWidth(1);
    r.BorderStyle.SetRegionBorderWidthUnit(0);
    r.BorderTable = QStringLiteral("Косметический слой");
    r.BufferRadius = 1.0;
    r.BufferUnit = MapUnit;
    r.BufferSegments = ConversionResolution;
    r.BufferMode = 0;
    r.PointsAtDistanceTable = QStringLiteral("Косметический слой");
    r.PlanningTable = QStringLiteral("Косметический слой");
    r.PointsAtDistanceStyle = CurrentStyle;
    r.PointsAtDistanceStep = 1.0;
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
    r.PicketsTxtStyle = picket(engine::ColorFromRgb(0, 0, 255));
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
    r.MarkerKvartal.clear();
    r.In4ImportProjection = DefaultProjection;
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
    QStringList zoneLayers;
    for (const QString& name : ZoneLayerNames)
        zoneLayers << name << QStringLiteral("зона_") + name;
    r.ZoneLayerList = zoneLayers.join(QLatin1Char(','));
    r.RandomColoursKeepStyle = false;
    r.RandomColoursVaryFill = true;
    r.RandomColoursVaryLine = true;
    r.CoordGridTableFile = GlobalVar.Settings.AppDir + QStringLiteral("/сетка.tab");
    r.SheetGridTableFile = r.CoordGridTableFile;
    r.CoordGridStyle = CurrentStyle;
    r.CoordGridStyle.SetLineColor(0);
    r.CoordGridStyle.SetLineStyle(2);
    r.CoordGridStyle.SetLineWidth(1);
    r.SheetGridStyle = r.CoordGridStyle;
    r.SheetGridStyle.SetLineColor(16711680);
    r.CoordGridProjection = DefaultProjection;
    r.SheetGridProjection = DefaultProjection;
    r.LegendCaption = QStringLiteral("УМОВНІ ПОЗНАЧЕННЯ");
    r.LegendBlockWidth = 10;
    r.LegendBlockHeight = 5;
    r.LegendFont = QFont(QStringLiteral("Times New Roman"));
    r.LegendFont.setPointSize(10);
    r.AreaLabelTextStyle = CurrentStyle;
    r.DistanceLabelTextStyle = CurrentStyle;
    r.VertexNumberTextStyle = CurrentStyle;
    r.TopoFillSeparator = blanks256();
    r.FillPreset = QStringLiteral("-,0,500,1,1,0,-").replace(QLatin1Char(','), r.TopoFillSeparator);
    r.OverlapAreaUnit = QStringLiteral("га");
    r.PointsStyle = CurrentStyle;
    r.TextsStyle = CurrentStyle;
    r.ListSeparator1 = blanks256();
    r.ListSeparator2 = blanks256();
    r.ExtendToObjectTable = QStringLiteral("Косметический слой");
    r.ExtendToObjectStyle = CurrentStyle;
    r.CrossingTable = QStringLiteral("Косметический слой");
    r.CrossingStyle = CurrentStyle;
    r.CrossingStyle.SetSymbolType(2);
    r.CrossingStyle.SetSymbolCharacter(34);
    r.CrossingStyle.SetSymbolVectorColor(engine::ColorFromRgb(255, 255, 255));
    r.CrossingStyle.SetSymbolVectorSize(6);
    r.LengthLabelSettings.Table = QStringLiteral("Косметический слой");
    r.LengthLabelSettings.Unit = engine::unit::Meter;
    r.NodePointSettings.Table = QStringLiteral("Косметический слой");
    r.NodePointSettings.Style = CurrentStyle;
    r.NodePointSettings.Style.SetSymbolType(2);
    r.NodePointSettings.Style.SetSymbolCharacter(34);
    r.NodePointSettings.Style.SetSymbolVectorSize(6);
    r.NodePointSettings.Style.SetSymbolVectorColor(engine::ColorFromRgb(255, 255, 255));
    return r;
}

} // namespace

void SetDefaultMapSettings()
{
    applyStartValues(StartGroup::Map);
    DefaultFeatureEditMode = 3;
    SaveGWPCompact = false;
    CoordDigits = 2;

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

namespace {

TPolygonCheckSettings polygonCheckStart()
{
    TPolygonCheckSettings p;
    p.SelfStyle = CurrentStyle;
    p.SelfStyle.SetSymbolType(2);
    p.SelfStyle.SetSymbolCharacter(35);
    p.SelfStyle.SetSymbolVectorSize(10);
    p.SelfStyle.SetSymbolVectorColor(255);
    const auto solid = [](qint32 Colour) {
        engine::Style style = CurrentStyle;
        style.SetRegionColor(Colour);
        style.SetRegionPattern(2);
        return style;
    };
    p.OverlapStyle = solid(65535);
    p.VoidStyle = solid(16711680);
    p.Table = QStringLiteral("Косметический слой");
    return p;
}

} // namespace

void SetDefaultCadastreSettings()
{
    applyStartValues(StartGroup::Cadastre);
    RememberedParams = rememberedParamsStart();
    PolygonCheckSettings = polygonCheckStart();
    CoordDigits = 2; // the rounding of constructed points
}

void LoadPalette()
{
    PaletteColours.clear();
    QFile f(engine::FindFileNoCase(GlobalVar.Settings.AppDir, QStringLiteral("palette.dat")));
    if (!f.open(QIODevice::ReadOnly))
        return;
    const QString text = engine::Cp1251Decode(f.readAll());
    for (QString line : text.split(QRegularExpression(QStringLiteral("\r\n|\r|\n")))) {
        if (line.isEmpty() || line.startsWith(QLatin1Char('#')))
            continue;
        const qsizetype blank = line.indexOf(QLatin1Char(' '));
        const QString value = blank < 0 ? QString() : line.mid(blank + 1).trimmed();
        if (IsIntegerText(value))
            PaletteColours.append(value);
    }
}

// ---- Start and end ----

void InitMapEngine()
{
    DoneMapEngine();
    try {
        WorkMap = new engine::Map(QCoreApplication::instance());
    } catch (const std::exception&) {
        SilentMode = false;
        ShowError(QStringLiteral("Инициализация MapX"),
                  QStringLiteral("MapX не установлен.\rДальнейшее выполнение программы невозможно."));
        std::exit(1);
    }
    try {
        WorkMap->SetAutoRedraw(false);
    } catch (const std::exception&) {
    }
    try {
        WorkMap->SetSize(300, 300);
    } catch (const std::exception&) {
    }

    CurrentMapTool = 1007;
    CurrentStyle = WorkMap->DefaultStyle();

    SetDefaultMapSettings();

    DistanceUnits = BuildDistanceUnits();
    AreaUnits = BuildAreaUnits();
    LoadProjectionCatalogue();

    LoadMapSettings();
    SetDefaultCadastreSettings();
    LoadMapSettings();

    LoadPalette();

    // Each step on its own: one value the engine refuses must not stop the start.
    const auto attempt = [](const std::function<void()>& step) {
        try {
            step();
        } catch (const std::exception&) {
        }
    };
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

void DoneMapEngine()
{
    try {
        delete WorkMap.data();
    } catch (...) {
    }
    WorkMap = nullptr;
}
