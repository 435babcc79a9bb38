// The public cadastral map as a background (against a stand-in WMS endpoint on 127.0.0.1) and the
// selected plot shown in the browser (the desktop's "open" caught), run from the menu of the real
// main window.
#include "webmaps/WebMapCommands.h"

#include "core/base/Strings.h"
#include "core/settings/MapGlobal.h"
#include "documents/TFormAskPubZoom.h"
#include "engine/Layers.h"
#include "engine/support/Cp1251.h"
#include "webmaps/ck63/WebMapSettings.h"
#include "webmaps/publicmap/PublicMapWms.h"

#include "common/StandInHttpServer.h"

#include <QBuffer>
#include <QDesktopServices>
#include <QImage>
#include <QPushButton>
#include <QUrlQuery>

using platform::MessageKind;
using testsupport::StandInHttpServer;

namespace {

// Alpha 128 makes the picture half transparent, although the command ends up storing a JPEG, a
// format without alpha.
QByteArray Png(int Width, int Height)
{
    QImage image(Width, Height, QImage::Format_ARGB32);
    image.fill(QColor(200, 30, 30, 128));
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return bytes;
}

// The desktop's "open" of a file, caught.
class FileOpenCatcher : public QObject {
    Q_OBJECT
public:
    // The handler is called by the slot's name, which is why the class needs Q_OBJECT and the moc
    // include at the end.
    FileOpenCatcher() { QDesktopServices::setUrlHandler(QStringLiteral("file"), this, "open"); }
    // QDesktopServices does not own the handler, so it is taken out before the object is gone.
    ~FileOpenCatcher() override { QDesktopServices::unsetUrlHandler(QStringLiteral("file")); }
public slots:
    void open(const QUrl& Url) { Urls << Url; }

public:
    QList<QUrl> Urls;
};

// PATH for the time of a test.
class PathScope {
public:
    // The old value is read in the initializer, before the body overwrites it. The variable
    // belongs to the whole process, so it must be put back for later tests.
    explicit PathScope(const QByteArray& Path) : Saved_(qgetenv("PATH")) { qputenv("PATH", Path); }
    ~PathScope() { qputenv("PATH", Saved_); }

private:
    QByteArray Saved_;
};

const char* const GetMapPath = "/geowebcache/service/wms";

} // namespace

class PublicMap : public WebMapCommands {
protected:
    void SetUp() override
    {
        WebMapCommands::SetUp();
        // The settings are global, so they are copied before the address is replaced; TearDown
        // puts them back.
        Saved = WebMapSettings;
        WebMapSettings.PublicMapWms = Site.Url();
        Site.Serve(GetMapPath, Png(800, 600), "image/png");
        // cs2cs beside the program's data, whatever the machine has on its PATH.
        const QString tool = GlobalVar.Settings.AppDir + "/cs2cs";
        // The script prints nothing, so the projected coordinates the tests expect cannot come
        // from its output; it just has to be found.
        testsupport::writeBytes(tool, "#!/bin/sh\n");
        QFile::setPermissions(tool, QFile::permissions(tool) | QFileDevice::ExeOwner);
        // A plot of zone 5 in the view X 5313000..5314000, Y 5305800..5306550 on 800 x 600 pixels.
        engine::Fields fields;
        fields.AddIntegerField(QStringLiteral("obj_id"));
        engine::Features plots;
        // Corner and side: the square runs from 5313400, 5306100 to 5313440, 5306140, the numbers
        // the browser test expects on its page.
        plots.Add(Factory.FeatureFactory().CreateRegion(testsupport::SquareCorners(5313400, 5306100, 40)));
        const QString table = Scratch.file("plots.tab");
        testsupport::WriteTable(table, fields, plots, {}, engine::Rectangle(5e6, 5e6, 6e6, 6e6));
        Form = Open({table});
        // A failure here ends SetUp and the test body is not run, but TearDown still is.
        ASSERT_NE(Map, nullptr);
        engine::Map& m = Map->Map();
        // The size gives the view its proportions: a zoom of 1000 across 800 pixels makes 750 over
        // 600, so Y runs 375 to each side of 5306175.
        m.SetSize(800, 600);
        m.SetCenterX(5313500);
        m.SetCenterY(5306175);
        m.SetZoom(1000);
    }
    void TearDown() override
    {
        // The window goes first, while the test's settings are still in force. As the first member
        // declared it would otherwise outlive Site.
        Form.reset();
        WebMapSettings = Saved;
        WebMapCommands::TearDown();
    }
    QAction* Item(const char* Name) { return WebMenuItem(*Form, "PopupMenuUkPub", Name); }
    // The scale question, answered by its button.
    void AnswerZoom(QPushButton* TFormAskPubZoom::*Button)
    {
        // Must be called before the menu item is triggered, because the dialog is answered while
        // the command runs. If another kind of dialog comes up, the reference cast throws instead
        // of clicking something in it.
        Dialogs.Then([Button](QDialog& D) {
            auto& f = dynamic_cast<TFormAskPubZoom&>(D);
            (f.*Button)->click();
        });
    }
    // The full request targets, query included, in the order they came, so the size counts the
    // pictures asked for so far.
    QStringList GetMaps() const { return Site.Targets.filter(QLatin1String(GetMapPath)); }
    QString Cached(const char* Name) const { return GlobalVar.Settings.CacheDir + "/" + Name; }
    QStringList TableLines() const
    {
        // The file ends with a line break, which leaves an empty last piece after the split; it is
        // dropped so that the size is the number of lines.
        QStringList lines = engine::Cp1251Decode(testsupport::readBytes(Cached("public_cadastr.tab"))).split("\r\n");
        if (!lines.isEmpty() && lines.last().isEmpty())
            lines.removeLast();
        return lines;
    }
    int PublicLayers() const
    {
        int n = 0;
        for (const TMapXLayer* rec : std::as_const(Map->FLayers))
            n += rec->Name == WebMapLayerNames[1];
        return n;
    }
    QString BottomLayer() const
    {
        engine::Layers& layers = Map->Map().Layers();
        // Layers are numbered from 1, so the item at Count() is the last, the one at the bottom.
        return layers.Item(layers.Count()).Name();
    }

