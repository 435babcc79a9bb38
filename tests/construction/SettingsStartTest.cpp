/*
 * Checks what the program's settings hold after a start, how the settings file changes them, and
 * what is written back. A test prepares the file or leaves odd values in the shared globals, calls
 * InitMapEngine, and then reads the globals, the work map or the file saved by SaveMapSettings.
 * The whole-file tests are driven by one table of keys, which gives the start text and another
 * storable text. Because the globals outlive a test, several tests dirty them first to prove that
 * a start resets them. The file must be in place before InitMapEngine runs, since the start reads
 * it.
 */
#include "core/settings/MapGlobal.h"

#include "cadastre/CadastreSettings.h"
#include "construction/ConstructionSettings.h"
#include "core/base/GlobalVar.h"
#include "core/base/IniDocument.h"
#include "core/base/Messages.h"
#include "core/gui/UnitCombos.h"
#include "core/gui/UserColors.h"
#include "core/settings/StyleText.h"
#include "documents/DocumentSettings.h"
#include "engine/MapEngineError.h"
#include "engine/support/Cp1251.h"
#include "platform/RecordingMessageService.h"

#include "common/SettingsFileScope.h"
#include "common/TestSupport.h"

#include <QColorDialog>
#include <QComboBox>
#include <QFile>
#include <QHash>

#include <gtest/gtest.h>

using engine::ColorFromRgb;
using engine::Style;
using platform::MessageKind;
using platform::RecordingMessageService;

// Lets GoogleTest print a QString as readable text in failure messages. It stands in the global
// namespace, where QString is declared, because GoogleTest finds PrintTo by argument-dependent
// lookup; inside the unnamed namespace below it would not be found.
static void PrintTo(const QString& s, std::ostream* os)
{
    *os << s.toStdString();
}

namespace {

// The fixture does not start the engine itself, because a test first has to write the settings
// file it wants read. It only ends the engine, and does so in TearDown, while the scratch folder
// and the message recorder still exist; members are destroyed after that.
class MapGlobalTest : public ::testing::Test {
protected:
    void TearDown() override { DoneMapEngine(); }

