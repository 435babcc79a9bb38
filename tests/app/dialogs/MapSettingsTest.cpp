// The map settings dialog with real widgets: units, projection and rotation into the map, the locked
// form for maps with a raster, a projection the catalogue lacks, Cancel, and the map window's
// "Параметры" on a window that shows a real raster table.
#include "app/MainMapTestUtil.h"

#include "app/dialogs/TFormMapSettings.h"
#include "core/base/GlobalVar.h"
#include "core/settings/MapGlobal.h"
#include "core/gui/TFormDlgMapProj.h"
#include "engine/Map.h"
#include "engine/coords/CoordSys.h"
#include "platform/RecordingMessageService.h"

#include "common/DialogScripts.h"
#include "common/TestSupport.h"

#include <QComboBox>
#include <QFile>
#include <QGroupBox>
#include <QImage>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QSpinBox>

#include <gtest/gtest.h>

using platform::MessageKind;
using platform::RecordingMessageService;
using testsupport::DialogScripts;

namespace {

// The pair differs only in the central longitude, 21 against 22. The first must equal the first
// projection listed under "UTM, WGS 84"; the second must match no catalogue entry, or the
// "Неизвестная проекция" case loses its point.
const QString UtmClause = QStringLiteral("Earth Projection 8, 104, \"m\", 21, 0, 0.9996, 500000, 0");
const QString NotListedClause = QStringLiteral("Earth Projection 8, 104, \"m\", 22, 0, 0.9996, 500000, 0");

// Runs each test on replaced program globals: settings paths inside a scratch folder, the
// projection catalogue from the resources and freshly built unit lists. The old values are put
// back afterwards, so other tests in the process don't see these.
class MapSettingsTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Both paths lead into the scratch folder, which lets TearDown detect a settings file
        // written by the dialog.
        GlobalVar.Settings.AppDir = dir_.path();
        GlobalVar.Settings.IniFile = dir_.file(QStringLiteral("veldmark.ini"));
        // A failed load ends SetUp and gtest skips the test body, but TearDown still runs and
        // restores the globals.
        ASSERT_TRUE(
            LoadProjectionCatalogueFrom(testsupport::sourcePath(QStringLiteral("resources/MAPINFOW.PRJ"))));
        DistanceUnits = BuildDistanceUnits();
        AreaUnits = BuildAreaUnits();
    }
    void TearDown() override
    {
        // The projection dialog is freed while the test's catalogue is still in place; the globals
        // are swapped back only after that.
        FreeFormDlgMapProj();
        GlobalVar = var_;
        ProjectionCatalogue = catalogue_;
        DistanceUnits = distance_;
        AreaUnits = area_;
        // Nothing of the dialog reaches the settings file.
        EXPECT_FALSE(QFile::exists(dir_.file(QStringLiteral("veldmark.ini"))));
    }

    // The cast is unchecked, so scripts must be queued in the order in which the dialogs open.
    static TFormMapSettings& Form(QDialog& d) { return static_cast<TFormMapSettings&>(d); }
    // Selects by visible text, so a test doesn't depend on row numbers. The assertion leaves only
    // this helper: when the text is missing, the calling script goes on with the old selection.
    static void Choose(QComboBox* Box, const QString& Text)
    {
        const int row = Box->findText(Text);
        ASSERT_GE(row, 0) << Text.toStdString();
        Box->setCurrentIndex(row);
    }
    // Coordinate systems are compared through their clause text.
    static QString Clause(const engine::CoordSys& Cs) { return Cs.Clause(false); }

    testsupport::ScratchDir dir_;
    RecordingMessageService messages_;

private:
    // These initialisers run when the fixture is constructed, before SetUp overwrites the globals,
    // so they hold the values to restore.
    TGlobalVar var_ = GlobalVar;
    QList<mxCoordSys> catalogue_ = ProjectionCatalogue;
    QList<mxUnitRec> distance_ = DistanceUnits;
    QList<mxUnitRec> area_ = AreaUnits;
};

