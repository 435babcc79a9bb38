/*
 * Checks the program-wide map settings: saving them, the unit tables and the combos filled from
 * them, distances in a chosen unit, and the palette list. The code under test works on globals
 * that InitMapEngine fills, so each test calls it through the fixture's scratch settings folder,
 * and the fixture shuts the engine down afterwards. Files a test needs at start, such as the
 * palette, must be written before that call.
 */
#include "core/settings/MapGlobal.h"
#include "core/base/GlobalVar.h"
#include "core/base/IniDocument.h"
#include "core/base/Messages.h"
#include "core/settings/StyleText.h"
#include "core/gui/UserColors.h"
#include "core/gui/UnitCombos.h"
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

// Lets the test framework print a QString as readable UTF-8 text in failure messages. It stands in
// the global namespace, where QString is declared, so that the lookup finds it.
static void PrintTo(const QString& s, std::ostream* os)
{
    *os << s.toStdString();
}

namespace {

// The order of members matters: dir_ refers into settings_ and so must come after it. TearDown
// runs before the members are destroyed, so the engine shuts down while the settings folder still
// exists.
class MapGlobalTest : public ::testing::Test {
protected:
    void TearDown() override { DoneMapEngine(); }

    testsupport::SettingsFileScope settings_;
    testsupport::ScratchDir& dir_ = settings_.Dir;
    RecordingMessageService messages_;
};

const Style kEngineDefault;

} // namespace

TEST_F(MapGlobalTest, AStyleThatCannotBeWrittenIsReportedAndTheRestIsSaved)
{
    InitMapEngine();
    ASSERT_TRUE(SaveMapSettings());
    const QString before = settings_.ReadIni().value("DEFAULTS", "SelStyle", QString());
    // The comma separates values in the style text, so this font name cannot be stored. The save
    // must then return false, keep the old SelStyle text and still write MapUnit.
    SelStyle.SetTextFontName(QStringLiteral("Font, Bold"));
    MapUnit = 3;
    LastMessage.clear();
    EXPECT_FALSE(SaveMapSettings());
    EXPECT_TRUE(LastMessage.contains("SelStyle")) << LastMessage.toStdString();
    const IniDocument doc = settings_.ReadIni();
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
    // A code equals its table position only from 0 to 12; code 30 stands at position 13. The two
    // sets share no code, and 13 and 27 belong to neither.
    EXPECT_EQ(distanceCodes, (QList<int>{0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 30, 31, 32}));
    EXPECT_EQ(areaCodes,
              (QList<int>{14, 15, 16, 17, 18, 19, 20, 21, 22, 23, 24, 25, 26, 28, 29, 33, 34, 35, 36, 37}));
    EXPECT_EQ(DistanceUnitShortName(9), QStringLiteral("мор.ми"));
    EXPECT_EQ(DistanceUnitLongName(5), QStringLiteral("милиметры"));
    EXPECT_EQ(DistanceUnitShortName(8), QStringLiteral("s.фут"));
    EXPECT_EQ(AreaUnitShortName(28), QStringLiteral("ар"));
    EXPECT_EQ(AreaUnitLongName(29), QStringLiteral("гектары"));
    EXPECT_EQ(AreaUnitLongName(37), QStringLiteral("rood"));
    // A code missing from the table asked gives an empty name: 13 is in neither table, and 7 is a
    // distance unit looked up among the areas.
    EXPECT_EQ(DistanceUnitShortName(13), "");
    EXPECT_EQ(AreaUnitLongName(7), "");
    EXPECT_EQ(DistanceUnits[7].Keyword, "m");
}

TEST_F(MapGlobalTest, FillUnitComboListsTheLongNamesAndSelectsTheCode)
{
    InitMapEngine();
    QComboBox combo;
    // The old entry must be gone after filling, or the count below would be 17.
    combo.addItem("old");
    FillUnitCombo(0, &combo, 9);
    ASSERT_EQ(combo.count(), 16);
    EXPECT_EQ(combo.itemText(0), QStringLiteral("мили"));
    EXPECT_EQ(combo.currentIndex(), 9);
    FillUnitCombo(2, &combo, 29);
    ASSERT_EQ(combo.count(), 20);
    EXPECT_EQ(combo.currentText(), QStringLiteral("гектары"));
    // Code 29 is an area unit. Asked for with first argument 1 it leaves nothing selected, instead
    // of keeping the earlier choice.
    FillUnitCombo(1, &combo, 29);
    EXPECT_EQ(combo.currentIndex(), -1);
}

TEST_F(MapGlobalTest, MapDistanceRestoresTheMapUnit)
{
    engine::Map map;
    map.SetMapUnit(7);
    // The points are 5000 map units apart (3-4-5 triangle), which reads as 5 in unit 1. The unit
    // is switched for the measurement, so the 7 set above must be put back.
    EXPECT_NEAR(MapDistance(map, 1, 0, 0, 3000, 4000), 5.0, 1e-9);
    EXPECT_EQ(map.MapUnit(), 7);
    EXPECT_NEAR(MapDistance(map, 7, 0, 0, 3, 4), 5.0, 1e-9);
    // An area code cannot measure a distance, so the call throws after the unit may already have
    // been touched.
    EXPECT_THROW(MapDistance(map, 29, 0, 0, 3, 4), engine::MapEngineError);
    EXPECT_EQ(map.MapUnit(), 7) << "restored after a failed call";
}

TEST_F(MapGlobalTest, PaletteKeepsTheWholeNumbersAfterTheFirstBlank)
{
    ASSERT_TRUE(testsupport::writeBytes(
        dir_.file("PALETTE.DAT"), engine::Cp1251Encode(QStringLiteral("# цвета\r\n\r\nкрасный 255\r\n"
                                                                      "плохой x\r\nсиний   16711680  \r\n"
                                                                      "одно_слово\r\nbig 1.5\n"))));
    InitMapEngine();
    // Only the two lines with a whole number after the first blank remain, in file order and
    // without outer blanks. "x", "1.5" and the line without a blank are dropped silently.
    EXPECT_EQ(PaletteColours, (QStringList{"255", "16711680"}));
    QFile::remove(dir_.file("PALETTE.DAT"));
    // Loading without a file empties the list instead of keeping the earlier colours.
    LoadPalette();
    EXPECT_TRUE(PaletteColours.isEmpty());
}