    testsupport::SettingsFileScope settings_;
    // Refers to the folder inside settings_, so settings_ must stay declared before it: members
    // are initialised in the order of their declaration.
    testsupport::ScratchDir& dir_ = settings_.Dir;
    // Collects the messages shown during a start, so that a test can ask for the errors by kind
    // and count them.
    RecordingMessageService messages_;
};

// A style with nothing set. It is the reference for every check that a style was left at the
// engine's own default.
const Style kEngineDefault;

// The settings file as the first start leaves it, key by key in the program's order: the start text a
// user finds there (nullptr for a style, whose fields startStyleFields lists), another value a user
// could have stored (for a style: otherStyleText), and whether the next start takes that value back
// ("CoordUnit" and four more are only written).
struct SettingsKey {
    const char* Section;
    const char* Key;
    const char* Start;
    const char* Other;
    bool Read;
};

// The order of the rows matters: within a section it is compared with the order of the keys in the
// written file. Other has to differ from Start, or a key that is not read could not be told from
// one that is, and it has to be a text the reader accepts; 15 for SnapToNodeRadius is the upper
// end of its range 1-15. Boolean settings stand as -1 and 0. The texts are UTF-8 and need fromUtf8
// wherever they may hold Cyrillic. A new key needs a row here and, if it is a style, an entry in
// startStyleFields.
const SettingsKey kSettingsKeys[] = {
    {"DEFAULTS", "BOUNDS_XMIN", "-10000000", "-500", true},
    {"DEFAULTS", "BOUNDS_YMIN", "-10000000", "-600", true},
    {"DEFAULTS", "BOUNDS_XMAX", "10000000", "700", true},
    {"DEFAULTS", "BOUNDS_YMAX", "10000000", "800", true},
    {"DEFAULTS", "Proj", "NonEarth Units \"m\"", "Earth Projection 1, 104", true},
    {"DEFAULTS", "CoordUnit", "7", "1", false},
    {"DEFAULTS", "MapUnit", "7", "1", true},
    {"DEFAULTS", "AreaUnit", "21", "29", true},
    {"DEFAULTS", "PaperUnit", "6", "2", false},
    {"DEFAULTS", "ObjStyle", nullptr, nullptr, true},
    {"DEFAULTS", "SelStyle", nullptr, nullptr, true},
    {"DEFAULTS", "EditStyle", nullptr, nullptr, true},
    {"DEFAULTS", "PointCoordRoundTo", "4", "2", true},
    {"DEFAULTS", "PointCoordRoundToUse", "-1", "0", true},
    {"DEFAULTS", "SnapNode", "0", "-1", false},
    {"DEFAULTS", "SnapNodeInterval", "5", "9", false},
    {"DEFAULTS", "SnapNodeMoveDublicate", "0", "-1", true},
    {"DEFAULTS", "SnapNodeDelDublicate", "0", "-1", true},
    {"DEFAULTS", "SnapToNodeRadius", "3", "15", true},
    {"DEFAULTS", "ConversionResolution", "32", "64", false},
    {"DEFAULTS", "ShowBuildMessage", "-1", "0", true},
    {"DEFAULTS", "SaveBuildPoints", "0", "-1", true},
    {"DEFAULTS", "LearnMode", "-1", "0", true},
    {"DEFAULTS", "FindDublsRadius", "0.1", "0.25", true},
    {"DEFAULTS", "DMFLabelsNoBuild", "0", "-1", true},
    {"DEFAULTS", "DMFNoError", "0", "-1", true},
    {"DEFAULTS", "OpenNoZoom", "0", "-1", true},
    {"DEFAULTS", "CanBlock", "-1", "0", true},
    {"CADASTRE", "CadastreCorrectUgodieGeometry", "-1", "0", true},
    {"CADASTRE", "CadastreWarnOnNoRoundPts", "-1", "0", true},
    {"CADASTRE", "CadastreFindDublicates", "-1", "0", true},
    {"CADASTRE", "CadastreFindDublicatesRadius", "0.1", "0.5", true},
    {"CADASTRE", "CadastreCorrectFontSize", "0", "-1", true},
    {"CADASTRE", "CadastreHideDBAtStart", "0", "-1", true},
    {"CADASTRE", "CadastreNoSaveWork", "-1", "0", true},
    {"CADASTRE", "NumericFontStyle", nullptr, nullptr, true},
    {"CADASTRE", "NumericLengthToLetter", "2", "3.5", true},
    {"CADASTRE", "AdjoinBorderHeight", "1", "1.5", true},
    {"CADASTRE", "AdjoinBorderType", "0", "2", true},
    {"CADASTRE", "AdjoinBorderStyle", nullptr, nullptr, true},
    {"CADASTRE", "AdjoinBorderUseDirection", "-1", "0", true},
    {"CADASTRE", "AdjoinBorderDirectionLength", "3", "4.5", true},
    {"CADASTRE", "AdjoinBorderDirectionType", "1", "2", true},
    {"CADASTRE", "AdjoinBorderWriteName", "0", "-1", true},
    {"CADASTRE", "OgranichenieStyleLEP", nullptr, nullptr, true},
    {"CADASTRE", "OgranichenieStyleLEP2", nullptr, nullptr, true},
    {"CADASTRE", "OgranichenieStyleKAN", nullptr, nullptr, true},
    {"CADASTRE", "OgranichenieStyleTEL", nullptr, nullptr, true},
    {"CADASTRE", "OgranichenieStyleTEPLO", nullptr, nullptr, true},
    {"CADASTRE", "OgranichenieStyleVODA", nullptr, nullptr, true},
    {"CADASTRE", "OgranichenieStyleGAZ", nullptr, nullptr, true},
    {"CADASTRE", "OgranichenieStyleVODOOHR", nullptr, nullptr, true},
    {"CADASTRE", "OgranichenieStyleKUL", nullptr, nullptr, true},
    {"CADASTRE", "OgranichenieStyleOTHER", nullptr, nullptr, true},
    {"CADASTRE", "OgranichenieBorderHeightLEP", "2", "2.5", true},
    {"CADASTRE", "OgranichenieBorderHeightLEP2", "10", "12", true},
    {"CADASTRE", "OgranichenieBorderHeightKAN", "5", "7.5", true},
    {"CADASTRE", "OgranichenieBorderHeightTEL", "0.6", "0.75", true},
    {"CADASTRE", "OgranichenieBorderHeightTEPLO", "5", "6", true},
    {"CADASTRE", "OgranichenieBorderHeightVODA", "5", "4", true},
    {"CADASTRE", "OgranichenieBorderHeightGAZ", "2", "3", true},
    {"CADASTRE", "OgranichenieBorderHeightVODOOHR", "50", "100", true},
    {"CADASTRE", "OgranichenieBorderHeightKUL", "1", "20", true},
    {"CADASTRE", "OgranichenieBorderHeightOTHER", "1", "0.5", true},
    {"CADASTRE", "ExportOrganizacia", "", "ООО \"Кадастр\"", true},
    {"CADASTRE", "ExportPrecision", "00", "000", true},
    {"CADASTRE", "NodeStyle", nullptr, nullptr, true},
    {"CADASTRE", "GetLenStyle", nullptr, nullptr, true},
    {"CADASTRE", "GetLenDist", "1", "2.5", true},
    {"CADASTRE", "GetLenStrAfter", "", "м", true},
    {"CADASTRE", "GetLenDigital", "2", "3", true},
    {"CADASTRE", "GetLenRelative", "1", "2", true},
    {"CADASTRE", "GetSqStyle", nullptr, nullptr, true},
    {"CADASTRE", "GetSqStrBefore", "P=", "S=", true},
    {"CADASTRE", "GetSqStrAfter", "га.", "кв.м", true},
    {"CADASTRE", "GetSqDigital", "4", "2", true},
    {"CADASTRE", "ExtractUgodieStyle", nullptr, nullptr, true},
    {"MODULES", "GeoBuildChangeCoordSysDel5FileName", "", "/data/перерасчёт.txt", true},
    {"VARS", "AutoRasterizeRastreDir", "", "/data/планшеты", true},
    {"VARS", "TifwToTabSrcDir", "", "/data/tifw", true},
    {"VARS", "TabToGridSrcDir", "", "/data/grid", true},
};

// The sections that the tests walk when they compare key order or build a full file. A row of
// kSettingsKeys whose section is missing here would be left out of both.
const char* const kSections[] = {"DEFAULTS", "CADASTRE", "MODULES", "VARS"};

// A colour as a style text writes it: red in the low byte, in decimal.
QString colourText(int r, int g, int b)
{
    // For example (176, 80, 0) gives 176 + 80 * 256 = 20656, and pure blue gives 255 * 65536 =
    // 16711680.
    return QString::number(r + g * 256 + b * 65536);
}

// The fields of a style text (numbered from 1 as the text lists them) that a start value sets; every
// other field is the one of the user's default style ObjStyle. 1 symbol type, 2 character, 18 vector
// size, 19 vector colour, 20 line pattern, 21 line colour, 22 line width, 23 its unit, 24 region
// pattern, 25 region colour, 27 transparent, 28 border pattern, 29 border colour, 30 border width,
// 31 its unit, 32 text font, 33 text size.
using StyleFields = QList<QPair<int, QString>>;

// Gives, for each style key, only the fields in which its start text differs from ObjStyle or is
// set explicitly. An empty list means that the style is expected to equal ObjStyle in full. The
// caller asserts that every style key has an entry, so a forgotten one fails by name and does not
// pass as a plain copy.
QHash<QString, StyleFields> startStyleFields()
{
    QHash<QString, StyleFields> styles = {
        {"ObjStyle", {}},
        {"SelStyle", {}},
        {"EditStyle", {}},
        {"GetLenStyle", {}},
        {"GetSqStyle", {}},
        {"NumericFontStyle", {{32, "Arial"}, {33, "10"}}},
        {"AdjoinBorderStyle",
         {{28, "0"},
          {24, "2"},
          {20, "1"},
          {21, "0"},
          {22, "1"},
          {23, "0"},
          {2, "1"},
          {32, "Arial"},
          {33, "14"}}},
        {"ExtractUgodieStyle", {{28, "0"}, {29, colourText(255, 255, 255)}, {30, "1"}, {31, "0"}, {24, "0"}}},
        {"NodeStyle", {{1, "2"}, {2, "34"}, {18, "6"}, {19, colourText(255, 255, 255)}}},
    };
    // Restriction zones: line pattern, region pattern, region colour, border colour.
    const struct {
        // The end of the settings key: "LEP" stands for OgranichenieStyleLEP.
        const char* Kind;
        int Line, Pattern;
        QString Region, Border;
    } zones[] = {
        {"LEP", 109, 29, colourText(255, 0, 0), colourText(255, 0, 0)},
        {"LEP2", 37, 29, colourText(255, 0, 0), colourText(255, 0, 0)},
        {"KAN", 101, 5, colourText(128, 0, 0), colourText(0, 0, 128)},
        {"TEL", 110, 5, colourText(85, 85, 255), colourText(85, 85, 255)},
        {"TEPLO", 94, 70, colourText(176, 80, 0), colourText(176, 80, 0)},
        {"VODA", 87, 4, colourText(0, 170, 0), colourText(0, 170, 0)},
        {"GAZ", 92, 3, colourText(255, 255, 0), colourText(255, 255, 0)},
        {"VODOOHR", 1, 4, colourText(0, 0, 255), colourText(0, 0, 255)},
        {"KUL", 1, 5, colourText(128, 0, 0), colourText(0, 0, 128)},
        {"OTHER", 1, 5, colourText(0, 0, 0), colourText(0, 0, 0)},
    };
    // Adds the ten zone styles. Six fields are the same for all of them and four come from the
    // row: LEP gets 109 in field 20, 29 in field 24 and 255 in fields 25 and 29. The order of the
    // pairs does not matter, because the caller places each one by its number.
    for (const auto& z : zones)
        styles.insert(QStringLiteral("OgranichenieStyle") + z.Kind, {{22, "1"},
                                                                     {21, "0"},
                                                                     {27, "1"},
                                                                     {28, "2"},
                                                                     {30, "1"},
                                                                     {20, QString::number(z.Line)},
                                                                     {24, QString::number(z.Pattern)},
                                                                     {25, z.Region},
                                                                     {29, z.Border}});
    return styles;
}

// A style a user could have stored for any style key, as a whole style text.
QString otherStyleText()
{
    // Five members are set to values of their own, so the text differs from the start text of
    // every style key and a style that was really read can be recognised.
    Style other;
    other.SetLineColor(ColorFromRgb(1, 2, 3));
    other.SetLineStyle(7);
    other.SetRegionPattern(8);
    other.SetTextFontName(QStringLiteral("Courier New"));
    other.SetSymbolCharacter(40);
    QString text;
    // EXPECT and not ASSERT: GoogleTest's fatal assertions return without a value and so work only
    // in functions that return void.
    EXPECT_TRUE(StyleToText(other, -1, text));
    return text;
}

// The text to store for a key. A null Start marks a style row, whose Other is null as well, so
// Start has to be tested before Other is converted.
QString otherValue(const SettingsKey& k)
{
    return k.Start ? QString::fromUtf8(k.Other) : otherStyleText();
}

} // namespace

