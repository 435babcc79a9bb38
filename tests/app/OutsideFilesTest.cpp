// Files that reach the program from outside (its command line, the "Open:" channel of a second
// start): missing and relative names get their message, damaged archives their own reason at
// once, and no message names the private working copy in the cache folder.
#include "MainMapTestUtil.h"
#include "RealMapWindowsTest.h"
#include "app/TFormMainMap.h"
#include "core/Files.h"
#include "core/GlobalVar.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QRandomGenerator>
#include <QtEndian>

using platform::MessageKind;

namespace {

// Opens files in a TFormMain by the two ways a name arrives from outside, the constructor's
// argument list run by TimerCommandLineTimer and ExecuteMacro with "Open:" and a name, and
// compares the error texts, windows and cache folder with what is expected. Input archives are put
// together byte by byte with Int32 and Archive, or filled by RandomBytes, so each kind of damage
// is exact. The shown messages add up during a test, so Messages.Clear() has to come before each
// step whose errors are checked on their own.
TFormMainMap* MapAt(TFormMain& Form, int I)
{
    // An index past the end gives null, and so does a window of another kind. The tests
    // dereference the result unchecked, after asserting the window count.
    return dynamic_cast<TFormMainMap*>(Form.MapWindows().value(I));
}

QByteArray Int32(qint32 Value)
{
    char bytes[4];
    qToLittleEndian<qint32>(Value, bytes);
    // The length is passed because the bytes hold zeros: 1 is stored as 01 00 00 00, and a
    // constructor looking for the terminator would stop after the first byte.
    return QByteArray(bytes, 4);
}

// An archive written by hand after its layout: Count, the directory (0, name, 0 byte, offset),
// then Size and the bytes of each entry.
QByteArray Archive(const QList<QPair<QByteArray, QByteArray>>& Entries)
{
    // The data starts after the count (4 bytes) and the directory, where an entry takes its name
    // plus 9 bytes: 4 for the zero, 1 for the terminator, 4 for the offset. A single "plan.dat"
    // gives 4 + 8 + 9 = 21.
    qint32 offset = 4;
    for (const auto& e : Entries)
        offset += e.first.size() + 9;
    QByteArray directory = Int32(Entries.size());
    QByteArray data;
    for (const auto& e : Entries) {
        // The offset is taken before this entry's data is appended, so it points at the Size
        // field. With "plan.tab" holding 11 bytes and then "plan.map", the offsets are 38 and 38 +
        // 4 + 11 = 53.
        directory += Int32(0) + e.first + '\0' + Int32(offset + data.size());
        data += Int32(e.second.size()) + e.second;
    }
    return directory + data;
}

// The same seed gives the same bytes on every run, so a failure can be repeated and what the tests
// assume about the bytes stays true.
QByteArray RandomBytes(int Size, quint32 Seed)
{
    QRandomGenerator random(Seed);
    QByteArray bytes(Size, '\0');
    for (char& b : bytes)
        b = char(random.bounded(256));
    return bytes;
}

class OutsideFiles : public RealMapWindows {
protected:
    // The texts of the error boxes shown so far.
    QStringList Errors() const
    {
        QStringList texts;
        // Boxes of other kinds are left out. The order of showing is kept, so tests can compare
        // the whole list.
        for (const auto& m : Messages.OfKind(MessageKind::Error))
            texts << m.Text;
        return texts;
    }
    // Nothing of any opening is left in the cache folder.
    QStringList CacheLeftovers() const
    {
        QStringList left;
        const QDir cache(GlobalVar.Settings.CacheDir);
        // An empty subfolder is accepted; only one that still holds something is reported. Files
        // lying directly in the cache folder are not looked at.
        for (const QString& name : cache.entryList(QDir::Dirs | QDir::NoDotAndDotDot))
            if (!QDir(cache.filePath(name)).isEmpty())
                left << name;
        return left;
    }
};

} // namespace

