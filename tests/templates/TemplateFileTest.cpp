// The template file format: a template read and written back byte for byte, the header's defaults
// and bad values, the background picture, objects that cannot be made, the list and library
// entries, library files written by the component save, and saves that cannot replace the file.
#include "TemplateTestSupport.h"

#include "common/DialogScripts.h"

#include "core/base/Messages.h"
#include "templates/format/TemplLineWriter.h"
#include "templates/model/TTemplate.h"
#include "templates/objects/ObjectLibraryFile.h"
#include "templates/objects/TTemplLine.h"
#include "templates/objects/TTemplPoint.h"
#include "templates/objects/TTemplRect.h"
#include "templates/objects/TTemplUserObject.h"

#include <QFile>
#include <QProcess>

#include <gtest/gtest.h>

using namespace templtest;

namespace {

// Drops only the one empty item that the final CR LF leaves. A file with and one without that last
// line break give the same list, so tests that care about it compare bytes too.
QStringList Lines(const QByteArray& Bytes)
{
    QStringList lines = engine::Cp1251Decode(Bytes).split(QStringLiteral("\r\n"));
    if (!lines.isEmpty() && lines.last().isEmpty())
        lines.removeLast();
    return lines;
}

// Starts with the blank line that parts blocks, so it can be appended to a header or another block
// as it is. Left is the parameter because tests tell the points apart by it.
QStringList PointBlock(int Left = 40)
{
    return {QString(),
            QStringLiteral("Object = TPoint"),
            QStringLiteral("Page = 1"),
            QStringLiteral("Left = %1").arg(Left),
            QStringLiteral("Top = 60"),
            QStringLiteral("Width = 5"),
            QStringLiteral("Height = 5"),
            QStringLiteral("End Object")};
}

// A small picture of one colour.
void WritePicture(const QString& Path, const QColor& Colour)
{
    // BMP keeps colours exactly, so a test can compare a single pixel with the colour given here.
    QImage image(4, 3, QImage::Format_RGB32);
    image.fill(Colour);
    // A fatal failure leaves only this helper; the calling test runs on.
    ASSERT_TRUE(image.save(Path, "BMP")) << Path.toStdString();
}

// Makes a file impossible to replace for the test's lifetime, when this machine lets a test do so:
// read-only for an ordinary user, immutable for root.
class LockedFile {
public:
    explicit LockedFile(const QString& Path) : path_(Path)
    {
        // The folder is locked and not the file, because on Unix a file can be replaced by
        // renaming another over it whatever its own permissions are; that takes write access to
        // the folder.
        QFile::setPermissions(QFileInfo(Path).absolutePath(), QFile::ReadOwner | QFile::ExeOwner);
        // Asks whether the lock took hold instead of assuming it: root passes over permission
        // bits, and for root the folder stays writable.
        if (!QFileInfo(QFileInfo(Path).absolutePath()).isWritable()) {
            folder_ = true;
            locked_ = true;
        } else {
            // Gives 0 only when the command ran and succeeded. Where chattr is missing or the file
            // system has no such flag, the file counts as not locked.
            immutable_ = QProcess::execute(QStringLiteral("chattr"), {QStringLiteral("+i"), Path}) == 0;
            locked_ = immutable_;
        }
    }
    // Runs before the folder is cleaned up, which could not remove a locked file. The folder's
    // permissions are restored in both cases, since the constructor takes them away before it
    // knows which lock will hold.
    ~LockedFile()
    {
        if (immutable_)
            QProcess::execute(QStringLiteral("chattr"), {QStringLiteral("-i"), path_});
        QFile::setPermissions(QFileInfo(path_).absolutePath(),
                              QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    }
    // When this is false, a save would simply succeed, so the caller has to skip its checks.
    bool Locked() const { return locked_; }

private:
    QString path_;
    bool folder_ = false;
    // Set only after a successful chattr, so the destructor takes back only a flag that was really
    // set.
    bool immutable_ = false;
    bool locked_ = false;
};

} // namespace

// The first object takes its place from page variables such as $PageLeft$. A load turns them into
// numbers and a save writes the numbers, so the copy equals the original except for those four
// lines.
TEST(TemplateFile, ATemplateIsWrittenBackByteForByteWithItsPageVariablesResolved)
{
    ObjsScope objs;
    const UnitsScope units;
    const QByteArray original =
        testsupport::readBytes(testsupport::fixturePath("templates/page_variables.pet"));
    ASSERT_FALSE(original.isEmpty());
    ASSERT_TRUE(testsupport::writeBytes(objs.Objs(QStringLiteral("plan.pet")), original));
    TTemplate t;
    t.LoadStandardObjects();
    t.Clear();
    ASSERT_TRUE(t.LoadFromFile(QStringLiteral("plan.pet")));
    EXPECT_TRUE(LastMessage.isEmpty()) << LastMessage.toStdString();
    EXPECT_TRUE(t.IsLoaded());
    EXPECT_EQ(t.FKind, tkBlank);
    EXPECT_EQ(t.FPageCount, 2);
    ASSERT_EQ(t.FObjects.size(), 5u);
    // Left, top, right and bottom: 200 - 30 and 277 - 20 give the Width of 170 and Height of 257
    // expected in the copy.
    EXPECT_EQ(t.FObjects[0]->GetBounds(), (TRect{30, 20, 200, 277}));
    EXPECT_EQ(t.FObjects[4]->FClassKey, QStringLiteral("TGroup"));

    ASSERT_TRUE(t.SaveToFile(QStringLiteral("copy.pet"), false));
    QStringList expected = Lines(original);
    // Only Left is searched for; Top, Width and Height are taken to be the three lines after it.
    const int rect = int(expected.indexOf(QStringLiteral("Left = $PageLeft$")));
    // A line not found gives -1, which would index outside the list below.
    ASSERT_GT(rect, 0);
    expected[rect] = QStringLiteral("Left = 30");
    expected[rect + 1] = QStringLiteral("Top = 20");
    expected[rect + 2] = QStringLiteral("Width = 170");
    expected[rect + 3] = QStringLiteral("Height = 257");
    // The comparison by lines comes first because its failure is readable; the one by bytes then
    // covers the encoding and the line ends.
    EXPECT_EQ(Lines(testsupport::readBytes(objs.Objs(QStringLiteral("copy.pet")))), expected);
    EXPECT_EQ(testsupport::readBytes(objs.Objs(QStringLiteral("copy.pet"))), FileBytes(expected));

    // Read again, the numbers write the same file.
    t.Clear();
    ASSERT_TRUE(t.LoadFromFile(QStringLiteral("copy.pet")));
    ASSERT_TRUE(t.SaveToFile(QStringLiteral("copy2.pet"), false));
    EXPECT_EQ(testsupport::readBytes(objs.Objs(QStringLiteral("copy2.pet"))), FileBytes(expected));
}

// One template is used for both files, so the values left by the first part are what the second
// part's bad lines must not change.
TEST(TemplateFile, MissingOrBadHeaderValuesKeepTheirDefaults)
{
    ObjsScope objs;
    WriteLines(objs.Objs(QStringLiteral("bare.pet")), PointBlock());
    TTemplate t;
    // These three are set to values that can be recognised before Clear, and the checks below show
    // that they outlast both Clear and a load without their lines.
    t.FDescription = QStringLiteral("прежний");
    t.FShowCopyrights = false;
    t.FProtection = true;
    t.Clear();
    // Set after Clear, which would have emptied it, to show that the load itself leaves it alone.
    t.FThematic = QStringLiteral("x");
    ASSERT_TRUE(t.LoadFromFile(QStringLiteral("bare.pet")));
    EXPECT_EQ(t.FDescription, QStringLiteral("прежний"));
    EXPECT_EQ(t.FThematic, QStringLiteral("x")); // Clear empties it before a load
    EXPECT_EQ(t.FPageWidth, 210);
    EXPECT_EQ(t.FPageHeight, 297);
    EXPECT_EQ(t.FMarginTop, 25);
    EXPECT_EQ(t.FMarginLeft, 25);
    EXPECT_EQ(t.FMarginBottom, 25);
    EXPECT_EQ(t.FMarginRight, 25);
    EXPECT_EQ(t.FPageCount, 1);
    EXPECT_TRUE(t.FPageNames.isEmpty());
    EXPECT_FALSE(t.FShowCopyrights);
    EXPECT_TRUE(t.FProtection);
    EXPECT_TRUE(t.FCustomFields.isEmpty());
    EXPECT_EQ(t.FObjects.size(), 1u);

    // Values that must be passed over. "12a" is refused as a whole and not read as 12, and a page
    // variable is no number in the header. Each flag is given the word opposite to what it holds,
    // "да" against false and "НЕТ" against true, so a value taken by mistake would show. The good
    // NumPages at the end proves that reading goes on after bad lines.
    WriteLines(objs.Objs(QStringLiteral("bad.pet")),
               {QStringLiteral("Description = Плохой"), QStringLiteral("Thematic = "),
                QStringLiteral("PageWidth = abc"), QStringLiteral("PageHeight = 12a"),
                QStringLiteral("MarginTop = $PageTop$"), QStringLiteral("ShowCopyrights = да"),
                QStringLiteral("Protection = НЕТ"), QStringLiteral("MarginLeft=7"),
                QStringLiteral("NumPages = 3")});
    t.Clear();
    ASSERT_TRUE(t.LoadFromFile(QStringLiteral("bad.pet")));
    EXPECT_EQ(t.FDescription, QStringLiteral("Плохой"));
    EXPECT_EQ(t.FPageWidth, 210);
    EXPECT_EQ(t.FPageHeight, 297);
    EXPECT_EQ(t.FMarginTop, 25);
    EXPECT_EQ(t.FMarginLeft, 25); // "MarginLeft=7" is no key of the header
    // Still the false and true set at the top of the test.
    EXPECT_FALSE(t.FShowCopyrights);
    EXPECT_TRUE(t.FProtection);
    EXPECT_EQ(t.FPageCount, 3);
}

// Three colours tell the sources apart: blue is the picture named like the template, green another
// one in the folder, and red lies outside it and must not turn up in any case.
TEST(TemplateFile, TheBackgroundPictureStaysInsideTheObjsFolder)
{
    ObjsScope objs;
    WritePicture(objs.Objs(QStringLiteral("plan.bmp")), Qt::blue);
    WritePicture(objs.Objs(QStringLiteral("Grid.bmp")), Qt::green);
    WritePicture(objs.App(QStringLiteral("outside.bmp")), Qt::red);
    // A name with forward slashes is written back as its last part only, "../../etc/x.bmp" as
    // "x.bmp", while the one with backslashes is kept as it came. None of them gives a picture. A
    // name that differs only in case finds its file but is saved as the template spelled it.
    const struct {
        const char* Name;
        QStringList BackgroundLine; // none: no Background line
        // A default QColor is invalid, which lets it stand for "no picture".
        QColor Picture;             // invalid: no picture
        QString Written;            // the Background line a save writes
    } cases[] = {
        {"no line: the picture named like the template",
         {},
         Qt::blue,
         QStringLiteral("Background = plan.bmp")},
        {"an empty value names none",
         {QStringLiteral("Background = ")},
         QColor(),
         QStringLiteral("Background = ")},
        {"without the blank it is no Background line",
         {QStringLiteral("Background =")},
         Qt::blue,
         QStringLiteral("Background = plan.bmp")},
        {"a name in other case",
         {QStringLiteral("Background = GRID.BMP")},
         Qt::green,
         QStringLiteral("Background = GRID.BMP")},
        {"a Windows sub-path climbing out",
         {QStringLiteral("Background = ..\\outside.bmp")},
         QColor(),
         QStringLiteral("Background = ..\\outside.bmp")},
        {"a path climbing out",
         {QStringLiteral("Background = ../outside.bmp")},
         QColor(),
         QStringLiteral("Background = outside.bmp")},
        {"far out",
         {QStringLiteral("Background = ../../etc/x.bmp")},
         QColor(),
         QStringLiteral("Background = x.bmp")},
        {"an absolute path",
         {QStringLiteral("Background = ") + objs.App(QStringLiteral("outside.bmp"))},
         QColor(),
         QStringLiteral("Background = outside.bmp")},
        {"a missing picture",
         {QStringLiteral("Background = none.bmp")},
         QColor(),
         QStringLiteral("Background = none.bmp")},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        QStringList header = Header();
        // Takes off the header's Background line, so that the case can put its own in that place
        // or leave it out.
        header.removeLast();
        WriteLines(objs.Objs(QStringLiteral("plan.pet")), header + c.BackgroundLine + PointBlock());
        // A new template for each case, so no picture is carried over from the case before.
        TTemplate t;
        t.Clear();
        ASSERT_TRUE(t.LoadFromFile(QStringLiteral("plan.pet")));
        if (c.Picture.isValid()) {
            // Fatal, because a pixel cannot be read from a null image.
            ASSERT_FALSE(t.FBackground.isNull());
            EXPECT_EQ(t.FBackground.pixelColor(1, 1), c.Picture);
        } else {
            EXPECT_TRUE(t.FBackground.isNull());
        }
        // Saved under another name on purpose: in the first case the line written must still name
        // plan.bmp, after the file that was loaded, and not saved.bmp.
        ASSERT_TRUE(t.SaveToFile(QStringLiteral("saved.pet"), false));
        // Background is the 14th line of the header. Unlike plain indexing, value() gives an empty
        // string for a shorter file, so the check fails instead of stopping the run.
        EXPECT_EQ(Lines(testsupport::readBytes(objs.Objs(QStringLiteral("saved.pet")))).value(13), c.Written);
    }
}

// Points with Left 10, 20 and 30 stand around two blocks of unknown classes. The order of the
// three shows that a skipped block ends at its own end line and takes nothing of the next object
// with it.
TEST(TemplateFile, AnObjectOfAnUnknownClassIsSkippedAndTheRestLoads)
{
    ObjsScope objs;
    const QStringList stamp{QString(),
                            QStringLiteral("Object = Штамп"),
                            QStringLiteral("Type = Основной"),
                            QStringLiteral("Page = 1"),
                            QStringLiteral("Left = 10"),
                            QStringLiteral("Top = 10"),
                            QStringLiteral("End Object")};
    QStringList lines = Header() + PointBlock(10) + stamp + PointBlock(20);
    lines += QStringList{QString(), QStringLiteral("Object = TChart"), QStringLiteral("Page = 1"),
                         QStringLiteral("End Object")};
    lines += PointBlock(30);
    WriteLines(objs.Objs(QStringLiteral("a.pet")), lines);
    TTemplate t;
    // No library file was written, so neither class can be found there.
    t.LoadObjectLibrary();
    t.Clear();
    ASSERT_TRUE(t.LoadFromFile(QStringLiteral("a.pet")));
    ASSERT_EQ(t.FObjects.size(), 3u);
    EXPECT_EQ(t.FObjects[0]->FLeft, 10);
    EXPECT_EQ(t.FObjects[1]->FLeft, 20);
    EXPECT_EQ(t.FObjects[2]->FLeft, 30);
    // One message for each unknown class, in file order. Unlike a damaged file, this list has no
    // heading line.
    EXPECT_EQ(t.FLoadMessages, (QStringList{QStringLiteral("Класс: \"Штамп\" не найден."),
                                            QStringLiteral("Класс: \"TChart\" не найден.")}));
    EXPECT_EQ(LastMessage, t.FLoadMessages.join(QLatin1Char('\r')));
}

// If the stray class line won, the object would be saved under a class that no library defines,
// and the saved file could not be read back.
TEST(TemplateFile, ALibraryObjectIsSavedUnderTheClassItWasFoundBy)
{
    ObjsScope objs;
    // The library's header names the class; a stray class line further on names another.
    WriteLines(objs.Objs(QStringLiteral("stamp.peo")),
               {QStringLiteral("Caption = Штамп"), QStringLiteral("Class = TStamp"),
                QStringLiteral("Image = 3"), QStringLiteral("Types = A"), QStringLiteral("End Type"),
                QStringLiteral("Class = TSя///"), QStringLiteral("Type = B"), QString(),
                QStringLiteral("Object = TRect"), QStringLiteral("Left = 10"), QStringLiteral("End Object"),
                QStringLiteral("End Type")});
    // Names no type, so the library's first one has to serve.
    const QStringList stamp{QString(),
                            QStringLiteral("Object = TStamp"),
                            QStringLiteral("Page = 1"),
                            QStringLiteral("Left = 10"),
                            QStringLiteral("Top = 10"),
                            QStringLiteral("End Object")};
    WriteLines(objs.Objs(QStringLiteral("a.pet")), Header() + stamp);
    TTemplate t;
    t.LoadObjectLibrary();
    t.Clear();
    ASSERT_TRUE(t.LoadFromFile(QStringLiteral("a.pet")));
    ASSERT_EQ(t.FObjects.size(), 1u);
    EXPECT_EQ(t.FObjects[0]->FClassKey, QStringLiteral("TStamp"));
    ASSERT_TRUE(t.SaveToFile(QStringLiteral("b.pet"), false));
    t.Clear();
    ASSERT_TRUE(t.LoadFromFile(QStringLiteral("b.pet")));
    ASSERT_EQ(t.FObjects.size(), 1u) << "the saved object reads back";
    EXPECT_TRUE(t.FLoadMessages.isEmpty()) << t.FLoadMessages.join(QLatin1Char('|')).toStdString();
    ASSERT_TRUE(t.SaveToFile(QStringLiteral("c.pet"), false));
    // The two saves are compared with each other, because a.pet is written by hand and need not
    // look like a save.
    EXPECT_EQ(testsupport::readBytes(objs.Objs(QStringLiteral("c.pet"))),
              testsupport::readBytes(objs.Objs(QStringLiteral("b.pet"))));
}

TEST(TemplateFile, AnExchangeFileInALibraryObjectAddsNoPagesToTheTemplate)
{
    // The \\n in the caption below puts a backslash and an n into the file, not a line break; the
    // text gets its three lines from that escape.
    ObjsScope objs;
    // Three lines of text in an object one line high would need two continuation pages.
    WriteLines(objs.Objs(QStringLiteral("stamp.peo")),
               {QStringLiteral("Caption = Штамп"), QStringLiteral("Class = TStamp"),
                QStringLiteral("Image = 3"), QStringLiteral("Types = A"), QString(),
                QStringLiteral("Type = A"), QString(), QStringLiteral("Object = TOutputFile"),
                QStringLiteral("Page = 2"), QStringLiteral("Left = 10"), QStringLiteral("Top = 10"),
                QStringLiteral("Width = 40"), QStringLiteral("Height = 1"),
                QStringLiteral("CaptionTempl = первая\\nвторая\\nтретья"), QStringLiteral("End Object"),
                QStringLiteral("End Type")});
    const QStringList stamp{QString(),
                            QStringLiteral("Object = TStamp"),
                            QStringLiteral("Type = A"),
                            QStringLiteral("Page = 1"),
                            QStringLiteral("Left = 10"),
                            QStringLiteral("Top = 10"),
                            QStringLiteral("End Object")};
    WriteLines(objs.Objs(QStringLiteral("a.pet")), Header() + stamp);
    TTemplate t;
    t.LoadObjectLibrary();
    t.Clear();
    ASSERT_TRUE(t.LoadFromFile(QStringLiteral("a.pet")));
    ASSERT_EQ(t.FObjects.size(), 1u);
    // MemberCount belongs to the composite class, so the cast also proves that the library object
    // was built as one.
    const auto* user = dynamic_cast<TTemplUserObject*>(t.FObjects[0].get());
    ASSERT_NE(user, nullptr);
    // Makes sure the exchange file really is inside the object; without it the page checks below
    // would prove nothing.
    ASSERT_EQ(user->MemberCount(), 1);
    // The result is not used. The bounds are asked for so that the page count is checked after the
    // object's size has been worked out, and not only after the load.
    t.FObjects[0]->GetBounds();
    EXPECT_EQ(t.FPageCount, 1);
    EXPECT_EQ(t.FPageNames, QString());
    ASSERT_TRUE(t.SaveToFile(QStringLiteral("b.pet"), false));
    // A page added during the load or the save would be written to the file, and the count would
    // grow with each round.
    t.Clear();
    ASSERT_TRUE(t.LoadFromFile(QStringLiteral("b.pet")));
    EXPECT_EQ(t.FPageCount, 1);
    ASSERT_TRUE(t.SaveToFile(QStringLiteral("c.pet"), false));
    EXPECT_EQ(testsupport::readBytes(objs.Objs(QStringLiteral("c.pet"))),
              testsupport::readBytes(objs.Objs(QStringLiteral("b.pet"))));
}

// A missing file gets the access message, which differs from the "поврежден" message for a file
// that was read but is no template.
TEST(TemplateFile, AFileThatCannotBeReadFailsWithTheAccessMessage)
{
    ObjsScope objs;
    TTemplate t;
    t.Clear();
    EXPECT_FALSE(t.LoadFromFile(QStringLiteral("нет.pet")));
    EXPECT_EQ(LastMessage, QStringLiteral("Ошибка доступа к файлу: \"нет.pet\""));
    EXPECT_FALSE(t.IsLoaded());
}

// Lines end here in LF, CR and CR LF in turn, and each must end a line on its own; otherwise two
// header keys would run together and the second would be lost.
TEST(TemplateFile, AnyLineEndAndAnyBytesRead)
{
    ObjsScope objs;
    QByteArray bytes =
        engine::Cp1251Encode(QStringLiteral("Description = Смешанный\nThematic = Архив\rPageWidth = 300\r\n"
                                            "Object = TPoint\nLeft = 15\rEnd Object"));
    // The length of 8 is given because the literal starts with a zero byte. The first three bytes
    // join on to "End Object", which has no line break before them, and the object must be kept
    // all the same.
    bytes += QByteArray("\0\xff\x98\r\n\r\r\n", 8);
    ASSERT_TRUE(testsupport::writeBytes(objs.Objs(QStringLiteral("mixed.pet")), bytes));
    TTemplate t;
    t.Clear();
    ASSERT_TRUE(t.LoadFromFile(QStringLiteral("mixed.pet")));
    EXPECT_EQ(t.FDescription, QStringLiteral("Смешанный"));
    EXPECT_EQ(t.FThematic, QStringLiteral("Архив"));
    // The kind is not in the file as such; it follows from the Thematic text.
    EXPECT_EQ(t.FKind, tkArchive);
    EXPECT_EQ(t.FPageWidth, 300);
    ASSERT_EQ(t.FObjects.size(), 1u);
    EXPECT_EQ(t.FObjects[0]->FLeft, 15);
}

// The entry goes by position: Description counts only on the first line and Thematic only on the
// second. Swapped lines therefore give two empty texts and the ordinary kind, although both keys
// are there.
TEST(TemplateFile, TheListEntryReadsTheFirstTwoLinesOnly)
{
    ObjsScope objs;
    // Fills the header's empty Thematic value, on which the kind depends.
    WriteLines(objs.Objs(QStringLiteral("blank.pet")),
               Header(QStringLiteral("Бланк"))
                   .replaceInStrings(QStringLiteral("Thematic = "), QStringLiteral("Thematic = Бланки")));
    WriteLines(objs.Objs(QStringLiteral("swapped.pet")),
               {QStringLiteral("Thematic = Архив"), QStringLiteral("Description = Описание")});
    // The blank first line costs the description, Thematic is in its place on the second line, and
    // the Description on the third comes too late.
    WriteLines(objs.Objs(QStringLiteral("Список проектов.pet")),
               {QString(), QStringLiteral("Thematic = Бланки"), QStringLiteral("Description = x")});
    const struct {
        const char* File;
        const char* Description;
        const char* Thematic;
        int Kind;
    } cases[] = {
        {"blank.pet", "Бланк", "Бланки", tkBlank},
        {"swapped.pet", "", "", tkOrdinary},
        {"Список проектов.pet", "", "Бланки", tkBlank},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.File);
        TFileTemplInfo info;
        info.FileName = QString::fromUtf8(c.File);
        ASSERT_TRUE(TTemplate::ReadTemplateInfo(info));
        EXPECT_EQ(info.Description, QString::fromUtf8(c.Description));
        EXPECT_EQ(info.Thematic, QString::fromUtf8(c.Thematic));
        EXPECT_EQ(info.Kind, c.Kind);
    }
    TFileTemplInfo missing;
    missing.FileName = QStringLiteral("нет.pet");
    EXPECT_FALSE(TTemplate::ReadTemplateInfo(missing));
}