// Starts from an empty file, saves at once and compares the result with the key table. It then
// checks settings that have no key in the file, and the work map made from the start values.
TEST_F(MapGlobalTest, AnEmptySettingsFileGivesEveryStartValue)
{
    settings_.WriteIni(QString());
    InitMapEngine();
    // Stops here when there is no work map, because the checks further down dereference it.
    ASSERT_TRUE(WorkMap);
    ASSERT_TRUE(SaveMapSettings()) << LastMessage.toStdString();
    const IniDocument doc = settings_.ReadIni();

    // Every key, in the program's order, with the start value a user reads in the file.
    for (const char* section : kSections) {
        // Comparing whole lists checks more than the order: a key that is missing from the file,
        // or one written there without a row in the table, fails too.
        QStringList expected;
        for (const SettingsKey& k : kSettingsKeys)
            if (QLatin1String(k.Section) == QLatin1String(section))
                expected << k.Key;
        EXPECT_EQ(doc.keys(section), expected) << section;
    }
    for (const SettingsKey& k : kSettingsKeys)
        if (k.Start) {
            // The fallback text tells an absent key from an empty one. ExportOrganizacia starts as
            // an empty text, so an empty fallback would let its absence pass.
            EXPECT_EQ(doc.value(k.Section, k.Key, "<missing>"), QString::fromUtf8(k.Start)) << k.Key;
        }

    // Styles: 43 fields each; the ones the start values set, the rest as in ObjStyle, which is the
    // engine's default style.
    const QStringList objFields = doc.value("DEFAULTS", "ObjStyle", QString()).split(',');
    // Has to hold before the loop below, which writes into copies of this list by field number.
    ASSERT_EQ(objFields.size(), 44) << "43 values, each followed by a comma";
    EXPECT_EQ(objFields.last(), "");
    QString engineDefault;
    ASSERT_TRUE(StyleToText(kEngineDefault, -1, engineDefault));
    EXPECT_EQ(doc.value("DEFAULTS", "ObjStyle", QString()), engineDefault);
    const auto styles = startStyleFields();
    // Builds the expected text of each style from the ObjStyle fields read from the file, then
    // replaces those listed for its key. For NumericFontStyle only fields 32 and 33 change, to
    // Arial and 10; the other 41 must match ObjStyle.
    for (const SettingsKey& k : kSettingsKeys) {
        if (k.Start)
            continue;
        SCOPED_TRACE(k.Key);
        ASSERT_TRUE(styles.contains(k.Key)) << "a style key without its start fields";
        QStringList expected = objFields;
        // Fields are numbered from 1 and the list from 0, so field 33 is written at index 32.
        for (const auto& [field, text] : styles.value(k.Key))
            expected[field - 1] = text;
        EXPECT_EQ(doc.value(k.Section, k.Key, QString()).split(','), expected);
    }
    // The file stays in the program's encoding with CRLF line ends.
    EXPECT_TRUE(testsupport::readBytes(settings_.IniPath())
                    .contains(engine::Cp1251Encode(QStringLiteral("GetSqStrAfter=га.\r\n"))));

    // Start values that the file does not hold.
    EXPECT_EQ(CurrentMapTool, 1007);
    // The drawing style is no key of its own; it starts equal to ObjStyle, which is here the
    // engine's default.
    EXPECT_TRUE(CurrentStyle == kEngineDefault);
    EXPECT_EQ(DefaultFeatureEditMode, 3);
    EXPECT_FALSE(SaveGWPCompact);
    EXPECT_EQ(CoordDigits, 2);
    // The same projection that the file writes as NonEarth Units "m"; in memory it is held as a
    // comma-separated parameter list.
    EXPECT_EQ(DefaultProjection.Params, "0,7");

    // The work map.
    EXPECT_FALSE(WorkMap->AutoRedraw());
    // The work map repeats the settings checked above: its units are those of MapUnit, AreaUnit
    // and PaperUnit, its resolution that of ConversionResolution, and its bounds the four BOUNDS
    // keys.
    EXPECT_EQ(WorkMap->Width(), 300);
    EXPECT_EQ(WorkMap->Height(), 300);
    EXPECT_EQ(WorkMap->MapUnit(), 7);
    EXPECT_EQ(WorkMap->AreaUnit(), 21);
    EXPECT_EQ(WorkMap->PaperUnit(), 6);
    EXPECT_EQ(WorkMap->DefaultConversionResolution(), 32);
    EXPECT_TRUE(WorkMap->DefaultStyle() == kEngineDefault);
    EXPECT_FALSE(WorkMap->NumericCoordSys().IsEarth());
    EXPECT_EQ(WorkMap->NumericCoordSys().Bounds(), engine::Rectangle(-1e7, -1e7, 1e7, 1e7));

    // No MAPINFOW.PRJ in the folder: reported, and the start went on.
    const auto errors = messages_.OfKind(MessageKind::Error);
    // Exactly one error is expected, and the count has to be asserted before the first element is
    // used.
    ASSERT_EQ(errors.size(), 1);
    EXPECT_EQ(errors[0].Caption, "Загрузка MAPINFOW.PRJ");
}

// Stores another value under every key, starts and saves. Keys that are read must come back as
// stored, and the written-only ones as their start values. A second start on the saved file must
// then change nothing.
TEST_F(MapGlobalTest, EveryStoredValueComesBackAndTheFileStaysTheSame)
{
    // The start looks for the projection list in this folder, so the copy has to be made before
    // InitMapEngine.
    settings_.CopyProjectionList();
    QString text;
    for (const char* section : kSections) {
        // Writes the sections and keys in the program's own order, each line ended with CRLF as in
        // a file the program saves.
        text += QStringLiteral("[%1]\r\n").arg(section);
        for (const SettingsKey& k : kSettingsKeys)
            if (QLatin1String(k.Section) == QLatin1String(section))
                text += QString::fromUtf8(k.Key) + '=' + otherValue(k) + QStringLiteral("\r\n");
    }
    settings_.WriteIni(text);
    InitMapEngine();
    ASSERT_TRUE(SaveMapSettings()) << LastMessage.toStdString();
    // The bytes of the first save, not the text written above, are the reference for the second
    // start. The two differ: CoordUnit, for one, was stored as 1 and is already back at 7 here.
    const QByteArray first = testsupport::readBytes(settings_.IniPath());
    const IniDocument doc = IniDocument::fromBytes(first);
    for (const SettingsKey& k : kSettingsKeys) {
        // MapUnit is read, so its stored 1 is expected back. CoordUnit is only written, so its
        // stored 1 gives way to the start text 7.
        const QString expected = k.Read ? otherValue(k) : QString::fromUtf8(k.Start);
        EXPECT_EQ(doc.value(k.Section, k.Key, "<missing>"), expected) << k.Key;
    }
    // Values the program uses at once.
    EXPECT_EQ(MapUnit, 1);
    EXPECT_EQ(WorkMap->MapUnit(), 1);
    EXPECT_EQ(WorkMap->AreaUnit(), 29);
    // Comes from BOUNDS_XMIN, and the projection below from the Proj text "Earth Projection 1,
    // 104". Both show that a stored text reached the variable in use and was not merely copied
    // through to the saved file.
    EXPECT_EQ(DefaultPlanBounds.XMin, -500);
    EXPECT_EQ(DefaultProjection.Params, "1,104");
    EXPECT_EQ(CadastreSettings.ExportOrganizacia, QStringLiteral("ООО \"Кадастр\""));
    EXPECT_EQ(CurrentStyle.LineColor(), ColorFromRgb(1, 2, 3)) << "the current style follows ObjStyle";
    EXPECT_TRUE(WorkMap->DefaultStyle() == CurrentStyle);

    // The next start reads the same file and writes it back byte for byte.
    InitMapEngine();
    ASSERT_TRUE(SaveMapSettings()) << LastMessage.toStdString();
    EXPECT_EQ(testsupport::readBytes(settings_.IniPath()), first);
}

