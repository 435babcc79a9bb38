/*
 * Holds the map engine's program-wide state and runs its start and end. A setting is one table row
 * that ties an ini section and key to a variable and its start value; loading, saving and
 * resetting walk the same table in Place order. Rows enter it through AddSettingRows, the ones
 * defined here during static initialisation. InitMapEngine then creates the map, takes its default
 * style, applies start values and reads the ini file over them. The state is plain globals without
 * locking, so callers on several threads must coordinate themselves.
 */
#include "core/settings/MapGlobal.h"
#include "core/remote/RemoteConnections.h"
#include "core/settings/SettingRows.h"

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

#include <algorithm>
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
int CoordPrecision = 2;
engine::LabelProperties DefaultLabelProperties;
QStringList PaletteColours;
QList<mxUnitRec> DistanceUnits;
QList<mxUnitRec> AreaUnits;

// The variables without an initialiser are zero until CoreRowsAdded, further down, applies their
// rows' start values during static initialisation.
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
bool OpenNoZoom;
bool CanBlock;

bool CadastreCorrectFontSize;
bool AdjoinBorderUseDirection;
// Tools from 40 on map one to one onto zone kinds: tool 43 is kind 3. Any other tool gives -1,
// which must not be used to index the zone arrays.
int ZoneKindOfTool(int Tool)
{
    return Tool >= 40 && Tool < 40 + OgranichenieKindCount ? Tool - 40 : -1;
}
// The setting rows hold pointers to the single elements of these arrays, so the elements must keep
// their addresses for the whole run.
engine::Style OgranichenieStyles[OgranichenieKindCount];
double OgranichenieBorderHeights[OgranichenieKindCount];

TRememberedParams RememberedParams;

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

// The pointer leads into the given list and holds only while that list is unchanged; it is null
// when no row has the code.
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
    // InitMapEngine fills the list; as long as it is empty, any code gives an empty name.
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