TEST_F(OutsideFiles, MissingOrRelativeNamesGetTheirMessageAndTheRestOpens)
{
    const QString plots = Scratch.file(QStringLiteral("shared/plots.tab"));
    QDir().mkpath(QFileInfo(plots).path());
    mainmaptest::MakeSquareTable(plots, 0, 0, 100, 0x0000FF);
    const QString missing = Scratch.file(QStringLiteral("shared/нет такой.tab"));
    const QString missingWorkspace = Scratch.file(QStringLiteral("shared/нет.gwp"));

    // The good table stands between two missing names, so it opens only if the first failure does
    // not end the run, and the second message proves that the run went on after it.
    TFormMain form({missing, plots, missingWorkspace});
    form.TimerCommandLineTimer();
    ASSERT_EQ(form.MapWindows().size(), 1);
    EXPECT_NE(MapAt(form, 0)->FindRecord(QStringLiteral("plots")), nullptr);
    EXPECT_EQ(Errors(),
              (QStringList{
                  "Операция: Открыть файл \"" + missing + "\"\rОшибка: Файл не найден: \"" + missing + "\"",
                  "Операция: Открыть файл \"" + missingWorkspace + "\"\rОшибка: Файл не найден: \"" +
                      missingWorkspace + "\"",
              }));

    // The channel: a missing file, and a relative name, which the sender should have made absolute.
    Messages.Clear();
    form.ExecuteMacro("Open:" + missing);
    form.ExecuteMacro("Open:shared/plots.tab");
    EXPECT_EQ(Errors(),
              (QStringList{
                  "Операция: Открыть файл \"" + missing + "\"\rОшибка: Файл не найден: \"" + missing + "\"",
                  "Операция: Открыть файл \"shared/plots.tab\"\rОшибка: Файл не найден: "
                  "\"shared/plots.tab\"",
              }));
    // A name in the stored form arrives decoded.
    Messages.Clear();
    const QString second = Scratch.file(QStringLiteral("shared/второй.tab"));
    mainmaptest::MakeSquareTable(second, 0, 0, 50, 0x00FF00);
    // The Cyrillic name makes the encoding matter; the record is then looked up under the plain
    // name.
    form.ExecuteMacro("Open:" + EncodeFileName(second));
    EXPECT_TRUE(Errors().isEmpty()) << Errors().join('\n').toStdString();
    EXPECT_EQ(form.MapWindows().size(), 1) << "into the active window";
    EXPECT_NE(MapAt(form, 0)->FindRecord(QStringLiteral("второй")), nullptr);
    // "-noexec" still keeps the whole command line from opening.
    Messages.Clear();
    TFormMain noexec({"-noexec", missing});
    noexec.TimerCommandLineTimer();
    // Messages of every kind are checked here, not just errors. The missing name would have
    // produced one had the command line been opened.
    EXPECT_TRUE(Messages.Shown.isEmpty());
}

TEST_F(OutsideFiles, ADamagedArchiveSaysWhyAtOnceAndNamesItself)
{
    // These are 48 bytes. Chopping 10 off the archive leaves 38 behind a Size that still says 48,
    // with the directory whole, so the expected reason is a read error and not a format error.
    const QByteArray tab = "!table\r\n!version 300\r\n!charset WindowsCyrillic\r\n";
    const struct {
        const char* What;
        QByteArray Bytes;
        QString Reason; // after "Ошибка: "; %1 is the archive
        bool Engine;    // refused by the table reader, not by the archive
    } cases[] = {
        {"random bytes", RandomBytes(4096, 19), "Ошибка в формате архива: \"%1\".", false},
        {"three bytes", "abc", "Ошибка в формате архива: \"%1\".", false},
        {"a count of 0", Int32(0) + "rest", "Ошибка в формате архива: \"%1\".", false},
        {"a count of 1025", Int32(1025) + QByteArray(40, 'a'), "Ошибка в формате архива: \"%1\".", false},
        {"a directory cut short", Int32(1) + Int32(0) + "plan.ta", "Ошибка в формате архива: \"%1\".", false},
        {"no table inside", Archive({{"plan.dat", "rows"}}), "Ошибка в формате архива: \"%1\".", false},
        {"a block past the end", Archive({{"plan.tab", tab}}).chopped(10), "Ошибка чтения архива: \"%1\".",
         false},
        {"a damaged table inside", Archive({{"plan.tab", "not a table"}, {"plan.map", "xx"}}), QString(),
         true},
    };
    // Random bytes whose first four read as a count the archive accepts would be another case.
    ASSERT_GT(qFromLittleEndian<quint32>(cases[0].Bytes.constData()), 1024u);
    // One form serves all the cases, so each relies on the previous one having left no window
    // open.
    TFormMain form;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.What);
        Messages.Clear();
        const QString archive = Scratch.file(QStringLiteral("shared/архив.geo"));
        ASSERT_TRUE(testsupport::writeBytes(archive, c.Bytes));
        QElapsedTimer clock;
        clock.start();
        form.ExecuteMacro("Open:" + archive);
        EXPECT_LT(clock.elapsed(), 5000) << "at once, not after waiting for a writer";
        const QStringList errors = Errors();
        ASSERT_EQ(errors.size(), 1);
        // The reader's own wording is not fixed here, so only the operation and the archive's name
        // are checked, the name after '\r' because the operation part contains it anyway.
        if (c.Engine) {
            EXPECT_TRUE(errors[0].startsWith("Операция: Открыть таблицу \"" + archive + "\"\rОшибка: "))
                << errors[0].toStdString();
            EXPECT_TRUE(errors[0].mid(errors[0].indexOf('\r')).contains(archive)) << errors[0].toStdString();
        } else {
            EXPECT_EQ(errors[0], "Операция: Создание рабочей копии таблицы \"" + archive +
                                     "\"\rОшибка: " + c.Reason.arg(archive));
        }
        EXPECT_FALSE(errors[0].contains(GlobalVar.Settings.CacheDir)) << errors[0].toStdString();
        EXPECT_TRUE(form.MapWindows().isEmpty()) << "a window that got nothing closes";
        EXPECT_TRUE(CacheLeftovers().isEmpty()) << CacheLeftovers().join(' ').toStdString();
        EXPECT_EQ(testsupport::readBytes(archive), c.Bytes) << "the archive is left as it was";
    }
}