// The full-file test cannot see a value that also spills into another key's setting when that key
// is then read itself. Here a single key is stored at a time and all the others are compared with
// the start file, so a key that is read into the wrong variable, or into two, shows up by name.
TEST_F(MapGlobalTest, EachKeyIsReadIntoItsOwnSetting)
{
    settings_.CopyProjectionList();
    settings_.WriteIni(QString());
    InitMapEngine();
    ASSERT_TRUE(SaveMapSettings());
    // The baseline for every pass: the file as it is saved after a start without stored values.
    const IniDocument start = settings_.ReadIni();

    // One stored key at a time: that key alone differs from the start file, and only when it is read.
    for (const SettingsKey& k : kSettingsKeys) {
        SCOPED_TRACE(k.Key);
        // The file is replaced, not extended, so the key of the previous pass is gone. Since the
        // engine is started again in the same process, this also requires InitMapEngine to bring
        // every setting back to its start value; otherwise the last pass's value would turn up as
        // a changed key.
        settings_.WriteIni(QStringLiteral("[%1]\r\n%2=%3\r\n").arg(k.Section, k.Key, otherValue(k)));
        InitMapEngine();
        ASSERT_TRUE(SaveMapSettings()) << LastMessage.toStdString();
        const IniDocument doc = settings_.ReadIni();
        // Styles made at start are copies of the user's ObjStyle: they follow it.
        const bool stylesFollow = QLatin1String(k.Key) == QLatin1String("ObjStyle");
        for (const SettingsKey& other : kSettingsKeys) {
            // Comparing addresses is enough to recognise the row under test, because both loops
            // walk the same array by reference.
            if (&other == &k) {
                EXPECT_EQ(doc.value(k.Section, k.Key, QString()),
                          k.Read ? otherValue(k) : QString::fromUtf8(k.Start));
            } else if (other.Start || !stylesFollow) {
                // Reached for plain keys in every pass, and for style keys in every pass but that
                // of ObjStyle. There the other styles are skipped, since they are expected to
                // change with it.
                EXPECT_EQ(doc.value(other.Section, other.Key, QString()),
                          start.value(other.Section, other.Key, QString()))
                    << other.Key << " changed";
            }
        }
    }
}

// Goes the other way from the tests above: the values are changed in memory, as the running
// program would do, then saved and read by a second start. That start first has to overwrite the
// globals, so a value that survives must have come through the file.
TEST_F(MapGlobalTest, SavedValuesAreReadBackAtTheNextStart)
{
    InitMapEngine();
    MapUnit = 1;
    AreaUnit = 29;
    PointCoordRoundTo = 2;
    PointCoordRoundToUse = false;
    FindDublsRadius = 0.25;
    CanBlock = false;
    ObjStyle.SetLineColor(ColorFromRgb(255, 0, 0));
    ObjStyle.SetTextFontName(QStringLiteral("Times New Roman"));
    OgranichenieBorderHeights[okGAZ] = 7.5;
    OgranichenieStyles[okGAZ].SetLineStyle(5);
    // An emptied text has to stay empty. If the reader took an empty value for a missing key, the
    // start value "P=" would come back.
    CadastreSettings.GetSqStrBefore.clear();
    CadastreSettings.ExportOrganizacia = QStringLiteral("ООО \"Кадастр\"");
    TabToGridSrcDir = dir_.path();
    DefaultPlanBounds.XMin = -500;
    // Written only: these come back as their start values.
    SnapNode = true;
    ConversionResolution = 64;
    ASSERT_TRUE(SaveMapSettings());
    // Copies are needed because the next start assigns to these globals; comparing ObjStyle with
    // itself would prove nothing.
    const Style savedObj = ObjStyle;
    const Style savedGaz = OgranichenieStyles[okGAZ];

    InitMapEngine();
    EXPECT_EQ(MapUnit, 1);
    EXPECT_EQ(AreaUnit, 29);
    EXPECT_EQ(PointCoordRoundTo, 2);
    EXPECT_FALSE(PointCoordRoundToUse);
    EXPECT_DOUBLE_EQ(FindDublsRadius, 0.25);
    EXPECT_FALSE(CanBlock);
    EXPECT_TRUE(ObjStyle == savedObj);
    EXPECT_TRUE(CurrentStyle == savedObj) << "the current style follows ObjStyle";
    EXPECT_TRUE(WorkMap->DefaultStyle() == savedObj);
    EXPECT_DOUBLE_EQ(OgranichenieBorderHeights[okGAZ], 7.5);
    EXPECT_TRUE(OgranichenieStyles[okGAZ] == savedGaz);
    EXPECT_EQ(CadastreSettings.GetSqStrBefore, "") << "a present, empty key gives an empty prefix";
    EXPECT_EQ(CadastreSettings.ExportOrganizacia, QStringLiteral("ООО \"Кадастр\""));
    EXPECT_EQ(TabToGridSrcDir, dir_.path());
    EXPECT_EQ(DefaultPlanBounds.XMin, -500);
    EXPECT_FALSE(SnapNode);
    // The 64 set above was saved but is not read, so the start value is back, as it is for
    // SnapNode.
    EXPECT_EQ(ConversionResolution, 32);
    EXPECT_EQ(WorkMap->MapUnit(), 1);
    EXPECT_EQ(WorkMap->AreaUnit(), 29);
}