// The .peo files become library entries and the .pes files standard ones. Their headers are read
// by position, so a missing line shifts what follows it.
TEST(TemplateFile, LibraryEntriesReadTheirPositionalHeader)
{
    ObjsScope objs;
    // The blank line ends the header, so the last "Types" line adds no third type.
    WriteLines(objs.Objs(QStringLiteral("b.peo")),
               {QStringLiteral("Caption = Рамка"), QStringLiteral("Class = TFrame"),
                QStringLiteral("Image = 4"), QStringLiteral("Types = Узкая"),
                QStringLiteral("Types = Широкая"), QString(), QStringLiteral("Types = не тип")});
    // Without an Image line, "Types = A" stands where the image is expected. It is used up there,
    // which leaves the index at -1 and only B as a type.
    WriteLines(objs.Objs(QStringLiteral("a.peo")),
               {QStringLiteral("Caption = Без значка"), QStringLiteral("Class = TNoIcon"),
                QStringLiteral("Types = A"), QStringLiteral("Types = B")});
    WriteLines(objs.Objs(QStringLiteral("c.pes")),
               {QStringLiteral("Caption = Текст"), QStringLiteral("Class = TText"),
                QStringLiteral("Image = x"), QStringLiteral("Types = Обычный")});
    WriteLines(
        objs.Objs(QStringLiteral("d.pes")),
        {QStringLiteral("Caption = Точка"), QStringLiteral("Class = TPoint"), QStringLiteral("Image = 0")});
    WriteLines(
        objs.Objs(QStringLiteral("e.pes")),
        {QStringLiteral("Caption = Прочее"), QStringLiteral("Class = TOther"), QStringLiteral("Image = 1")});
    TTemplate t;
    t.LoadObjectLibrary();
    // Fatal, since the entries are taken by index next. a.peo comes first although it was written
    // second.
    ASSERT_EQ(t.FLibraryObjects.size(), 2);
    const TFileObjInfo& a = *t.FLibraryObjects[0];
    EXPECT_EQ(a.FileName, QStringLiteral("a.peo"));
    EXPECT_EQ(a.ImageIndex, -1);
    EXPECT_EQ(a.Types, QStringList{QStringLiteral("B")}); // the third line is no type
    const TFileObjInfo& b = *t.FLibraryObjects[1];
    EXPECT_EQ(b.Caption, QStringLiteral("Рамка"));
    EXPECT_EQ(b.ClassName, QStringLiteral("TFrame"));
    EXPECT_EQ(b.ImageIndex, 4);
    EXPECT_EQ(b.Types, (QStringList{QStringLiteral("Узкая"), QStringLiteral("Широкая")}));
    // Compares pointers: the search returns the entry in the list itself. The line after it shows
    // that the case of the class name matters.
    EXPECT_EQ(t.FindLibraryObject(QStringLiteral("TFrame")), t.FLibraryObjects[1]);
    EXPECT_EQ(t.FindLibraryObject(QStringLiteral("tframe")), nullptr);

    t.LoadStandardObjects();
    QStringList order;
    for (const TFileObjInfoPtr& e : t.FStandardObjects)
        order << e->ClassName;
    // Not the order of the file names, which would put TText of c.pes first. TGroup has no file
    // here; it is added by the program, at the end.
    EXPECT_EQ(order, (QStringList{QStringLiteral("TPoint"), QStringLiteral("TText"), QStringLiteral("TOther"),
                                  QStringLiteral("TGroup")}));
    const TFileObjInfoPtr group = t.FindObjectClass(QStringLiteral("TGroup"));
    ASSERT_NE(group, nullptr);
    EXPECT_EQ(group->Caption, QStringLiteral("Группа"));
    EXPECT_EQ(group->ImageIndex, 9);
    EXPECT_EQ(group->Types, QStringList{QStringLiteral("Группировка")});
    EXPECT_TRUE(group->FileName.isEmpty());
    // This search covers the library as well as the standard classes, while FindLibraryObject is
    // asked for library entries.
    EXPECT_EQ(t.FindObjectClass(QStringLiteral("TFrame")), t.FLibraryObjects[1]);
}

