// The picture and document objects of a template: the picture fitted or stretched, the working,
// stored, backup and cache files and their lifetimes, the messages of a picture that cannot be
// taken, names that leave the Objs folder, and with the office a metafile and an RTF document drawn.
#include "TemplateTestSupport.h"

#include "common/OfficeTestServer.h"
#include "core/base/Messages.h"
#include "platform/RecordingMessageService.h"
#include "platform/office/OfficeRendering.h"
#include "templates/format/TemplLineReader.h"
#include "templates/format/TemplLineWriter.h"
#include "templates/model/TTemplate.h"
#include "templates/objects/TTemplPicture.h"
#include "templates/objects/TTemplViewer.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>

#include <gtest/gtest.h>

using namespace templtest;

namespace {

// A 400 x 200 picture: red with a blue middle.
QString WritePicture(const QString& Path, const char* Format = "PNG")
{
    // Twice as wide as high, so fitting and stretching give different results in a square object.
    // The blue part covers the middle half each way, leaving a red border of a quarter on each
    // side.
    QImage image(400, 200, QImage::Format_RGB32);
    image.fill(Qt::red);
    // The painter is a temporary and ends with this statement, so the image is no longer being
    // painted on when it is saved.
    QPainter(&image).fillRect(100, 50, 200, 100, Qt::blue);
    EXPECT_TRUE(image.save(Path, Format));
    return Path;
}

TTemplLineReader Block(const QStringList& Lines)
{
    // Takes the lines as ReadProperties wants them, ending with "End Object". An "Object = ..."
    // line at the start has to be read off first.
    return TTemplLineReader(FileBytes(Lines));
}

QStringList Written(TTemplCustomObject& O, bool Backup)
{
    // Not only a look at the object: with Backup set, writing also puts a copy of the working file
    // in Temp, and without it the working file becomes the stored one. Some tests call this for
    // that effect alone.
    TTemplLineWriter w;
    O.WriteProperties(w, Backup);
    QStringList lines = engine::Cp1251Decode(w.Bytes()).split(QStringLiteral("\r\n"));
    lines.removeLast();
    return lines;
}

QString ValueOf(const QStringList& Lines, const QString& Key)
{
    // The " = " after the key keeps "File" from matching "FileBackup = ...". The value starts
    // three characters past the key, at position 7 for "File". A missing key and an empty value
    // both give an empty string.
    for (const QString& line : Lines)
        if (line.startsWith(Key + QStringLiteral(" = ")))
            return line.mid(Key.size() + 3);
    return QString();
}

// Every file under Dir, relative to it.
QStringList FilesUnder(const QString& Dir)
{
    QStringList files;
    QDirIterator it(Dir, QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
    while (it.hasNext())
        files << QDir(Dir).relativeFilePath(it.next());
    // The directory iterator promises no order, so the names are sorted to let two listings be
    // compared.
    files.sort();
    return files;
}

int ColouredPixels(const QImage& Image)
{
    int n = 0;
    // The grey limit of 200 lets white and nearly white pixels through as background, while pure
    // red (grey 87) and pure blue (39) both count.
    for (int y = 0; y < Image.height(); ++y)
        for (int x = 0; x < Image.width(); ++x)
            n += qGray(Image.pixel(x, y)) < 200 ? 1 : 0;
    return n;
}

} // namespace

TEST(TemplatePicture, AWidePictureFillsTheUpperHalfWithItsProportionsAndTheWholeObjectWithout)
{
    const ObjsScope objs;
    const UnitsScope units(2.0); // 50 mm = 100 pixels
    const QString source = WritePicture(objs.App(QStringLiteral("wide.png")));
    for (const bool proportion : {true, false}) {
        SCOPED_TRACE(proportion);
        TTemplate t;
        t.Clear();
        TTemplPicture picture(&t);
        ASSERT_TRUE(picture.LoadPicture(source)) << LastMessage.toStdString();
        // 50 mm at 2 pixels a millimetre gives the 100 x 100 pixels played below.
        picture.FWidth = picture.FHeight = 50;
        picture.FProportion = proportion;
        picture.RebuildMetafile();
        // The 400 x 200 pixels of the file divided by 2 pixels a millimetre.
        EXPECT_EQ(picture.FOriginalWidth, 200);
        EXPECT_EQ(picture.FOriginalHeight, 100);
        const QImage shown = Play(*picture.FMetafile, 100, 100);
        // The first three points hold in both cases. Fitted, the picture takes 100 x 50 pixels at
        // the top with blue at about x 25 to 75 and y 12 to 38; stretched, blue covers 25 to 75
        // both ways. The points below y 50 tell the two apart.
        EXPECT_TRUE(Near(shown.pixel(5, 5), Qt::red));
        EXPECT_TRUE(Near(shown.pixel(50, 25), Qt::blue));
        EXPECT_TRUE(Near(shown.pixel(5, 45), Qt::red));
        if (proportion) {
            EXPECT_TRUE(Near(shown.pixel(50, 75), Qt::white));
            EXPECT_TRUE(Near(shown.pixel(5, 95), Qt::white));
        } else {
            EXPECT_TRUE(Near(shown.pixel(50, 50), Qt::blue));
            EXPECT_TRUE(Near(shown.pixel(5, 95), Qt::red));
        }
    }
}

TEST(TemplatePicture, ProportionIsYesOnlyForDa)
{
    TTemplate t;
    // The comparison is exact, so even "да" with a small letter means no. The Stretch line in the
    // block is set to "Да" each time and must not switch the proportions on.
    const struct {
        const char* Value;
        bool Proportion;
    } cases[] = {{"Да", true}, {"да", false}, {"Нет", false}, {"yes", false}, {"", false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Value);
        TTemplPicture picture(&t);
        auto f = Block({QStringLiteral("Proportion = ") + QString::fromUtf8(c.Value),
                        QStringLiteral("Stretch = Да"), QStringLiteral("End Object")});
        picture.ReadProperties(f);
        EXPECT_EQ(picture.FProportion, c.Proportion);
    }
}

TEST(TemplatePicture, ANewPictureIsStoredUnderItsWorkingNameAndKeptWhenFreed)
{
    const ObjsScope objs;
    const UnitsScope units(2.0);
    const QString source = WritePicture(objs.App(QStringLiteral("plan.jpg")), "JPEG");
    TTemplate t;
    t.Clear();
    QString stored, cache;
    {
        TTemplPicture picture(&t);
        ASSERT_TRUE(picture.LoadPicture(source));
        picture.RebuildMetafile();
        // The names are copied out because they are checked after the picture has been destroyed
        // at the end of this block.
        cache = picture.FCacheFile;
        EXPECT_TRUE(QFileInfo::exists(objs.Objs(cache)));
        // This write without backup is what makes the working file the stored one. The destructor
        // then leaves that file in place and removes just the cache file.
        const QStringList lines = Written(picture, false);
        stored = ValueOf(lines, QStringLiteral("File"));
        // The source's own name is not kept: the stored name is ten digits with the source's
        // extension.
        EXPECT_TRUE(QRegularExpression(QStringLiteral("^\\d{10}\\.jpg$")).match(stored).hasMatch())
            << stored.toStdString();
        EXPECT_EQ(stored, picture.FWorkFile);
        EXPECT_EQ(ValueOf(lines, QStringLiteral("Proportion")), QStringLiteral("Да"));
        EXPECT_TRUE(ValueOf(lines, QStringLiteral("FileBackup")).isEmpty());
    }
    EXPECT_TRUE(QFileInfo::exists(objs.Objs(stored)));
    EXPECT_FALSE(QFileInfo::exists(objs.Objs(cache)));

    // Read from the template, it works on a copy of its own, which goes when it is freed.
    QString work;
    {
        TTemplPicture read(&t);
        auto f = Block({QStringLiteral("File = ") + stored, QStringLiteral("End Object")});
        read.ReadProperties(f);
        work = read.FWorkFile;
        // A separate working name is what protects the stored file: freeing this object removes
        // its working copy, and the stored file must outlive it.
        EXPECT_NE(work, stored);
        EXPECT_TRUE(work.endsWith(QStringLiteral(".jpg")));
        EXPECT_TRUE(QFileInfo::exists(objs.Objs(work)));
        // A snapshot copies the working file to its backup name.
        const QStringList lines = Written(read, true);
        // The snapshot still names the stored file under File; the state being worked on is
        // reached through FileBackup, which is the working name under Temp.
        EXPECT_EQ(ValueOf(lines, QStringLiteral("File")), stored);
        EXPECT_EQ(ValueOf(lines, QStringLiteral("FileBackup")), QStringLiteral("Temp/") + work);
        EXPECT_TRUE(QFileInfo::exists(objs.Objs(QStringLiteral("Temp/") + work)));
    }
    EXPECT_FALSE(QFileInfo::exists(objs.Objs(work)));
    EXPECT_TRUE(QFileInfo::exists(objs.Objs(stored)));
}

TEST(TemplatePicture, APicturePrintedAfterItsCacheWentIsDrawnAgain)
{
    const ObjsScope objs;
    const UnitsScope units(2.0);
    TTemplate t;
    t.Clear();
    TTemplPicture picture(&t);
    ASSERT_TRUE(picture.LoadPicture(WritePicture(objs.App(QStringLiteral("p.png")))));
    picture.FLeft = picture.FTop = 10;
    picture.FWidth = picture.FHeight = 50;
    picture.RebuildMetafile();
    // The metafile is already built here, so printing has to notice by itself that the cache file
    // is missing.
    ASSERT_TRUE(QFile::remove(objs.Objs(picture.FCacheFile)));
    QImage page(300, 300, QImage::Format_RGB32);
    page.fill(Qt::white);
    {
        // The painter must end before the page's pixels are read, hence the block.
        QPainter p(&page);
        picture.PrintAt(p, 0, 0);
    }
    // Left and top of 10 mm put the object's corner at pixel 20. Within it the points are those of
    // a fitted picture, since a new picture keeps its proportions: blue at (50, 25) and nothing
    // drawn at (50, 75).
    EXPECT_TRUE(Near(page.pixel(20 + 50, 20 + 25), Qt::blue));
    EXPECT_TRUE(Near(page.pixel(20 + 5, 20 + 5), Qt::red));
    EXPECT_TRUE(Near(page.pixel(20 + 50, 20 + 75), Qt::white));
    // Drawing again also writes the cache file back under the name the picture still holds.
    EXPECT_TRUE(QFileInfo::exists(objs.Objs(picture.FCacheFile)));
}

TEST(TemplatePicture, APictureThatCannotBeTakenSaysWhy)
{
    const ObjsScope objs;
    const UnitsScope units(2.0);
    TTemplate t;
    const QString good = WritePicture(objs.App(QStringLiteral("good.png")));
    const QString broken = objs.App(QStringLiteral("broken.png"));
    // The extension and the first bytes look like a PNG, so the failure comes from reading the
    // content. The length of 20 takes in the string's closing zero.
    ASSERT_TRUE(testsupport::writeBytes(broken, QByteArray("\x89PNG but not really", 20)));

    TTemplPicture picture(&t);
    EXPECT_FALSE(picture.LoadPicture(broken));
    // Just the fixed sentence and the brackets are compared; the reason between them is left open.
    EXPECT_TRUE(
        LastMessage.startsWith(QStringLiteral("Файл поврежден или имеет не поддерживаемый формат.\r(")))
        << LastMessage.toStdString();
    EXPECT_TRUE(LastMessage.endsWith(QLatin1Char(')')));

    // The working name is taken by a folder: the copy fails.
    picture.FWorkFile = QStringLiteral("blocked.png");
    ASSERT_TRUE(QDir().mkpath(objs.Objs(QStringLiteral("blocked.png"))));
    EXPECT_FALSE(picture.LoadPicture(good));
    // The message names the source file, not the working name that could not be written.
    EXPECT_EQ(LastMessage, QStringLiteral("Ошибка копирования файла: \"%1\"").arg(good));
}

TEST(TemplatePicture, NamesThatLeaveTheObjsFolderAreNeitherReadNorWritten)
{
    const ObjsScope objs;
    const UnitsScope units(2.0);
    TTemplate t;
    t.Clear();
    const QString outside = WritePicture(objs.App(QStringLiteral("outside.png")));
    const QByteArray before = testsupport::readBytes(outside);
    // One name per way out: up with a slash, up with a backslash, an absolute path and two levels
    // up. "../outside.png" leads to a real picture, so a blank result means the name was refused,
    // not that the file was missing.
    for (const QString& name : {QStringLiteral("../outside.png"), QStringLiteral("..\\outside.png"), outside,
                                QStringLiteral("../../outside.png")}) {
        SCOPED_TRACE(name.toStdString());
        // Listed before the picture is made and compared after it is freed, so files left by
        // reading, drawing, writing or the destructor would all show up.
        const QStringList filesBefore = FilesUnder(objs.App(QString()));
        {
            TTemplPicture picture(&t);
            auto f = Block({QStringLiteral("File = ") + name, QStringLiteral("FileBackup = ") + name,
                            QStringLiteral("End Object")});
            picture.ReadProperties(f);
            picture.RebuildMetafile();
            EXPECT_EQ(ColouredPixels(Play(*picture.FMetafile, 100, 100)), 0);
            const QStringList lines = Written(picture, false);
            // The name is not followed but is not lost either: it is written back as it was read.
            EXPECT_EQ(ValueOf(lines, QStringLiteral("File")), name);
            // Called for its effect on the disk: a snapshot must not copy the outside file into
            // Temp.
            Written(picture, true);
        }
        EXPECT_EQ(FilesUnder(objs.App(QString())), filesBefore);
        EXPECT_EQ(testsupport::readBytes(outside), before);
    }
}

TEST(TemplateViewer, EachSnapshotWritesANewBackupThatRestoresItsContent)
{
    const ObjsScope objs;
    TTemplate t;
    t.Clear();
    TTemplViewer viewer(&t);
    // A new viewer already has a working name, but the file itself is put there by the test.
    const QString work = objs.Objs(viewer.FWorkFile);
    ASSERT_TRUE(testsupport::writeBytes(work, "{\\rtf1 first}"));
    const QStringList first = Written(viewer, true);
    ASSERT_TRUE(testsupport::writeBytes(work, "{\\rtf1 second}"));
    // The working name is the same for both snapshots, so a backup named after it would be
    // overwritten by the second. Each one gets ten new digits, and the first stays usable.
    const QStringList second = Written(viewer, true);
    const QString firstBackup = ValueOf(first, QStringLiteral("FileBackup"));
    const QString secondBackup = ValueOf(second, QStringLiteral("FileBackup"));
    EXPECT_TRUE(QRegularExpression(QStringLiteral("^Temp/\\d{10}\\.rtf$")).match(firstBackup).hasMatch());
    EXPECT_NE(firstBackup, secondBackup);
    EXPECT_EQ(ValueOf(first, QStringLiteral("Scale")), QStringLiteral("Нет"));
    EXPECT_TRUE(ValueOf(first, QStringLiteral("File")).isEmpty()); // never saved yet

    TTemplViewer restored(&t);
    auto f = Block(first);
    QString key, value;
    // Written gives the whole block with its first line, which has to be read off before
    // ReadProperties.
    ASSERT_TRUE(f.Next(key, value)); // "Object = TViewer"
    restored.ReadProperties(f);
    // The first content comes back although the other viewer's working file now holds the second
    // one, so it was taken from the backup.
    EXPECT_EQ(testsupport::readBytes(objs.Objs(restored.FWorkFile)), QByteArray("{\\rtf1 first}"));
    EXPECT_EQ(restored.FBackupFile, firstBackup);

    // Saved for good, the working copy becomes the stored file and stays.
    const QString stored = ValueOf(Written(viewer, false), QStringLiteral("File"));
    // In the snapshots the File line was empty; after the real save it carries the working name
    // itself.
    EXPECT_EQ(stored, viewer.FWorkFile);
}

TEST(TemplatePicture, WithTheOfficeAMetafileDrawsAsThePictureItHolds)
{
    const testsupport::OfficeTestScope office;
    const ObjsScope objs;
    const UnitsScope units(2.0);
    const QString png = WritePicture(objs.App(QStringLiteral("source.png")));
    const QString wmf = objs.App(QStringLiteral("picture.wmf"));
    QString error;
    // Everything after this needs the metafile, so a failed conversion ends the test here with the
    // office's reason.
    ASSERT_TRUE(platform::office::ConvertGraphicFile(png, wmf, QStringLiteral("image/x-wmf"), error))
        << error.toStdString();
    TTemplate t;
    t.Clear();
    TTemplPicture picture(&t);
    ASSERT_TRUE(picture.LoadPicture(wmf)) << LastMessage.toStdString();
    EXPECT_TRUE(picture.FWorkFile.endsWith(QStringLiteral(".wmf")));
    picture.FWidth = picture.FHeight = 50;
    // Stretched, the blue part again covers 25 to 75 both ways, so (50, 50) lies well inside it
    // and (8, 8) well inside the red border. The wider tolerance of 30 allows for colours shifting
    // on the way through the metafile.
    picture.FProportion = false;
    picture.RebuildMetafile();
    const QImage shown = Play(*picture.FMetafile, 100, 100);
    EXPECT_TRUE(Near(shown.pixel(50, 50), Qt::blue, 30));
    EXPECT_TRUE(Near(shown.pixel(8, 8), Qt::red, 30));
}

TEST(TemplateViewer, WithTheOfficeAnRtfDocumentDrawsItsText)
{
    const testsupport::OfficeTestScope office;
    const ObjsScope objs;
    const UnitsScope units(4.0);
    platform::RecordingMessageService messages;
    TTemplate t;
    t.Clear();
    TTemplViewer blank(&t);
    blank.RebuildMetafile(); // no working file: nothing, no message
    const int empty = ColouredPixels(Play(*blank.FMetafile, 200, 200));
    EXPECT_EQ(empty, 0);

    TTemplViewer viewer(&t);
    // RTF gives font sizes in half points, so fs144 is 72 points: large letters that leave plenty
    // of dark pixels.
    ASSERT_TRUE(testsupport::writeBytes(objs.Objs(viewer.FWorkFile),
                                        "{\\rtf1\\ansi\\deff0{\\fonttbl{\\f0 Times New Roman;}}\\f0\\fs144 "
                                        "WWWW WWWW WWWW\\par WWWW WWWW\\par}"));
    viewer.RebuildMetafile();
    // A loose limit that proves text was drawn without depending on the font the office picks.
    EXPECT_GT(ColouredPixels(Play(*viewer.FMetafile, 200, 200)), 50);
    EXPECT_TRUE(messages.Shown.isEmpty());

    // A document the office cannot lay out: the box says so and nothing is drawn.
    TTemplViewer broken(&t);
    // The file exists, so this is not the silent case of the blank viewer above.
    ASSERT_TRUE(testsupport::writeBytes(objs.Objs(broken.FWorkFile), QByteArray(64, '\0')));
    {
        // For this block the office can be neither reached nor started: the pipe is an unused one
        // and the program's path does not exist. The earlier settings return when the block ends,
        // before the results are checked.
        const platform::office::ScopedOfficeSettings away([] {
            platform::office::OfficeSettings s = testsupport::OfficeTestSettings();
            s.PipeName = testsupport::UnusedOfficePipe();
            s.Program = QStringLiteral("/nonexistent/soffice");
            return s;
        }());
        broken.RebuildMetafile();
    }
    EXPECT_EQ(ColouredPixels(Play(*broken.FMetafile, 200, 200)), 0);
    const QList<platform::ShownMessage> errors = messages.OfKind(platform::MessageKind::Error);
    // The messages have been recorded since the start of the test, so one error in all also means
    // the two earlier viewers raised none. It must be asserted before the first element is read.
    ASSERT_EQ(errors.size(), 1);
    EXPECT_EQ(errors[0].Caption, QStringLiteral("Загрузка OLE объекта"));
    EXPECT_FALSE(errors[0].Text.isEmpty());
}