// Puts texts that cannot be used next to good ones. Each bad text must leave its own setting at
// the start value without stopping the start or affecting its neighbours.
TEST_F(MapGlobalTest, ValuesThatDoNotConvertKeepTheirStartValues)
{
    // The values fail in different ways: some are no number at all, BOUNDS_XMIN holds a fraction,
    // and others are numbers outside the permitted set. AreaUnit=7 is such a case: 7 is good for
    // MapUnit but is no unit of area.
    settings_.WriteIni(
        QStringLiteral("[DEFAULTS]\r\n"
                       "PointCoordRoundToUse=x\r\n"
                       "BOUNDS_XMIN=1.5\r\n"
                       "BOUNDS_YMIN=-20\r\n"
                       "MapUnit=99\r\n"
                       "AreaUnit=7\r\n"
                       "PointCoordRoundTo=9\r\n"
                       "SnapToNodeRadius=0\r\n"
                       "FindDublsRadius=0,5\r\n"
                       "ObjStyle=2,35,Arial,12,0,0,0,0,16777215,0,0,0,,12,0,0,0,12,0,1,0,1,9,\r\n"
                       "SelStyle=-\r\n"
                       "OpenNoZoom=True\r\n"
                       "Proj=Earth Projection 999\r\n"
                       "[CADASTRE]\r\n"
                       "NodeStyle=not a style\r\n"
                       "GetLenDigital=3\r\n"
                       "ExportPrecision=0000\r\n"));
    // A bad text must not surface as an exception. ASSERT is used because nothing below means much
    // after a start that was broken off.
    ASSERT_NO_THROW(InitMapEngine());
    EXPECT_TRUE(PointCoordRoundToUse);
    EXPECT_EQ(DefaultPlanBounds.XMin, -10000000);
    EXPECT_EQ(DefaultPlanBounds.YMin, -20) << "a good key beside bad ones is read";
    EXPECT_EQ(MapUnit, 7) << "not a distance unit";
    EXPECT_EQ(AreaUnit, 21) << "not an area unit";
    EXPECT_EQ(PointCoordRoundTo, 4) << "outside 0-4";
    EXPECT_EQ(SnapToNodeRadius, 3) << "outside 1-15";
    EXPECT_DOUBLE_EQ(FindDublsRadius, 0.1) << "a decimal comma is no number";
    // The 9 is the 23rd field of the text. The 22 fields before it are dropped with it, unlike in
    // a text that is merely short, whose fields are all taken.
    EXPECT_TRUE(ObjStyle == kEngineDefault) << "line width unit 9 does not exist: the whole style stays";
    EXPECT_TRUE(CurrentStyle == kEngineDefault);
    EXPECT_TRUE(SelStyle == kEngineDefault);
    // The word True is accepted for a boolean, besides the -1 that the program writes itself. The
    // start value is false, so this result can only come from the file.
    EXPECT_TRUE(OpenNoZoom);
    EXPECT_EQ(DefaultProjection.Params, "0,7");
    // 34 is the start value of NodeStyle, so the unreadable text changed nothing.
    EXPECT_EQ(CadastreSettings.NodeStyle.SymbolCharacter(), 34);
    EXPECT_EQ(CadastreSettings.GetLenDigital, 3);
    // This setting is a text and is taken as it stands, even though it looks like a number.
    EXPECT_EQ(CadastreSettings.ExportPrecision, "0000");
    EXPECT_EQ(WorkMap->MapUnit(), 7);
}

// The stored text ends after four fields: symbol type 0, character 65, font Wingdings and size 20.
// Those four are set and the remaining ones keep the engine's default, as the line style shows.
TEST_F(MapGlobalTest, AShortObjStyleSetsWhatItHoldsAndTheCurrentStyleFollows)
{
    settings_.WriteIni(QStringLiteral("[DEFAULTS]\r\nObjStyle=0,65,Wingdings,20,\r\n"));
    InitMapEngine();
    EXPECT_EQ(ObjStyle.SymbolType(), 0);
    EXPECT_EQ(ObjStyle.SymbolCharacter(), 65);
    EXPECT_EQ(ObjStyle.SymbolFontName(), "Wingdings");
    EXPECT_EQ(ObjStyle.SymbolFontSize(), 20);
    EXPECT_EQ(ObjStyle.LineStyle(), kEngineDefault.LineStyle());
    EXPECT_TRUE(CurrentStyle == ObjStyle);
    EXPECT_TRUE(CadastreSettings.GetLenStyle == ObjStyle)
        << "start values made after the first load use the user's style";
    // The start value of this style sets only the text font and its size. Its symbol font
    // therefore shows which style it was copied from: the user's, not the engine's.
    EXPECT_EQ(CadastreSettings.NumericFontStyle.SymbolFontName(), "Wingdings");
    EXPECT_TRUE(DefaultLabelProperties.Style() == kEngineDefault) << "set before the settings are read";
}

// Takes a projection from the catalogue that was read at the start, makes it the default, and
// checks that it survives a save and another start.
TEST_F(MapGlobalTest, TheDefaultProjectionIsTakenFromTheCatalogue)
{
    settings_.CopyProjectionList();
    InitMapEngine();
    ASSERT_FALSE(ProjectionCatalogue.isEmpty());
    EXPECT_TRUE(messages_.OfKind(MessageKind::Error).isEmpty());
    // Stays empty until the first match. Its empty Params is what keeps later matches from
    // replacing it, since the two loops run on to the end.
    mxProjection chosen;
    for (const mxCoordSys& group : ProjectionCatalogue)
        for (const mxProjection& p : group.Projections)
            if (chosen.Params.isEmpty() && p.Params.startsWith("8,"))
                chosen = p;
    // Without this check a catalogue that has no such entry would let the test go on with an empty
    // projection.
    ASSERT_FALSE(chosen.Params.isEmpty());
    DefaultProjection = chosen;
    ASSERT_TRUE(SaveMapSettings());
    // In the file the leading 8 of the parameter list follows the words "Earth Projection"; in
    // memory it is the first item of Params.
    EXPECT_TRUE(settings_.ReadIni().value("DEFAULTS", "Proj", QString()).startsWith("Earth Projection 8,"));

    InitMapEngine();
    EXPECT_EQ(DefaultProjection.Params, chosen.Params);
    EXPECT_EQ(CadastreParams.CatalogueProjection.Params, chosen.Params)
        << "remembered projections are copies of the user's default";
}

