// A map window opening a geoset: its tables in the geoset's order, opened in place (no working
// copies), read-only files kept read-only, the geoset's view and the caption; a refused geoset is
// reported and closes the window.
#include "app/MainMapTestUtil.h"
#include "core/layers/MapXLayer.h"
#include "engine/Layer.h"
#include "engine/Layers.h"
#include "engine/support/Cp1251.h"
#include "platform/RecordingMessageService.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QPointer>
#include <gtest/gtest.h>

using namespace mainmaptest;
using platform::MessageKind;

namespace {

// Runs the deletions queued with deleteLater at once. Qt holds them back until an event loop
// reaches them, so without this call a window that has closed itself would still exist and a
// QPointer to it would not be null yet. The null receiver covers the queued deletions of every
// object in this thread.
void FlushDeletes()
{
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

// A shared folder with the tables "участки" (read-only file) and "roads\дороги" and a geoset
// listing roads first.
struct SharedSet {
    testsupport::ScratchDir dir;
    QString plots, roads, gsp;
    SharedSet()
    {
        plots = dir.file(QStringLiteral("shared/участки.tab"));
        roads = dir.file(QStringLiteral("shared/roads/дороги.tab"));
        // mkpath also makes the parents, so this call creates "shared" for the plots table as well
        // as "roads" inside it.
        QDir().mkpath(QFileInfo(roads).path());
        MakeSquareTable(plots, 0, 0, 100, 0x0000FF);
        MakeSquareTable(roads, 500, 0, 100, 0x00FF00);
        // Write permission is taken away after the table has been written, and from the .tab file
        // alone.
        QFile::setPermissions(plots, QFile::ReadOwner | QFile::ReadGroup | QFile::ReadOther);
        gsp = Write(QStringLiteral("shared/земли.gsp"), QStringLiteral("roads\\дороги.tab"));
    }
    ~SharedSet()
    {
        // Write permission comes back before the member dir is destroyed, because Windows refuses
        // to delete a read-only file.
        QFile::setPermissions(plots,
                              QFile::ReadOwner | QFile::WriteOwner | QFile::ReadGroup | QFile::ReadOther);
    }
    // Writes a geoset and returns its full path. SecondFile fills the entry TABLE\1, which is
    // visible, while TABLE\2 is fixed to "участки.tab" and hidden. Both paths are relative to the
    // folder of the geoset, so Name has to stay under "shared" for the tables to be found.
    QString Write(const QString& Name, const QString& SecondFile) const
    {
        const QString path = dir.file(Name);
        const QString text =
            QStringLiteral(
                "!GEOSET\r\n!VERSION 5.0\r\nbegin_metadata\r\n"
                "\"\\GEOSET\\NAME\" = \"Земли\"\r\n"
                "\"\\GEOSET\\PROJECTION\" = \"mapinfo:coordsys 0,7,-100000,-100000,100000,100000\"\r\n"
                "\"\\GEOSET\\CENTER\" = \"321,-45\"\r\n"
                "\"\\GEOSET\\ZOOMLEVEL\" = \"2345\"\r\n"
                "\"\\GEOSET\\TABLE\\1\\FILE\" = \"") +
            SecondFile +
            QStringLiteral("\"\r\n\"\\GEOSET\\TABLE\\1\\ISVISIBLE\" = \"TRUE\"\r\n"
                           "\"\\GEOSET\\TABLE\\2\\FILE\" = \"участки.tab\"\r\n"
                           "\"\\GEOSET\\TABLE\\2\\ISVISIBLE\" = \"FALSE\"\r\n"
                           "end_metadata\r\n");
        testsupport::writeBytes(path, engine::Cp1251Encode(text));
        return path;
    }
};

// Table files anywhere under the cache folder (working copies would be there).
QStringList TablesInCache()
{
    QStringList found;
    QDir cache(GlobalVar.Settings.CacheDir);
    // Goes through the direct subfolders. The names found carry no path, which is enough for an
    // emptiness check and for the failure message.
    for (const QString& sub : cache.entryList(QDir::Dirs | QDir::NoDotAndDotDot))
        found << QDir(cache.filePath(sub)).entryList({QStringLiteral("*.tab")}, QDir::Files);
    return found;
}

} // namespace

TEST(MainMapGeoset, OpensTheTablesInPlaceWithTheGeosetView)
{
    CacheScope cache;
    SharedSet set;
    MainStandIn main;
    platform::RecordingMessageService messages;
    // The window can delete itself when a geoset is refused, so the test holds it through a
    // QPointer, which turns null then.
    QPointer<TFormMainMap> w = new TFormMainMap(&main);
    w->show();
    ASSERT_TRUE(w->OpenGeoset(set.gsp));
    FlushDeletes();
    // A refused geoset would have queued the deletion of the window, so it has to survive the
    // flush before it is used below.
    ASSERT_FALSE(w.isNull());
    EXPECT_TRUE(messages.Shown.isEmpty());

    engine::Map& map = w->Map();
    EXPECT_EQ(LayerOrder(map),
              (QStringList{CosmeticLayerName, QStringLiteral("дороги"), QStringLiteral("участки")}));
    EXPECT_EQ(w->windowTitle(), QStringLiteral("Карта :: дороги, участки"));
    EXPECT_FALSE(w->FIsNew);
    EXPECT_TRUE(w->FReportViewChange);

    TMapXLayer* roads = w->FindRecord(QStringLiteral("дороги"));
    TMapXLayer* plots = w->FindRecord(QStringLiteral("участки"));
    ASSERT_NE(roads, nullptr);
    ASSERT_NE(plots, nullptr);
    // In place: the records name the shared files and no copy is made.
    EXPECT_EQ(QFileInfo(roads->FileName).canonicalFilePath(), QFileInfo(set.roads).canonicalFilePath());
    // Canonical paths are compared because the record may spell the same file with other
    // separators or relative parts.
    EXPECT_EQ(QFileInfo(plots->FileName).canonicalFilePath(), QFileInfo(set.plots).canonicalFilePath());
    EXPECT_TRUE(roads->WorkFile.isEmpty());
    EXPECT_TRUE(plots->WorkFile.isEmpty());
    EXPECT_TRUE(TablesInCache().isEmpty()) << TablesInCache().join(QLatin1Char(' ')).toStdString();
    // The read-only file attribute is honoured; the other table stays writable.
    EXPECT_TRUE(plots->ReadOnly);
    EXPECT_FALSE(roads->ReadOnly);
    // A dataset per table layer, named after it.
    EXPECT_NE(map.Datasets().Find(QStringLiteral("дороги")), nullptr);
    EXPECT_NE(map.Datasets().Find(QStringLiteral("участки")), nullptr);
    EXPECT_TRUE(roads->Layer->Visible());
    EXPECT_FALSE(plots->Layer->Visible());
    // The geoset's view, not the layers' extent.
    EXPECT_NEAR(map.Zoom(), 2345, 1e-6);
    EXPECT_NEAR(map.CenterX(), 321, 1e-6);
    EXPECT_NEAR(map.CenterY(), -45, 1e-6);
    // QPointer does not own the window, so it is deleted here, while main is still alive.
    delete w.data();
}

TEST(MainMapGeoset, ARefusedGeosetIsReportedAndClosesTheWindow)
{
    CacheScope cache;
    SharedSet set;
    // Reason is the end of the expected message. A missing table is quoted as the geoset spells
    // it, backslash included, and a missing geoset with its full path.
    struct Case {
        QString File;
        QString Reason;
    } cases[] = {
        {set.Write(QStringLiteral("shared/broken.gsp"), QStringLiteral("нет\\такой.tab")),
         QStringLiteral("Таблица рабочего набора не найдена: \"нет\\такой.tab\"")},
        {set.dir.file(QStringLiteral("shared/нет.gsp")),
         QStringLiteral("Файл рабочего набора не найден: \"") +
             set.dir.file(QStringLiteral("shared/нет.gsp")) + QLatin1Char('"')},
    };
    for (const Case& c : cases) {
        MainStandIn main;
        platform::RecordingMessageService messages;
        QPointer<TFormMainMap> w = new TFormMainMap(&main);
        w->show();
        EXPECT_FALSE(w->OpenGeoset(c.File));
        FlushDeletes();
        EXPECT_TRUE(w.isNull());
        const auto errors = messages.OfKind(MessageKind::Error);
        ASSERT_EQ(errors.size(), 1);
        EXPECT_EQ(errors[0].Caption, QStringLiteral("Ошибка"));
        // The operation and the reason are parted by a single carriage return, not by a line feed.
        EXPECT_EQ(errors[0].Text, QStringLiteral("Операция: Открыть рабочий набор\rОшибка: ") + c.Reason);
        EXPECT_TRUE(TablesInCache().isEmpty());
        // Reached with a live window only if the expectation above failed; it must still go before
        // main does.
        if (!w.isNull())
            delete w.data();
    }
}
