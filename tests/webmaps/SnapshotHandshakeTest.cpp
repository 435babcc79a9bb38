// The snapshot commands of the real main window (the Google scales, "Поиск участка на публичной
// карте и загрузка как подложки") against stub loaders: small programs written by the tests into
// the loader folder, each recording its arguments, the request and its environment, copying a
// prepared picture to its third argument and writing a given result, or never ending.
#include "app/RealMapWindowsTest.h"
#include "app/mainwindow/TFormMain.h"
#include "app/mapwindow/ObjectProcessHooks.h"
#include "core/base/GlobalVar.h"
#include "core/base/IniFiles.h"
#include "core/gui/TFormWait.h"
#include "core/settings/MapGlobal.h"
#include "engine/Layer.h"
#include "engine/Layers.h"
#include "engine/Map.h"
#include "engine/support/Cp1251.h"
#include "webmaps/Ck63Commands.h"
#include "webmaps/InstallWebMaps.h"
#include "webmaps/MapSnapshots.h"
#include "webmaps/RasterControlPoints.h"
#include "webmaps/SnapshotMapWindow.h"
#include "webmaps/ck63/TFormCK63.h"
#include "webmaps/ck63/WebMapSettings.h"

#include <QAction>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QMenu>
#include <QPushButton>
#include <QRegularExpression>
#include <QTimer>

#include <unistd.h>

namespace {

using platform::MessageKind;

using snapshottest::CentreX;
using snapshottest::CentreY;

// What a stub loader does.
struct Stub {
    QByteArray Result;      // written to its second argument unless empty
    bool Picture = false;   // the prepared picture copied to its third argument
    bool NeverEnds = false; // waits until it is ended
};

} // namespace

// Runs the snapshot commands from the menu action to the finished layer. A test writes a stub with
// WriteStub, starts it through Trigger or SearchPublicMap, and then reads what the stub left in
// Loaders, the boxes in Messages, the layers of W and the state of the view. The commands are
// finished when the trigger returns, so the checks can follow at once.
class SnapshotHandshake : public RealMapWindows {
protected:
    void SetUp() override
    {
        RealMapWindows::SetUp();
        // WebMapSettings is global and tests change its key and time limit; the copy lets TearDown
        // put it back for the tests that follow.
        SavedSettings = WebMapSettings;
        InstallWebMaps();
        Loaders = Scratch.file("loaders");
        ASSERT_TRUE(QDir().mkpath(Loaders));
        // From here the commands look for their loaders in the scratch folder, where a test
        // decides which stubs exist.
        SetSnapshotLoaderFolder(Loaders);
        Picture = Scratch.file("picture.bmp");
        QImage image(800, 600, QImage::Format_RGB32);
        image.fill(QColor(30, 120, 60));
        ASSERT_TRUE(image.save(Picture, "BMP"));

        // An ASSERT inside the helper leaves just the helper. This wrapper ends SetUp as well,
        // before W is used while still null.
        ASSERT_NO_FATAL_FAILURE(snapshottest::OpenPlotWindow(Scratch, Form, W));
        CreateCk63Form(*Form);
        engine::Map& map = W->Map();
        // The size and centre set here come back as W, H, X and Y in the requests the tests
        // compare.
        map.SetSize(800, 600);
        map.SetCenterX(CentreX);
        map.SetCenterY(CentreY);
        map.SetZoom(500);
        // The zoom is read back from the map, so later checks compare with what the map itself
        // reports.
        ZoomBefore = map.Zoom();
        UnitBefore = map.MapUnit();
    }
    // GoogleTest calls this even when SetUp stopped at a failed ASSERT, so it has to cope with
    // objects that were not made: resetting an empty Form and deleting a null pointer both do
    // nothing.
    void TearDown() override
    {
        Form.reset();
        delete FormCK63;
        SetSnapshotLoaderFolder(QString());
        WebMapSettings = SavedSettings;
        RealMapWindows::TearDown();
    }

