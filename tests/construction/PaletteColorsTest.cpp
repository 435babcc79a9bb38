#include "construction/PaletteColors.h"
#include "common/TestSupport.h"
#include "core/base/GlobalVar.h"
#include "core/settings/MapGlobal.h"
#include "engine/Style.h"

#include <QRandomGenerator>
#include <QSet>
#include <gtest/gtest.h>

using namespace engine;

namespace {

// The program folder and the palette, put back after each test.
class PaletteColors : public ::testing::Test {
protected:
    void SetUp() override
    {
        SavedAppDir_ = GlobalVar.Settings.AppDir;
        SavedPalette_ = PaletteColours;
    }
    void TearDown() override
    {
        GlobalVar.Settings.AppDir = SavedAppDir_;
        PaletteColours = SavedPalette_;
    }

private:
    QString SavedAppDir_;
    QStringList SavedPalette_;
};

} // namespace

TEST_F(PaletteColors, PaletteOfTheFourLineExampleAndRandomColours)
{
    testsupport::ScratchDir dir;
    GlobalVar.Settings.AppDir = dir.path();
    ASSERT_TRUE(testsupport::writeBytes(dir.file(QStringLiteral("palette.dat")),
                                        "# colours\r\nred 255\r\nblue none\r\ngreen  65280 \r\n"));
    LoadPalette();
    EXPECT_EQ(PaletteColours, QStringList({QStringLiteral("255"), QStringLiteral("65280")}));

    // With two colours the second draw after a repeat lands on either; many draws give both.
    QSet<int> seen;
    for (int i = 0; i < 200; ++i) {
        int c = 7;
        RandomPaletteColor(c);
        seen.insert(c);
    }
    EXPECT_EQ(seen, QSet<int>({255, 65280}));

    // One colour equal to the current one leaves it as it is; an empty palette changes nothing.
    PaletteColours = QStringList({QStringLiteral("255")});
    int c = 255;
    RandomPaletteColor(c);
    EXPECT_EQ(c, 255);
    Style s;
    s.SetRegionColor(1);
    SetRandomPaletteColor(s);
    EXPECT_EQ(s.RegionColor(), 255);
    PaletteColours.clear();
    c = 42;
    RandomPaletteColor(c);
    EXPECT_EQ(c, 42);
}

TEST_F(PaletteColors, ASeededSourceRepeatsItsDrawsAndGoesWithItsScope)
{
    for (int i = 1; i <= 16; ++i)
        PaletteColours << QString::number(i * 1000);
    // The draws under a source seeded alike are the same; an independent oracle of the index draws.
    auto drawWith = [](quint32 Seed) {
        QRandomGenerator source(Seed);
        TPaletteRandomScope scope(source);
        QList<int> drawn;
        for (int i = 0; i < 50; ++i) {
            int c = 0;
            RandomPaletteColor(c);
            drawn << c;
        }
        return drawn;
    };
    const QList<int> first = drawWith(7);
    EXPECT_EQ(drawWith(7), first);
    EXPECT_NE(drawWith(8), first);
    QRandomGenerator oracle(7);
    QList<int> expected;
    for (int i = 0; i < 50; ++i)
        expected << (static_cast<int>(oracle.bounded(16)) + 1) * 1000;
    EXPECT_EQ(first, expected);
    // Without the scope the process-wide generator draws again (a fixed sequence would be a fault).
    QSet<int> seen;
    for (int i = 0; i < 200; ++i) {
        int c = 0;
        RandomPaletteColor(c);
        seen.insert(c);
    }
    EXPECT_GT(seen.size(), 8);
}
