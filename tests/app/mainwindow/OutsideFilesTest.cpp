// Files that reach the program from outside (its command line, the "Open:" channel of a second
// start): missing and relative names get their message, damaged archives their own reason at
// once, and no message names the private working copy in the cache folder.
#include "app/MainMapTestUtil.h"
#include "app/OpenDialogAnswer.h"
#include "app/RealMapWindowsTest.h"
#include "app/mainwindow/FileOpener.h"
#include "app/mapwindow/TFormMainMap.h"
#include "core/base/Files.h"
#include "core/base/GlobalVar.h"
#include "engine/support/NativeFileName.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QProcess>
#include <QRandomGenerator>
#include <QTimer>
#include <QUrl>
#include <QtEndian>
#include <cstdio>
#include <gdal.h>
#include <ogr_api.h>

using platform::MessageKind;

namespace {

TFormMainMap* MapAt(TFormMain& Form, int I)
{
    return dynamic_cast<TFormMainMap*>(Form.MapWindows().value(I));
}

QByteArray Int32(qint32 Value)
{
    char bytes[4];
    qToLittleEndian<qint32>(Value, bytes);
    return QByteArray(bytes, 4);
}

// An archive written by hand after its layout: Count, the directory (0, name, 0 byte, offset),
// then Size and the bytes of each entry.
QByteArray Archive(const QList<QPair<QByteArray, QByteArray>>& Entries)
{
    qint32 offset = 4;
    for (const auto& e : Entries)
        offset += e.first.size() + 9;
    QByteArray directory = Int32(Entries.size());
    QByteArray data;
    for (const auto& e : Entries) {
        directory += Int32(0) + e.first + '\0' + Int32(offset + data.size());
        data += Int32(e.second.size()) + e.second;
    }
    return directory + data;
}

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
        for (const auto& m : Messages.OfKind(MessageKind::Error))
            texts << m.Text;
        return texts;
    }
    // Nothing of any opening is left in the cache folder.
    QStringList CacheLeftovers() const
    {
        QStringList left;
        const QDir cache(GlobalVar.Settings.CacheDir);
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
    form.ExecuteMacro("Open:" + EncodeFileName(second));
    EXPECT_TRUE(Errors().isEmpty()) << Errors().join('\n').toStdString();
    EXPECT_EQ(form.MapWindows().size(), 1) << "into the active window";
    EXPECT_NE(MapAt(form, 0)->FindRecord(QStringLiteral("второй")), nullptr);
    // "-noexec" still keeps the whole command line from opening.
    Messages.Clear();
    TFormMain noexec({"-noexec", missing});
    noexec.TimerCommandLineTimer();
    EXPECT_TRUE(Messages.Shown.isEmpty());
}

TEST_F(OutsideFiles, ADamagedArchiveSaysWhyAtOnceAndNamesItself)
{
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
        const QString broken = Scratch.file("shared/broken" + part.mid(1) + ".tab");
        ASSERT_TRUE(QFile::copy(plots, broken));
        for (const QString& ext : {QStringLiteral(".map"), QStringLiteral(".dat"), QStringLiteral(".id")})
            ASSERT_TRUE(
                QFile::copy(QString(plots).replace(".tab", ext), QString(broken).replace(".tab", ext)));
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
    TMapXLayer* rec = MapAt(form, 0)->FindRecord(QStringLiteral("участки"));
    ASSERT_NE(rec, nullptr);
    EXPECT_EQ(rec->FileName, archive);
    EXPECT_EQ(rec->Layer->AllFeatures().Count(), 1);
}

namespace {

// Objects of a table as GDAL reads them from the file of these very bytes (-1 when it cannot).
int FeatureCountOnDisk(const QString& Path)
{
    GDALDatasetH ds = GDALOpenEx(NativeFileName(Path).constData(), GDAL_OF_VECTOR | GDAL_OF_READONLY, nullptr,
                                 nullptr, nullptr);
    if (!ds)
        return -1;
    OGRLayerH layer = GDALDatasetGetLayer(ds, 0);
    const int n = layer ? int(OGR_L_GetFeatureCount(layer, TRUE)) : -1;
    GDALClose(ds);
    return n;
}

// A square table made under a plain name, its files then renamed to Stem's bytes.
void MakeTableNamed(const QString& Folder, const QByteArray& Stem, double X)
{
    const QString made = Folder + QStringLiteral("/made.tab");
    mainmaptest::MakeSquareTable(made, X, 0, 100, 0x0000FF);
    for (const char* ext : {".tab", ".map", ".dat", ".id"}) {
        const QByteArray from = QFile::encodeName(QString(made).replace(".tab", QLatin1String(ext)));
        const QByteArray to = QFile::encodeName(Folder) + '/' + Stem + ext;
        ASSERT_EQ(std::rename(from.constData(), to.constData()), 0) << ext;
    }
}

QStringList Names(const QStringList& Files)
{
    QStringList names;
    for (const QString& f : Files)
        names << QString::fromLatin1(NativeFileName(f).toHex());
    return names;
}

} // namespace

