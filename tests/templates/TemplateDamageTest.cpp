// Damaged template files: a real template with its end lines, "Object" lines, a member's class, a
// header key and its tail damaged by hand, and the same file with bytes changed and cut at seeded
// random offsets. Each is refused as damaged, read whole, or read with a message naming what was
// left out; never read in part without a word.
#include "TemplateTestSupport.h"

#include "core/base/Messages.h"
#include "platform/RecordingMessageService.h"
#include "templates/model/TTemplate.h"
#include "templates/model/TemplateFileReader.h"
#include "templates/objects/TTemplUserObject.h"

#include <gtest/gtest.h>

#include <functional>
#include <random>

using namespace templtest;

namespace {

// The message texts below spell this name out, so a change here must be made in Partly and in the
// expected literals too.
const QString Damaged = QStringLiteral("d.pet");

// A list as gtest prints it readably.
std::string Text(const QStringList& List)
{
    return List.join(QStringLiteral(" | ")).toStdString();
}

// The objects as class keys in list order, a composite one with its members' keys.
QStringList Signature(const TTemplate& T)
{
    // Goes one level deep: a group of a rectangle and a line gives "TGroup/TRect/TLine", while a
    // composite member would add only its own key.
    QStringList keys;
    for (const TTemplObjectPtr& o : T.FObjects) {
        QString key = o->FClassKey;
        if (const auto* user = dynamic_cast<const TTemplUserObject*>(o.get()))
            for (const TTemplObjectPtr& m : user->FMembers)
                key += QLatin1Char('/') + m->FClassKey;
        keys << key;
    }
    return keys;
}

// The tests damage this list by index, which starts at 0, while the load messages count lines from
// 1: index 46 is "строка 47".
QStringList FixtureLines()
{
    QStringList lines =
        engine::Cp1251Decode(testsupport::readBytes(testsupport::fixturePath("templates/plot_plan.pet")))
            .split(QStringLiteral("\r\n"));
    lines.removeLast(); // after the last CR LF
    return lines;
}

// What the undamaged fixture gives, in file order. Damage that loses no object still has to match
// this list.
const QStringList Whole{QStringLiteral("TRect"),   QStringLiteral("TText"),
                        QStringLiteral("TPoint"),  QStringLiteral("TLine"),
                        QStringLiteral("TRegion"), QStringLiteral("TGroup/TRect/TLine"),
                        QStringLiteral("TText")};

// Heads the message list of each file read in part; the single reports follow it.
const QString Partly = QStringLiteral("Файл шаблона \"d.pet\" поврежден, прочитан не полностью:");

// The scopes are declared before T, so they are built first and destroyed last, and the template
// never outlives the folder it loads from.
class DamagedTemplate : public ::testing::Test {
protected:
    ObjsScope Objs;
    UnitsScope Units;
    TTemplate T;

    void SetUp() override { T.LoadStandardObjects(); }

    // Writes the bytes under the one fixed name, replacing the file of the call before. Clear
    // comes first because a load leaves header fields without a line in the file as they were, and
    // T is reused from case to case.
    bool Load(const QByteArray& Bytes)
    {
        EXPECT_TRUE(testsupport::writeBytes(Objs.Objs(Damaged), Bytes));
        T.Clear();
        return T.LoadFromFile(Damaged);
    }
};

} // namespace

// The baseline for the other tests: the fixture passes through the same split, join and load with
// nothing changed, so a message elsewhere comes from the damage and not from the round trip.
TEST_F(DamagedTemplate, TheRealTemplateReadsWhole)
{
    ASSERT_TRUE(Load(FileBytes(FixtureLines())));
    EXPECT_TRUE(T.FLoadMessages.isEmpty()) << T.FLoadMessages.join(QLatin1Char('|')).toStdString();
    EXPECT_EQ(Text(Signature(T)), Text(Whole));
    EXPECT_FALSE(T.IsReadInPart(Damaged));
}