    // The stub program Name ("ostrawn", "vantrel") in the loader folder.
    void WriteStub(const char* Name, const Stub& S)
    {
        const QString dir = Loaders;
        QByteArray script = "#!/bin/sh\n";
        // The first line of args.txt is the number of arguments, and printf then repeats its
        // format for each argument. Args() therefore gives "3" at index 0, the request at 1, the
        // result at 2 and the bitmap at 3.
        script += "printf '%s\\n' \"$#\" \"$@\" > '" + dir.toUtf8() + "/args.txt'\n";
        script += "printf '%s\\n' \"$QTWEBENGINE_CHROMIUM_FLAGS\" > '" + dir.toUtf8() + "/env.txt'\n";
        // The request is copied because the command removes its handshake files at the end, and a
        // test could no longer read the original.
        script += "cp \"$1\" '" + dir.toUtf8() + "/request.ini'\n";
        if (S.Picture)
            script += "cp '" + Picture.toUtf8() + "' \"$3\"\n";
        if (!S.Result.isEmpty()) {
            // The result goes through a file and not through the script's text, so its
            // Windows-1251 bytes and CRLF ends need no shell quoting.
            testsupport::writeBytes(dir + "/result.ini", S.Result);
            script += "cp '" + dir.toUtf8() + "/result.ini' \"$2\"\n";
        }
        // exec puts sleep in the place of the shell, so ending the started process ends the wait
        // too and leaves no child behind.
        if (S.NeverEnds)
            script += "exec sleep 600\n";
        const QString path = dir + "/" + Name;
        ASSERT_TRUE(testsupport::writeBytes(path, script));
        // Without the execute permission the system would refuse to start the script.
        QFile::setPermissions(path, QFile::permissions(path) | QFileDevice::ExeOwner);
    }
    // The ASSERT leaves this helper alone: with an unknown action the failure is recorded and the
    // calling test goes on to its checks.
    void Trigger(const char* Action)
    {
        QAction* action = Form->Action(QString::fromLatin1(Action));
        ASSERT_NE(action, nullptr);
        action->trigger();
    }
    void SearchPublicMap()
    {
        QMenu* menu = Form->WebMenu("PopupMenuUkPub");
        ASSERT_NE(menu, nullptr);
        QAction* search = menu->findChild<QAction*>("POPUP_UKPUB_SEARCH");
        ASSERT_NE(search, nullptr);
        search->trigger();
    }
    QString Dcef3() const { return GlobalVar.Settings.AppDir + "/dcef3"; }
    // The request and result files left in the dcef3 folder.
    QStringList HandshakeFiles() const { return QDir(Dcef3()).entryList({"def*", "out*"}, QDir::Files); }
    QStringList Args() const
    {
        // Skipping empty parts drops the one after the last line end; an empty argument would
        // vanish too and shift the indexes after it.
        return QString::fromUtf8(testsupport::readBytes(Loaders + "/args.txt"))
            .split('\n', Qt::SkipEmptyParts);
    }
    QStringList Errors() const { return Messages.TextsOfKind(MessageKind::Error); }
    bool HasLayer(const QString& Name) const { return W->FindRecord(Name) != nullptr; }
    // The centre is left out on purpose, since a public-map snapshot moves it to the reported
    // place; tests that care check it themselves. The zoom tolerance is relative, 5e-7 for a zoom
    // of 500.
    void ExpectViewAsBefore()
    {
        EXPECT_EQ(W->Map().Width(), 800);
        EXPECT_EQ(W->Map().Height(), 600);
        EXPECT_EQ(W->Map().MapUnit(), UnitBefore);
        EXPECT_NEAR(W->Map().Zoom(), ZoomBefore, 1e-9 * ZoomBefore);
    }
    QString GoogleTab() const { return GlobalVar.Settings.CacheDir + "/google.tab"; }

    TWebMapSettings SavedSettings;
    // Members are destroyed in reverse order, so the two hook scopes declared here outlive Form.
    TMapWindowHooksScope Hooks;
    TMainWindowHooksScope MainHooks;
    QString Loaders, Picture;
    std::unique_ptr<TFormMain> Form;
    // A plain pointer to a window of Form, not to be used after Form is reset.
    TFormMainMap* W = nullptr;
    double ZoomBefore = 0;
    int UnitBefore = 0;
};