// Checks the parameters that the operations remember between uses and that are not kept in the
// settings file. They live as long as the process, so the test first sets some of them to other
// values and then requires the start to put them back.
TEST_F(MapGlobalTest, RememberedParametersStartAsTheOperationsExpect)
{
    // The start day is read during the start: the test takes the day before and after it, so that a
    // start across midnight at the turn of a month or year still has one of the two.
    const QDate dayBefore = QDate::currentDate();
    // Values a previous run of the constructions left behind go back to their start values.
    ConstructionParams.ExtendLineMode = 1;
    // These assignments matter only in that each differs from the start value checked below.
    // ExtendToObjectMakePoint is set to false because it starts as true.
    ConstructionParams.ExtendToObjectMakePoint = false;
    ConstructionParams.ParallelShiftCopy = true;
    ConstructionParams.CircleRadius = -7;
    ConstructionParams.CirclePart = 2;
    ConstructionParams.ManualBuildKind = 3;
    // One slot stands for the whole array; the loop over RecalcCoords further down requires every
    // slot to be 0 again.
    ConstructionParams.RecalcCoords[21] = 5;
    ConstructionParams.RecalcQuick = true;
    ConstructionParams.RoundLikeArcGis = true;
    ConstructionParams.CrossingNodes = true;
    CoordDigits = 4;
    ConstructionParams.CoordReportVariant = 2;
    ConstructionParams.TraversalMode = 1;
    ConstructionParams.AreaLabelVertexDigits = 3;
    ConstructionParams.NodeNumberDistance = 5;
    InitMapEngine();
    const QDate dayAfter = QDate::currentDate();
    // The year and the month are kept as two texts and joined here, so that both are compared with
    // the same day. Comparing them one by one could accept the old year with the new month.
    const QString marker = CadastreParams.MarkerYear + '-' + CadastreParams.MarkerMonth;
    EXPECT_TRUE(marker == dayBefore.toString("yyyy-MM") || marker == dayAfter.toString("yyyy-MM"))
        << marker.toStdString();

    // Some remembered texts use a run of 256 spaces as a separator. FillPreset is seven items
    // joined with it.
    const QString blanks(256, ' ');
    // The values are copied while the table is built, so the table has to stand after
    // InitMapEngine. Name appears in the failure message, because the loop below reports the same
    // source line for every row.
    const struct {
        const char* Name;
        QString Value, Expected;
    } texts[] = {
        {"TargetLayerName", ConstructionParams.TargetLayerName, QStringLiteral("Косметический слой")},
        {"PointsAtDistanceTable", ConstructionParams.PointsAtDistanceTable,
         QStringLiteral("Косметический слой")},
        {"ExtendToObjectTable", ConstructionParams.ExtendToObjectTable, QStringLiteral("Косметический слой")},
        {"CrossingTable", ConstructionParams.CrossingTable, QStringLiteral("Косметический слой")},
        {"LengthLabelSettings.Table", ConstructionParams.LengthLabelSettings.Table,
         QStringLiteral("Косметический слой")},
        {"LengthLabelSettings.Suffix", ConstructionParams.LengthLabelSettings.Suffix, ""},
        {"NodePointSettings.Table", ConstructionParams.NodePointSettings.Table,
         QStringLiteral("Косметический слой")},
        {"AreaLabelPrefix", ConstructionParams.AreaLabelPrefix, "P="},
        {"AreaLabelSuffix", ConstructionParams.AreaLabelSuffix, QStringLiteral("га.")},
        {"ReportFileName", ConstructionParams.ReportFileName, "Untitled.txt"},
        {"CatalogueTableName", CadastreParams.CatalogueTableName, "cadastre.tab"},
        {"In4ExportCadNumber", CadastreParams.In4ExportCadNumber, "0000000000000000000"},
        {"ZoneTablesFileName", CadastreParams.ZoneTablesFileName, QStringLiteral("ограничения.tab")},
        {"ZoneLayerList", CadastreParams.ZoneLayerList,
         QStringLiteral("ЛЕП_до1квт,зона_ЛЕП_до1квт,ЛЕП_свыше1квт,зона_ЛЕП_свыше1квт,канализация,"
                        "зона_канализация,телефон,зона_телефон,теплотрасса,зона_теплотрасса,вода,зона_вода,"
                        "газ,зона_газ,водоохранка,зона_водоохранка,культура,зона_культура,др_ограничения,"
                        "зона_др_ограничения")},
        {"CoordGridTableFile", DocumentParams.CoordGridTableFile, dir_.path() + QStringLiteral("/сетка.tab")},
        {"SheetGridTableFile", DocumentParams.SheetGridTableFile, dir_.path() + QStringLiteral("/сетка.tab")},
        {"LegendCaption", DocumentParams.LegendCaption, QStringLiteral("УМОВНІ ПОЗНАЧЕННЯ")},
        {"TopoFillSeparator", DocumentParams.TopoFillSeparator, blanks},
        {"FillPreset", DocumentParams.FillPreset,
         QStringList{"-", "0", "500", "1", "1", "0", "-"}.join(blanks)},
        {"OverlapAreaUnit", DocumentParams.OverlapAreaUnit, QStringLiteral("га")},
        {"ListSeparator1", RememberedParams.ListSeparator1, blanks},
        {"ListSeparator2", RememberedParams.ListSeparator2, blanks},
    };
    for (const auto& t : texts)
        EXPECT_EQ(t.Value, t.Expected) << t.Name;
    EXPECT_EQ(CadastreParams.In4ExportFieldHeaders,
              (QStringList{QStringLiteral("DS*Код коатуу*"), QStringLiteral("SD*Код кад.зоны*"),
                           QStringLiteral("BC*Код кад.квартала*"), QStringLiteral("SC*Код кад.участка*"),
                           QStringLiteral("NM*Собственник*"), QStringLiteral("AD*Адрес участка*"),
                           QStringLiteral("TX*Целевое испол.*")}));

    // Enumerations, integers and lengths are all converted to double so that one table can hold
    // them. The expected values are small whole numbers, which double holds exactly, so a plain
    // comparison is enough.
    const struct {
        const char* Name;
        double Value, Expected;
    } numbers[] = {
        {"AreaLabelUnit", double(ConstructionParams.AreaLabelUnit), 29},
        {"AreaLabelDigits", double(ConstructionParams.AreaLabelDigits), 4},
        {"SheetGridWidth", DocumentParams.SheetGridWidth, 1000},
        {"SheetGridHeight", DocumentParams.SheetGridHeight, 1000},
        {"SheetRegisterWidth", DocumentParams.SheetRegisterWidth, 1000},
        {"SheetRegisterHeight", DocumentParams.SheetRegisterHeight, 1000},
        {"LegendBlockWidth", DocumentParams.LegendBlockWidth, 10},
        {"LegendBlockHeight", DocumentParams.LegendBlockHeight, 5},
        {"ExtendLineMode", double(ConstructionParams.ExtendLineMode), 0},
        {"ExtendLineLength", ConstructionParams.ExtendLineLength, 1},
        {"ParallelShiftMode", double(ConstructionParams.ParallelShiftMode), 0},
        {"ParallelShiftDistance", ConstructionParams.ParallelShiftDistance, 1},
        {"ParallelSideMode", double(ConstructionParams.ParallelSideMode), 0},
        {"ParallelSideDistance", ConstructionParams.ParallelSideDistance, 1},
        {"ParallelSidePart", double(ConstructionParams.ParallelSidePart), 0},
        {"ParallelSideVertex", double(ConstructionParams.ParallelSideVertex), 0},
        {"ParallelSideNextVertex", double(ConstructionParams.ParallelSideNextVertex), 0},
        {"CircleMode", double(ConstructionParams.CircleMode), 0},
        {"CircleRadius", ConstructionParams.CircleRadius, 1},
        {"CirclePart", double(ConstructionParams.CirclePart), 0},
        {"CircleNode", double(ConstructionParams.CircleNode), 0},
        {"ManualBuildKind", double(ConstructionParams.ManualBuildKind), 0},
        {"ManualBuildCoordType", double(ConstructionParams.ManualBuildCoordType), 0},
        {"RecalcAction", double(ConstructionParams.RecalcAction), 0},
        {"RecalcMode", double(ConstructionParams.RecalcMode), 0},
        {"CoordDigits", double(CoordDigits), 2},
        {"AreaLabelVertexDigits", double(ConstructionParams.AreaLabelVertexDigits), -1},
        {"NodeNumberDistance", ConstructionParams.NodeNumberDistance, 1},
        {"CoordReportVariant", double(ConstructionParams.CoordReportVariant), 0},
        {"CoordReportAngleMode", double(ConstructionParams.CoordReportAngleMode), 0},
        {"CoordReportAngleSide", double(ConstructionParams.CoordReportAngleSide), 0},
        {"CoordReportDirSide", double(ConstructionParams.CoordReportDirSide), 0},
        {"TraversalMode", double(ConstructionParams.TraversalMode), 0},
        {"LengthLabelSettings.Offset", ConstructionParams.LengthLabelSettings.Offset, 1},
        {"LengthLabelSettings.Unit", double(ConstructionParams.LengthLabelSettings.Unit), 7},
        {"LengthLabelSettings.Digits", double(ConstructionParams.LengthLabelSettings.Digits), 2},
        {"LengthLabelSettings.Placement", double(ConstructionParams.LengthLabelSettings.Placement), 0},
        {"LengthLabelSettings.VertexDigits", double(ConstructionParams.LengthLabelSettings.VertexDigits), -1},
    };
    for (const auto& n : numbers)
        EXPECT_EQ(n.Value, n.Expected) << n.Name;
    // Loops over the whole array, so the check does not depend on how many angles there are.
    for (double a : ConstructionParams.ConstructionAngles)
        EXPECT_EQ(a, 45);
    EXPECT_EQ(ConstructionParams.PointsAtDistanceStep, 1.0);
    // The expected value is read from CurrentStyle and not written as a number: what counts is
    // that the style was copied from the drawing style, whatever that holds.
    EXPECT_EQ(ConstructionParams.PointsAtDistanceStyle.SymbolCharacter(), CurrentStyle.SymbolCharacter());
    EXPECT_TRUE(ConstructionParams.ExtendToObjectMakePoint);
    EXPECT_FALSE(ConstructionParams.ParallelShiftCopy);
    EXPECT_EQ(ConstructionParams.ExtendToObjectStyle.SymbolCharacter(), CurrentStyle.SymbolCharacter());
    EXPECT_EQ(ConstructionParams.AreaLabelStyle.TextFontName(), CurrentStyle.TextFontName());
    EXPECT_EQ(ConstructionParams.NodeNumberStyle.TextFontName(), CurrentStyle.TextFontName());
    for (double v : ConstructionParams.ConstructionValues)
        EXPECT_EQ(v, 1.0);
    for (double v : ConstructionParams.RecalcCoords)
        EXPECT_EQ(v, 0.0);
    EXPECT_FALSE(ConstructionParams.RecalcQuick);
    EXPECT_FALSE(ConstructionParams.RoundLikeArcGis);
    EXPECT_FALSE(ConstructionParams.CrossingNodes);
    // The crossing points: a copy of the drawing style with the white vector symbol 34 of size 6.
    EXPECT_EQ(ConstructionParams.CrossingStyle.SymbolType(), 2);
    EXPECT_EQ(ConstructionParams.CrossingStyle.SymbolCharacter(), 34);
    EXPECT_EQ(ConstructionParams.CrossingStyle.SymbolVectorSize(), 6);
    EXPECT_EQ(ConstructionParams.CrossingStyle.SymbolVectorColor(), 0xFFFFFF);
    // A member that the start values leave alone. It shows that the rest of the style was copied
    // from the drawing style.
    EXPECT_EQ(ConstructionParams.CrossingStyle.LineColor(), CurrentStyle.LineColor());
    // The node points: the same white vector symbol 34 of size 6.
    EXPECT_EQ(ConstructionParams.NodePointSettings.Style.SymbolType(), 2);
    EXPECT_EQ(ConstructionParams.NodePointSettings.Style.SymbolCharacter(), 34);
    EXPECT_EQ(ConstructionParams.NodePointSettings.Style.SymbolVectorSize(), 6);
    EXPECT_EQ(ConstructionParams.NodePointSettings.Style.SymbolVectorColor(), 0xFFFFFF);
    EXPECT_EQ(ConstructionParams.NodePointSettings.Style.LineColor(), CurrentStyle.LineColor());
    EXPECT_EQ(DocumentParams.LegendFont.family(), "Times New Roman");
    EXPECT_EQ(DocumentParams.LegendFont.pointSize(), 10);

    // Point styles of the picket constructions and the invisible auxiliary points.
    const struct {
        const char* Name;
        // A reference to the live global, not a copy, so the table has to be used before anything
        // starts the engine again.
        const Style& S;
        int Type, Character;
        const char* Font;
        int Size;
        qint32 Colour; // -1: not set by the start value
    } symbols[] = {
        {"PicketsCsvStyle", RememberedParams.PicketsCsvStyle, 0, 37, "ZAriruvavi", 12, 0},
        {"PicketsTxtStyle", RememberedParams.PicketsTxtStyle, 0, 37, "ZAriruvavi", 12, 255 * 65536},
        {"InvisibleStyle", CadastreParams.InvisibleStyle, 0, 1, "wingding", 1, -1},
    };
    for (const auto& s : symbols) {
        SCOPED_TRACE(s.Name);
        EXPECT_EQ(s.S.SymbolType(), s.Type);
        EXPECT_EQ(s.S.SymbolCharacter(), s.Character);
        EXPECT_EQ(s.S.SymbolFontName(), s.Font);
        EXPECT_EQ(s.S.SymbolFontSize(), s.Size);
        // InvisibleStyle has -1 here, so its colour is not compared. For the txt pickets the
        // expected colour is 255 * 65536, which is blue, as red takes the low byte.
        if (s.Colour >= 0) {
            EXPECT_EQ(s.S.SymbolFontColor(), s.Colour);
        }
    }
    // With the line, region and border patterns all at 0, the style has no pattern of its own for
    // lines or polygons, whatever ObjStyle holds.
    EXPECT_EQ(CadastreParams.InvisibleStyle.LineStyle(), 0);
    EXPECT_EQ(CadastreParams.InvisibleStyle.RegionPattern(), 0);
    EXPECT_EQ(CadastreParams.InvisibleStyle.RegionBorderStyle(), 0);

    // Remembered projections are copies of the default one (the exchange imports' in their own
    // folder's test).
    for (const mxProjection* p : {&CadastreParams.CatalogueProjection, &CadastreParams.ZoneTablesProjection})
        EXPECT_EQ(p->Params, "0,7");
}