// A raster table of a 40 x 20 picture, 1 m per pixel, top-left corner at (1000, 2000).
QString WriteRasterTable(const testsupport::ScratchDir& Dir)
{
    QImage picture(40, 20, QImage::Format_RGB32);
    picture.fill(Qt::blue);
    // EXPECT is used because ASSERT needs a function returning void.
    EXPECT_TRUE(picture.save(Dir.file(QStringLiteral("plan.png"))));
    // Each control point pairs map coordinates with a pixel. From pixel 0 to 40 X grows from 1000
    // to 1040, and from row 0 to 20 Y falls from 2000 to 1980, so north is up. The picture is
    // named without a folder, so it must lie beside the table file.
    const QByteArray tab = "!table\r\n!version 300\r\n!charset WindowsCyrillic\r\n\r\nDefinition Table\r\n"
                           "  File \"plan.png\"\r\n  Type \"RASTER\"\r\n"
                           "  (1000,2000) (0,0) Label \"Pt 1\",\r\n"
                           "  (1040,2000) (40,0) Label \"Pt 2\",\r\n"
                           "  (1000,1980) (0,20) Label \"Pt 3\"\r\n"
                           "  CoordSys NonEarth Units \"m\"\r\n  Units \"m\"\r\n";
    const QString path = Dir.file(QStringLiteral("plan.tab"));
    EXPECT_TRUE(testsupport::writeBytes(path, tab));
    return path;
}

} // namespace

// Two scripts are queued: the first drives the settings dialog, the second the projection dialog
// opened from inside it.
TEST_F(MapSettingsTest, OkSetsUnitsProjectionAndRotationButNotTheCoordinateUnit)
{
    engine::Map map;
    map.SetRotation(30);
    DialogScripts dialogs;
    QString chosen;
    dialogs.Then([&](QDialog& d) {
        TFormMapSettings& f = Form(d);
        EXPECT_EQ(d.windowTitle(), QStringLiteral("Настройка карты"));
        EXPECT_EQ(f.ComboBoxUnitCoords->currentText(), QStringLiteral("метры"));
        EXPECT_EQ(f.ComboBoxUnitMap->currentText(), QStringLiteral("метры"));
        EXPECT_EQ(f.ComboBoxUnitArea->currentText(), QStringLiteral("квадратные метры"));
        EXPECT_EQ(f.EditProjInfo->text(),
                  QStringLiteral("План-схема (метры) (-10000000,-10000000;10000000,10000000)"));
        EXPECT_EQ(f.EditRotation->value(), 30);
        EXPECT_TRUE(f.EditProjInfo->isEnabled() && f.BBrowseProj->isEnabled() && f.EditRotation->isEnabled());

        Choose(f.ComboBoxUnitCoords, QStringLiteral("сантиметры"));
        Choose(f.ComboBoxUnitMap, QStringLiteral("километры"));
        Choose(f.ComboBoxUnitArea, QStringLiteral("гектары"));
        f.EditRotation->setValue(45);
        // The click returns only after the nested projection dialog has closed, so its script has
        // already filled "chosen" when the next line reads it.
        f.BBrowseProj->click();
        EXPECT_EQ(f.EditProjInfo->text(), chosen);
        f.BOk->click();
    });
    dialogs.Then([&](QDialog& d) {
        auto& p = static_cast<TFormDlgMapProj&>(d);
        EXPECT_TRUE(p.GroupBoxBounds->isHidden());
        p.ComboBoxCoordSys->setCurrentIndex(p.ComboBoxCoordSys->findText(QStringLiteral("UTM, WGS 84")));
        chosen = p.ListBoxProj->item(0)->text();
        p.BSave->click();
    });
    ASSERT_TRUE(EditMapSettings(map, false));
    EXPECT_EQ(map.MapUnit(), 1);
    EXPECT_EQ(map.AreaUnit(), 29);
    // Centimetres were picked for coordinates, yet the unit is still 7, the metres a new map
    // starts with.
    EXPECT_EQ(map.NumericCoordSys().Units(), 7);
    // The expected clause also goes through FromClause, so both sides are written by the same code
    // and differences in spelling don't count.
    EXPECT_EQ(Clause(map.DisplayCoordSys()), Clause(engine::CoordSys::FromClause(UtmClause)));
    EXPECT_EQ(map.Rotation(), 45.0);
    EXPECT_TRUE(messages_.Shown.isEmpty());
}