TEST_F(OutsideFiles, TablesNamedInBytesThatAreNotUtf8OpenSaveAndFollowChanges)
{
    const QString shared = Scratch.file(QStringLiteral("shared"));
    QDir().mkpath(shared);
    const struct {
        const char* What;
        QByteArray Stem;
        QString LayerName; // the bytes read as Windows-1251, in lower case
    } cases[] = {
        {"a Windows-1251 name", "\xcf\xeb\xe0\xed", QStringLiteral("план")},
        {"bytes of no code page in particular", "a\xff\xfe", QStringLiteral("aяю")},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.What);
        Messages.Clear();
        MakeTableNamed(shared, c.Stem, 0);
        const QString table = FileNameFromNative(QFile::encodeName(shared) + '/' + c.Stem + ".tab");
        const QStringList before = NativeFileList(shared);

        TFormMain form({table});
        form.TimerCommandLineTimer();
        ASSERT_TRUE(Errors().isEmpty()) << Errors().join('\n').toStdString();
        ASSERT_EQ(form.MapWindows().size(), 1);
        TFormMainMap* map = MapAt(form, 0);
        TMapXLayer* rec = map->FindRecord(c.LayerName);
        ASSERT_NE(rec, nullptr);
        EXPECT_EQ(rec->FileName, table);
        EXPECT_FALSE(form.Recent().Items().contains(table)) << "the settings file holds text only";

        // An edit saved goes to the files of these bytes and nowhere else.
        map->BeginUpdate();
        rec->Layer->AddFeature(mainmaptest::Square(map->Map(), 300, 0, 10, 0x00FF00));
        map->EndUpdate();
        map->SaveTables(rec);
        EXPECT_TRUE(Errors().isEmpty()) << Errors().join('\n').toStdString();
        EXPECT_EQ(FeatureCountOnDisk(table), 2);
        EXPECT_EQ(Names(NativeFileList(shared)), Names(before)) << "no other file, no staging left";

        // Another program replaces the table: the watch sees it and reloads.
        const QString other = Scratch.file(QStringLiteral("other"));
        QDir().mkpath(other);
        MakeTableNamed(other, c.Stem, 1000);
        for (const char* ext : {".tab", ".map", ".dat", ".id"}) {
            const QByteArray name = c.Stem + ext;
            ASSERT_EQ(std::rename((QFile::encodeName(other) + '/' + name).constData(),
                                  (QFile::encodeName(shared) + '/' + name).constData()),
                      0);
        }
        map->CheckExternalTableChanges();
        EXPECT_TRUE(Errors().isEmpty()) << Errors().join('\n').toStdString();
        EXPECT_EQ(rec->Layer->AllFeatures().Count(), 1);
        EXPECT_GT(rec->Layer->Bounds().XMin, 900) << "the other program's square";
        for (const QString& f : NativeFileList(shared))
            NativeRemove(shared + "/" + f);
    }

    // A name that is not there is named readably.
    Messages.Clear();
    const QString missing = FileNameFromNative(QFile::encodeName(shared) + "/\xcd\xe5\xf2.tab");
    TFormMain form({missing});
    form.TimerCommandLineTimer();
    EXPECT_EQ(Errors(), QStringList{"Операция: Открыть файл \"" + shared +
                                    "/Нет.tab\"\rОшибка: Файл не найден: \"" + shared + "/Нет.tab\""});
}