// The previous test runs with the engine's defaults, where a copy of the user's style and a copy
// of the engine's look alike. Here the file holds a style and a projection of the user's own, so
// the two sources can be told apart.
TEST_F(MapGlobalTest, RememberedStylesAndProjectionsFollowTheUsersDefaults)
{
    settings_.CopyProjectionList();
    Style user;
    user.SetLineColor(ColorFromRgb(200, 0, 0));
    user.SetRegionColor(ColorFromRgb(0, 200, 0));
    QString style;
    ASSERT_TRUE(StyleToText(user, -1, style));
    // The style is stored through StyleToText, the same conversion the other tests compare with,
    // so the text has the form that the program writes.
    settings_.WriteIni(QStringLiteral("[DEFAULTS]\r\nObjStyle=") + style +
                       QStringLiteral("\r\nProj=Earth Projection 1, 104\r\n"));
    InitMapEngine();
    for (const Style* s : {&RememberedParams.PicketsCsvStyle, &RememberedParams.PicketsTxtStyle,
                           &CadastreParams.InvisibleStyle}) {
        EXPECT_EQ(s->LineColor(), ColorFromRgb(200, 0, 0)) << "members the start value leaves are the user's";
        EXPECT_EQ(s->RegionColor(), ColorFromRgb(0, 200, 0));
    }
    // The members that the start value does set still win over the user's style.
    EXPECT_EQ(RememberedParams.PicketsCsvStyle.SymbolCharacter(), 37);
    for (const mxProjection* p : {&CadastreParams.CatalogueProjection, &CadastreParams.ZoneTablesProjection})
        EXPECT_EQ(p->Params, "1,104");
}

// Separates three cases: a dash or an empty text for a style leaves its default, an empty text for
// a plain text setting is a value, and a missing key gives the start value.
TEST_F(MapGlobalTest, ADashObjStyleKeepsTheWorkMapDefaultAndTheCurrentStyleEqualsIt)
{
    settings_.WriteIni(
        QStringLiteral("[DEFAULTS]\r\nObjStyle=-\r\nEditStyle=\r\n[CADASTRE]\r\nGetSqStrAfter=\r\n"));
    InitMapEngine();
    EXPECT_TRUE(ObjStyle == WorkMap->DefaultStyle());
    EXPECT_TRUE(ObjStyle == kEngineDefault);
    EXPECT_TRUE(CurrentStyle == ObjStyle);
    EXPECT_TRUE(EditStyle == kEngineDefault);
    EXPECT_EQ(CadastreSettings.GetSqStrAfter, "") << "present and empty";
    EXPECT_EQ(CadastreSettings.GetSqStrBefore, "P=") << "missing";

    // Loading again with a real style: the current style becomes a copy of the new ObjStyle.
    Style red;
    red.SetRegionColor(ColorFromRgb(255, 0, 0));
    QString text;
    ASSERT_TRUE(StyleToText(red, -1, text));
    settings_.WriteIni(QStringLiteral("[DEFAULTS]\r\nObjStyle=") + text + QStringLiteral("\r\n"));
    // Only the settings are loaded again, without a new engine start. CurrentStyle must follow
    // ObjStyle on this path too, and not just inside InitMapEngine.
    LoadMapSettings();
    EXPECT_TRUE(ObjStyle == red);
    EXPECT_TRUE(CurrentStyle == red);
}

