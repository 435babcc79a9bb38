// The view dialogs of a map window as the user reaches them: the main window's (or the window's
// popup) action opens the real dialog, a script types into it and presses its buttons, and the view
// or the picture file written is read back (rasters through GDAL, the SVG metafile by content).
#include "app/MapCommandsFixture.h"
#include "app/dialogs/TFormExportPict.h"
#include "app/dialogs/TFormViewEntireLayer.h"
#include "app/dialogs/TFormZoomTo.h"
#include "common/DialogScripts.h"
#include "common/WidgetInput.h"
#include "core/base/GlobalVar.h"
#include "core/gui/EditFilters.h"
#include "engine/geometry/Rectangle.h"
#include "engine/support/GdalDrivers.h"

#include <QDir>
#include <QFileDialog>
#include <QGuiApplication>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QScreen>
#include <QXmlStreamReader>
#include <cmath>
#include <gdal_priv.h>

using namespace mapcommands;
using platform::MessageKind;

namespace {

// The filters beep on a removed character; tests stay quiet.
struct QuietBeepScope {
    QuietBeepScope()
    {
        SetEditFilterBeep([] {});
    }
    ~QuietBeepScope() { SetEditFilterBeep({}); }
};

// The program-wide name of the last export, put back after the test.
struct LastExportScope {
    LastExportScope() : Saved(TFormMainMap::LastExportFileName) { TFormMainMap::LastExportFileName.clear(); }
    ~LastExportScope() { TFormMainMap::LastExportFileName = Saved; }
    QString Saved;
};

void Retype(QLineEdit* Edit, const QString& Text)
{
    Edit->setFocus();
    Edit->selectAll();
    testsupport::KeyClick(Edit, Qt::Key_Delete);
    testsupport::TypeText(Edit, Text);
}

// A raster file read back through GDAL: its driver and pixel size, empty when GDAL cannot open it.
struct RasterInfo {
    QString Driver;
    int Width = 0, Height = 0;
};
RasterInfo ReadRaster(const QString& Path)
{
    engine::RegisterGdalDrivers();
    RasterInfo info;
    std::unique_ptr<GDALDataset> ds(GDALDataset::FromHandle(
        GDALOpenEx(Path.toUtf8().constData(), GDAL_OF_RASTER | GDAL_OF_READONLY, nullptr, nullptr, nullptr)));
    if (!ds)
        return info;
    info.Driver = QString::fromLatin1(ds->GetDriver()->GetDescription());
    info.Width = ds->GetRasterXSize();
    info.Height = ds->GetRasterYSize();
    return info;
}

// Pixels of Cm centimetres at the screen's resolution.
int ScreenPixels(double Cm)
{
    return int(std::lround(Cm / 2.54 * QGuiApplication::primaryScreen()->logicalDotsPerInchX()));
}

class ViewDialogs : public MapCommands {
protected:
    void SetUp() override
    {
        MapCommands::SetUp();
        // "top": two squares and a symbol over 0..500; "low": one square at 200..220 x 0..20.
        Top = MakeTable(QStringLiteral("top"), {{Square(0, 0, 10)}, {Square(100, 100, 10)}, {{{500, 500}}}});
        Low = MakeTable(QStringLiteral("low"), {{Square(200, 0, 20)}});
    }
    // A paper width of 20 cm for the window.
    void PaperWidth20()
    {
        Map().SetDpi(Map().Width() * 2.54 / 20);
        ASSERT_NEAR(Map().PaperWidth(), 20, 1e-9);
    }
    void ExpectView(double Zoom, double X, double Y)
    {
        EXPECT_NEAR(Map().Zoom(), Zoom, 1e-9);
        EXPECT_NEAR(Map().CenterX(), X, 1e-9);
        EXPECT_NEAR(Map().CenterY(), Y, 1e-9);
    }
    // The names offered by the whole-layer dialog.
    static QStringList Entries(QDialog& D)
    {
        QStringList names;
        auto& dialog = dynamic_cast<TFormViewEntireLayer&>(D);
        for (int i = 0; i < dialog.ListBoxLayers->count(); ++i)
            names << dialog.ListBoxLayers->item(i)->text();
        return names;
    }
    // Picks Name in the whole-layer dialog with a double click on it.
    static void DoubleClickEntry(QDialog& D, const QString& Name)
    {
        auto& dialog = dynamic_cast<TFormViewEntireLayer&>(D);
        QListWidget* list = dialog.ListBoxLayers;
        const QList<QListWidgetItem*> items = list->findItems(Name, Qt::MatchExactly);
        ASSERT_EQ(items.size(), 1) << Name.toStdString();
        testsupport::DoubleClick(list->viewport(), list->visualItemRect(items[0]).center());
    }