TEST_F(SnapshotHandshake, WithoutTheLoaderOnlyTheBoxIsShown)
{
    Trigger("ACT_GOOGLE_100");
    SearchPublicMap();
    // Two equal texts are expected, one from the Google command and one from the public-map
    // search.
    EXPECT_EQ(
        Errors(),
        QStringList(2, "Проверка библиотек: Нет библиотеки dcef3.\rОбратитесь к поставщику программы."));
    // The loader is looked for before anything is prepared, so not even the handshake folder
    // appears.
    EXPECT_FALSE(QFileInfo::exists(Dcef3()));
    ExpectViewAsBefore();
}

TEST_F(SnapshotHandshake, AGoogleSnapshotIsRegisteredByTheCornersOfTheZoomedView)
{
    WriteStub("ostrawn", {"[RESULT]\r\nSTATUS=OK\r\n", true});
    WebMapSettings.GoogleMapsKey = "key-of-the-settings";
    Form->Action("ACT_GOOGLE_MAP_SPUTNIK")->setChecked(true);
    // Taken before the command because the expected width of the picture on the ground is a
    // multiple of it.
    const double paperWidth = W->Map().PaperWidth();
    Trigger("ACT_GOOGLE_100");
    EXPECT_TRUE(Messages.Shown.isEmpty()) << Errors().join('|').toStdString();

    // Three arguments: request, result, bitmap in the cache folder.
    const QStringList args = Args();
    ASSERT_EQ(args.size(), 4);
    EXPECT_EQ(args[0], "3");
    EXPECT_TRUE(QFileInfo(args[1]).fileName().contains(QRegularExpression("^def[0-9]{6}\\.ini$")));
    EXPECT_TRUE(QFileInfo(args[2]).fileName().contains(QRegularExpression("^out[0-9]{6}\\.ini$")));
    EXPECT_EQ(QFileInfo(args[1]).absolutePath(), Dcef3());
    EXPECT_EQ(QFileInfo(args[2]).absolutePath(), Dcef3());
    EXPECT_EQ(args[3], GlobalVar.Settings.CacheDir + "/google.bmp");
    // X and Y are swapped for Google: X carries CentreY (5306079...) and Y carries CentreX
    // (5313463...). The public-map request further down keeps them unswapped. MAPID=0 goes with
    // the satellite action checked above.
    EXPECT_EQ(testsupport::readBytes(Loaders + "/request.ini"),
              "[INPUT]\r\nX=5306079.19455946\r\nY=5313463.82814775\r\nW=800\r\nH=600\r\n"
              "LAT=47.9707126963226\r\nLON=35.6787519870388\r\nZOOM=17\r\nMAPID=0\r\n");
    // Chromium does not start its sandbox as root, so the flag is demanded just for a run as root.
    if (::geteuid() == 0) {
        EXPECT_TRUE(testsupport::readBytes(Loaders + "/env.txt").contains("--no-sandbox"));
    }
    // The loaders' settings were copied beside the request.
    EXPECT_EQ(IniReadString(Dcef3() + "/settings.ini", "SETTINGS", "GoogleMapsKey", ""),
              "key-of-the-settings");
    // The request and result are gone, while settings.ini may stay: the filter looks at def* and
    // out* names alone.
    EXPECT_EQ(HandshakeFiles(), QStringList());

    // The table: 12 lines, the pixel corners, the view 29.8 paper widths wide about the centre.
    const QStringList lines = engine::Cp1251Decode(testsupport::readBytes(GoogleTab())).split("\r\n");
    ASSERT_EQ(lines.size(), 13) << "12 lines and the end of the last";
    EXPECT_EQ(lines.mid(0, 6), (QStringList{"!table", "!version 300", "!charset WindowsCyrillic",
                                            "Definition Table", "FILE \"google.bmp\"", "Type \"RASTER\""}));
    EXPECT_EQ(lines.mid(10, 2), (QStringList{"CoordSys NonEarth Units \"m\"", "Units \"m\""}));
    const QList<ControlPoint> points = ControlPoints(GoogleTab());
    ASSERT_EQ(points.size(), 4);
    // The order is top left, top right, bottom left, bottom right. Points 0 and 1 thus give the
    // width and the centre in X, points 0 and 2 the centre in Y.
    const double pixels[4][2] = {{0, 0}, {800, 0}, {0, 600}, {800, 600}};
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(points[i].PixelX, pixels[i][0]) << i;
        EXPECT_EQ(points[i].PixelY, pixels[i][1]) << i;
    }
    EXPECT_NEAR(points[1].X - points[0].X, 29.8 * paperWidth, 1e-6);
    EXPECT_NEAR((points[0].X + points[1].X) / 2, CentreX, 1e-6);
    EXPECT_NEAR((points[0].Y + points[2].Y) / 2, CentreY, 1e-6);
    EXPECT_GT(points[0].Y, points[2].Y) << "the top row lies north";

    // The layer: last, temporary, a raster placed by the table.
    TMapXLayer* rec = W->FindRecord("google");
    ASSERT_NE(rec, nullptr);
    EXPECT_TRUE(rec->Temporary);
    EXPECT_EQ(rec->FileName, GoogleTab());
    const engine::Layers& layers = W->Map().Layers();
    // Item counts from 1, so Count() is the index of the last layer.
    EXPECT_EQ(layers.Item(layers.Count()).Name(), "google");
    EXPECT_EQ(rec->Layer->Type(), 2);
    ExpectViewAsBefore();
    EXPECT_NEAR(W->Map().CenterX(), CentreX, 1e-6);

    // A second snapshot, hybrid this time, replaces the first.
    Form->Action("ACT_GOOGLE_MAP_HYBRID")->setChecked(true);
    // The shift of 100 tells the new table from the old one: its middle must lie at CentreX + 100.
    W->Map().SetCenterX(CentreX + 100);
    Trigger("ACT_GOOGLE_10");
    // Scale 10 asks for zoom 20 where scale 100 asked for 17. Three levels halve the width three
    // times, and 29.8 / 8 gives the 3.725 paper widths checked below.
    EXPECT_TRUE(testsupport::readBytes(Loaders + "/request.ini").contains("ZOOM=20\r\nMAPID=2\r\n"));
    // Counting the layers by name shows that the old one was replaced; FindRecord alone would not
    // notice a second.
    int google = 0;
    for (const auto& layer : W->Map().Layers())
        google += layer->Name() == "google";
    EXPECT_EQ(google, 1);
    const QList<ControlPoint> second = ControlPoints(GoogleTab());
    ASSERT_EQ(second.size(), 4);
    EXPECT_NEAR((second[0].X + second[1].X) / 2, CentreX + 100, 1e-6);
    EXPECT_NEAR(second[1].X - second[0].X, 3.725 * paperWidth, 1e-6);
    EXPECT_EQ(HandshakeFiles(), QStringList());
}