    std::unique_ptr<TFormMain> Form;
    StandInHttpServer Site;
    TWebMapSettings Saved;
};

TEST_F(PublicMap, BackgroundOfTheViewComesFromOneGetMapRequest)
{
    // At 1:4700 the question comes first; "Продолжить как есть" goes on at the view as it is.
    AnswerZoom(&TFormAskPubZoom::BIgnore);
    Item("POPUP_UKPUB_LOAD")->trigger();
    EXPECT_EQ(ErrorBoxes(), QStringList());
    ASSERT_EQ(GetMaps().size(), 1);
    const QString target = GetMaps().first();
    const QString expected =
        "/geowebcache/service/wms?tiled=true&VERSION=1.1.1&REQUEST=GetMap&SRS=EPSG:900913&BBOX=%1"
        "&WIDTH=800&HEIGHT=600&LAYERS=kadastr&STYLES=&FORMAT=image/png&TRANSPARENT=True";
    // The box is cut from the request and put back into the expected text, so everything else is
    // compared exactly while its four numbers get a tolerance below.
    const QString bbox = QUrlQuery(target.section('?', 1)).queryItemValue("BBOX");
    EXPECT_EQ(target, expected.arg(bbox));
    const QStringList numbers = bbox.split(',');
    ASSERT_EQ(numbers.size(), 4);
    // Left, bottom, right, top in web Mercator. The box is about 1493 by 1118 for a view of 1000
    // by 750, as this projection stretches lengths by roughly 1.49 at this latitude.
    const double box[] = {3971048.07222089, 6101567.94263805, 3972541.54802198, 6102686.0142585};
    for (int i = 0; i < 4; ++i)
        EXPECT_NEAR(numbers[i].toDouble(), box[i], 1e-5) << i;

    EXPECT_TRUE(QFileInfo(Cached("public_cadastr.jpg")).isFile());
    EXPECT_FALSE(QFileInfo::exists(Cached("public_cadastr.png")));
    EXPECT_EQ(QImage(Cached("public_cadastr.jpg")).size(), QSize(800, 600));
    const QStringList lines = TableLines();
    ASSERT_EQ(lines.size(), 13);
    EXPECT_EQ(lines[1], QStringLiteral("!version 300"));
    EXPECT_EQ(lines[4], QStringLiteral("FILE \"public_cadastr.jpg\""));
    // Pixel rows count downwards and Y upwards, so pixel (0,0) gets the least X with the greatest
    // Y, and (800,600) the opposite corner.
    EXPECT_EQ(lines[6], QStringLiteral("  (5313000,5306550) (0,0) Label \"A\","));
    EXPECT_EQ(lines[9], QStringLiteral("  (5314000,5305800) (800,600) Label \"D\""));
    EXPECT_EQ(lines[12], QStringLiteral("RasterStyle 4 1"));
    EXPECT_EQ(BottomLayer(), WebMapLayerNames[1]);
    EXPECT_EQ(PublicLayers(), 1);
    EXPECT_DOUBLE_EQ(Map->Map().Zoom(), 1000);

    // Again: still one such layer, at the bottom.
    AnswerZoom(&TFormAskPubZoom::BIgnore);
    Item("POPUP_UKPUB_LOAD")->trigger();
    // A second request shows that the picture is fetched anew rather than taken from the cache
    // directory.
    EXPECT_EQ(GetMaps().size(), 2);
    EXPECT_EQ(PublicLayers(), 1);
    EXPECT_EQ(BottomLayer(), WebMapLayerNames[1]);
}

