/*
 * Exercises the program-wide map settings from start to save and back: ini text is put in a
 * scratch folder, InitMapEngine fills the global variables from it or from start values, and
 * SaveMapSettings turns them into text again. The fixture redirects GlobalVar to that folder
 * before a test and puts the saved state back afterwards. Because the settings are globals, a test
 * has to write its input files before the start and read results after it. The later tests check
 * neighbouring helpers: unit tables, distance conversion, the unit combo box, the palette and the
 * remembered parameters.
 */
#include "core/MapGlobal.h"
#include "core/Codepage.h"
#include "core/GlobalVar.h"
#include "core/IniDocument.h"
#include "core/Messages.h"
#include "core/StyleText.h"
#include "engine/MapEngineError.h"
#include "platform/RecordingMessageService.h"

#include "common/TestSupport.h"

#include <QComboBox>
#include <QFile>

#include <gtest/gtest.h>

using engine::ColorFromRgb;
using engine::Style;
using platform::MessageKind;
using platform::RecordingMessageService;

// GoogleTest finds this printer by argument-dependent lookup, so it has to stand in the global
// namespace, where QString lives, and not in the unnamed one below. With it a failed comparison
// shows readable text.
static void PrintTo(const QString& s, std::ostream* os)
{
    *os << s.toStdString();
}

namespace {

// Gives a test its own settings folder and message recorder. Only the four saved globals are put
// back at the end; others, such as MapUnit or ObjStyle, keep what the last test left, so a test
// that reads them has to call InitMapEngine first.
class MapGlobalTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The copies must be taken before the two paths below are changed, otherwise TearDown
        // would restore the scratch folder of a finished test.
        saved_ = GlobalVar;
        savedBounds_ = DefaultPlanBounds;
        savedProjection_ = DefaultProjection;
        savedCatalogue_ = ProjectionCatalogue;
        GlobalVar.Settings.AppDir = dir_.path();
        GlobalVar.Settings.IniFile = dir_.file("veldmark.ini");
    }
    void TearDown() override
    {
        // The engine is closed while GlobalVar still names the scratch folder, and only then do
        // the old values return. This also runs after tests that did not call InitMapEngine, such
        // as the ConvertDistance one, so closing has to cope with an engine that was not started
        // by the test.
        DoneMapEngine();
        GlobalVar = saved_;
        DefaultPlanBounds = savedBounds_;
        DefaultProjection = savedProjection_;
        ProjectionCatalogue = savedCatalogue_;
    }

    QString iniPath() const { return GlobalVar.Settings.IniFile; }
    // The text is encoded as Windows-1251, the encoding the settings file is kept in. ASSERT_TRUE
    // needs a function returning void and leaves only this helper: on failure the test is marked
    // failed, but its body goes on.
    void writeIni(const QString& text)
    {
        ASSERT_TRUE(testsupport::writeBytes(iniPath(), Cp1251Encode(text)));
    }
    // Parses the bytes on disk anew at each call, so a check made through it sees what was saved
    // and not what the globals hold.
    IniDocument readIni() const { return IniDocument::fromBytes(testsupport::readBytes(iniPath())); }
    // Call it before InitMapEngine, which looks for the list in the application folder.
    // QFile::copy does not overwrite, so a second call within one test would fail.
    void copyProjectionList()
    {
        ASSERT_TRUE(QFile::copy(QStringLiteral(VELDMARK_SOURCE_DIR "/resources/MAPINFOW.PRJ"),
                                dir_.file("MAPINFOW.PRJ")));
    }

    testsupport::ScratchDir dir_;
    // Collects the messages shown during a test, so that tests can count the errors a start
    // reported and read their captions.
    RecordingMessageService messages_;

private:
    TGlobalVar saved_;
    TDefaultPlanBounds savedBounds_;
    mxProjection savedProjection_;
    QList<mxCoordSys> savedCatalogue_;
};

// A style nobody has changed, used as the yardstick for "nothing was read from the file".
// Comparing with it avoids repeating the engine's own defaults here.
const Style kEngineDefault;

} // namespace