    QuietBeepScope Quiet;
    testsupport::DialogScripts Dialogs;
    QString Top, Low;
};

} // namespace

TEST_F(ViewDialogs, ScaleDialogShowsTheViewAndAppliesSizeAndCentre)
{
    ASSERT_NE(Open({Top, Low}), nullptr);
    PaperWidth20();
    Map().ZoomTo(300, 50, 60);

    // Filled from the view; the scale typed sets the size, and size and centre are applied.
    Dialogs.Then([](QDialog& D) {
        auto& dialog = dynamic_cast<TFormZoomTo&>(D);
        EXPECT_EQ(dialog.EditWnd->text(), QStringLiteral("300"));
        EXPECT_EQ(dialog.EditZoom->text(), QStringLiteral("15"));
        EXPECT_EQ(dialog.EditCenterX->text(), QStringLiteral("50"));
        EXPECT_EQ(dialog.EditCenterY->text(), QStringLiteral("60"));
        for (QLabel* unit :
             {dialog.LabelWndUnit, dialog.LabelZoomUnit, dialog.LabelCenterXUnit, dialog.LabelCenterYUnit})
            EXPECT_EQ(unit->text(), QStringLiteral("м")) << unit->objectName().toStdString();
        EXPECT_NEAR(dialog.PaperWidth(), 20, 1e-9);
        Retype(dialog.EditZoom, QStringLiteral("5"));
        EXPECT_EQ(dialog.EditWnd->text(), QStringLiteral("100.00000000"));
        Retype(dialog.EditCenterX, QStringLiteral("-12,5"));
        dialog.EditCenterY->clear();
        dialog.BOk->click();
    });
    Trigger("ACT_TOOL_ZOOM_TO");
    EXPECT_EQ(Dialogs.Shown, QStringList{QStringLiteral("FormZoomTo")});
    ExpectView(100, -12.5, 0);
    EXPECT_EQ(W->GetScaleText(), QStringLiteral("1см = 5.0000 м"));
    EXPECT_EQ(W->FPrevZoom, 300);
    EXPECT_EQ(W->FPrevCenterX, 50);

    // The status bar's scale item opens the same dialog; "Отменить" changes nothing.
    Dialogs.Then([](QDialog& D) { dynamic_cast<TFormZoomTo&>(D).BCancel->click(); });
    Trigger("ACT_MAPINFO_ZOOM");
    EXPECT_EQ(Dialogs.Pending(), 0);
    ExpectView(100, -12.5, 0);

    // A size below the 10 mm minimum is widened like every view change.
    Dialogs.Then([](QDialog& D) {
        auto& dialog = dynamic_cast<TFormZoomTo&>(D);
        Retype(dialog.EditWnd, QStringLiteral("0.001"));
        dialog.BOk->click();
    });
    Trigger("ACT_TOOL_ZOOM_TO");
    EXPECT_NEAR(Map().Zoom(), 0.01, 1e-12);

    // A centre that is not a number is reported as a zoom failure and leaves the view.
    Map().ZoomTo(100, 1, 2);
    Messages.Clear();
    Dialogs.Then([](QDialog& D) {
        auto& dialog = dynamic_cast<TFormZoomTo&>(D);
        Retype(dialog.EditCenterX, QStringLiteral("-"));
        dialog.BOk->click();
    });
    Trigger("ACT_TOOL_ZOOM_TO");
    ASSERT_EQ(Messages.OfKind(MessageKind::Error).size(), 1);
    EXPECT_EQ(Messages.OfKind(MessageKind::Error)[0].Caption, QStringLiteral("MapX \"Масштабирование\""));
    EXPECT_EQ(Messages.OfKind(MessageKind::Error)[0].Text, QStringLiteral("\"-\" не является числом."));
    ExpectView(100, 1, 2);
    EXPECT_FALSE(W->FBusy) << "the update bracket is closed";

    // Under the zoom lock the dialog opens, and OK changes nothing.
    Trigger("ACT_TOOL_ZOOM_LOCK");
    ASSERT_NE(W->FLockedScale, -1);
    Dialogs.Then([](QDialog& D) {
        auto& dialog = dynamic_cast<TFormZoomTo&>(D);
        Retype(dialog.EditWnd, QStringLiteral("700"));
        Retype(dialog.EditCenterX, QStringLiteral("70"));
        dialog.BOk->click();
    });
    Trigger("ACT_TOOL_ZOOM_TO");
    EXPECT_EQ(Dialogs.Pending(), 0);
    ExpectView(100, 1, 2);
    Trigger("ACT_TOOL_ZOOM_LOCK");
}