// The first save has no library entry and makes the file; the second passes the entry and adds a
// type to it. Both files are compared in full, as the layout is what other loads depend on.
TEST(TemplateFile, AComponentIsSavedAsANewTypeOfItsLibrary)
{
    ObjsScope objs;
    TTemplate t;
    TTemplRect frame(&t);
    // Right 50 and bottom 30 become Width 40 and Height 10 in the block expected below.
    frame.SetBounds(TRect{10, 20, 50, 30}, false);
    TTemplPoint dot(&t);
    // With a null entry, the caption, class and image number passed here make up the header, and
    // the class key gives the file its name.
    ASSERT_TRUE(ObjectLibraryFile::SaveComponent(nullptr, QStringLiteral("Рамка"), QStringLiteral("TFrame"),
                                                 2, QStringLiteral("Узкая"), {&frame}));
    const QStringList rectBlock{QStringLiteral("Object = TRect"),
                                QStringLiteral("Page = 0"),
                                QStringLiteral("Left = 10"),
                                QStringLiteral("Top = 20"),
                                QStringLiteral("Width = 40"),
                                QStringLiteral("Height = 10"),
                                QStringLiteral("Border.Color = clBlack"),
                                QStringLiteral("Border.Width = 0.0"),
                                QStringLiteral("Border.Style = Сплошная"),
                                QStringLiteral("Offset = 0"),
                                QStringLiteral("End Object")};
    const QStringList first = QStringList{QStringLiteral("Caption = Рамка"),
                                          QStringLiteral("Class = TFrame"),
                                          QStringLiteral("Image = 2"),
                                          QStringLiteral("Types = Узкая"),
                                          QString(),
                                          QString(40, QLatin1Char('/')),
                                          QStringLiteral("Type = Узкая"),
                                          QString()} +
                              rectBlock + QStringList{QStringLiteral("End Type")};
    EXPECT_EQ(testsupport::readBytes(objs.Objs(QStringLiteral("TFrame.peo"))), FileBytes(first));

    // Reads the new file back from the folder, which supplies the entry that the second save
    // needs.
    t.LoadObjectLibrary();
    ASSERT_EQ(t.FLibraryObjects.size(), 1);
    // The empty caption and class and the image 0 are not written: the header keeps the values
    // that the library already has.
    ASSERT_TRUE(ObjectLibraryFile::SaveComponent(t.FLibraryObjects[0].get(), QString(), QString(), 0,
                                                 QStringLiteral("Точка"), {&dot}));
    // The new "Types" line goes in after the four header lines. Index 6 of the first file is its
    // "Type = Узкая" line, so the old blank line and the row of slashes are left out, and in the
    // new file the slashes stand only before the added type.
    QStringList second =
        first.mid(0, 4) + QStringList{QStringLiteral("Types = Точка"), QString()} + first.mid(6) +
        QStringList{QString(), QString(40, QLatin1Char('/')), QStringLiteral("Type = Точка"), QString()};
    // The point's lines are taken from its own writer, so this test depends on where they go and
    // not on what they say.
    TTemplLineWriter dotBlock;
    dot.WriteProperties(dotBlock, false);
    second += Lines(dotBlock.Bytes());
    second << QStringLiteral("End Type");
    EXPECT_EQ(Lines(testsupport::readBytes(objs.Objs(QStringLiteral("TFrame.peo")))), second);

    // The library builds members of both types.
    TTemplUserObject user(&t);
    ASSERT_TRUE(user.LoadFromLibrary(QStringLiteral("TFrame.peo")));
    // One rectangle from the first type and one point from the second. With no type asked for, the
    // name is that of the first.
    EXPECT_EQ(user.MemberCount(), 2);
    EXPECT_EQ(user.FTypeName, QStringLiteral("Узкая"));

    // A class key that is no plain file name writes nothing.
    EXPECT_FALSE(ObjectLibraryFile::SaveComponent(nullptr, QStringLiteral("x"), QStringLiteral("../x"), 0,
                                                  QStringLiteral("t"), {&frame}));
    EXPECT_EQ(LastMessage, QStringLiteral("Ошибка доступа к файлу: \"../x.peo\""));
    // One step up from the Objs folder is the application folder, so that is where the file would
    // have landed.
    EXPECT_FALSE(QFile::exists(objs.App(QStringLiteral("x.peo"))));
}