// With no key in the file, the values checked here come from the program itself. Other tests rely
// on these numbers when they expect a rejected value to fall back, so a changed start value has to
// be followed there too.
TEST_F(MapGlobalTest, AnEmptySettingsFileGivesEveryStartValue)
{
    writeIni(QString());
    InitMapEngine();
    ASSERT_TRUE(WorkMap);

    EXPECT_EQ(CurrentMapTool, 1007);
    EXPECT_TRUE(CurrentStyle == kEngineDefault);
    EXPECT_TRUE(ObjStyle == kEngineDefault && SelStyle == kEngineDefault && EditStyle == kEngineDefault);
    EXPECT_EQ(DefaultFeatureEditMode, 3);
    EXPECT_FALSE(SaveGWPCompact);
    EXPECT_EQ(CoordDigits, 2);
    // The second number is a distance unit code: 7 is the code with the keyword m, and the saving
    // test finds this same projection written as NonEarth Units "m".
    EXPECT_EQ(DefaultProjection.Params, "0,7");
    EXPECT_EQ(DefaultPlanBounds.XMin, -10000000);
    EXPECT_EQ(DefaultPlanBounds.YMax, 10000000);

    // The array copies the variables at the moment it is built, so it has to stand after
    // InitMapEngine. The name is carried along because a failure inside the loop would otherwise
    // not tell which variable was wrong.
    const struct {
        const char* name;
        int value;
        int expected;
    } ints[] = {{"CoordUnit", CoordUnit, 7},
                {"MapUnit", MapUnit, 7},
                {"AreaUnit", AreaUnit, 21},
                {"PaperUnit", PaperUnit, 6},
                {"PointCoordRoundTo", PointCoordRoundTo, 4},
                {"SnapNodeInterval", SnapNodeInterval, 5},
                {"SnapToNodeRadius", SnapToNodeRadius, 3},
                {"ConversionResolution", ConversionResolution, 32},
                {"AdjoinBorderType", AdjoinBorderType, 0},
                {"AdjoinBorderDirectionType", AdjoinBorderDirectionType, 1},
                {"GetLenDigital", GetLenDigital, 2},
                {"GetLenRelative", GetLenRelative, 1},
                {"GetSqDigital", GetSqDigital, 4}};
    for (const auto& i : ints)
        EXPECT_EQ(i.value, i.expected) << i.name;

    const struct {
        const char* name;
        bool value;
        bool expected;
    } bools[] = {{"PointCoordRoundToUse", PointCoordRoundToUse, true},
                 {"SnapNode", SnapNode, false},
                 {"SnapNodeMoveDublicate", SnapNodeMoveDublicate, false},
                 {"SnapNodeDelDublicate", SnapNodeDelDublicate, false},
                 {"ShowBuildMessage", ShowBuildMessage, true},
                 {"SaveBuildPoints", SaveBuildPoints, false},
                 {"LearnMode", LearnMode, true},
                 {"DMFLabelsNoBuild", DMFLabelsNoBuild, false},
                 {"DMFNoError", DMFNoError, false},
                 {"OpenNoZoom", OpenNoZoom, false},
                 {"CanBlock", CanBlock, true},
                 {"CadastreCorrectUgodieGeometry", CadastreCorrectUgodieGeometry, true},
                 {"CadastreWarnOnNoRoundPts", CadastreWarnOnNoRoundPts, true},
                 {"CadastreFindDublicates", CadastreFindDublicates, true},
                 {"CadastreCorrectFontSize", CadastreCorrectFontSize, false},
                 {"CadastreHideDBAtStart", CadastreHideDBAtStart, false},
                 {"CadastreNoSaveWork", CadastreNoSaveWork, true},
                 {"AdjoinBorderUseDirection", AdjoinBorderUseDirection, true},
                 {"AdjoinBorderWriteName", AdjoinBorderWriteName, false}};
    for (const auto& b : bools)
        EXPECT_EQ(b.value, b.expected) << b.name;

    EXPECT_DOUBLE_EQ(FindDublsRadius, 0.1);
    EXPECT_DOUBLE_EQ(CadastreFindDublicatesRadius, 0.1);
    EXPECT_DOUBLE_EQ(NumericLengthToLetter, 2.0);
    EXPECT_DOUBLE_EQ(AdjoinBorderHeight, 1.0);
    EXPECT_DOUBLE_EQ(AdjoinBorderDirectionLength, 3.0);
    EXPECT_DOUBLE_EQ(GetLenDist, 1.0);
    EXPECT_EQ(ExportOrganizacia, "");
    EXPECT_EQ(ExportPrecision, "00");
    EXPECT_EQ(GetLenStrAfter, "");
    EXPECT_EQ(GetSqStrBefore, "P=");
    EXPECT_EQ(GetSqStrAfter, QStringLiteral("га."));
    EXPECT_TRUE(GeoBuildChangeCoordSysDel5FileName.isEmpty() && AutoRasterizeRastreDir.isEmpty() &&
                TifwToTabSrcDir.isEmpty() && TabToGridSrcDir.isEmpty());

    // Styles made from the current style.
    EXPECT_EQ(NumericFontStyle.TextFontName(), "Arial");
    EXPECT_EQ(NumericFontStyle.TextFontSize(), 10);
    // Here both sides equal the engine default, so this alone does not show where the styles come
    // from. The test with the short ObjStyle repeats the check with a user's style.
    EXPECT_TRUE(GetLenStyle == CurrentStyle && GetSqStyle == CurrentStyle);
    EXPECT_EQ(NodeStyle.SymbolType(), 2);
    EXPECT_EQ(NodeStyle.SymbolCharacter(), 34);
    EXPECT_EQ(NodeStyle.SymbolVectorSize(), 6);
    EXPECT_EQ(NodeStyle.SymbolVectorColor(), 0xFFFFFF);
    EXPECT_EQ(AdjoinBorderStyle.RegionBorderStyle(), 0);
    EXPECT_EQ(AdjoinBorderStyle.RegionPattern(), 2);
    EXPECT_EQ(AdjoinBorderStyle.SymbolCharacter(), 1);
    EXPECT_EQ(AdjoinBorderStyle.TextFontSize(), 14);
    EXPECT_EQ(ExtractUgodieStyle.RegionBorderStyle(), 0);
    EXPECT_EQ(ExtractUgodieStyle.RegionBorderColor(), 0xFFFFFF);
    EXPECT_EQ(ExtractUgodieStyle.RegionPattern(), 0);

    // Restriction zones: the common members and two kinds in full.
    for (int k = 0; k < OgranichenieKindCount; ++k) {
        const Style& s = OgranichenieStyles[k];
        EXPECT_EQ(s.LineWidth(), 1) << k;
        EXPECT_EQ(s.LineColor(), 0) << k;
        EXPECT_TRUE(s.RegionTransparent()) << k;
        EXPECT_EQ(s.RegionBorderStyle(), 2) << k;
        EXPECT_EQ(s.RegionBorderWidth(), 1) << k;
    }
    // Fill and border are checked apart because KAN gives them different colours, while TEPLO uses
    // one colour for both.
    const Style& kan = OgranichenieStyles[okKAN];
    EXPECT_EQ(kan.LineStyle(), 101);
    EXPECT_EQ(kan.RegionPattern(), 5);
    EXPECT_EQ(kan.RegionColor(), ColorFromRgb(128, 0, 0));
    EXPECT_EQ(kan.RegionBorderColor(), ColorFromRgb(0, 0, 128));
    const Style& teplo = OgranichenieStyles[okTEPLO];
    EXPECT_EQ(teplo.LineStyle(), 94);
    EXPECT_EQ(teplo.RegionPattern(), 70);
    EXPECT_EQ(teplo.RegionColor(), ColorFromRgb(176, 80, 0));
    EXPECT_EQ(teplo.RegionBorderColor(), ColorFromRgb(176, 80, 0));
    // The position in this list is the kind's index, in the order LEP, LEP2, KAN, TEL and so on:
    // index 3 is TEL with 0.6, the value the saving test finds under OgranichenieBorderHeightTEL.
    // The loop runs to OgranichenieKindCount, so a new kind needs an entry here as well.
    const double widths[] = {2, 10, 5, 0.6, 5, 5, 2, 50, 1, 1};
    for (int k = 0; k < OgranichenieKindCount; ++k)
        EXPECT_DOUBLE_EQ(OgranichenieBorderHeights[k], widths[k]) << OgranichenieKindNames[k];

    // The work map.
    EXPECT_FALSE(WorkMap->AutoRedraw());
    EXPECT_EQ(WorkMap->Width(), 300);
    EXPECT_EQ(WorkMap->Height(), 300);
    EXPECT_EQ(WorkMap->MapUnit(), 7);
    EXPECT_EQ(WorkMap->AreaUnit(), 21);
    EXPECT_EQ(WorkMap->PaperUnit(), 6);
    EXPECT_EQ(WorkMap->DefaultConversionResolution(), 32);
    EXPECT_FALSE(WorkMap->NumericCoordSys().IsEarth());
    // These are the start values of DefaultPlanBounds, plus and minus 10000000, carried over into
    // the plan coordinate system of the map.
    EXPECT_EQ(WorkMap->NumericCoordSys().Bounds(), engine::Rectangle(-1e7, -1e7, 1e7, 1e7));

    // No MAPINFOW.PRJ in the folder: reported, and the start went on.
    const auto errors = messages_.OfKind(MessageKind::Error);
    // An assertion and not an expectation, because the next line reads element 0 and must not run
    // on an empty list.
    ASSERT_EQ(errors.size(), 1);
    EXPECT_EQ(errors[0].Caption, "Загрузка MAPINFOW.PRJ");
}