TEST_F(ViewDialogs, WholeLayerDialogShowsTheChosenLayerOrAllLayers)
{
    ASSERT_NE(Open({Top, Low}), nullptr);
    Map().ZoomTo(50, 1000, 1000);

    // The layers with a record in map order (the later file on top), then "(все)", preselected.
    QStringList offered;
    Dialogs.Then([&](QDialog& D) {
        offered = Entries(D);
        auto& dialog = dynamic_cast<TFormViewEntireLayer&>(D);
        EXPECT_EQ(dialog.SelectedLayer(), QStringLiteral("(все)"));
        DoubleClickEntry(D, QStringLiteral("low"));
    });
    Trigger("ACT_MAP_ENTIRE_LAYER");
    // The cosmetic layer has a record, so it is listed too.
    EXPECT_EQ(offered, (QStringList{QStringLiteral("Косметический слой"), QStringLiteral("low"),
                                    QStringLiteral("top"), QStringLiteral("(все)")}));
    const engine::Rectangle low = Map().Bounds();
    EXPECT_LE(low.XMin, 200);
    EXPECT_GE(low.XMax, 220);
    EXPECT_NEAR(Map().CenterX(), 210, 1e-6);
    EXPECT_NEAR(Map().CenterY(), 10, 1e-6);
    EXPECT_LT(Map().Zoom(), 60);
    EXPECT_EQ(W->FPrevZoom, 50);

    // "(все)" through the window's popup item: every layer's objects in view.
    Dialogs.Then([](QDialog& D) { dynamic_cast<TFormViewEntireLayer&>(D).BOk->click(); });
    TriggerWindow("ACT_MAP_ENTIRE_LAYER");
    const engine::Rectangle all = Map().Bounds();
    EXPECT_LE(all.XMin, 0);
    EXPECT_GE(all.XMax, 500);
    EXPECT_LE(all.YMin, 0);
    EXPECT_GE(all.YMax, 500);
    EXPECT_NEAR(Map().CenterX(), 250, 1e-6);

    // Cancel: nothing moves.
    const double zoom = Map().Zoom();
    Dialogs.Then([](QDialog& D) { testsupport::KeyClick(&D, Qt::Key_Escape); });
    Trigger("ACT_MAP_ENTIRE_LAYER");
    EXPECT_NEAR(Map().Zoom(), zoom, 1e-9);
    EXPECT_NEAR(Map().CenterX(), 250, 1e-6);

    // Under the zoom lock the choice is refused with a warning.
    Map().ZoomTo(50, 1000, 1000);
    Trigger("ACT_TOOL_ZOOM_LOCK");
    Messages.Clear();
    Dialogs.Then([](QDialog& D) { DoubleClickEntry(D, QStringLiteral("top")); });
    Trigger("ACT_MAP_ENTIRE_LAYER");
    ASSERT_EQ(Messages.OfKind(MessageKind::Warning).size(), 1);
    EXPECT_EQ(Messages.OfKind(MessageKind::Warning)[0].Text, QStringLiteral("Масштаб зафиксирован."));
    ExpectView(50, 1000, 1000);
    Trigger("ACT_TOOL_ZOOM_LOCK");
    EXPECT_EQ(Dialogs.Pending(), 0);
}

