/*
 * Pins down the ini reading and writing functions by comparing whole files byte for byte as well
 * as the values read back. The functions take a path on each call, so a test typically writes raw
 * bytes, calls one function and looks at the file again. Failures are reported twice, by a false
 * result and by a text in the global LastMessage. The last test goes below these functions to
 * IniDocument, which turns bytes into sections and keys and back.
 */
#include "core/base/IniFiles.h"
#include "core/base/GlobalVar.h"
#include "core/base/IniDocument.h"
#include "core/base/Messages.h"

#include "common/TestSupport.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <gtest/gtest.h>

using testsupport::readBytes;
using testsupport::ScratchDir;
using testsupport::writeBytes;

TEST(IniFiles, MissingFileGivesDefaultAndIsNotCreated)
{
    ScratchDir dir;
    const QString path = dir.file("absent.ini");
    EXPECT_EQ(IniReadString(path, "DEFAULTS", "Key", "start"), "start");
    EXPECT_FALSE(QFile::exists(path));
    // The whole folder is listed, so a helper file left under another name would be noticed as
    // well.
    EXPECT_TRUE(QDir(dir.path()).entryList(QDir::NoDotAndDotDot | QDir::AllEntries).isEmpty());
}

TEST(IniFiles, CyrillicValuesAreWindows1251WithCrLfOnDisk)
{
    ScratchDir dir;
    const QString path = dir.file("new.ini");
    ASSERT_TRUE(IniWriteString(path, "КАДАСТР", "Район", "Київ-Святошин"));
    ASSERT_TRUE(IniWriteString(path, "КАДАСТР", "Код", "80"));
    // One byte per letter: К is CA, А is C0, and the Ukrainian ї is BF. The second write finds the
    // section made by the first, so there is one header with both keys below it in the order of
    // writing.
    const QByteArray expected = "[\xCA\xC0\xC4\xC0\xD1\xD2\xD0]\r\n"
                                "\xD0\xE0\xE9\xEE\xED=\xCA\xE8\xBF\xE2-\xD1\xE2\xFF\xF2\xEE\xF8\xE8\xED\r\n"
                                "\xCA\xEE\xE4=80\r\n";
    EXPECT_EQ(readBytes(path), expected);
    EXPECT_EQ(IniReadString(path, "КАДАСТР", "Район", ""), "Київ-Святошин");
}

TEST(IniFiles, SectionsAndKeysIgnoreCase)
{
    ScratchDir dir;
    const QString path = dir.file("case.ini");
    // The Cyrillic names are in lower case here and asked for in upper case below. Case has to be
    // ignored for these letters too, not just for ASCII: к is EA on disk, while К would be CA.
    ASSERT_TRUE(writeBytes(path, "[Defaults]\r\nZoomStep=2\r\n[\xEA\xE0\xE4\xE0\xF1\xF2\xF0]\r\n"
                                 "\xEA\xEE\xE4=7\r\n"));
    EXPECT_EQ(IniReadString(path, "DEFAULTS", "zoomstep", "x"), "2");
    EXPECT_EQ(IniReadString(path, "КАДАСТР", "КОД", "x"), "7");
    ASSERT_TRUE(IniWriteString(path, "defaults", "ZOOMSTEP", "3"));
    // The existing line is rewritten in place, keeping the spelling of the file.
    EXPECT_EQ(readBytes(path), QByteArray("[Defaults]\r\nZoomStep=3\r\n[\xEA\xE0\xE4\xE0\xF1\xF2\xF0]\r\n"
                                          "\xEA\xEE\xE4=7\r\n"));
}

TEST(IniFiles, ValuesAreTrimmedAndUnquotedAsTheProfileFunctionsDo)
{
    ScratchDir dir;
    const QString path = dir.file("values.ini");
    // Blanks around the header, inside its brackets and around values are dropped. A matching pair
    // of single or double quotes is removed, but the lone quote of D stays. A line is split at its
    // first equals sign, so F gives a=b. E is present with nothing behind the sign and gives an
    // empty string, not the default.
    ASSERT_TRUE(writeBytes(path, "  [ S ]  \nA =  padded  \nB=\"quoted value\"\nC='x'\nD=\"half\nE=\n"
                                 "F=a=b\n[Next]\nA=other\n"));
    EXPECT_EQ(IniReadString(path, "S", "A", "-"), "padded");
    EXPECT_EQ(IniReadString(path, "S", "B", "-"), "quoted value");
    EXPECT_EQ(IniReadString(path, "S", "C", "-"), "x");
    EXPECT_EQ(IniReadString(path, "S", "D", "-"), "\"half");
    EXPECT_EQ(IniReadString(path, "S", "E", "-"), "");
    EXPECT_EQ(IniReadString(path, "S", "F", "-"), "a=b");
    EXPECT_EQ(IniReadString(path, "S", "G", "-"), "-"); // keys of the next section are not seen
    EXPECT_EQ(IniReadString(path, "Next", "A", "-"), "other");
    EXPECT_EQ(IniReadString(path, "Missing", "A", "-"), "-");
}