// A new template has no objects, so the file is the 14 header lines alone.
TEST(TemplateFile, ASaveIntoANewSubFolderMakesIt)
{
    ObjsScope objs;
    TTemplate t;
    t.NewTemplate();
    ASSERT_TRUE(t.SaveToFile(QStringLiteral("Новые/a.pet"), false));
    EXPECT_EQ(Lines(testsupport::readBytes(objs.Objs(QStringLiteral("Новые/a.pet")))).size(), 14);
    // The open template is saved under its name unless it is protected.
    t.FFileName = QStringLiteral("b.pet");
    ASSERT_TRUE(t.Save());
    EXPECT_TRUE(QFile::exists(objs.Objs(QStringLiteral("b.pet"))));
    t.FProtection = true;
    // A name not used before, so that the file's absence at the end proves the refused save wrote
    // nothing.
    t.FFileName = QStringLiteral("c.pet");
    // The script must be in place before Save, because the password dialog holds up the call until
    // it is closed.
    testsupport::DialogScripts dialogs;
    dialogs.Then([](QDialog& D) {
        EXPECT_EQ(D.windowTitle(), QStringLiteral("Шаблон защищен от редактирования"));
        D.reject();
    });
    // An old text is put in so that the empty one found afterwards must come from Save and not
    // from before.
    LastMessage = QStringLiteral("прежнее");
    EXPECT_FALSE(t.Save());
    // Shows that the dialog really opened; a save that failed for another reason would leave the
    // script waiting.
    EXPECT_EQ(dialogs.Pending(), 0);
    EXPECT_EQ(LastMessage, QString()) << "a refused password shows nothing more";
    EXPECT_FALSE(QFile::exists(objs.Objs(QStringLiteral("c.pet"))));
}