TEST_F(MapSettingsTest, WhatTheDialogMayNotChangeStaysExactly)
{
    // A null Caption skips the caption check for that row.
    const struct {
        const char* Case;
        bool Locked;
        const QString* Display; // nullptr: the plan system of a new map
        const char* Caption;
    } cases[] = {
        {"locked", true, nullptr, "План-схема (метры) (-10000000,-10000000;10000000,10000000)"},
        {"rotation box untouched", false, nullptr, nullptr},
        {"projection not in the catalogue", false, &NotListedClause, "Неизвестная проекция"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Case);
        engine::Map map;
        if (c.Display)
            map.SetDisplayCoordSys(engine::CoordSys::FromClause(*c.Display));
        // The rotation box holds whole degrees and shows 30 for 30.4. Writing the box back on OK
        // would turn the map to 30, so the exact comparison below shows that an untouched box
        // leaves the angle alone.
        map.SetRotation(30.4);
        const QString display = Clause(map.DisplayCoordSys());
        DialogScripts dialogs;
        dialogs.Then([&](QDialog& d) {
            TFormMapSettings& f = Form(d);
            EXPECT_EQ(f.EditProjInfo->isEnabled(), !c.Locked);
            EXPECT_EQ(f.BBrowseProj->isEnabled(), !c.Locked);
            EXPECT_EQ(f.EditRotation->isEnabled(), !c.Locked);
            EXPECT_TRUE(f.ComboBoxUnitMap->isEnabled() && f.ComboBoxUnitArea->isEnabled());
            EXPECT_EQ(f.EditRotation->value(), 30);
            if (c.Caption) {
                EXPECT_EQ(f.EditProjInfo->text(), QString::fromUtf8(c.Caption));
            }
            // Changing the map unit proves that OK was applied, so the unchanged rotation and
            // projection aren't just the result of a dialog that did nothing.
            Choose(f.ComboBoxUnitMap, QStringLiteral("километры"));
            f.BOk->click();
        });
        ASSERT_TRUE(EditMapSettings(map, c.Locked));
        EXPECT_EQ(map.MapUnit(), 1);
        EXPECT_EQ(map.Rotation(), 30.4);
        EXPECT_EQ(Clause(map.DisplayCoordSys()), display);
        EXPECT_TRUE(messages_.Shown.isEmpty());
    }
}

TEST_F(MapSettingsTest, CancelChangesNothing)
{
    engine::Map map;
    map.SetRotation(10);
    DialogScripts dialogs;
    dialogs.Then([&](QDialog& d) {
        TFormMapSettings& f = Form(d);
        Choose(f.ComboBoxUnitMap, QStringLiteral("километры"));
        f.EditRotation->setValue(80);
        f.BCancel->click();
    });
    EXPECT_FALSE(EditMapSettings(map, false));
    // 7 is the unit of a new map; kilometres would have given 1.
    EXPECT_EQ(map.MapUnit(), 7);
    EXPECT_EQ(map.Rotation(), 10.0);
}

TEST_F(MapSettingsTest, AWindowWithARasterOpensItLockedAndShowsTheNewUnitNames)
{
    mainmaptest::CacheScope cache;
    mainmaptest::MainStandIn main;
    TFormMainMap w(&main);
    TMapXLayer* raster = nullptr;
    ASSERT_TRUE(w.OpenTableLayer(WriteRasterTable(dir_), true, raster, true));
    // The lock expected below depends on the window holding a raster layer, so the test stops here
    // if the table opened as another type.
    ASSERT_EQ(raster->LayerType, 2);
    w.InitAfterOpen();
    w.RefreshUnitNames();
    // This starting value shows that the later "км" comes from the dialog.
    ASSERT_EQ(w.FLengthUnitText, QStringLiteral("м"));

    DialogScripts dialogs;
    dialogs.Then([&](QDialog& d) {
        TFormMapSettings& f = Form(d);
        EXPECT_FALSE(f.BBrowseProj->isEnabled() || f.EditRotation->isEnabled() ||
                     f.EditProjInfo->isEnabled());
        Choose(f.ComboBoxUnitMap, QStringLiteral("километры"));
        Choose(f.ComboBoxUnitArea, QStringLiteral("гектары"));
        f.BOk->click();
    });
    // No lock flag is passed here, unlike in the direct calls above: the window works it out from
    // its layers.
    w.ShowMapSettings();
    EXPECT_EQ(w.FLengthUnitText, QStringLiteral("км"));
    EXPECT_EQ(w.FLengthUnitLongText, QStringLiteral("километры"));
    EXPECT_EQ(w.FAreaUnitText, QStringLiteral("га"));

    // Cancelled, the names stay, even though the map's unit is looked at again.
    dialogs.Then([&](QDialog& d) {
        Choose(Form(d).ComboBoxUnitMap, QStringLiteral("сантиметры"));
        Form(d).BCancel->click();
    });
    w.ShowMapSettings();
    EXPECT_EQ(w.Map().MapUnit(), 1);
    EXPECT_EQ(w.FLengthUnitText, QStringLiteral("км"));
}