// No settings file is written first, so the start has to manage without one and saving has to
// create it. The key lists are compared as a whole: a missing, additional or moved key fails the
// test, so a change to the table has to be made here too.
TEST_F(MapGlobalTest, SavingWritesEveryKeyOfTheTable)
{
    InitMapEngine();
    ASSERT_TRUE(SaveMapSettings()) << LastMessage.toStdString();
    const IniDocument doc = readIni();

    QStringList defaults{"BOUNDS_XMIN",
                         "BOUNDS_YMIN",
                         "BOUNDS_XMAX",
                         "BOUNDS_YMAX",
                         "Proj",
                         "CoordUnit",
                         "MapUnit",
                         "AreaUnit",
                         "PaperUnit",
                         "ObjStyle",
                         "SelStyle",
                         "EditStyle",
                         "PointCoordRoundTo",
                         "PointCoordRoundToUse",
                         "SnapNode",
                         "SnapNodeInterval",
                         "SnapNodeMoveDublicate",
                         "SnapNodeDelDublicate",
                         "SnapToNodeRadius",
                         "ConversionResolution",
                         "ShowBuildMessage",
                         "SaveBuildPoints",
                         "LearnMode",
                         "FindDublsRadius",
                         "DMFLabelsNoBuild",
                         "DMFNoError",
                         "OpenNoZoom",
                         "CanBlock"};
    EXPECT_EQ(doc.keys("DEFAULTS"), defaults) << "every key, in the order of the table";
    QStringList cadastre{"CadastreCorrectUgodieGeometry",
                         "CadastreWarnOnNoRoundPts",
                         "CadastreFindDublicates",
                         "CadastreFindDublicatesRadius",
                         "CadastreCorrectFontSize",
                         "CadastreHideDBAtStart",
                         "CadastreNoSaveWork",
                         "NumericFontStyle",
                         "NumericLengthToLetter",
                         "AdjoinBorderHeight",
                         "AdjoinBorderType",
                         "AdjoinBorderStyle",
                         "AdjoinBorderUseDirection",
                         "AdjoinBorderDirectionLength",
                         "AdjoinBorderDirectionType",
                         "AdjoinBorderWriteName"};
    // Two loops, not one, because the file holds the ten styles together and then the ten heights.
    // Writing both keys in one pass would give the right names in the wrong order.
    for (const QString& kind :
         {"LEP", "LEP2", "KAN", "TEL", "TEPLO", "VODA", "GAZ", "VODOOHR", "KUL", "OTHER"})
        cadastre << "OgranichenieStyle" + kind;
    for (const QString& kind :
         {"LEP", "LEP2", "KAN", "TEL", "TEPLO", "VODA", "GAZ", "VODOOHR", "KUL", "OTHER"})
        cadastre << "OgranichenieBorderHeight" + kind;
    cadastre << "ExportOrganizacia"
             << "ExportPrecision"
             << "NodeStyle"
             << "GetLenStyle"
             << "GetLenDist"
             << "GetLenStrAfter"
             << "GetLenDigital"
             << "GetLenRelative"
             << "GetSqStyle"
             << "GetSqStrBefore"
             << "GetSqStrAfter"
             << "GetSqDigital"
             << "ExtractUgodieStyle";
    EXPECT_EQ(doc.keys("CADASTRE"), cadastre);
    EXPECT_EQ(doc.keys("MODULES"), QStringList{"GeoBuildChangeCoordSysDel5FileName"});
    EXPECT_EQ(doc.keys("VARS"),
              (QStringList{"AutoRasterizeRastreDir", "TifwToTabSrcDir", "TabToGridSrcDir"}));

    // Shows how each type is written: false as 0 and true as -1, whole numbers plainly, and
    // fractions with a decimal point and no padding, so 2.0 becomes 2 and 0.1 stays 0.1.
    const struct {
        const char* section;
        const char* key;
        QString value;
    } values[] = {
        {"DEFAULTS", "CoordUnit", "7"},
        {"DEFAULTS", "PaperUnit", "6"},
        {"DEFAULTS", "SnapNode", "0"},
        {"DEFAULTS", "SnapNodeInterval", "5"},
        {"DEFAULTS", "ConversionResolution", "32"},
        {"DEFAULTS", "PointCoordRoundToUse", "-1"},
        {"DEFAULTS", "BOUNDS_XMIN", "-10000000"},
        {"DEFAULTS", "FindDublsRadius", "0.1"},
        {"DEFAULTS", "Proj", "NonEarth Units \"m\""},
        {"CADASTRE", "OgranichenieBorderHeightTEL", "0.6"},
        {"CADASTRE", "NumericLengthToLetter", "2"},
        {"CADASTRE", "GetSqStrAfter", QStringLiteral("га.")},
        {"CADASTRE", "ExportPrecision", "00"},
    };
    // The fallback text tells an absent key from one that is present but empty.
    for (const auto& v : values)
        EXPECT_EQ(doc.value(v.section, v.key, "<missing>"), v.value) << v.key;
    const QString objStyle = doc.value("DEFAULTS", "ObjStyle", QString());
    // Each field is followed by a comma, the last one included, so 43 commas stand for 43 fields.
    EXPECT_EQ(objStyle.count(','), 43);
    EXPECT_TRUE(objStyle.endsWith(','));
    // The file stays in the program's encoding with CRLF line ends.
    EXPECT_TRUE(
        testsupport::readBytes(iniPath()).contains(Cp1251Encode(QStringLiteral("GetSqStrAfter=га.\r\n"))));
}

