// Hostile and damaged DMF files: packed bodies that would unpack to gigabytes are refused before
// they take the memory, and a file damaged in its objects is read with a note of what it lost.
#include "common/TestSupport.h"
#include "exchange/dmf/file/DmfBytes.h"
#include "exchange/dmf/file/DmfReader.h"
#include "exchange/dmf/file/DmfWriter.h"
#include "exchange/dmf/file/EDmfError.h"
#include "exchange/dmf/model/TMapLayer.h"
#include "exchange/dmf/model/TMapObject.h"
#include "exchange/dmf/model/TMapParam.h"
#include "exchange/dmf/model/TVectorMap.h"
#include "tests/exchange/dmf/DmfFixtureGenerator.h"
#include "tests/exchange/dmf/DmfReadError.h"

#include <algorithm>
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <zlib.h>

namespace {

// The most memory the process has held at once so far, in bytes.
qint64 peakMemory()
{
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return qint64(usage.ru_maxrss) * 1024;
}

// A small map made by the program itself: the default layers and parameters and three squares on
// the fifth layer, each with a label.
QByteArray writtenMap(int Level = 0)
{
    TVectorMap map;
    for (int i = 0; i < 3; ++i) {
        auto object = std::make_unique<TMapObject>(&map);
        object->Id = i + 1;
        object->SetLayer(map.Layers(4));
        for (const auto& [x, y] : {std::pair{0, 0}, {10, 0}, {10, 10}, {0, 10}, {0, 0}})
            object->AddPoint(MakePoint3D(x + 20.0 * i, y, 0));
        object->AddLabel(map.Params(10), QString::number(i + 1), true, 1.5, -2, 0, 0, 0, 0);
        map.AddObject(std::move(object));
    }
    return DmfWriter(map).Bytes(Level);
}

} // namespace

// A packed file of a few megabytes that unpacks to gigabytes is refused as damaged as soon as it
// unpacks beyond what a real map packs from, never after unpacking it.
TEST(DmfDamagedFile, BombsAreRefusedBeforeTheyUnpack)
{
    const QByteArray map = writtenMap();
    for (const qint64 zeros : {qint64(4) << 30, qint64(1536) << 20}) {
        SCOPED_TRACE(zeros);
        const QByteArray bomb = dmffixture::PackedWithZeros(map, zeros);
        EXPECT_LT(bomb.size(), 5 << 20);
        TVectorMap read;
        const qint64 before = peakMemory();
        EXPECT_EQ(DmfReadError(read, bomb), EDmfError::FileCorrupted);
        // Refused within the room a packed body of its size may fill (a few hundred megabytes at
        // most), never after the gigabytes it would unpack to had taken the memory.
        EXPECT_LT(peakMemory() - before, qint64(1) << 30);
    }
    // The same map followed by a few megabytes of zeros is no bomb: it reads.
    TVectorMap read;
    EXPECT_EQ(DmfReadError(read, dmffixture::PackedWithZeros(map, qint64(4) << 20)), QString());
    EXPECT_EQ(read.ObjectCount(), 3);
}

namespace {

// Where each object record of a plain file starts (the sections end where the first does) and
// where the last ends.
std::vector<qsizetype> recordStarts(const QByteArray& File, int Objects)
{
    TVectorMap noObjects;
    std::vector<qsizetype> starts{DmfWriter(noObjects).Bytes(0).size()};
    for (int i = 0; i < Objects; ++i)
        starts.push_back(starts.back() + 4 + DmfCursor::I32(File.constData() + starts.back()));
    return starts;
}

// The bytes of the body a packed stream gives before it breaks off.
qsizetype unpackedPrefix(const QByteArray& Packed)
{
    z_stream zs{};
    inflateInit(&zs);
    zs.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(Packed.constData() + 32));
    zs.avail_in = uInt(Packed.size() - 32);
    QByteArray out(1 << 20, '\0');
    zs.next_out = reinterpret_cast<Bytef*>(out.data());
    zs.avail_out = uInt(out.size());
    inflate(&zs, Z_SYNC_FLUSH);
    const qsizetype produced = qsizetype(zs.total_out);
    inflateEnd(&zs);
    return produced;
}

} // namespace