TEST_F(OutsideFiles, AnArchiveNamedInBytesThatAreNotUtf8OpensAndSavesBack)
{
    const QString shared = Scratch.file(QStringLiteral("shared"));
    const QString made = Scratch.file(QStringLiteral("made/plots.tab"));
    QDir().mkpath(shared);
    QDir().mkpath(QFileInfo(made).path());
    mainmaptest::MakeSquareTable(made, 0, 0, 100, 0x0000FF);
    QList<QPair<QByteArray, QByteArray>> entries;
    for (const QString& ext :
         {QStringLiteral(".tab"), QStringLiteral(".map"), QStringLiteral(".dat"), QStringLiteral(".id")})
        entries.append(
            {"plots" + ext.toLatin1(), testsupport::readBytes(QString(made).replace(".tab", ext))});
    const QByteArray raw = QFile::encodeName(shared) + "/\xc0\xf0\xf5\xe8\xe2.geo"; // "Архив" in Windows-1251
    {
        // Qt cannot name it: written through the C library.
        FILE* out = std::fopen(raw.constData(), "wb");
        ASSERT_NE(out, nullptr);
        const QByteArray bytes = Archive(entries);
        ASSERT_EQ(std::fwrite(bytes.constData(), 1, size_t(bytes.size()), out), size_t(bytes.size()));
        std::fclose(out);
    }
    const QString archive = FileNameFromNative(raw);

    TFormMain form;
    form.ExecuteMacro("Open:" + archive);
    ASSERT_TRUE(Errors().isEmpty()) << Errors().join('\n').toStdString();
    ASSERT_EQ(form.MapWindows().size(), 1);
    TFormMainMap* map = MapAt(form, 0);
    TMapXLayer* rec = map->FindRecord(QStringLiteral("архив"));
    ASSERT_NE(rec, nullptr);
    map->BeginUpdate();
    rec->Layer->AddFeature(mainmaptest::Square(map->Map(), 300, 0, 10, 0x00FF00));
    map->EndUpdate();
    map->SaveTables(rec);
    EXPECT_TRUE(Errors().isEmpty()) << Errors().join('\n').toStdString();
    EXPECT_EQ(Names(NativeFileList(shared)), Names({QFileInfo(archive).fileName()}))
        << "the archive alone, rewritten in place";

    // Opened afresh, the archive holds both objects.
    TFormMain again;
    again.ExecuteMacro("Open:" + archive);
    ASSERT_TRUE(Errors().isEmpty()) << Errors().join('\n').toStdString();
    ASSERT_EQ(again.MapWindows().size(), 1);
    TMapXLayer* reopened = MapAt(again, 0)->FindRecord(QStringLiteral("архив"));
    ASSERT_NE(reopened, nullptr);
    EXPECT_EQ(reopened->Layer->AllFeatures().Count(), 2);
}

TEST_F(OutsideFiles, DroppedFilesKeepTheBytesOfTheirNames)
{
    const QByteArray folder = QFile::encodeName(Scratch.path());
    const QByteArray names[] = {"plain.tab", "\xd0\x9f\xd0\xbb\xd0\xb0\xd0\xbd.tab", "\xcf\xeb\xe0\xed.tab",
                                "a b%20c.geo"};
    QList<QUrl> urls;
    QStringList expected;
    for (const QByteArray& name : names) {
        const QByteArray path = folder + '/' + name;
        FILE* f = std::fopen(path.constData(), "wb");
        ASSERT_NE(f, nullptr);
        std::fclose(f);
        // As a file manager puts it on the clipboard: the path's bytes, percent-encoded.
        urls << QUrl::fromEncoded("file://" + path.toPercentEncoding("/"));
        expected << FileNameFromNative(path);
    }
    urls << QUrl::fromEncoded("file://" + (folder + "/\xcd\xe5\xf2.tab").toPercentEncoding("/")); // not there
    EXPECT_EQ(Names(FileOpener::DroppedFiles(urls)), Names(expected));
}

namespace {
// A table whose .map header names projection 34, which neither GDAL nor the engine maps.
void MakeTabInProjection34(const QString& Tab, const QString& Mif)
{
    QProcess ogr2ogr;
    ogr2ogr.start(QStringLiteral("ogr2ogr"),
                  {QStringLiteral("-f"), QStringLiteral("MapInfo File"), QStringLiteral("-lco"),
                   QStringLiteral("BOUNDS=600000,4300000,700000,4400000"), Tab, Mif});
    ASSERT_TRUE(ogr2ogr.waitForFinished(60000) && ogr2ogr.exitCode() == 0);
    QFile map(QString(Tab).replace(QStringLiteral(".tab"), QStringLiteral(".map")));
    ASSERT_TRUE(map.open(QIODevice::ReadWrite));
    ASSERT_TRUE(map.seek(0x16D)); // the projection number of a MapInfo .map header
    ASSERT_EQ(map.write(QByteArray(1, char(34))), 1);
}
} // namespace