TEST(IniFiles, WriteKeepsCommentsUnknownLinesAndOrder)
{
    ScratchDir dir;
    const QString path = dir.file("keep.ini");
    ASSERT_TRUE(writeBytes(path, "; settings of the run\n[A]\nx=1\n; note about y\ny=2\n\n"
                                 "some stray line\n[B]\nz=3\n"));
    // The new key goes right behind y=2, the last key of its section, and not behind the blank and
    // stray lines that follow. A new section is added at the end with a blank line before it. The
    // input has bare line feeds, and the rewrite turns them all into CR LF.
    ASSERT_TRUE(IniWriteString(path, "A", "new", "n"));
    ASSERT_TRUE(IniWriteString(path, "B", "z", "4"));
    ASSERT_TRUE(IniWriteString(path, "C", "w", "5"));
    EXPECT_EQ(readBytes(path),
              QByteArray("; settings of the run\r\n[A]\r\nx=1\r\n; note about y\r\ny=2\r\n"
                         "new=n\r\n\r\nsome stray line\r\n[B]\r\nz=4\r\n\r\n[C]\r\nw=5\r\n"));
}

TEST(IniFiles, ValueWithLineBreaksCannotAddLines)
{
    ScratchDir dir;
    const QString path = dir.file("inject.ini");
    // Each CR and each LF becomes one blank, so every line break in the value leaves two. Written
    // as they are, they would start a real [Evil] section.
    ASSERT_TRUE(IniWriteString(path, "A", "k", "one\r\n[Evil]\r\nx=1"));
    EXPECT_EQ(IniReadString(path, "Evil", "x", "none"), "none");
    EXPECT_EQ(IniReadString(path, "A", "k", ""), "one  [Evil]  x=1");
}

TEST(IniFiles, EraseSection)
{
    ScratchDir dir;
    const QString path = dir.file("erase.ini");
    // The section occurs twice in different spelling, and both copies have to go. The blank line
    // behind f2 belongs to the erased section and goes with it; the one behind a=1 belongs to
    // [Keep] and stays.
    ASSERT_TRUE(writeBytes(path, "[Keep]\r\na=1\r\n\r\n[RecentFiles]\r\nf1=x\r\nf2=y\r\n\r\n[Tail]\r\nb=2\r\n"
                                 "[recentfiles]\r\nf3=z\r\n"));
    ASSERT_TRUE(IniEraseSection(path, "RECENTFILES"));
    EXPECT_EQ(readBytes(path), QByteArray("[Keep]\r\na=1\r\n\r\n[Tail]\r\nb=2\r\n"));
    EXPECT_EQ(IniReadString(path, "RecentFiles", "f1", "gone"), "gone");

    const QString fresh = dir.file("fresh.ini");
    // Unlike a read, erasing counts as a write: on a missing file it succeeds and leaves an empty
    // one.
    ASSERT_TRUE(IniEraseSection(fresh, "Any"));
    EXPECT_TRUE(QFile::exists(fresh));
    EXPECT_EQ(readBytes(fresh), QByteArray());
}

TEST(IniFiles, SeveralValuesAreWrittenTogetherKeepingTheSectionsOtherKeys)
{
    ScratchDir dir;
    const QString path = dir.file("values.ini");
    ASSERT_TRUE(
        writeBytes(path, "[SETTINGS]\r\nInterface_Zona=3\r\nGoogleMapsKey=old\r\n[Other]\r\nc=3\r\n"));
    // The known key is changed where it stands, and the new one is put behind the section's last
    // key, ahead of [Other]. Interface_Zona is not in the list and must survive.
    ASSERT_TRUE(IniWriteValues(path, "settings", {{"GoogleMapsKey", "new"}, {"PublicMapPage", "http://x"}}));
    EXPECT_EQ(readBytes(path), QByteArray("[SETTINGS]\r\nInterface_Zona=3\r\nGoogleMapsKey=new\r\n"
                                          "PublicMapPage=http://x\r\n[Other]\r\nc=3\r\n"));
    // A write does not create the missing folder; it fails and leaves a message.
    EXPECT_FALSE(IniWriteValues(dir.file("missing/values.ini"), "A", {{"a", "1"}}));
    EXPECT_FALSE(LastMessage.isEmpty());
}