// A failed save must leave the old content whole, so the new template gets another description
// that would show in the file.
TEST(TemplateFile, ASaveThatCannotReplaceTheFileLeavesItAsItWas)
{
    ObjsScope objs;
    const QString path = objs.Objs(QStringLiteral("old.pet"));
    const QByteArray old = FileBytes(Header(QStringLiteral("Старый")));
    ASSERT_TRUE(testsupport::writeBytes(path, old));
    TTemplate t;
    t.NewTemplate();
    t.FDescription = QStringLiteral("Новый");
    {
        // Lives in a block of its own, so the lock is off again before the file and the folder are
        // read below.
        const LockedFile lock(path);
        // Without a lock the save would succeed, and the checks would fail for no fault of the
        // program.
        if (!lock.Locked())
            GTEST_SKIP() << "this machine lets no test lock a file";
        EXPECT_FALSE(t.SaveToFile(QStringLiteral("old.pet"), false));
        EXPECT_EQ(LastMessage, QStringLiteral("Ошибка доступа к файлу: \"old.pet\""));
    }
    EXPECT_EQ(testsupport::readBytes(path), old);
    // The old file is the only one there: the failed save left no temporary file behind.
    EXPECT_EQ(QDir(GlobalVar.Settings.ObjsDir).entryList(QDir::Files),
              QStringList{QStringLiteral("old.pet")});
}