TEST_F(PublicMap, ScaleQuestionComesBelowTheLeastRatioAndPutsTheViewBack)
{
    engine::Map& m = Map->Map();
    // The ratio tested is the zoom divided by this paper width, so multiples of it set the ratio
    // exactly, whatever the screen's resolution.
    const double base = m.PaperWidth();
    // 62: asked; "Отменить" stops with unit and zoom as they were.
    m.SetZoom(62 * base);
    AnswerZoom(&TFormAskPubZoom::BCancel);
    Item("POPUP_UKPUB_LOAD")->trigger();
    EXPECT_EQ(Dialogs.Shown.size(), 1);
    EXPECT_TRUE(GetMaps().isEmpty());
    EXPECT_DOUBLE_EQ(m.Zoom(), 62 * base);
    EXPECT_EQ(m.MapUnit(), 7);

    // 63: not asked.
    m.SetZoom(63 * base);
    Item("POPUP_UKPUB_LOAD")->trigger();
    // Shown adds up over the test, so a count still at 1 means that no second dialog came.
    EXPECT_EQ(Dialogs.Shown.size(), 1);
    EXPECT_EQ(GetMaps().size(), 1);

    // The least scale set: the picture covers the wider view, the window keeps its own zoom.
    m.SetZoom(1000);
    AnswerZoom(&TFormAskPubZoom::BOk);
    Item("POPUP_UKPUB_LOAD")->trigger();
    ASSERT_EQ(GetMaps().size(), 2);
    // The expected corner is half the widened view left of the centre and 0.75 of that above it,
    // 0.75 being 600 / 800.
    const double halfWidth = 63 * base / 2;
    const QStringList lines = TableLines();
    ASSERT_EQ(lines.size(), 13);
    EXPECT_EQ(lines[6], QStringLiteral("  (%1,%2) (0,0) Label \"A\",")
                            .arg(FloatToStrGeneral(5313500 - halfWidth), FloatToStrGeneral(5306175 + halfWidth * 0.75)));
    EXPECT_DOUBLE_EQ(m.Zoom(), 1000);
}

TEST_F(PublicMap, NothingIsAskedWithoutTheToolOrTheAddressAndAFileThatIsNoPictureAddsNoLayer)
{
    {
        // No cs2cs beside the program nor on the PATH.
        QFile::remove(GlobalVar.Settings.AppDir + "/cs2cs");
        // PATH names a directory that does not exist, so a cs2cs installed on the machine cannot
        // be found. The old value returns at the end of the block.
        PathScope path(Scratch.file("nowhere").toUtf8());
        ASSERT_TRUE(PublicMapCs2csPath().isEmpty());
        Item("POPUP_UKPUB_LOAD")->trigger();
        EXPECT_EQ(ErrorBoxes(), QStringList{"Проверка библиотек: Нет библиотеки cs2cs.\rОбратитесь к поставщику программы."});
        EXPECT_TRUE(Site.Targets.isEmpty());
    }
    // The tool is put back so that the next error can come from nothing but the empty address.
    const QString tool = GlobalVar.Settings.AppDir + "/cs2cs";
    testsupport::writeBytes(tool, "#!/bin/sh\n");
    QFile::setPermissions(tool, QFile::permissions(tool) | QFileDevice::ExeOwner);
    Messages.Clear();
    WebMapSettings.PublicMapWms.clear();
    Item("POPUP_UKPUB_LOAD")->trigger();
    EXPECT_EQ(ErrorBoxes(), QStringList{"Не задан адрес публичной кадастровой карты."});
    EXPECT_TRUE(Site.Targets.isEmpty());
    // At zoom 1000 the scale question would be due, so no dialog means both checks stop the
    // command before it.
    EXPECT_EQ(Dialogs.Shown.size(), 0);

    // The service answers with something else than a PNG: an error, and no layer.
    Messages.Clear();
    WebMapSettings.PublicMapWms = Site.Url();
    // The header still claims a PNG, so the refusal has to come from the bytes themselves.
    Site.Serve(GetMapPath, "<html>busy</html>", "image/png");
    // At ratio 63 the scale question does not come, so no answer is queued for this run or the
    // next.
    Map->Map().SetZoom(63 * Map->Map().PaperWidth());
    Item("POPUP_UKPUB_LOAD")->trigger();
    ASSERT_EQ(ErrorBoxes().size(), 1);
    EXPECT_TRUE(ErrorBoxes()[0].startsWith("Операция: Сохранение файла.\rОшибка: ")) << ErrorBoxes()[0].toStdString();
    EXPECT_EQ(PublicLayers(), 0);
    // Neither the refused download nor a table pointing to it may stay in the cache directory.
    EXPECT_FALSE(QFileInfo::exists(Cached("public_cadastr.png")));
    EXPECT_FALSE(QFileInfo::exists(Cached("public_cadastr.tab")));

    // An HTTP error.
    Messages.Clear();
    Site.Responses[GetMapPath] = StandInHttpServer::Response(500, "fault");
    Item("POPUP_UKPUB_LOAD")->trigger();
    ASSERT_EQ(ErrorBoxes().size(), 1);
    // The message names the fetching step, where the bad picture above failed at the saving step.
    EXPECT_TRUE(ErrorBoxes()[0].startsWith("Операция: Получение изображение из интернета.\rОшибка: "));
    EXPECT_EQ(PublicLayers(), 0);
}