TEST_F(SnapshotHandshake, CancelErrorAndAMissingPictureAddNothing)
{
    // The picture of an earlier snapshot stays in the cache folder for the run.
    QFile::copy(Picture, GlobalVar.Settings.CacheDir + "/google.bmp");
    // The first three stubs do deliver a picture, so the status has to win over it. With "OK
    // without a picture" the old google.bmp is still in the cache and must not pass for a new one.
    // An empty Result writes no file, which gives the box about the missing result.
    const struct {
        const char* Name;
        Stub Loader;
        QStringList Errors;
    } cases[] = {
        {"CANCEL", {"[RESULT]\r\nSTATUS=CANCEL\r\n", true}, {}},
        {"cancel in lower case", {"[RESULT]\r\nSTATUS=cancel\r\n", true}, {}},
        {"ERROR",
         {"[RESULT]\r\nSTATUS=ERROR\r\nERROR=\xcd\xe5\xf2 \xf1\xe2\xff\xe7\xe8\r\n", true},
         {"Нет связи"}},
        {"OK without a picture", {"[RESULT]\r\nSTATUS=OK\r\n", false}, {}},
        {"no result",
         {"", true},
         {"Не получен результат работы. Возможно запрещено сохранение файлов в папку программы."}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        // The boxes pile up in Messages, so without this a case would also see those of the case
        // before.
        Messages.Clear();
        WriteStub("ostrawn", c.Loader);
        Trigger("ACT_GOOGLE_100");
        EXPECT_EQ(Errors(), c.Errors);
        // Shown counts boxes of every kind, so a cancel that showed a mere notice would fail here
        // although Errors() is empty.
        EXPECT_EQ(Messages.Shown.size(), c.Errors.size());
        EXPECT_FALSE(HasLayer("google"));
        // A refused snapshot must not leave a table either, as it would point to a picture that
        // was not accepted.
        EXPECT_FALSE(QFileInfo::exists(GoogleTab()));
        EXPECT_EQ(HandshakeFiles(), QStringList());
        ExpectViewAsBefore();
    }
}

TEST_F(SnapshotHandshake, APublicMapSnapshotTakesThePlaceTheLoaderReports)
{
    // The reported centre lies 500 east of the requested one and the size differs from the map's
    // 800 by 600, so values taken from the request would be noticed.
    WriteStub("vantrel", {"[RESULT]\r\nX=5313963.82814775\r\nY=5306079.19455946\r\nW=640\r\nH=480\r\n"
                          "STATUS=OK\r\n",
                          true});
    SearchPublicMap();
    EXPECT_TRUE(Messages.Shown.isEmpty()) << Errors().join('|').toStdString();
    EXPECT_EQ(testsupport::readBytes(Loaders + "/request.ini"),
              "[INPUT]\r\nX=5313463.82814775\r\nY=5306079.19455946\r\nW=800\r\nH=600\r\n");
    // value() gives an empty string when there are fewer arguments, where args[3] would be out of
    // range.
    EXPECT_EQ(Args().value(3), GlobalVar.Settings.CacheDir + "/public_cadastr.bmp");
    const QString tab = GlobalVar.Settings.CacheDir + "/public_cadastr.tab";
    const QList<ControlPoint> points = ControlPoints(tab);
    ASSERT_EQ(points.size(), 4);
    // The corners follow W and H of the result: the copied picture is 800 by 600, yet 640 and 480
    // are expected.
    const double pixels[4][2] = {{0, 0}, {640, 0}, {0, 480}, {640, 480}};
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(points[i].PixelX, pixels[i][0]) << i;
        EXPECT_EQ(points[i].PixelY, pixels[i][1]) << i;
    }
    // 63 paper widths of a control 640 pixels wide, about the reported centre.
    engine::Map probe;
    // The paper width depends on the size of the control, so it is taken from a separate map of
    // the reported 640 by 480; W is back at 800 by 600 by now.
    probe.SetSize(640, 480);
    EXPECT_NEAR(points[1].X - points[0].X, 63 * probe.PaperWidth(), 1e-6);
    EXPECT_NEAR((points[0].X + points[1].X) / 2, 5313963.82814775, 1e-6);
    EXPECT_TRUE(engine::Cp1251Decode(testsupport::readBytes(tab)).contains("FILE \"public_cadastr.bmp\""));
    ASSERT_TRUE(HasLayer("публичная"));
    EXPECT_TRUE(W->FindRecord("публичная")->Temporary);
    // The control has its size, unit and zoom again, and stays on the reported centre.
    ExpectViewAsBefore();
    // Compared exactly: the reported number is set as the centre and must not be changed when size
    // and zoom are restored.
    EXPECT_EQ(W->Map().CenterX(), 5313963.82814775);
    EXPECT_EQ(W->Map().CenterY(), 5306079.19455946);
    EXPECT_EQ(HandshakeFiles(), QStringList());
}