// The unit is part of the map's state, so it is switched for one measurement and put back by
// Restore's destructor. The guard is built before the switch, so the old unit returns on a normal
// exit and also when SetMapUnit or Distance throws.
double MapDistance(engine::Map& Map, int Unit, double X1, double Y1, double X2, double Y2)
{
    const int saved = Map.MapUnit();
    struct Restore {
        engine::Map& map;
        int unit;
        ~Restore()
        {
            // An exception leaving a destructor would end the program, so a failed restore is
            // swallowed.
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

SettingRowsBuilder::SettingRowsBuilder(const QString& Section, int Base) : section_(Section), base_(Base)
{
}

// Sets the position of the next Add, and later ones count on from it: At(26) followed by two Adds
// gives base_ + 26 and base_ + 27.
SettingRowsBuilder& SettingRowsBuilder::At(int Position)
{
    next_ = Position;
    return *this;
}

// Value is untyped, so the variable's real type and the alternative held in Start must both agree
// with Kind; the readers and writers of the table cast by Kind alone. The variable must live as
// long as the table, which keeps its address.
SettingRowsBuilder& SettingRowsBuilder::Add(const QString& Key, SettingKind Kind, void* Value, bool Read,
                                            SettingStart Start, std::function<bool(int)> Accept)
{
    Rows.append(
        SettingRow{section_, Key, Kind, Value, Read, std::move(Start), base_ + next_++, std::move(Accept)});
    return *this;
}

namespace {

using Kind = SettingKind;
using Setting = SettingRow;
using StyleStart = SettingStyleStart;
using ProjStart = SettingProjStart;

// Must stand above CoreRowsAdded: globals of one source file are initialised from top to bottom,
// and coreRows reads this text.
const QString SectionDefaults = QStringLiteral("DEFAULTS");

// Built on the first call, so a static initialiser in another source file can add rows before this
// file's globals are ready.
QList<SettingRow>& rows()
{
    static QList<SettingRow> list;
    return list;
}

QList<void (*)()>& rememberedStarts()
{
    static QList<void (*)()> list;
    return list;
}

// std::get throws when Start holds another type than Kind names. Style and projection rows hold a
// function that is called here, so their result depends on the moment the row is applied.
void applyStartValue(const Setting& S)
{
    switch (S.Kind) {
    case Kind::Int:
        *static_cast<int*>(S.Value) = std::get<int>(S.Start);
        break;
    case Kind::Bool:
        *static_cast<bool*>(S.Value) = std::get<bool>(S.Start);
        break;
    case Kind::Real:
        *static_cast<double*>(S.Value) = std::get<double>(S.Start);
        break;
    case Kind::Text:
        *static_cast<QString*>(S.Value) = std::get<QString>(S.Start);
        break;
    case Kind::Style:
        *static_cast<engine::Style*>(S.Value) = std::get<StyleStart>(S.Start)();
        break;
    case Kind::Proj:
        *static_cast<mxProjection*>(S.Value) = std::get<ProjStart>(S.Start)();
        break;
    }
}

} // namespace

// Inserts the rows in Place order, so the order in which source files are initialised does not
// decide the order of the table. The constant true result lets a namespace-scope variable trigger
// the call.
bool AddSettingRows(const QList<SettingRow>& Rows)
{
    QList<SettingRow>& list = rows();
    for (const SettingRow& row : Rows) {
        // A row is recognised by the address of its variable, not by section and key, so adding
        // the same rows again changes nothing and does not reset their values.
        const bool known = std::any_of(list.cbegin(), list.cend(),
                                       [&](const SettingRow& r) { return r.Value == row.Value; });
        if (known)
            continue;
        // Numbers and texts hold their start values from the beginning, before the engine starts;
        // styles and projections wait for InitMapEngine, which has the user's default style.
        if (row.Kind != Kind::Style && row.Kind != Kind::Proj)
            applyStartValue(row);
        // Equal places keep their order of arrival: a new 5 put into 3, 5, 9 lands just before the
        // 9.
        const auto at = std::upper_bound(list.begin(), list.end(), row.Place,
                                         [](int place, const SettingRow& r) { return place < r.Place; });
        list.insert(at, row);
    }
    return true;
}

const QList<SettingRow>& SettingRows()
{
    return rows();
}

// The result points at the live variable, so writing through it changes the setting at once. The
// check of Kind keeps the cast valid; null means that no Bool row has this section and key.
bool* FindBoolSetting(const QString& Section, const QString& Key)
{
    for (const SettingRow& r : rows())
        if (r.Kind == Kind::Bool && r.Section == Section && r.Key == Key)
            return static_cast<bool*>(r.Value);
    return nullptr;
}

// Null and repeated routines are ignored. SetDefaultCadastreSettings calls the others in the order
// they were added, after it has reset RememberedParams.
bool AddRememberedStart(void (*Routine)())
{
    if (Routine && !rememberedStarts().contains(Routine))
        rememberedStarts().append(Routine);
    return true;
}

namespace {

bool rangeFits(int v, int lo, int hi)
{
    return v >= lo && v <= hi;
}

// Being a function, it reads CurrentStyle when a row is applied; a copy taken while the table is
// built would miss the engine's default style.
engine::Style currentStyle()
{
    return CurrentStyle;
}

// A restriction zone: a thin black line of its own pattern, a transparent fill of its own pattern and
// colours, and the zone's width in metres.
struct ZoneStart {
    int line, region;
    qint32 fill, border;
    double width;
};

// Kind is not checked and must lie in 0..OgranichenieKindCount - 1. coreRows uses the same index
// for OgranichenieKindNames, so the two orders must agree.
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
    // The parts not set below follow CurrentStyle as it stands at the call.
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

// The map engine's keys and the ones several folders read.
QList<SettingRow> coreRows()
{
    constexpr bool Read = true;
    constexpr bool WriteOnly = false;
    const auto distanceUnit = [](int v) { return engine::IsDistanceUnit(v); };
    const auto areaUnit = [](int v) { return engine::IsAreaUnit(v); };
    // A fresh object supplies the start bounds, so they do not depend on what DefaultPlanBounds
    // holds at this moment.
    const TDefaultPlanBounds bounds;
    // Each Add takes the next position, so a row put in the middle moves the ones below it, up to
    // the next At. FindDublsRadius stands 23 places after BOUNDS_XMIN, just before the reserved
    // 24.
    SettingRowsBuilder d(SectionDefaults, PlaceDefaults);
    d.Add("BOUNDS_XMIN", Kind::Int, &DefaultPlanBounds.XMin, Read, bounds.XMin);
    d.Add("BOUNDS_YMIN", Kind::Int, &DefaultPlanBounds.YMin, Read, bounds.YMin);
    d.Add("BOUNDS_XMAX", Kind::Int, &DefaultPlanBounds.XMax, Read, bounds.XMax);
    d.Add("BOUNDS_YMAX", Kind::Int, &DefaultPlanBounds.YMax, Read, bounds.YMax);
    d.Add("Proj", Kind::Proj, &DefaultProjection, Read, ProjStart(DefaultProjectionStart));
    // A WriteOnly row is saved but skipped by LoadMapSettings, so the value in the file has no
    // effect on the next start.
    d.Add("CoordUnit", Kind::Int, &CoordUnit, WriteOnly, 7);
    // The last argument filters values read from the file: a code the engine does not know is
    // dropped and the variable keeps what it held.
    d.Add("MapUnit", Kind::Int, &MapUnit, Read, 7, distanceUnit);
    d.Add("AreaUnit", Kind::Int, &AreaUnit, Read, 21, areaUnit);
    d.Add("PaperUnit", Kind::Int, &PaperUnit, WriteOnly, 6);
    d.Add("ObjStyle", Kind::Style, &ObjStyle, Read, StyleStart(currentStyle));
    d.Add("SelStyle", Kind::Style, &SelStyle, Read, StyleStart(currentStyle));
    d.Add("EditStyle", Kind::Style, &EditStyle, Read, StyleStart(currentStyle));
    d.Add("PointCoordRoundTo", Kind::Int, &PointCoordRoundTo, Read, 4,
          [](int v) { return rangeFits(v, 0, 4); });
    d.Add("PointCoordRoundToUse", Kind::Bool, &PointCoordRoundToUse, Read, true);
    d.Add("SnapNode", Kind::Bool, &SnapNode, WriteOnly, false);
    d.Add("SnapNodeInterval", Kind::Int, &SnapNodeInterval, WriteOnly, 5);
    d.Add("SnapNodeMoveDublicate", Kind::Bool, &SnapNodeMoveDublicate, Read, false);
    d.Add("SnapNodeDelDublicate", Kind::Bool, &SnapNodeDelDublicate, Read, false);
    d.Add("SnapToNodeRadius", Kind::Int, &SnapToNodeRadius, Read, 3,
          [](int v) { return rangeFits(v, 1, 15); });
    d.Add("ConversionResolution", Kind::Int, &ConversionResolution, WriteOnly, 32);
    d.Add("ShowBuildMessage", Kind::Bool, &ShowBuildMessage, Read, true);
    d.Add("SaveBuildPoints", Kind::Bool, &SaveBuildPoints, Read, false);
    d.Add("LearnMode", Kind::Bool, &LearnMode, Read, true);
    d.Add("FindDublsRadius", Kind::Real, &FindDublsRadius, Read, 0.1);
    // Positions 24 and 25 are the DMF import's switches (exchange/ExchangeSettings.cpp).
    d.At(26).Add("OpenNoZoom", Kind::Bool, &OpenNoZoom, Read, false);
    d.Add("CanBlock", Kind::Bool, &CanBlock, Read, true);

    // The catalogue's keys that the map windows and the core's routines read; the others are the
    // catalogue's own (cadastre/CadastreSettings.cpp), the places between are theirs.
    SettingRowsBuilder c(QStringLiteral("CADASTRE"), PlaceCadastre);
    c.At(4).Add("CadastreCorrectFontSize", Kind::Bool, &CadastreCorrectFontSize, Read, false);
    c.At(12).Add("AdjoinBorderUseDirection", Kind::Bool, &AdjoinBorderUseDirection, Read, true);
    // Two blocks of OgranichenieKindCount places follow: the style of kind k takes 16 + k, its
    // border height 16 + OgranichenieKindCount + k.
    c.At(16);
    // The style lambda captures k by value because it runs after the loop has ended. The widths
    // are plain numbers and are taken at once.
    for (int k = 0; k < OgranichenieKindCount; ++k)
        c.Add(QStringLiteral("OgranichenieStyle") + QLatin1String(OgranichenieKindNames[k]), Kind::Style,
              &OgranichenieStyles[k], Read, StyleStart([k] { return restrictionStyle(zoneStart(k)); }));
    for (int k = 0; k < OgranichenieKindCount; ++k)
        c.Add(QStringLiteral("OgranichenieBorderHeight") + QLatin1String(OgranichenieKindNames[k]),
              Kind::Real, &OgranichenieBorderHeights[k], Read, zoneStart(k).width);
    return d.Rows + c.Rows;
}

// Exists for the effect of its initialiser, which fills the table before InitMapEngine can run. It
// must stay below the variables whose addresses and start values the rows use.
[[maybe_unused]] const bool CoreRowsAdded = AddSettingRows(coreRows());

// Which rows a start-value pass sets.
enum class StartGroup { Map, Cadastre };

// Each row belongs to exactly one group: DEFAULTS to Map, and any other section, not just
// CADASTRE, to Cadastre.
bool inGroup(const Setting& S, StartGroup Group)
{
    return (S.Section == SectionDefaults) == (Group == StartGroup::Map);
}

void applyStartValues(StartGroup Group)
{
    for (const Setting& s : SettingRows())
        if (inGroup(s, Group))
            applyStartValue(s);
}

// A missing or unreadable file gives an empty document instead of an error, so a first start runs
// on the start values.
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

// Lays the file's values over what the variables hold, so start values have to be applied
// beforehand. A value that does not parse is passed over without a message.
void LoadMapSettings()
{
    const IniDocument doc = readSettingsDocument(IniFilePath(GlobalVar.Settings.IniFile));
    for (const Setting& s : SettingRows()) {
        if (!s.Read)
            continue;
        // A missing text key reads as the text's start value; other kinds keep what they hold.
        const QString missing = s.Kind == Kind::Text ? std::get<QString>(s.Start) : QString();
        const QString v = doc.value(s.Section, s.Key, missing);
        switch (s.Kind) {
        case Kind::Int: {
            int n = 0;
            // The number is parsed into a local first, so one that Accept refuses does not reach
            // the variable.
            if (TryTextToInt(v, n) && (!s.Accept || s.Accept(n)))
                *static_cast<int*>(s.Value) = n;
            break;
        }
        case Kind::Bool:
            TryTextToBool(v, *static_cast<bool*>(s.Value));
            break;
        case Kind::Real:
            TryTextToFloat(v, *static_cast<double*>(s.Value));
            break;
        case Kind::Style: {
            auto* style = static_cast<engine::Style*>(s.Value);
            try {
                TextToStyle(v, style, *style);
            } catch (const std::exception&) {
                // A style text that does not read keeps the style; start-up goes on.
            }
            // CurrentStyle follows ObjStyle, also when the key is missing or unreadable. The zone
            // styles that SetDefaultCadastreSettings builds later start from the user's style
            // through this assignment.
            if (style == &ObjStyle)
                CurrentStyle = ObjStyle;
            break;
        }
        case Kind::Text:
            *static_cast<QString*>(s.Value) = v;
            break;
        case Kind::Proj: {
            // Parsing into a local keeps DefaultProjection whole when the clause cannot be read.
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

// Writes the variables over the document already on disk, so keys without a row are carried along.
// A false result does not always mean an unwritten file: when only some styles were refused, the
// rest has been saved and LastMessage names the refused ones.
bool SaveMapSettings()
{
    const QString path = IniFilePath(GlobalVar.Settings.IniFile);
    if (GlobalVar.Settings.IniFile.isEmpty()) {
        LastMessage = QStringLiteral("Не задан файл настроек программы.");
        return false;
    }
    IniDocument doc = readSettingsDocument(path);
    QStringList refused;
    for (const Setting& s : SettingRows()) {
        QString text;
        switch (s.Kind) {
        case Kind::Int:
            text = QString::number(*static_cast<const int*>(s.Value));
            break;
        case Kind::Bool:
            // True is stored as -1, so TryTextToBool has to go on accepting that text.
            text = *static_cast<const bool*>(s.Value) ? QStringLiteral("-1") : QStringLiteral("0");
            break;
        case Kind::Real:
            text = FloatToStrGeneral(*static_cast<const double*>(s.Value));
            break;
        case Kind::Style:
            if (!styleValue(*static_cast<const engine::Style*>(s.Value), text)) {
                refused.append(s.Key + QStringLiteral(": ") + LastMessage);
                // Continues the row loop, not the switch, so setValue is skipped and the document
                // keeps the key's earlier text.
                continue;
            }
            break;
        case Kind::Text:
            text = *static_cast<const QString*>(s.Value);
            break;
        case Kind::Proj:
            ProjectionClause(*static_cast<const mxProjection*>(s.Value), text);
            break;
        }
        doc.setValue(s.Section, s.Key, text);
    }
    const QByteArray bytes = doc.toBytes();
    QSaveFile out(path);
    // QSaveFile writes to a temporary file and replaces the real one in commit, so a failure in
    // any of the three steps leaves the old settings in place. The order of the conditions
    // matters: commit runs only after a complete write.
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
    // The two picket styles differ only in colour. Both copy CurrentStyle, so the user's style
    // must be loaded before this runs.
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
    r.AreaLabelTextStyle = CurrentStyle;
    r.DistanceLabelTextStyle = CurrentStyle;
    r.VertexNumberTextStyle = CurrentStyle;
    r.ListSeparator1 = blanks256();
    r.ListSeparator2 = blanks256();
    return r;
}

} // namespace

// Resets the DEFAULTS rows and then the values that have no row. CurrentStyle must be set
// beforehand, because the three style rows and the label style copy it.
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

// Builds the zone styles and remembered text styles from CurrentStyle, so it belongs after a load
// that has set it. It also overwrites anything already read for sections other than DEFAULTS,
// which then needs reading again.
void SetDefaultCadastreSettings()
{
    applyStartValues(StartGroup::Cadastre);
    RememberedParams = rememberedParamsStart();
    for (void (*start)() : std::as_const(rememberedStarts()))
        start();
    CoordDigits = 2; // the rounding of constructed points
}

// Rebuilds the list from scratch; when the file cannot be opened the list stays empty and no
// message appears.
void LoadPalette()
{
    PaletteColours.clear();
    QFile f(engine::FindFileNoCase(GlobalVar.Settings.AppDir, QStringLiteral("palette.dat")));
    if (!f.open(QIODevice::ReadOnly))
        return;
    const QString text = engine::Cp1251Decode(f.readAll());
    // The pair \r\n comes first in the pattern, so a Windows line end counts as one break.
    for (QString line : text.split(QRegularExpression(QStringLiteral("\r\n|\r|\n")))) {
        if (line.isEmpty() || line.startsWith(QLatin1Char('#')))
            continue;
        const qsizetype blank = line.indexOf(QLatin1Char(' '));
        // The value is what follows the first blank: "Red 255" gives "255", and a line without a
        // blank gives empty text.
        const QString value = blank < 0 ? QString() : line.mid(blank + 1).trimmed();
        if (IsIntegerText(value))
            PaletteColours.append(value);
    }
}

// ---- Start and end ----

void InitMapEngine()
{
    // Makes a repeated start replace the former map instead of leaving it behind.
    DoneMapEngine();
    try {
        WorkMap = new engine::Map(QCoreApplication::instance());
    } catch (const std::exception&) {
        SilentMode = false;
        ShowError(QStringLiteral("Инициализация MapX"),
                  QStringLiteral("MapX не установлен.\rДальнейшее выполнение программы невозможно."));
        // The steps below dereference WorkMap, so the program cannot go on without a map.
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
    // Has to precede SetDefaultMapSettings, whose style rows copy CurrentStyle.
    CurrentStyle = WorkMap->DefaultStyle();

    SetDefaultMapSettings();

    DistanceUnits = BuildDistanceUnits();
    AreaUnits = BuildAreaUnits();
    LoadProjectionCatalogue();

    // The file is read twice for the sake of the styles. The first pass brings the user's ObjStyle
    // into CurrentStyle, the zone styles are then built on it, and the second pass puts the file's
    // own zone styles and other catalogue values back over those start values. With a single load
    // before the reset they would be lost; with a single load after it, the zones would start from
    // the engine's style.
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
    // The engine receives the values only now, after both loads, so it gets the user's choices
    // where the file has them.
    attempt([] { WorkMap->SetDefaultStyle(CurrentStyle); });
    attempt([] { WorkMap->SetMapUnit(MapUnit); });
    attempt([] { WorkMap->SetAreaUnit(AreaUnit); });
    attempt([] { WorkMap->SetPaperUnit(PaperUnit); });
    attempt([] { WorkMap->SetDefaultConversionResolution(ConversionResolution); });
    // Numeric coordinates use a flat system in metres that reaches 10,000,000 m, or 10,000 km,
    // from the origin along each axis.
    attempt([] {
        WorkMap->SetNumericCoordSys(engine::CoordSys::NonEarth(
            engine::unit::Meter, engine::Rectangle(-10000000, -10000000, 10000000, 10000000)));
    });
}

// May be called before any start or twice in a row, since deleting a null pointer does nothing. An
// exception from the map's destruction is swallowed so that shutdown, or the restart in
// InitMapEngine, can go on.
void DoneMapEngine()
{
    try {
        delete WorkMap.data();
    } catch (...) {
    }
    WorkMap = nullptr;
}