TEST_F(PublicMap, SelectedPolygonGoesToTheCheckPageWithoutItsClosingPoint)
{
    const QString proj4 = GlobalVar.Settings.AppDir + "/proj4";
    for (const char* file : {"proj4js-combined.js", "defs/GOOGLE.js"}) {
        const QString target = proj4 + "/" + file;
        // QFile::copy does not create directories, and the second script lies in a subfolder, so
        // the path is made first.
        ASSERT_TRUE(QDir().mkpath(QFileInfo(target).absolutePath()));
        ASSERT_TRUE(QFile::copy(testsupport::sourcePath(QString("resources/proj4/") + file), target));
    }
    // Installed before the first trigger, so no page reaches a real browser.
    FileOpenCatcher opened;
    // Nothing selected.
    Item("POPUP_UKPUB_BROWSE")->trigger();
    EXPECT_EQ(Messages.TextsOfKind(MessageKind::Warning), QStringList{"Нет выделенного участка."});

    engine::Layer& plots = Map->Map().Layers().Item(QStringLiteral("plots"));
    // A line.
    engine::Points path;
    path.AddXY(5313410, 5306110);
    path.AddXY(5313420, 5306120);
    engine::Feature line = plots.AddFeature(Map->Map().FeatureFactory().CreateLine(path));
    plots.Selection().Add(line);
    // The selection was changed on the layer directly, so the window is told to refresh what it
    // keeps about it, FSelFeature included.
    Map->UpdateSelectionInfo(true);
    Messages.Clear();
    Item("POPUP_UKPUB_BROWSE")->trigger();
    EXPECT_EQ(Messages.TextsOfKind(MessageKind::Warning), QStringList{"Выделенный объект должен быть многоугольником."});
    EXPECT_TRUE(opened.Urls.isEmpty());

    // The square stored with its closing point.
    plots.Selection().ClearSelection();
    // The plot written by SetUp is the first feature of the table. The line had to be deselected
    // first, or two objects would be selected.
    plots.Selection().Add(plots.GetFeatureByID(1));
    Map->UpdateSelectionInfo(true);
    // Four corners and the first one repeated: this makes sure there is a closing point for the
    // command to leave out.
    ASSERT_EQ(Map->FSelFeature.Parts().Item(1).Count(), 5);
    Messages.Clear();
    Item("POPUP_UKPUB_BROWSE")->trigger();
    EXPECT_EQ(Messages.Shown.size(), 0);
    ASSERT_EQ(opened.Urls.size(), 1);
    const QString vertices = "5313400,5306100\r5313440,5306100\r5313440,5306140\r5313400,5306140";
    QByteArray page;
    // The page is built by the same form routine from the four expected corners, so the comparison
    // checks the vertices handed over and the way the file is written: Cp1251, with a blank and CR
    // LF after each line.
    for (const QString& l : Ck63Form().CheckPageLines(vertices))
        page += engine::Cp1251Encode(l + " \r\n");
    EXPECT_EQ(testsupport::readBytes(opened.Urls.first().toLocalFile()), page);
}

#include "PublicMapTest.moc"
