// "division.ini": how many sets are read, each set's own other tables, the shared keys of older
// files, and a failed write that leaves the file as it was.
#include "webmaps/division/DivisionSets.h"
#include "common/TestSupport.h"
#include "core/base/IniDocument.h"
#include "core/base/Messages.h"

#include <QFile>
#include <gtest/gtest.h>

namespace {

// Gives empty bytes if the file cannot be opened, so a missing file and an empty one look alike to
// the caller.
QByteArray readBytes(const QString& Path)
{
    QFile f(Path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// Replaces the whole content. The file is closed when f goes out of scope, so it can be read as
// soon as this returns.
void writeBytes(const QString& Path, const QByteArray& Bytes)
{
    QFile f(Path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    f.write(Bytes);
}

// A file whose section "Tree" holds the captions of the sets listed.
QByteArray captions(std::initializer_list<int> Sets, const QByteArray& Extra = QByteArray())
{
    // Extra follows directly after the captions, so its keys belong to "Tree" too unless it opens
    // a section of its own.
    QByteArray text = "[Tree]\r\n";
    for (int n : Sets)
        text += "ECaption" + QByteArray::number(n) + "=Set " + QByteArray::number(n) + "\r\n";
    return text + Extra;
}

// Fills the oblast and the settlements only, leaving the two levels between them blank. Others
// already has its full number of slots, so the list passed may be shorter but not longer.
TDivisionItem set(const QString& Caption, const QStringList& Others)
{
    TDivisionItem item;
    item.Caption = Caption;
    for (int k = 0; k < Others.size(); ++k)
        item.Others[k] = Others[k];
    item.Level(TDivisionLevel::Obl) = {"/d/obl.tab", "NAME", "KOATUU", "", "1*1*0*0*0*0*0*?"};
    item.Level(TDivisionLevel::NP) = {"/d/np.tab", "NAZVA", "KOD", "TIP", ""};
    return item;
}

} // namespace

TEST(DivisionSets, TheListEndsAtTheFirstMissingCaptionAndHoldsAtMostTwentyOneSets)
{
    // Reading counts up from ECaption0 and stops at a missing or empty caption. Of 0, 1, 2, 4, 5
    // the first three are read, and of 0 to 25 the first twenty-one, 0 to 20.
    struct Case {
        const char* Name;
        QByteArray File;
        int Count;
    } cases[] = {
        {"sets 0 to 25", captions({0,  1,  2,  3,  4,  5,  6,  7,  8,  9,  10, 11, 12,
                                   13, 14, 15, 16, 17, 18, 19, 20, 21, 22, 23, 24, 25}),
         21},
        {"set 3 missing", captions({0, 1, 2, 4, 5}), 3},
        {"empty caption", captions({0}, "ECaption1=\r\nECaption2=Set 2\r\n"), 1},
        {"no section", "[Other]\r\nECaption0=x\r\n", 0},
    };
    testsupport::ScratchDir dir;
    const QString file = dir.file("division.ini");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        writeBytes(file, c.File);
        const QList<TDivisionItem> sets = ReadDivisionSets(file);
        ASSERT_EQ(sets.size(), c.Count);
        for (int n = 0; n < sets.size(); ++n)
            EXPECT_EQ(sets[n].Caption, QStringLiteral("Set %1").arg(n));
    }
    // A file that does not exist gives an empty list, just like one without the section.
    EXPECT_TRUE(ReadDivisionSets(dir.file("missing.ini")).isEmpty());
}

TEST(DivisionSets, EachSetKeepsItsOwnOtherTablesAndTheSharedKeysHoldTheLastList)
{
    testsupport::ScratchDir dir;
    const QString file = dir.file("division.ini");
    // The gap between the two files of the first set is deliberate: the blank must come back in
    // its own place.
    const QList<TDivisionItem> written = {set("Київська", {"/d/roads.tab", "", "/d/rivers.tab"}),
                                          set("Одеська", {"/d/sea.tab"})};
    ASSERT_TRUE(WriteDivisionSets(file, written));
    const QList<TDivisionItem> read = ReadDivisionSets(file);
    ASSERT_EQ(read.size(), 2);
    EXPECT_EQ(read[0], written[0]);
    EXPECT_EQ(read[1], written[1]);
    // The four level files come first, blanks included, so their positions stay fixed; the other
    // tables follow with blanks left out.
    EXPECT_EQ(read[0].Files(),
              (QStringList{"/d/obl.tab", "", "", "/d/np.tab", "/d/roads.tab", "/d/rivers.tab"}));

    // Older readers find the last set's list under the shared keys; the keys come in their order.
    const IniDocument doc = IniDocument::fromBytes(readBytes(file));
    EXPECT_EQ(doc.value("Tree", "ListViewOthers0", "-"), "/d/sea.tab");
    // The default "-" would show a missing key, so an empty result means that the key is there
    // with no value.
    EXPECT_EQ(doc.value("Tree", "ListViewOthers1", "-"), "");
    const QStringList keys = doc.keys("Tree");
    ASSERT_GE(keys.size(), 21);
    EXPECT_EQ(keys.mid(0, 7),
              (QStringList{"ECaption0", "EOblFile0", "CBOblFieldCaption0", "CBOblFieldCoatuu0",
                           "CBOblFieldTip0", "OblLayerStyle0", "ERaionFile0"}));
    // One caption and five keys for each of the four levels make 21 keys, indexes 0 to 20; the
    // set's own other tables begin right after them.
    EXPECT_EQ(keys[20], "NPLayerStyle0");
    EXPECT_EQ(keys[21], "ListViewOthers0_0");
}

TEST(DivisionSets, AFileWithOnlyTheSharedKeysGivesEverySetThatList)
{
    testsupport::ScratchDir dir;
    const QString file = dir.file("division.ini");
    // Only the first and the last shared slot are given, so both ends of the list are checked in
    // each set.
    writeBytes(file, captions({0, 1}, "ListViewOthers0=/d/a.tab\r\nListViewOthers19=/d/z.tab\r\n"));
    const QList<TDivisionItem> sets = ReadDivisionSets(file);
    ASSERT_EQ(sets.size(), 2);
    for (const TDivisionItem& s : sets) {
        EXPECT_EQ(s.Others.size(), DivisionOtherCount);
        EXPECT_EQ(s.Others.first(), "/d/a.tab");
        EXPECT_EQ(s.Others.last(), "/d/z.tab");
    }
}

TEST(DivisionSets, SavingReplacesTheSectionAndKeepsTheRestOfTheFile)
{
    testsupport::ScratchDir dir;
    const QString file = dir.file("division.ini");
    // Three sets are there before and one after. Captions left over from the old list would be
    // read as further sets, so the section has to be replaced as a whole.
    writeBytes(file, "[Keep]\r\nA=1\r\n" + captions({0, 1, 2}));
    ASSERT_TRUE(WriteDivisionSets(file, {set("Один", {})}));
    const IniDocument doc = IniDocument::fromBytes(readBytes(file));
    EXPECT_EQ(doc.value("Keep", "A", ""), "1");
    EXPECT_EQ(ReadDivisionSets(file).size(), 1);
    EXPECT_EQ(doc.value("Tree", "ECaption1", "-"), "-");
}

TEST(DivisionSets, AFailedSaveIsReported)
{
    testsupport::ScratchDir dir;
    // The file's place is a folder's: it cannot be replaced.
    const QString file = dir.file("locked/division.ini");
    // Creates a folder under the very name of the file.
    ASSERT_TRUE(QDir().mkpath(file));
    // Cleared first, so that a message left by an earlier test cannot satisfy the check below.
    LastMessage.clear();
    EXPECT_FALSE(WriteDivisionSets(file, {set("Один", {})}));
    EXPECT_FALSE(LastMessage.isEmpty());
    EXPECT_TRUE(QFileInfo(file).isDir());
}