// Each row damages its own copy of the fixture and names the exact objects and messages that must
// come out. The load still succeeds in each row; what was lost is told by the messages.
TEST_F(DamagedTemplate, ABrokenBlockIsReadWithAMessageNamingWhatWasLeftOut)
{
    struct Case {
        const char* Name;
        // Edits the list in place; rows may also insert lines or cut the list short.
        std::function<void(QStringList&)> Damage; // on the fixture's lines (index = line number - 1)
        QStringList Objects;
        QStringList Messages; // after the first line, Partly
    };
    const Case cases[] = {
        {"the title's end line changed: the point after it is its own object",
         [](QStringList& L) { L[46] = QStringLiteral("End Objeсt"); },
         Whole,
         {QStringLiteral("строка 28: объект \"TText\" не закрыт строкой \"End Object\"")}},
        {"the point's Object line changed",
         [](QStringList& L) { L[48] = QStringLiteral("Objeсt = TPoint"); },
         {QStringLiteral("TRect"), QStringLiteral("TText"), QStringLiteral("TLine"),
          QStringLiteral("TRegion"), QStringLiteral("TGroup/TRect/TLine"), QStringLiteral("TText")},
         {QStringLiteral("строки 49-59 не прочитаны: \"Objeсt = TPoint\"")}},
        {"a line break inside the region's Object line",
         [](QStringList& L) {
             // Change first, insert second: after the insert the old line stands at index 72, and
             // this assignment would overwrite the new "Obj" instead.
             L[71] = QStringLiteral("ct = TRegion");
             L.insert(71, QStringLiteral("Obj"));
         },
         {QStringLiteral("TRect"), QStringLiteral("TText"), QStringLiteral("TPoint"), QStringLiteral("TLine"),
          QStringLiteral("TGroup/TRect/TLine"), QStringLiteral("TText")},
         {QStringLiteral("строки 72-86 не прочитаны: \"Obj\"")}},
        {"the group's end line changed: the text after it stays on the page",
         [](QStringList& L) { L[109] = QStringLiteral("End Grоup"); },
         Whole,
         {QStringLiteral("строка 110 не прочитана: \"End Grоup\""),
          QStringLiteral("строка 87: объект \"TGroup\" не закрыт строкой \"End Group\"")}},
        {"a member's class changed",
         [](QStringList& L) { L[99] = QStringLiteral("Object = TLime"); },
         {QStringLiteral("TRect"), QStringLiteral("TText"), QStringLiteral("TPoint"), QStringLiteral("TLine"),
          QStringLiteral("TRegion"), QStringLiteral("TGroup/TRect"), QStringLiteral("TText")},
         {QStringLiteral("строки 100-109: объект \"TLime\" группы не прочитан")}},
        {"a header key changed",
         [](QStringList& L) { L[3] = QStringLiteral("PageHeigh = 297"); },
         Whole,
         {QStringLiteral("строка 4 не прочитана: \"PageHeigh = 297\"")}},
        {"cut inside the last text",
         [](QStringList& L) { L = L.mid(0, 115); },
         Whole,
         {QStringLiteral("строка 112: объект \"TText\" не закрыт строкой \"End Object\"")}},
        {"cut inside the group's first member",
         [](QStringList& L) { L = L.mid(0, 92); },
         {QStringLiteral("TRect"), QStringLiteral("TText"), QStringLiteral("TPoint"), QStringLiteral("TLine"),
          QStringLiteral("TRegion"), QStringLiteral("TGroup/TRect")},
         {QStringLiteral("строка 89: объект \"TRect\" не закрыт строкой \"End Object\""),
          QStringLiteral("строка 87: объект \"TGroup\" не закрыт строкой \"End Group\"")}},
        {"a long line left over is quoted by its start",
         [](QStringList& L) { L.insert(14, QString(200, u'ж')); },
         Whole,
         {QStringLiteral("строка 15 не прочитана: \"") + QString(80, u'ж') + QStringLiteral("…\"")}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        // Read afresh for each row, since Damage changes the list and the damage would otherwise
        // add up.
        QStringList lines = FixtureLines();
        c.Damage(lines);
        ASSERT_TRUE(Load(FileBytes(lines))) << LastMessage.toStdString();
        EXPECT_EQ(Text(Signature(T)), Text(c.Objects));
        // Compares the full list in order, so a missing, extra or repeated report fails the row.
        // With both a member and its group left open, the member is reported first.
        EXPECT_EQ(Text(T.FLoadMessages), Text(QStringList{Partly} + c.Messages));
        // What the user is shown is the same list, joined by carriage returns.
        EXPECT_EQ(LastMessage, T.FLoadMessages.join(QLatin1Char('\r')));
        EXPECT_TRUE(T.IsReadInPart(Damaged));
    }
}

// The table compares class keys only. Here the bounds show that the point's Left and Top did not
// land in the title still open above it, which would have moved the title from 30, 30 to 40, 60.
TEST_F(DamagedTemplate, AnObjectAfterALostEndLineKeepsItsOwnPlace)
{
    QStringList lines = FixtureLines();
    lines[46] = QStringLiteral("End Objeсt");
    ASSERT_TRUE(Load(FileBytes(lines)));
    // Stops the test before the indexing below if an object is missing.
    ASSERT_EQ(T.FObjects.size(), 7u);
    EXPECT_EQ(T.FObjects[1]->GetBounds(), (TRect{30, 30, 200, 50})) << "the title";
    EXPECT_EQ(T.FObjects[2]->GetBounds(), (TRect{40, 60, 48, 63})) << "the point";
}

TEST_F(DamagedTemplate, AFileCutInsideALineSaysSo)
{
    const QByteArray whole = FileBytes(FixtureLines());
    // "PageHeight = 297" has 16 characters, so 15 of them leave "PageHeight = 29", and 7 of "Top =
    // 250" leave "Top = 2". Both still look like good values, which is why the load has to report
    // the unfinished line.
    const QByteArray cuts[] = {whole.left(whole.indexOf("PageHeight = 297") + 15),
                               whole.left(whole.indexOf("Top = 250") + 7)};
    // Paired with the cuts by index. The first cut falls in the header with no object open; the
    // second leaves the last text open as well, and that is reported before the unfinished line.
    const QStringList messages[] = {
        {Partly, QStringLiteral("строка 4 не дописана: \"PageHeight = 29\"")},
        {Partly, QStringLiteral("строка 112: объект \"TText\" не закрыт строкой \"End Object\""),
         QStringLiteral("строка 115 не дописана: \"Top = 2\"")}};
    for (int i = 0; i < 2; ++i) {
        SCOPED_TRACE(i);
        ASSERT_TRUE(Load(cuts[i]));
        EXPECT_EQ(Text(T.FLoadMessages), Text(messages[i]));
    }
    // The writer's last line, an end line, may lack its line break.
    ASSERT_TRUE(Load(whole.chopped(2)));
    EXPECT_TRUE(T.FLoadMessages.isEmpty());
    EXPECT_EQ(Text(Signature(T)), Text(Whole));
}

TEST_F(DamagedTemplate, AFileWithNoLineOfATemplateIsRefused)
{
    // The PNG bytes need their length of 16 given, because the literal holds zero bytes and would
    // end at the first. In the last case "Left = 3" would be a good line inside a block, but no
    // "Object" line opens one, so it does not make the file a template.
    const QByteArray cases[] = {QByteArray(), QByteArray(3000, '\0'),
                                QByteArray("\x89PNG\r\n\x1a\n\0\0\0\rIHDR", 16),
                                FileBytes({QStringLiteral("Objeсt = TText"), QStringLiteral("Left = 3")})};
    for (const QByteArray& bytes : cases) {
        // Shown as hex, since the bytes are not printable text.
        SCOPED_TRACE(bytes.left(20).toHex().toStdString());
        EXPECT_FALSE(Load(bytes));
        // The literal pins the wording itself; the comparison after it pins that the load uses the
        // common helper.
        EXPECT_EQ(LastMessage, QStringLiteral("Файл шаблона \"d.pet\" поврежден."));
        EXPECT_EQ(LastMessage, DamagedTemplateMessage(Damaged));
        EXPECT_FALSE(T.IsLoaded());
        EXPECT_TRUE(T.FObjects.empty());
    }
}

// Bytes changed and the file cut at seeded random offsets: whichever way it is read, no object goes
// missing without a word.
TEST_F(DamagedTemplate, RandomDamageIsRefusedOrReportedOrReadWhole)
{
    const QByteArray original = FileBytes(FixtureLines());
    // A fixed seed, and plain remainders instead of a distribution: the standard fixes the numbers
    // this engine gives but not those of distributions, so a failing variant can be repeated
    // elsewhere.
    std::mt19937 random(126);
    int refused = 0, reported = 0, whole = 0;
    for (int i = 0; i < 300; ++i) {
        QByteArray bytes = original;
        // Runs from 0 to size - 1, so a cut drops at least one byte and a cut at 0 leaves an empty
        // file.
        const int at = int(random() % unsigned(bytes.size()));
        // Variants 4, 9, 14 and so on are cuts, 60 of the 300; the other 240 change one byte.
        const bool cut = i % 5 == 4;
        if (cut) {
            bytes.truncate(at);
        } else {
            // Draws again until the byte differs, as an unchanged one would make an undamaged
            // variant.
            const char was = bytes[at];
            do
                bytes[at] = char(random() % 256);
            while (bytes[at] == was);
        }
        SCOPED_TRACE(QStringLiteral("variant %1: offset %2").arg(i).arg(at).toStdString());
        if (!Load(bytes)) {
            EXPECT_EQ(LastMessage, DamagedTemplateMessage(Damaged));
            ++refused;
        } else if (T.FLoadMessages.isEmpty()) {
            // Cut at a line's end, the file is a shorter template: the objects before the cut whole.
            const QStringList read = Signature(T);
            // A cut between CR and LF counts as a line's end as well, hence the test for either
            // byte.
            const bool atLineEnd = bytes.endsWith('\n') || bytes.endsWith('\r');
            // For such a cut the prefix is as long as the list read: three objects must be the
            // first three of Whole. A changed byte shortens nothing, so there the full list is
            // due.
            const QStringList expected = cut && atLineEnd ? Whole.mid(0, read.size()) : Whole;
            EXPECT_EQ(Text(read), Text(expected)) << "objects missing without a message";
            EXPECT_FALSE(T.IsReadInPart(Damaged));
            ++whole;
        } else {
            EXPECT_TRUE(T.IsReadInPart(Damaged));
            ++reported;
        }
    }
    EXPECT_EQ(refused + reported + whole, 300);
    // Goes into the test report, where a change in the reader shows as a shift between the three
    // outcomes.
    RecordProperty("refused", refused);
    RecordProperty("reported", reported);
    RecordProperty("whole", whole);
    // Without this the test would also pass if nearly all variants were refused or read without a
    // message.
    EXPECT_GT(reported, 20) << "the table reaches the blocks' lines";
}

TEST_F(DamagedTemplate, ATemplateReadInPartIsWrittenOverOnlyWithConsent)
{
    QStringList lines = FixtureLines();
    lines[48] = QStringLiteral("Objeсt = TPoint");
    const QByteArray bytes = FileBytes(lines);
    ASSERT_TRUE(Load(bytes));
    // Set up after the load, so it records only what the saves ask.
    platform::RecordingMessageService messages;
    EXPECT_FALSE(T.SaveToFile(Damaged, false)) << "no answer is Cancel";
    EXPECT_TRUE(LastMessage.isEmpty()) << "nothing more to show";
    ASSERT_EQ(messages.Shown.size(), 1);
    EXPECT_EQ(messages.Shown[0].Text,
              QStringLiteral("Шаблон \"d.pet\" был прочитан не полностью: что не удалось прочитать, при "
                             "сохранении будет потеряно.\rПерезаписать файл?"));
    // The declined save left the damaged file on disk byte for byte.
    EXPECT_EQ(testsupport::readBytes(Objs.Objs(Damaged)), bytes);

    // Another name is written without a question; the file read in part still asks.
    EXPECT_TRUE(T.SaveToFile(QStringLiteral("copy.pet"), false));
    EXPECT_EQ(messages.Shown.size(), 1);
    // The answer has to be queued before the save, which asks while it runs.
    messages.Answer(platform::MessageButton::Yes);
    EXPECT_TRUE(T.SaveToFile(Damaged, false));
    // After the overwrite the file holds just what the template holds, so the mark is dropped and
    // the next save has nothing to ask.
    EXPECT_FALSE(T.IsReadInPart(Damaged));
    T.Clear();
    ASSERT_TRUE(T.LoadFromFile(Damaged));
    EXPECT_TRUE(T.FLoadMessages.isEmpty());
    // One less than the seven of Whole: the point is gone from the file for good, as the question
    // warned.
    EXPECT_EQ(Signature(T).size(), 6);
}