TEST_F(ViewDialogs, PictureExportWritesTheFormatOfTheExtensionAtTheChosenSize)
{
    LastExportScope lastExport;
    ASSERT_NE(Open({Top, Low}), nullptr);
    Map().ZoomTo(600, 250, 250);
    const QString folder = Scratch.file(QStringLiteral("pictures"));
    ASSERT_TRUE(QDir().mkpath(folder));
    const double paperW = Map().PaperWidth(), paperH = Map().PaperHeight();
    ASSERT_GT(paperW, 10);

    // The first export offers "Image00.jpg" in the program folder and the window's paper size;
    // the user picks "a.xyz" through the save dialog and 10 cm of width.
    const QString xyz = folder + QStringLiteral("/a.xyz");
    QString heightText; // the height the dialog made of the width typed (2 decimals)
    Dialogs.Then([&](QDialog& D) {
        auto& dialog = dynamic_cast<TFormExportPict&>(D);
        EXPECT_EQ(dialog.EditFileName->text(), GlobalVar.Settings.AppDir + QStringLiteral("/Image00.jpg"));
        EXPECT_EQ(dialog.EditWidth->text(), QString::number(paperW, 'f', 2));
        EXPECT_EQ(dialog.EditHeight->text(), QString::number(paperH, 'f', 2));
        Dialogs.Then([&](QDialog& Files) {
            // The user types the whole name into the file dialog's name box.
            auto* name =
                dynamic_cast<QFileDialog&>(Files).findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
            ASSERT_NE(name, nullptr);
            name->setFocus();
            name->selectAll();
            testsupport::TypeText(name, xyz);
            Files.accept(); // the file dialog's own accept, through QDialog
        });
        dialog.BBrowse->click();
        Retype(dialog.EditWidth, QStringLiteral("10"));
        heightText = dialog.EditHeight->text();
        dialog.BOk->click();
    });
    Trigger("ACT_EXPORT_MAP_AS_PICT");
    // The save dialog gives the chosen filter's extension ("Jpeg" for the unknown ".xyz").
    EXPECT_EQ(Dialogs.Shown.size(), 2);
    EXPECT_TRUE(Messages.OfKind(MessageKind::Error).isEmpty());
    const QString jpg = folder + QStringLiteral("/a.jpg");
    const RasterInfo viaBrowse = ReadRaster(jpg);
    EXPECT_EQ(viaBrowse.Driver, QStringLiteral("JPEG"));
    EXPECT_EQ(viaBrowse.Width, ScreenPixels(10));
    EXPECT_EQ(heightText, QString::number(10 * paperH / paperW, 'f', 2));
    EXPECT_EQ(viaBrowse.Height, ScreenPixels(heightText.toDouble()));

    // The next export offers the last name; a name kept as ".xyz" is written as JPEG data, a
    // ".png" as PNG, a ".wmf" as an SVG metafile, each at the size asked for.
    struct Case {
        const char* Name;
        const char* Width;
        const char* Driver; // nullptr: the SVG metafile
    };
    const Case cases[] = {
        {"a.xyz", "12.5", "JPEG"},
        {"a.png", "10", "PNG"},
        {"a.wmf", "10", nullptr},
        {"a.TIF", "3", "GTiff"},
    };
    QString last = jpg;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        const QString file = folder + QLatin1Char('/') + QString::fromLatin1(c.Name);
        Dialogs.Then([&](QDialog& D) {
            auto& dialog = dynamic_cast<TFormExportPict&>(D);
            EXPECT_EQ(dialog.EditFileName->text(), last);
            // The name as the program would have it after browsing (the name edit is read-only).
            dialog.EditFileName->setText(file);
            Retype(dialog.EditWidth, QString::fromLatin1(c.Width));
            heightText = dialog.EditHeight->text();
            dialog.BOk->click();
        });
        Trigger("ACT_EXPORT_MAP_AS_PICT");
        last = file;
        EXPECT_EQ(TFormMainMap::LastExportFileName, file);
        const double width = QString::fromLatin1(c.Width).toDouble();
        if (c.Driver) {
            const RasterInfo info = ReadRaster(file);
            EXPECT_EQ(info.Driver, QString::fromLatin1(c.Driver));
            EXPECT_EQ(info.Width, ScreenPixels(width));
            EXPECT_EQ(info.Height, ScreenPixels(heightText.toDouble()));
        } else {
            QFile svg(file);
            ASSERT_TRUE(svg.open(QIODevice::ReadOnly));
            QXmlStreamReader xml(&svg);
            ASSERT_TRUE(xml.readNextStartElement());
            EXPECT_EQ(xml.name(), QStringLiteral("svg"));
            EXPECT_EQ(xml.attributes().value(QStringLiteral("viewBox")).toString(),
                      QStringLiteral("0 0 %1 %2")
                          .arg(ScreenPixels(width))
                          .arg(ScreenPixels(heightText.toDouble())));
            // The map's objects are drawn into it.
            xml.skipCurrentElement();
            EXPECT_FALSE(xml.hasError()) << xml.errorString().toStdString();
            EXPECT_GT(svg.size(), 500);
        }
    }
    // Only the pictures are left: every file was written under a temporary name and renamed.
    EXPECT_EQ(QDir(folder).entryList(QDir::Files | QDir::Hidden, QDir::Name),
              (QStringList{"a.TIF", "a.jpg", "a.png", "a.wmf", "a.xyz"}));
    EXPECT_TRUE(Messages.OfKind(MessageKind::Error).isEmpty());

    // Cancel writes nothing.
    Dialogs.Then([&](QDialog& D) {
        auto& dialog = dynamic_cast<TFormExportPict&>(D);
        dialog.EditFileName->setText(folder + QStringLiteral("/cancelled.png"));
        dialog.BCancel->click();
    });
    Trigger("ACT_EXPORT_MAP_AS_PICT");
    EXPECT_FALSE(QFileInfo::exists(folder + QStringLiteral("/cancelled.png")));
    EXPECT_EQ(TFormMainMap::LastExportFileName, last);
}