TEST_F(OutsideFiles, TableErrorsNameTheUsersFilesNotTheWorkingCopy)
{
    const QString plots = Scratch.file(QStringLiteral("shared/plots.tab"));
    QDir().mkpath(QFileInfo(plots).path());
    mainmaptest::MakeSquareTable(plots, 0, 0, 100, 0x0000FF);
    const QStringList parts{".map", ".dat", ".tab"};
    TFormMain form;
    for (const QString& part : parts) {
        SCOPED_TRACE(part.toStdString());
        Messages.Clear();
        // The dot is dropped to give "brokenmap.tab". A name such as "broken.map.tab" would be
        // harmless, but "broken.tab.tab" would have both extensions replaced below. A new name per
        // part is also needed because QFile::copy does not overwrite.
        const QString broken = Scratch.file("shared/broken" + part.mid(1) + ".tab");
        ASSERT_TRUE(QFile::copy(plots, broken));
        for (const QString& ext : {QStringLiteral(".map"), QStringLiteral(".dat"), QStringLiteral(".id")})
            ASSERT_TRUE(
                QFile::copy(QString(plots).replace(".tab", ext), QString(broken).replace(".tab", ext)));
        // The damage comes after the whole set has been copied, so exactly one file of the table
        // is bad. For ".tab" that is the opened file itself.
        testsupport::writeBytes(QString(broken).replace(".tab", part), RandomBytes(700, 7));
        form.ExecuteMacro("Open:" + broken);
        const QStringList errors = Errors();
        ASSERT_EQ(errors.size(), 1);
        EXPECT_TRUE(errors[0].startsWith("Операция: Открыть таблицу \"" + broken + "\"\rОшибка: "))
            << errors[0].toStdString();
        EXPECT_FALSE(errors[0].contains(GlobalVar.Settings.CacheDir)) << errors[0].toStdString();
        EXPECT_TRUE(CacheLeftovers().isEmpty());
    }
}

TEST_F(OutsideFiles, AnArchiveMadeOnWindowsWithCapitalExtensionsOpens)
{
    const QString plots = Scratch.file(QStringLiteral("made/plots.tab"));
    QDir().mkpath(QFileInfo(plots).path());
    mainmaptest::MakeSquareTable(plots, 0, 0, 100, 0x0000FF);
    QList<QPair<QByteArray, QByteArray>> entries;
    // The entries become PLOTS.TAB, PLOTS.MAP and so on, while the bytes come from the files with
    // small extensions.
    for (const QString& ext :
         {QStringLiteral(".tab"), QStringLiteral(".map"), QStringLiteral(".dat"), QStringLiteral(".id")})
        entries.append({"PLOTS" + ext.toUpper().toLatin1(),
                        testsupport::readBytes(QString(plots).replace(".tab", ext))});
    const QString archive = Scratch.file(QStringLiteral("shared/Участки.GEO"));
    ASSERT_TRUE(testsupport::writeBytes(archive, Archive(entries)));
    TFormMain form;
    form.ExecuteMacro("Open:" + archive);
    EXPECT_TRUE(Errors().isEmpty()) << Errors().join('\n').toStdString();
    ASSERT_EQ(form.MapWindows().size(), 1);
    // The record goes by the archive's name, not by that of the PLOTS entries inside, and is found
    // in small letters although the file name has a capital.
    TMapXLayer* rec = MapAt(form, 0)->FindRecord(QStringLiteral("участки"));
    ASSERT_NE(rec, nullptr);
    // The record keeps the path the user gave, not that of an unpacked copy.
    EXPECT_EQ(rec->FileName, archive);
    EXPECT_EQ(rec->Layer->AllFeatures().Count(), 1);
}