// A second InitMapEngine plays the next program start. The values set here differ from the start
// values, for instance MapUnit 1 instead of 7, so a key that was not read back would show its
// start value and fail.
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
    // A missing key would bring back "P=", so an empty result later proves that the emptiness
    // itself was stored and honoured.
    GetSqStrBefore.clear();
    // The quotation marks belong to the value and have to survive both writing and parsing.
    ExportOrganizacia = QStringLiteral("ООО \"Кадастр\"");
    TabToGridSrcDir = dir_.path();
    DefaultPlanBounds.XMin = -500;
    // Written only: these come back as their start values.
    SnapNode = true;
    ConversionResolution = 64;
    ASSERT_TRUE(SaveMapSettings());
    // Copied now, because the second start overwrites both globals and the comparison needs the
    // state as it was saved.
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
    // The work map is set up from the loaded settings as well, so its default style and units have
    // to match the globals after a restart.
    EXPECT_TRUE(WorkMap->DefaultStyle() == savedObj);
    EXPECT_DOUBLE_EQ(OgranichenieBorderHeights[okGAZ], 7.5);
    EXPECT_TRUE(OgranichenieStyles[okGAZ] == savedGaz);
    EXPECT_EQ(GetSqStrBefore, "") << "a present, empty key gives an empty prefix";
    EXPECT_EQ(ExportOrganizacia, QStringLiteral("ООО \"Кадастр\""));
    EXPECT_EQ(TabToGridSrcDir, dir_.path());
    EXPECT_EQ(DefaultPlanBounds.XMin, -500);
    EXPECT_FALSE(SnapNode);
    EXPECT_EQ(ConversionResolution, 32);
    EXPECT_EQ(WorkMap->MapUnit(), 1);
    EXPECT_EQ(WorkMap->AreaUnit(), 29);
}