TEST_F(ViewDialogs, FailedPictureExportKeepsTheOldFileAndSaysWhy)
{
    LastExportScope lastExport;
    ASSERT_NE(Open({Top}), nullptr);
    const QString folder = Scratch.file(QStringLiteral("pictures"));
    ASSERT_TRUE(QDir().mkpath(folder));

    // A format the export cannot write: the existing file, replaced after the question, stays whole.
    const QString psd = folder + QStringLiteral("/old.psd");
    testsupport::writeBytes(psd, "8BPS old picture");
    Messages.Answer(platform::MessageButton::Ok);
    Dialogs.Then([&](QDialog& D) {
        auto& dialog = dynamic_cast<TFormExportPict&>(D);
        dialog.EditFileName->setText(psd);
        dialog.BOk->click();
    });
    Trigger("ACT_EXPORT_MAP_AS_PICT");
    ASSERT_EQ(Messages.OfKind(MessageKind::Question).size(), 1);
    ASSERT_EQ(Messages.OfKind(MessageKind::Error).size(), 1);
    const auto error = Messages.OfKind(MessageKind::Error)[0];
    EXPECT_EQ(error.Caption, QStringLiteral("Ошибка"));
    EXPECT_TRUE(error.Text.startsWith(QStringLiteral("Операция: Экспорт окна\rОшибка: ")))
        << error.Text.toStdString();
    EXPECT_TRUE(error.Text.contains(QStringLiteral(".psd"))) << error.Text.toStdString();
    // The export failed with an exception: the hourglass is gone all the same.
    EXPECT_EQ(QGuiApplication::overrideCursor(), nullptr);
    EXPECT_EQ(testsupport::readBytes(psd), QByteArray("8BPS old picture"));

    // A folder that does not exist: the reason is shown, nothing is written, and the name is
    // offered again so that it can be put right.
    Messages.Clear();
    const QString missing = folder + QStringLiteral("/missing/a.png");
    Dialogs.Then([&](QDialog& D) {
        auto& dialog = dynamic_cast<TFormExportPict&>(D);
        dialog.EditFileName->setText(missing);
        dialog.BOk->click();
    });
    Trigger("ACT_EXPORT_MAP_AS_PICT");
    ASSERT_EQ(Messages.OfKind(MessageKind::Error).size(), 1);
    EXPECT_TRUE(Messages.OfKind(MessageKind::Error)[0].Text.startsWith(
        QStringLiteral("Операция: Экспорт окна\rОшибка: ")));
    EXPECT_EQ(QDir(folder).entryList(QDir::Files | QDir::Hidden), QStringList{QStringLiteral("old.psd")});
    Dialogs.Then([&](QDialog& D) {
        EXPECT_EQ(dynamic_cast<TFormExportPict&>(D).EditFileName->text(), missing);
        dynamic_cast<TFormExportPict&>(D).BCancel->click();
    });
    Trigger("ACT_EXPORT_MAP_AS_PICT");
    EXPECT_EQ(Dialogs.Pending(), 0);
    // The view is the window's again after every export.
    EXPECT_EQ(Map().Width(), W->Map1->width());
}