// "Открыть таблицу" with a .mif or a .tab in a coordinate system the engine cannot map: the table
// is refused with a message naming the user's file and the system, nothing opens, and the files
// stay as they were.
TEST_F(OutsideFiles, TablesInASystemTheEngineCannotMapAreRefusedWhenOpened)
{
    const QString folder = Scratch.file(QStringLiteral("shared"));
    QDir().mkpath(folder);
    const QString mif = Scratch.file(QStringLiteral("shared/проекция.mif"));
    ASSERT_TRUE(testsupport::writeBytes(
        mif, "Version 300\nCharset \"WindowsCyrillic\"\nDelimiter \",\"\n"
             "CoordSys Earth Projection 34, 104, \"m\", 10, 20, 30, 40, 500000, 100000\n"
             "Columns 1\n  ID Integer\nData\n\nPoint 612345.678 4312345.678\n"));
    ASSERT_TRUE(testsupport::writeBytes(Scratch.file(QStringLiteral("shared/проекция.mid")), "1\n"));
    const QString known = Scratch.file(QStringLiteral("shared/known.mif"));
    ASSERT_TRUE(testsupport::writeBytes(known,
                                        "Version 300\nCharset \"WindowsCyrillic\"\nDelimiter \",\"\n"
                                        "CoordSys Earth Projection 8, 104, \"m\", 39, 0, 0.9996, 500000, 0\n"
                                        "Columns 1\n  ID Integer\nData\n\nPoint 612345.678 4312345.678\n"));
    ASSERT_TRUE(testsupport::writeBytes(Scratch.file(QStringLiteral("shared/known.mid")), "1\n"));
    const QString tab = Scratch.file(QStringLiteral("shared/участки.tab"));
    ASSERT_NO_FATAL_FAILURE(MakeTabInProjection34(tab, known));

    // The program opens no .mif of its own accord (the engine refuses such a one where it reads one,
    // see MapInfoTableKeep): opening one names its extension.
    const struct {
        QString File;
        MessageKind Kind;
        QString Text; // the message shown contains it
    } cases[] = {
        {tab, MessageKind::Error,
         "Не удается открыть таблицу \"" + tab +
             "\": система координат «CoordSys Earth Projection 34» не "
             "поддерживается (Неизвестный тип проекции: 34)"},
        {mif, MessageKind::Warning, QStringLiteral("Неизвестное расширение файла: \".mif\".")},
    };
    TFormMain form;
    form.resize(1000, 700);
    form.show();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.File.toStdString());
        Messages.Clear();
        QMap<QString, QByteArray> before;
        for (const QString& name : QDir(folder).entryList(QDir::Files))
            before[name] = testsupport::readBytes(QDir(folder).filePath(name));
        if (c.File.endsWith(QStringLiteral(".tab"))) {
            OpenDialogAnswer answer;
            answer.Files = {c.File};
            form.Action(QStringLiteral("ACT_TABLE_OPEN"))->trigger();
            EXPECT_EQ(answer.Shown, 1);
        } else {
            // The open dialog lists no .mif; the other ways in (drops, the "Open:" channel, the
            // commands of other parts) reach the same routine.
            form.OpenFiles({c.File}, form.ActiveMapWindow(), 0, false);
        }
        ASSERT_EQ(Messages.Shown.size(), 1);
        const platform::ShownMessage shown = Messages.Shown.first();
        EXPECT_EQ(shown.Kind, c.Kind);
        EXPECT_TRUE(shown.Text.contains(c.Text)) << shown.Text.toStdString();
        EXPECT_FALSE(shown.Text.contains(GlobalVar.Settings.CacheDir)) << shown.Text.toStdString();
        for (int i = 0; i < form.MapWindows().size(); ++i)
            EXPECT_EQ(MapAt(form, i)->Map().Layers().Count(), 0) << "nothing opened";
        EXPECT_TRUE(CacheLeftovers().isEmpty()) << CacheLeftovers().join(' ').toStdString();
        QMap<QString, QByteArray> after;
        for (const QString& name : QDir(folder).entryList(QDir::Files))
            after[name] = testsupport::readBytes(QDir(folder).filePath(name));
        EXPECT_EQ(after, before) << "the files are left as they were";
    }
}