// A file damaged in its objects reads as far as it is sound, and the map says which record is
// damaged and which objects were not read: never a partial map without a word.
TEST(DmfDamagedFile, DamagedObjectsAreNamedWithWhatWasNotRead)
{
    const QByteArray sound = writtenMap();
    const std::vector<qsizetype> at = recordStarts(sound, 3);
    ASSERT_EQ(at.back(), sound.size());
    // The offsets a damaged file was met with lie in the first record.
    ASSERT_LT(at[0], 2288);
    ASSERT_GT(at[1], 2500);
    const auto patched = [&](qsizetype Offset, std::int32_t Value) {
        QByteArray bytes = sound;
        dmffixture::patch(bytes, Offset, Value);
        return bytes;
    };
    // The packed file cut as late as leaves an object short.
    const QByteArray packed = writtenMap(3);
    qsizetype packedCut = packed.size();
    qsizetype came = sound.size();
    while (came >= at.back())
        came = 32 + unpackedPrefix(packed.left(--packedCut));
    // The record the packed stream breaks off in, and the note of a file cut there.
    const int brokenRecord = int(std::upper_bound(at.begin(), at.end(), came) - at.begin());
    ASSERT_TRUE(brokenRecord >= 1 && brokenRecord <= 3) << came;
    const QString notRead1to3 = QStringLiteral(" Объекты с № 1 по № 3 не прочитаны.");
    const QString notRead2to3 = QStringLiteral(" Объекты с № 2 по № 3 не прочитаны.");
    const QString cut = QStringLiteral("обрывается: файл кончается.");
    const struct {
        const char* Name;
        QByteArray Bytes;
        int Objects;
        QString Damage;
    } cases[] = {
        {"sound", sound, 3, QString()},
        {"cut at 2288", sound.left(2288), 0, "Файл повреждён: запись объекта № 1 " + cut + notRead1to3},
        {"cut at 2500", sound.left(2500), 0, "Файл повреждён: запись объекта № 1 " + cut + notRead1to3},
        {"cut after the second record", sound.left(at[2]), 2,
         "Файл повреждён: запись объекта № 3 отсутствует: файл кончается. Объект № 3 не прочитан."},
        {"packed body cut short", packed.left(packedCut), brokenRecord - 1,
         QStringLiteral("Файл повреждён: запись объекта № %1 ").arg(brokenRecord) +
             (came == at[brokenRecord - 1] ? QStringLiteral("отсутствует: файл кончается.") : cut) +
             (brokenRecord < 3 ? QStringLiteral(" Объекты с № %1 по № 3 не прочитаны.").arg(brokenRecord)
                               : QStringLiteral(" Объект № 3 не прочитан."))},
        {"a record running past the end", patched(at[1], 0x7FFFFFF0), 2,
         "Файл повреждён: запись объекта № 2 выходит за конец файла. Объект № 3 не прочитан."},
        {"a text running past the end", patched(at[1] + 54, 0x7FFFFFFF), 1,
         "Файл повреждён: запись объекта № 2 содержит текст длиной 2147483647 байт за концом файла." +
             notRead2to3},
        {"a negative point count", patched(at[1] + 10, -1), 1,
         "Файл повреждён: запись объекта № 2 содержит -1 точек (допустимо от 0 до 65535)." + notRead2to3},
        {"65535 points", patched(at[1] + 10, 65535), 1,
         "Файл повреждён: запись объекта № 2 " + cut + notRead2to3},
        {"more objects declared than written", patched(32 + 4 + 10, 5), 3,
         "Файл повреждён: запись объекта № 4 отсутствует: файл кончается. Объекты с № 4 по № 5 не "
         "прочитаны."},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        TVectorMap map;
        EXPECT_EQ(DmfReadError(map, c.Bytes), QString());
        EXPECT_EQ(map.ObjectCount(), c.Objects);
        EXPECT_EQ(map.ReadDamage, c.Damage);
        // The objects read are the file's first ones, whole.
        for (int i = 0; i < map.ObjectCount(); ++i)
            EXPECT_EQ(map.Objects(i)->Id, i + 1);
    }
    // The next read of a sound file forgets the damage.
    TVectorMap map;
    EXPECT_EQ(DmfReadError(map, sound.left(2500)), QString());
    EXPECT_EQ(DmfReadError(map, sound), QString());
    EXPECT_TRUE(map.ReadDamage.isEmpty());
}