// The check options are set to other values first, so that the results below can only come from
// the start.
TEST_F(MapGlobalTest, PolygonCheckOptionsStartOffWithRedCrossingsAndYellowOverlaps)
{
    PolygonCheckSettings.SelfOn = true;
    PolygonCheckSettings.Table = QStringLiteral("plots");
    PolygonCheckSettings.VoidMaxArea = 7;
    InitMapEngine();
    // A reference, so p shows the settings as the start left them.
    const TPolygonCheckSettings& p = PolygonCheckSettings;
    EXPECT_FALSE(p.SelfOn);
    EXPECT_FALSE(p.OverlapOn);
    EXPECT_FALSE(p.VoidOn);
    EXPECT_EQ(p.SelfStyle.SymbolType(), 2);
    EXPECT_EQ(p.SelfStyle.SymbolCharacter(), 35);
    EXPECT_EQ(p.SelfStyle.SymbolVectorSize(), 10);
    // Red is the low byte of a colour, so 255 is pure red. The other two are worked out the same
    // way: 255 + 255 * 256 = 65535 is yellow, and 255 * 65536 = 16711680 is blue.
    EXPECT_EQ(p.SelfStyle.SymbolVectorColor(), 255);
    EXPECT_EQ(p.OverlapStyle.RegionColor(), 65535);
    EXPECT_EQ(p.OverlapStyle.RegionPattern(), 2);
    EXPECT_EQ(p.VoidStyle.RegionColor(), 16711680);
    EXPECT_EQ(p.VoidStyle.RegionPattern(), 2);
    // The rest of the styles is the current style's.
    EXPECT_EQ(p.OverlapStyle.LineColor(), CurrentStyle.LineColor());
    EXPECT_EQ(p.VoidMaxArea, 1.0);
    EXPECT_EQ(p.VoidAreaUnit, 21);
    EXPECT_EQ(p.Table, QStringLiteral("Косметический слой"));
}

// Some start values are taken from settings that were just read, so they depend on the order of
// the start: the file has to be loaded before the buffer's unit is set. With MapUnit=1 stored the
// unit must be 1; a 7 would mean that it was set too early.
TEST_F(MapGlobalTest, TheBorderAndBufferValuesStartFromTheRunsSettings)
{
    // The buffer's unit is the map unit of the settings file; its segments the conversion resolution.
    settings_.WriteIni(QStringLiteral("[DEFAULTS]\r\nMapUnit=1\r\n"));
    // Values left over from an earlier use; the start has to replace all of them, including the
    // marker text that belongs to the cadastre parameters.
    ConstructionParams.BufferRadius = 5;
    ConstructionParams.BufferMode = 1;
    ConstructionParams.BorderWidth = 3;
    ConstructionParams.BorderSide = 2;
    CadastreParams.MarkerKvartal = QStringLiteral("123");
    InitMapEngine();
    EXPECT_EQ(MapUnit, 1);
    EXPECT_EQ(ConstructionParams.BufferUnit, 1);
    // No ConversionResolution is stored here, so this is its start value 32.
    EXPECT_EQ(ConstructionParams.BufferSegments, 32);
    EXPECT_EQ(ConstructionParams.BufferRadius, 1.0);
    EXPECT_EQ(ConstructionParams.BufferMode, 0);
    EXPECT_EQ(ConstructionParams.BorderWidth, 1.0);
    EXPECT_EQ(ConstructionParams.BorderSide, 0);
    EXPECT_EQ(ConstructionParams.BorderTable, QStringLiteral("Косметический слой"));
    EXPECT_TRUE(CadastreParams.MarkerKvartal.isEmpty());
    // The hatch: no fill, a red solid border of width 1, otherwise the drawing style.
    EXPECT_EQ(ConstructionParams.BorderStyle.RegionPattern(), 0);
    EXPECT_EQ(ConstructionParams.BorderStyle.RegionBorderColor(), 255);
    EXPECT_EQ(ConstructionParams.BorderStyle.RegionBorderStyle(), 1);
    EXPECT_EQ(ConstructionParams.BorderStyle.RegionBorderWidth(), 1);
    EXPECT_EQ(ConstructionParams.BorderStyle.SymbolCharacter(), CurrentStyle.SymbolCharacter());
}

// In the first file the line with two fields is dropped, those with seven and eight are kept, and
// the line after the blank one is not reached although it has seven. In the second, three fields
// are too few and four are enough; that list ends with the file and needs no blank line.
TEST_F(MapGlobalTest, ThePresetListsOfTheProgramFolderAreReadAtTheStart)
{
    // Each list up to its file's first empty line, without the lines of too few fields; a missing
    // file gives none.
    const struct {
        const char* File;
        const char* Text;
        // A function and not a value, because the row is used after two starts and has to read the
        // list afresh each time. A lambda without captures converts to this pointer type.
        QStringList (*Read)();
        QStringList Expected;
    } cases[] = {
        {"topofill.dat",
         "Луг ** 0 ** 2000 ** 4 ** 6 ** 1 ** -\r\nкоротко ** 1\r\nСад ** 0 ** 500 ** 1 ** 1 ** 0 ** - ** "
         "8\r\n\r\n"
         "После ** 0 ** 500 ** 1 ** 1 ** 0 ** -\r\n",
         [] { return DocumentParams.TopoFillPresets; },
         {"Луг ** 0 ** 2000 ** 4 ** 6 ** 1 ** -", "Сад ** 0 ** 500 ** 1 ** 1 ** 0 ** - ** 8"}},
        {"changecoordsys.dat",
         "Зона 5 ** 1 ** 2 ** 3 ** 4 ** 5\r\nкратко ** 1 ** 2\r\nЧетыре ** 7 ** 8 ** 9\r\n",
         [] { return ConstructionParams.CoordSysChangePresets; },
         {"Зона 5 ** 1 ** 2 ** 3 ** 4 ** 5", "Четыре ** 7 ** 8 ** 9"}},
    };
    // The files are written in code page 1251, the encoding the program reads them in, while the
    // literals here are UTF-8.
    for (const auto& c : cases)
        ASSERT_TRUE(testsupport::writeBytes(dir_.file(QString::fromUtf8(c.File)),
                                            engine::Cp1251Encode(QString::fromUtf8(c.Text))));
    InitMapEngine();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.File);
        EXPECT_EQ(c.Read(), c.Expected);
    }
    // Removes the files while the lists in memory are still filled, so the empty lists after the
    // second start show that a missing file clears what an earlier start had read.
    for (const auto& c : cases)
        ASSERT_TRUE(QFile::remove(dir_.file(QString::fromUtf8(c.File))));
    InitMapEngine();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.File);
        EXPECT_TRUE(c.Read().isEmpty());
    }
}