TEST(TemplateFile, ATemplateOfTableExchangeFilePictureAndDocumentSavesAsItReads)
{
    // The seed of the template reader's fuzz target with a block of each of the four classes: read,
    // saved, read again and saved again, the two saves are the same file.
    ObjsScope objs;
    // Declared before the template, so it stays in force until the template is gone.
    UnitsScope units;
    const QByteArray seed = testsupport::readBytes(
        testsupport::sourcePath(QStringLiteral("fuzz/corpus/template_file/file_objects.pet")));
    ASSERT_FALSE(seed.isEmpty());
    ASSERT_TRUE(testsupport::writeBytes(objs.Objs(QStringLiteral("a.pet")), seed));
    TTemplate t;
    t.Clear();
    ASSERT_TRUE(t.LoadFromFile(QStringLiteral("a.pet")));
    // Fatal, because the four objects are then taken by index.
    ASSERT_EQ(t.FObjects.size(), 4u);
    EXPECT_EQ(t.FObjects[0]->FClassKey, QStringLiteral("TTable"));
    EXPECT_EQ(t.FObjects[1]->FClassKey, QStringLiteral("TOutputFile"));
    EXPECT_EQ(t.FObjects[2]->FClassKey, QStringLiteral("TPicture"));
    EXPECT_EQ(t.FObjects[3]->FClassKey, QStringLiteral("TViewer"));
    ASSERT_TRUE(t.SaveToFile(QStringLiteral("b.pet"), false));
    t.Clear();
    ASSERT_TRUE(t.LoadFromFile(QStringLiteral("b.pet")));
    ASSERT_TRUE(t.SaveToFile(QStringLiteral("c.pet"), false));
    // The first save is the yardstick rather than the seed, which need not be laid out as the
    // writer does it.
    EXPECT_EQ(testsupport::readBytes(objs.Objs(QStringLiteral("b.pet"))),
              testsupport::readBytes(objs.Objs(QStringLiteral("c.pet"))));
    // Neither the loads nor the saves may leave a picture in the application folder, outside the
    // Objs folder.
    EXPECT_FALSE(QFile::exists(objs.App(QStringLiteral("outside.png"))));
}