TEST(IniFiles, BareNameLivesInTheProgramFolder)
{
    ScratchDir dir;
    const QString saved = GlobalVar.Settings.AppDir;
    GlobalVar.Settings.AppDir = dir.path();
    EXPECT_EQ(IniFilePath("settings.dat"), dir.path() + "/settings.dat");
    // Backslashes become slashes. A name that already has a folder part is not moved under the
    // program folder.
    EXPECT_EQ(IniFilePath("sub\\x.ini"), "sub/x.ini");
    ASSERT_TRUE(IniWriteString("veldmark.ini", "DEFAULTS", "k", "v"));
    EXPECT_TRUE(QFile::exists(dir.file("veldmark.ini")));
    EXPECT_EQ(IniReadString(dir.file("veldmark.ini"), "defaults", "K", ""), "v");
    GlobalVar.Settings.AppDir = saved;
}

TEST(IniFiles, UnwritableFileFailsWithMessageAndKeepsTheOldContent)
{
    ScratchDir dir;
    const QString sub = dir.file("locked");
    ASSERT_TRUE(QDir().mkpath(sub));
    const QString path = sub + "/a.ini";
    ASSERT_TRUE(writeBytes(path, "[A]\r\nk=old\r\n"));
    // Write access is taken from the folder while the file itself stays writable. The write must
    // still fail, without touching the old content.
    QFile::setPermissions(sub, QFile::ReadOwner | QFile::ExeOwner);
    if (QFileInfo(sub).isWritable()) // running as root: permissions do not bind
        GTEST_SKIP() << "folder permissions are not enforced for this user";
    LastMessage.clear();
    EXPECT_FALSE(IniWriteString(path, "A", "k", "new"));
    EXPECT_TRUE(LastMessage.contains(path)) << LastMessage.toStdString();
    QFile::setPermissions(sub, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    EXPECT_EQ(readBytes(path), QByteArray("[A]\r\nk=old\r\n"));
    // A failed write must not leave a half-written helper file beside the real one.
    EXPECT_EQ(QDir(sub).entryList(QDir::Files), QStringList({"a.ini"}));
}

TEST(IniFiles, WriteBelowAFileFailsWithMessage)
{
    ScratchDir dir;
    ASSERT_TRUE(writeBytes(dir.file("plain"), "x"));
    // The path runs through a plain file, so it cannot be opened by any user. This failure
    // therefore works for root too, where folder permissions do not bind.
    const QString path = dir.file("plain/a.ini");
    LastMessage.clear();
    EXPECT_FALSE(IniWriteString(path, "A", "k", "v"));
    EXPECT_EQ(LastMessage, QString("Ошибка записи файла: \"%1\".").arg(path));
    EXPECT_EQ(IniReadString(path, "A", "k", "d"), "d");
}

TEST(IniFiles, RewriteKeepsPermissionsAndFollowsALink)
{
    ScratchDir dir;
    const QString real = dir.file("real.ini");
    ASSERT_TRUE(writeBytes(real, "[A]\r\nk=1\r\n"));
    const auto mode = QFile::ReadOwner | QFile::WriteOwner | QFile::ReadGroup;
    ASSERT_TRUE(QFile::setPermissions(real, mode));
    // Read back instead of comparing with mode, because Qt also reports the flags of the current
    // user, which mode does not hold.
    const auto before = QFile::permissions(real);
    ASSERT_TRUE(QFile::link(real, dir.file("link.ini")));
    ASSERT_TRUE(IniWriteString(dir.file("link.ini"), "A", "k", "2"));
    // Replacing the file by its given name would turn the link into a plain file and leave
    // real.ini with the old value.
    EXPECT_TRUE(QFileInfo(dir.file("link.ini")).isSymLink());
    EXPECT_EQ(readBytes(real), QByteArray("[A]\r\nk=2\r\n"));
    EXPECT_EQ(QFile::permissions(real), before);
    EXPECT_FALSE(QFile::permissions(real) & QFile::ReadOther);
}

TEST(IniDocument, BytesRoundTripUnchangedForCrLfFiles)
{
    // The blanks around k and v have to survive although keys() trims them. Byte 98 has no letter
    // in Windows-1251; it is read as U+0098 and written back as the same byte, so such a line is
    // not damaged by a rewrite.
    const QByteArray bytes = "; c\r\n[S]\r\n k = v \r\n\xFF\x98=\xE9\r\n";
    const IniDocument doc = IniDocument::fromBytes(bytes);
    EXPECT_EQ(doc.toBytes(), bytes);
    EXPECT_EQ(doc.sectionNames(), QStringList({"S"}));
    EXPECT_EQ(doc.keys("s"), QStringList({"k", QString::fromUtf16(u"я\u0098")}));
}