TEST_F(SnapshotHandshake, APublicMapResultOutOfItsRulesIsRefusedWithTheReason)
{
    // X, Y and H are valid and the status is OK; W=abc alone is enough to refuse the whole place.
    WriteStub("vantrel", {"[RESULT]\r\nX=5313963.8\r\nY=5306079.2\r\nW=abc\r\nH=480\r\nSTATUS=OK\r\n", true});
    SearchPublicMap();
    EXPECT_EQ(Errors(),
              QStringList{"Операция: Работа с публичной картой.\rОшибка: Значение W=\"abc\" результата "
                          "не является целым числом от 1 до 20000."});
    EXPECT_FALSE(HasLayer("публичная"));
    ExpectViewAsBefore();
    // The valid X of the result, 500 further east, must not have moved the map before W was found
    // bad.
    EXPECT_EQ(W->Map().CenterX(), CentreX);
    EXPECT_EQ(HandshakeFiles(), QStringList());
}

TEST_F(SnapshotHandshake, ALoaderThatNeverEndsIsEndedByTheLimitOrByStop)
{
    WriteStub("ostrawn", {"", false, true});
    WebMapSettings.SnapshotTimeLimit = 1;
    // The program stays responsive while it waits: a timer of the test fires meanwhile.
    bool fired = false;
    // The timer can fire only if events are processed inside Trigger; a wait that blocked the
    // thread would leave fired false.
    QTimer::singleShot(100, [&] { fired = true; });
    Trigger("ACT_GOOGLE_100");
    EXPECT_TRUE(fired);
    EXPECT_EQ(Errors(), QStringList{"Загрузчик снимка не завершил работу за отведенное время."});
    EXPECT_EQ(HandshakeFiles(), QStringList());
    ExpectViewAsBefore();

    // "Стоп" ends it as a cancel, without a box.
    Messages.Clear();
    // The limit is raised so that it cannot end the loader before the button does.
    WebMapSettings.SnapshotTimeLimit = 600;
    bool pressed = false;
    QTimer stop;
    // The wait window does not exist before Trigger runs, and Trigger returns only after the
    // loader has ended. A repeating timer therefore looks for the window every 50 ms from inside
    // the wait and leaves the tick unused until it is visible.
    QObject::connect(&stop, &QTimer::timeout, [&] {
        if (!FormWait || !FormWait->isVisible())
            return;
        auto* button = FormWait->findChild<QPushButton*>("BCancel");
        // A click on a disabled button does nothing, so the timer tries again later instead of
        // noting a press that had no effect.
        if (button && button->isEnabled()) {
            button->click();
            pressed = true;
            stop.stop();
        }
    });
    stop.start(50);
    QElapsedTimer clock;
    clock.start();
    Trigger("ACT_GOOGLE_100");
    EXPECT_TRUE(pressed);
    // Well under the 600 seconds the stub sleeps, so it was the button that ended the wait and not
    // the stub itself.
    EXPECT_LT(clock.elapsed(), 60000);
    EXPECT_TRUE(Messages.Shown.isEmpty());
    EXPECT_EQ(HandshakeFiles(), QStringList());
    EXPECT_FALSE(HasLayer("google"));
}

TEST_F(SnapshotHandshake, ALoaderThatCannotStartIsNamed)
{
    // A file that is executable but no program.
    const QString path = Loaders + "/vantrel";
    // The literal is split because E is a hexadecimal digit: in one piece, \x7fE would be read as
    // a single escape.
    ASSERT_TRUE(testsupport::writeBytes(path, "\x7f"
                                              "ELF broken"));
    // With the permission set, the file passes for an existing loader and the failure comes from
    // the start itself, which has its own box, unlike the missing loader of the first test.
    QFile::setPermissions(path, QFile::permissions(path) | QFileDevice::ExeOwner);
    SearchPublicMap();
    // The box names the loader as "Vantrel.exe", although the file started here is "vantrel".
    EXPECT_EQ(Errors(), QStringList{"Процесс \"Vantrel.exe\" не запущен. Проверьте наличие файла."});
    EXPECT_EQ(HandshakeFiles(), QStringList());
    ExpectViewAsBefore();
}