// Each bad key is to fall back by itself without stopping the load or spoiling its neighbours.
// Good keys, such as BOUNDS_YMIN and GetLenDigital, are mixed in to prove that reading goes on
// after a bad one.
TEST_F(MapGlobalTest, ValuesThatDoNotConvertKeepTheirStartValues)
{
    // The values fail in different ways: x is no number, 1.5 is no whole number, 99 is no unit at
    // all, 7 is a distance code given as an area unit, and 9 and 0 lie outside their ranges. True
    // is accepted although saving writes -1.
    writeIni(QStringLiteral("[DEFAULTS]\r\n"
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
    ASSERT_NO_THROW(InitMapEngine());
    EXPECT_TRUE(PointCoordRoundToUse);
    EXPECT_EQ(DefaultPlanBounds.XMin, -10000000);
    EXPECT_EQ(DefaultPlanBounds.YMin, -20) << "a good key beside bad ones is read";
    EXPECT_EQ(MapUnit, 7) << "not a distance unit";
    EXPECT_EQ(AreaUnit, 21) << "not an area unit";
    EXPECT_EQ(PointCoordRoundTo, 4) << "outside 0-4";
    EXPECT_EQ(SnapToNodeRadius, 3) << "outside 1-15";
    EXPECT_DOUBLE_EQ(FindDublsRadius, 0.1) << "a decimal comma is no number";
    // A field with an impossible value rejects the text, here the 23rd and last one. A text that
    // merely ends early is different: the next test shows that its fields are applied.
    EXPECT_TRUE(ObjStyle == kEngineDefault) << "line width unit 9 does not exist: the whole style stays";
    EXPECT_TRUE(CurrentStyle == kEngineDefault);
    EXPECT_TRUE(SelStyle == kEngineDefault);
    EXPECT_TRUE(OpenNoZoom);
    EXPECT_EQ(DefaultProjection.Params, "0,7");
    EXPECT_EQ(NodeStyle.SymbolCharacter(), 34);
    EXPECT_EQ(GetLenDigital, 3);
    EXPECT_EQ(ExportPrecision, "0000");
    EXPECT_EQ(WorkMap->MapUnit(), 7);
}

TEST_F(MapGlobalTest, AShortObjStyleSetsWhatItHoldsAndTheCurrentStyleFollows)
{
    // The four fields are symbol type, character, font name and font size. The text stops there,
    // so the line style and the other members keep their defaults.
    writeIni(QStringLiteral("[DEFAULTS]\r\nObjStyle=0,65,Wingdings,20,\r\n"));
    InitMapEngine();
    EXPECT_EQ(ObjStyle.SymbolType(), 0);
    EXPECT_EQ(ObjStyle.SymbolCharacter(), 65);
    EXPECT_EQ(ObjStyle.SymbolFontName(), "Wingdings");
    EXPECT_EQ(ObjStyle.SymbolFontSize(), 20);
    EXPECT_EQ(ObjStyle.LineStyle(), kEngineDefault.LineStyle());
    EXPECT_TRUE(CurrentStyle == ObjStyle);
    EXPECT_TRUE(GetLenStyle == ObjStyle) << "start values made after the first load use the user's style";
    // NumericFontStyle starts as a copy of the current style with its own text font set on top,
    // which is why the user's symbol font shows through in it.
    EXPECT_EQ(NumericFontStyle.SymbolFontName(), "Wingdings");
    EXPECT_TRUE(DefaultLabelProperties.Style() == kEngineDefault) << "set before the settings are read";
}

TEST_F(MapGlobalTest, TheDefaultProjectionIsTakenFromTheCatalogue)
{
    // The list has to be in the folder before the start, because the catalogue is filled there and
    // the saved projection is looked up in it at the next start.
    copyProjectionList();
    InitMapEngine();
    ASSERT_FALSE(ProjectionCatalogue.isEmpty());
    EXPECT_TRUE(messages_.OfKind(MessageKind::Error).isEmpty());
    mxProjection chosen;
    // The loops run to the end, but the test for empty Params lets only the first match through,
    // so the choice is the first projection whose parameters begin with "8,".
    for (const mxCoordSys& group : ProjectionCatalogue)
        for (const mxProjection& p : group.Projections)
            if (chosen.Params.isEmpty() && p.Params.startsWith("8,"))
                chosen = p;
    ASSERT_FALSE(chosen.Params.isEmpty());
    DefaultProjection = chosen;
    ASSERT_TRUE(SaveMapSettings());
    // The saved text is the words Earth Projection followed by the parameters, whereas the start
    // value "0,7" is written in the NonEarth form.
    EXPECT_TRUE(readIni().value("DEFAULTS", "Proj", QString()).startsWith("Earth Projection 8,"));

    InitMapEngine();
    EXPECT_EQ(DefaultProjection.Params, chosen.Params);
    EXPECT_EQ(RememberedParams.CatalogueProjection.Params, chosen.Params)
        << "remembered projections are copies of the user's default";
}

// A result of false does not mean that nothing was stored. Saving skips the style it cannot write,
// names it in LastMessage and still writes the other keys, as MapUnit shows by reaching the file
// as 3.
TEST_F(MapGlobalTest, AStyleThatCannotBeWrittenIsReportedAndTheRestIsSaved)
{
    InitMapEngine();
    ASSERT_TRUE(SaveMapSettings());
    const QString before = readIni().value("DEFAULTS", "SelStyle", QString());
    // The comma separates the fields of a stored style, so a font name containing one would shift
    // the fields behind it when the text is read again.
    SelStyle.SetTextFontName(QStringLiteral("Font, Bold"));
    MapUnit = 3;
    // Emptied so that the text found below can only come from the save that follows.
    LastMessage.clear();
    EXPECT_FALSE(SaveMapSettings());
    EXPECT_TRUE(LastMessage.contains("SelStyle")) << LastMessage.toStdString();
    const IniDocument doc = readIni();
    EXPECT_EQ(doc.value("DEFAULTS", "SelStyle", QString()), before) << "the stored text stays readable";
    EXPECT_EQ(doc.value("DEFAULTS", "MapUnit", QString()), "3");
}

TEST_F(MapGlobalTest, UnitTablesAndNames)
{
    InitMapEngine();
    ASSERT_EQ(DistanceUnits.size(), 16);
    ASSERT_EQ(AreaUnits.size(), 20);
    QList<int> distanceCodes, areaCodes;
    for (const mxUnitRec& r : DistanceUnits)
        distanceCodes << r.Code;
    for (const mxUnitRec& r : AreaUnits)
        areaCodes << r.Code;
    // Distance and area codes share one numbering without overlap, and 13 and 27 belong to
    // neither. A code equals its list position only up to 12: code 30 stands at position 13, and
    // area code 29 at position 14.
    EXPECT_EQ(distanceCodes, (QList<int>{0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 30, 31, 32}));
    EXPECT_EQ(areaCodes,
              (QList<int>{14, 15, 16, 17, 18, 19, 20, 21, 22, 23, 24, 25, 26, 28, 29, 33, 34, 35, 36, 37}));
    EXPECT_EQ(DistanceUnitShortName(9), QStringLiteral("мор.ми"));
    EXPECT_EQ(DistanceUnitLongName(5), QStringLiteral("милиметры"));
    EXPECT_EQ(DistanceUnitShortName(8), QStringLiteral("s.фут"));
    EXPECT_EQ(AreaUnitShortName(28), QStringLiteral("ар"));
    EXPECT_EQ(AreaUnitLongName(29), QStringLiteral("гектары"));
    EXPECT_EQ(AreaUnitLongName(37), QStringLiteral("rood"));
    // An unknown code gives an empty name instead of an error. 13 is in neither table, and 7 is a
    // distance code asked of the area table.
    EXPECT_EQ(DistanceUnitShortName(13), "");
    EXPECT_EQ(AreaUnitLongName(7), "");
    EXPECT_EQ(DistanceUnits[7].Keyword, "m");
}

TEST_F(MapGlobalTest, ConvertDistanceGoesThroughMetres)
{
    // With 1 to 7, one kilometre gives 1000 metres. With 3 to 8, the foot of 0.3048 m is divided
    // by the survey foot of 1200/3937 m, giving about 0.999998. With 7 to 10, 0.0254 m is one inch
    // or 1440 twips. The unknown codes 13 and 99 leave the value 3 as it is.
    const struct {
        int from, to;
        double value, expected;
    } cases[] = {
        {7, 7, 5, 5},          {1, 7, 1, 1000}, {7, 1, 1500, 1.5}, {0, 7, 1, 1609.344},
        {5, 6, 25, 2.5},       {9, 7, 2, 3704}, {31, 30, 1, 100},  {3, 8, 1, 0.3048 * 3937 / 1200},
        {7, 10, 0.0254, 1440}, {13, 7, 3, 3},   {7, 99, 3, 3},     {1, 7, 0, 0},
    };
    for (const auto& c : cases)
        EXPECT_NEAR(ConvertDistance(c.from, c.to, c.value), c.expected, 1e-9) << c.from << "->" << c.to;
}

TEST_F(MapGlobalTest, FillUnitComboListsTheLongNamesAndSelectsTheCode)
{
    InitMapEngine();
    QComboBox combo;
    // A leftover item, so that the count of 16 below proves the box is emptied before it is
    // filled.
    combo.addItem("old");
    FillUnitCombo(0, &combo, 9);
    ASSERT_EQ(combo.count(), 16);
    EXPECT_EQ(combo.itemText(0), QStringLiteral("мили"));
    EXPECT_EQ(combo.currentIndex(), 9);
    FillUnitCombo(2, &combo, 29);
    ASSERT_EQ(combo.count(), 20);
    // Code 29 sits at position 14, so this passes only if the selection goes by code. The check
    // with 9 above could not show that, as code and position agree there.
    EXPECT_EQ(combo.currentText(), QStringLiteral("гектары"));
    // The list of kind 1 has no code 29, so nothing may be selected, not even the first item.
    FillUnitCombo(1, &combo, 29);
    EXPECT_EQ(combo.currentIndex(), -1);
}

TEST_F(MapGlobalTest, MapDistanceRestoresTheMapUnit)
{
    engine::Map map;
    map.SetMapUnit(7);
    // The points lie 3000 and 4000 apart on the two axes, which makes 5000 metres, or 5 in unit 1.
    // The map works in metres, so its unit has to be switched for the measurement and put back
    // afterwards.
    EXPECT_NEAR(MapDistance(map, 1, 0, 0, 3000, 4000), 5.0, 1e-9);
    EXPECT_EQ(map.MapUnit(), 7);
    EXPECT_NEAR(MapDistance(map, 7, 0, 0, 3, 4), 5.0, 1e-9);
    // 29 is an area unit, so the engine refuses it as a map unit. The exception must reach the
    // caller, and the check below makes sure it does not leave the map in a changed state.
    EXPECT_THROW(MapDistance(map, 29, 0, 0, 3, 4), engine::MapEngineError);
    EXPECT_EQ(map.MapUnit(), 7) << "restored after a failed call";
}

TEST_F(MapGlobalTest, PaletteKeepsTheWholeNumbersAfterTheFirstBlank)
{
    // Only two lines qualify. The heading and "плохой x" have no number after the blank,
    // "одно_слово" has no blank, and 1.5 is not whole. The blanks around 16711680 are trimmed, and
    // the last line ends in a bare line feed.
    ASSERT_TRUE(testsupport::writeBytes(dir_.file("PALETTE.DAT"),
                                        Cp1251Encode(QStringLiteral("# цвета\r\n\r\nкрасный 255\r\n"
                                                                    "плохой x\r\nсиний   16711680  \r\n"
                                                                    "одно_слово\r\nbig 1.5\n"))));
    InitMapEngine();
    EXPECT_EQ(PaletteColours, (QStringList{"255", "16711680"}));
    QFile::remove(dir_.file("PALETTE.DAT"));
    // Loading without a file has to empty the list, otherwise the colours of the earlier load
    // would remain.
    LoadPalette();
    EXPECT_TRUE(PaletteColours.isEmpty());
}

TEST_F(MapGlobalTest, RememberedParametersStartAsTheOperationsExpect)
{
    InitMapEngine();
    const TRememberedParams& r = RememberedParams;
    EXPECT_EQ(r.TargetLayerName, QStringLiteral("Косметический слой"));
    EXPECT_EQ(r.AreaLabelUnit, 29);
    EXPECT_EQ(r.AreaLabelPrefix, "P=");
    EXPECT_EQ(r.ReportFileName, "Untitled.txt");
    EXPECT_EQ(r.ConstructionAngles[3], 45);
    EXPECT_EQ(r.ConstructionValues[5], 1.0);
    EXPECT_EQ(r.PicketsCsvStyle.SymbolFontName(), "ZAriruvavi");
    EXPECT_EQ(r.PicketsCsvStyle.SymbolCharacter(), 37);
    EXPECT_EQ(r.PicketsCsvStyle.SymbolFontColor(), 0);
    EXPECT_EQ(r.PicketsTxtStyle.SymbolFontColor(), ColorFromRgb(0, 0, 255));
    EXPECT_EQ(r.InvisibleStyle.SymbolFontName(), "wingding");
    EXPECT_EQ(r.InvisibleStyle.SymbolFontSize(), 1);
    EXPECT_EQ(r.InvisibleStyle.LineStyle(), 0);
    EXPECT_EQ(r.MarkerYear, QDate::currentDate().toString("yyyy"));
    // Two characters in any month, so March has to be stored with a leading zero.
    EXPECT_EQ(r.MarkerMonth.size(), 2);
    EXPECT_EQ(r.IndexMapProjection.CoordSys.Bounds.XMin.toDouble(), -10000000);
    EXPECT_EQ(r.In4ExportFieldHeaders.size(), 7);
    EXPECT_EQ(r.In4ExportFieldHeaders.last(), QStringLiteral("TX*Целевое испол.*"));
    EXPECT_TRUE(r.ZoneLayerList.startsWith(QStringLiteral("ЛЕП_до1квт,зона_ЛЕП_до1квт,ЛЕП_свыше1квт,")));
    // 19 commas separate 20 layer names.
    EXPECT_EQ(r.ZoneLayerList.count(','), 19);
    // The path is built from AppDir, which SetUp pointed at the scratch folder.
    EXPECT_EQ(r.CoordGridTableFile, dir_.path() + QStringLiteral("/сетка.tab"));
    EXPECT_EQ(r.LegendCaption, QStringLiteral("УМОВНІ ПОЗНАЧЕННЯ"));
    EXPECT_EQ(r.LegendFont.pointSize(), 10);
    // The separator is a run of 256 blanks, so single blanks inside a field do not split it. The
    // preset holds seven fields.
    EXPECT_EQ(r.TopoFillSeparator, QString(256, ' '));
    EXPECT_EQ(r.FillPreset.split(r.TopoFillSeparator), (QStringList{"-", "0", "500", "1", "1", "0", "-"}));
    EXPECT_EQ(r.OverlapAreaUnit, QStringLiteral("га"));
}

TEST_F(MapGlobalTest, ADashObjStyleKeepsTheWorkMapDefaultAndTheCurrentStyleEqualsIt)
{
    // A dash and an empty text both leave a style alone, while for a plain text such as
    // GetSqStrAfter an empty value counts and replaces the start value.
    writeIni(QStringLiteral("[DEFAULTS]\r\nObjStyle=-\r\nEditStyle=\r\n[CADASTRE]\r\nGetSqStrAfter=\r\n"));
    InitMapEngine();
    EXPECT_TRUE(ObjStyle == WorkMap->DefaultStyle());
    EXPECT_TRUE(ObjStyle == kEngineDefault);
    EXPECT_TRUE(CurrentStyle == ObjStyle);
    EXPECT_TRUE(EditStyle == kEngineDefault);
    EXPECT_EQ(GetSqStrAfter, "") << "present and empty";
    EXPECT_EQ(GetSqStrBefore, "P=") << "missing";

    // Loading again with a real style: the current style becomes a copy of the new ObjStyle.
    Style red;
    red.SetRegionColor(ColorFromRgb(255, 0, 0));
    QString text;
    ASSERT_TRUE(StyleToText(red, -1, text));
    writeIni(QStringLiteral("[DEFAULTS]\r\nObjStyle=") + text + QStringLiteral("\r\n"));
    // Only the settings are read again, without restarting the engine, so the current style has to
    // be renewed by the load itself.
    LoadMapSettings();
    EXPECT_TRUE(ObjStyle == red);
    EXPECT_TRUE(CurrentStyle == red);
}
