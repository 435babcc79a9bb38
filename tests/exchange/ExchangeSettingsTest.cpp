// The parameters the exchange imports remember during a run start from the run's settings.
#include "exchange/ExchangeSettings.h"
#include "core/base/GlobalVar.h"
#include "core/coords/Projections.h"
#include "core/settings/MapGlobal.h"
#include "platform/RecordingMessageService.h"

#include "common/TestSupport.h"

#include <QFile>

#include <gtest/gtest.h>

namespace {

// Points the program's settings at a scratch folder and keeps copies of the globals that starting
// the map engine may change, so a start with a chosen ini file does not leak into other tests.
class ExchangeSettingsTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Copied before the two paths below are changed, so the copy holds the earlier state.
        saved_ = GlobalVar;
        savedProjection_ = DefaultProjection;
        savedCatalogue_ = ProjectionCatalogue;
        GlobalVar.Settings.AppDir = dir_.path();
        GlobalVar.Settings.IniFile = dir_.file("veldmark.ini");
    }
    void TearDown() override
    {
        // The engine is shut down while GlobalVar still points at the scratch folder; the restore
        // comes after it.
        DoneMapEngine();
        GlobalVar = saved_;
        DefaultProjection = savedProjection_;
        ProjectionCatalogue = savedCatalogue_;
        SetDefaultMapSettings();
        SetDefaultCadastreSettings();
    }

    testsupport::ScratchDir dir_;
    platform::RecordingMessageService messages_;

private:
    TGlobalVar saved_;
    mxProjection savedProjection_;
    QList<mxCoordSys> savedCatalogue_;
};

} // namespace

TEST_F(ExchangeSettingsTest, TheImportsStartFromTheDefaultProjectionAndTheIndexMapFromWideBounds)
{
    // A value a previous run left behind goes back to its start value.
    ExchangeParams.IndexAnalysisField = QStringLiteral("kod");
    ExchangeParams.LastOldWorkspaceFile = QStringLiteral("/old/project.wor");
    // Pairs the ini text with the Params expected from it: "Earth Projection 1, 104" gives
    // "1,104", without the blank, and an empty ini gives "0,7".
    struct Case {
        const char* Ini;
        const char* Params;
    };
    ASSERT_TRUE(QFile::copy(testsupport::sourcePath(QStringLiteral("resources/MAPINFOW.PRJ")),
                            dir_.file("MAPINFOW.PRJ")));
    for (const Case& c : {Case{"", "0,7"}, Case{"[DEFAULTS]\r\nProj=Earth Projection 1, 104\r\n", "1,104"}}) {
        SCOPED_TRACE(c.Ini);
        ASSERT_TRUE(testsupport::writeBytes(GlobalVar.Settings.IniFile, QByteArray(c.Ini)));
        // The second pass starts the engine again without a DoneMapEngine in between, so its
        // "1,104" has to replace the "0,7" of the first.
        InitMapEngine();
        const TExchangeParams& r = ExchangeParams;
        EXPECT_EQ(r.IndexMapTable, "kvartals.tab");
        EXPECT_EQ(r.IndexAnalysisTable, "kvartals.tab");
        EXPECT_EQ(r.IndexAnalysisField, "cadnum");
        EXPECT_EQ(r.LastOldWorkspaceFile, QString());
        for (const mxProjection* p :
             {&r.In4ImportProjection, &r.IndexMapProjection, &r.IndexAnalysisProjection})
            EXPECT_EQ(p->Params, c.Params);
        // In4ImportProjection is left out here: the test expects the wide bounds of the two index
        // projections alone.
        for (const mxProjection* p : {&r.IndexMapProjection, &r.IndexAnalysisProjection}) {
            EXPECT_TRUE(p->CoordSys.Bounds.Defined);
            EXPECT_EQ(p->CoordSys.Bounds.XMin.toDouble(), -10000000);
            EXPECT_EQ(p->CoordSys.Bounds.YMin.toDouble(), -10000000);
            EXPECT_EQ(p->CoordSys.Bounds.XMax.toDouble(), 10000000);
            EXPECT_EQ(p->CoordSys.Bounds.YMax.toDouble(), 10000000);
        }
    }
}
