// Files of an overlay folder read through to files on disk and keep what is written in memory:
// through GDAL's file functions they behave as a file in GDAL's memory files holding a copy, the
// file on disk is never written, and WriteTo writes what they now hold.
#include "engine/storage/OverlayFolder.h"
#include "common/TestSupport.h"
#include "engine/MapEngineError.h"

#include <cpl_string.h>
#include <cpl_vsi.h>

#include <QByteArray>
#include <QFile>
#include <QFileInfo>
#include <gtest/gtest.h>
#include <random>

using namespace engine;

namespace {

QByteArray randomBytes(std::mt19937& rng, int n)
{
    QByteArray b(n, Qt::Uninitialized);
    for (char& c : b)
        c = char(rng() & 0xff);
    return b;
}

QByteArray fileBytes(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<unreadable>");
}

void writeFile(const QString& path, const QByteArray& bytes)
{
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    ASSERT_EQ(f.write(bytes), bytes.size());
}

// The whole content of a file through GDAL's file functions.
QByteArray vsiBytes(const QString& path)
{
    VSILFILE* f = VSIFOpenL(path.toUtf8().constData(), "rb");
    if (f == nullptr)
        return QByteArray("<missing>");
    QByteArray out;
    char buffer[4096];
    size_t n = 0;
    while ((n = VSIFReadL(buffer, 1, sizeof buffer, f)) > 0)
        out.append(buffer, qsizetype(n));
    VSIFCloseL(f);
    return out;
}

} // namespace

// Writes over and past the end, reads across blocks and past the end, truncations that shrink and
// grow, handles opened anew: every result the same as on a copy in GDAL's memory files.
TEST(OverlayFolder, BehavesAsACopyInMemoryAndNeverWritesTheFileOnDisk)
{
    testsupport::ScratchDir dir;
    std::mt19937 rng(2026);
    // A little over six blocks, not a whole number of them.
    const QByteArray original = randomBytes(rng, 100001);
    const QString disk = dir.file(QStringLiteral("данные.dat"));
    writeFile(disk, original);

    OverlayFolder folder;
    ASSERT_TRUE(folder.AddFile(disk, QStringLiteral("копия.dat")));
    const QString overlay = folder.Path(QStringLiteral("копия.dat"));
    const QString oracle = QStringLiteral("/vsimem/overlay_oracle.dat");
    {
        VSILFILE* o = VSIFOpenL(oracle.toUtf8().constData(), "wb");
        ASSERT_NE(o, nullptr);
        ASSERT_EQ(VSIFWriteL(original.constData(), 1, size_t(original.size()), o), size_t(original.size()));
        VSIFCloseL(o);
    }
    VSILFILE* a = VSIFOpenL(overlay.toUtf8().constData(), "r+b");
    VSILFILE* b = VSIFOpenL(oracle.toUtf8().constData(), "r+b");
    ASSERT_NE(a, nullptr);
    ASSERT_NE(b, nullptr);
    std::uniform_int_distribution<int> op(0, 19), length(0, 40000), small(0, 700);
    for (int step = 0; step < 1500; ++step) {
        SCOPED_TRACE(step);
        VSIStatBufL sa, sb;
        ASSERT_EQ(VSIStatL(overlay.toUtf8().constData(), &sa), 0);
        ASSERT_EQ(VSIStatL(oracle.toUtf8().constData(), &sb), 0);
        ASSERT_EQ(sa.st_size, sb.st_size);
        const vsi_l_offset size = vsi_l_offset(sb.st_size);
        const int kind = op(rng);
        if (kind < 8) { // a read somewhere, past the end at times
            const vsi_l_offset at = rng() % (size + 20000);
            const int n = kind < 4 ? small(rng) : length(rng);
            QByteArray x(n, '\0'), y(n, '\0');
            ASSERT_EQ(VSIFSeekL(a, at, SEEK_SET), 0);
            ASSERT_EQ(VSIFSeekL(b, at, SEEK_SET), 0);
            const size_t unit = kind % 2 == 0 ? 1 : 7; // whole items only
            ASSERT_EQ(VSIFReadL(x.data(), unit, size_t(n) / unit, a),
                      VSIFReadL(y.data(), unit, size_t(n) / unit, b));
            ASSERT_EQ(x, y);
            ASSERT_EQ(VSIFTellL(a), VSIFTellL(b));
            ASSERT_EQ(VSIFEofL(a), VSIFEofL(b));
        } else if (kind < 16) { // a write, past the end at times (the gap reads as zeros)
            const vsi_l_offset at = rng() % (size + 20000);
            const QByteArray data = randomBytes(rng, kind < 12 ? small(rng) : length(rng));
            ASSERT_EQ(VSIFSeekL(a, at, SEEK_SET), 0);
            ASSERT_EQ(VSIFSeekL(b, at, SEEK_SET), 0);
            ASSERT_EQ(VSIFWriteL(data.constData(), 1, size_t(data.size()), a),
                      VSIFWriteL(data.constData(), 1, size_t(data.size()), b));
            ASSERT_EQ(VSIFTellL(a), VSIFTellL(b));
        } else if (kind < 18) { // cut or grown
            const vsi_l_offset to = rng() % (size + 30000);
            ASSERT_EQ(VSIFTruncateL(a, to), 0);
            ASSERT_EQ(VSIFTruncateL(b, to), 0);
        } else if (kind == 18) { // from the end
            ASSERT_EQ(VSIFSeekL(a, 0, SEEK_END), 0);
            ASSERT_EQ(VSIFSeekL(b, 0, SEEK_END), 0);
            ASSERT_EQ(VSIFTellL(a), VSIFTellL(b));
        } else { // another handle on the same file
            VSIFCloseL(a);
            a = VSIFOpenL(overlay.toUtf8().constData(), "r+b");
            ASSERT_NE(a, nullptr);
            ASSERT_EQ(VSIFSeekL(b, 0, SEEK_SET), 0);
        }
    }
    VSIFCloseL(a);
    VSIFCloseL(b);
    const QByteArray expected = vsiBytes(oracle);
    EXPECT_EQ(vsiBytes(overlay), expected);
    EXPECT_EQ(fileBytes(disk), original) << "the file on disk is never written";

    testsupport::ScratchDir out;
    folder.WriteTo(QDir(out.path()));
    EXPECT_EQ(fileBytes(out.file(QStringLiteral("копия.dat"))), expected);
    VSIUnlink(oracle.toUtf8().constData());
}

// Files made in the folder, files put in, a read-only handle, names the folder does not hold, and
// the folder gone with its object; WriteTo names the file it cannot write.
TEST(OverlayFolder, MadeFilesListingOpenModesAndFailures)
{
    testsupport::ScratchDir dir;
    const QString disk = dir.file(QStringLiteral("a.map"));
    writeFile(disk, QByteArray("на диске"));
    QString path;
    {
        OverlayFolder folder;
        path = folder.Path(QString());
        ASSERT_TRUE(folder.AddFile(disk, QStringLiteral("t.map")));
        EXPECT_FALSE(folder.AddFile(dir.file(QStringLiteral("нет.map")), QStringLiteral("u.map")));

        VSILFILE* made = VSIFOpenL(folder.Path(QStringLiteral("t.id")).toUtf8().constData(), "wb");
        ASSERT_NE(made, nullptr);
        ASSERT_EQ(VSIFWriteL("1234", 1, 4, made), 4u);
        VSIFCloseL(made);

        VSILFILE* readOnly = VSIFOpenL(folder.Path(QStringLiteral("t.map")).toUtf8().constData(), "rb");
        ASSERT_NE(readOnly, nullptr);
        EXPECT_EQ(VSIFWriteL("x", 1, 1, readOnly), 0u);
        VSIFCloseL(readOnly);
        // "w" on a file put in starts it empty.
        VSILFILE* anew = VSIFOpenL(folder.Path(QStringLiteral("t.map")).toUtf8().constData(), "wb");
        ASSERT_NE(anew, nullptr);
        ASSERT_EQ(VSIFWriteL("new", 1, 3, anew), 3u);
        VSIFCloseL(anew);

        EXPECT_EQ(VSIFOpenL(folder.Path(QStringLiteral("t.MAP")).toUtf8().constData(), "rb"), nullptr);
        VSIStatBufL st;
        EXPECT_NE(VSIStatL(folder.Path(QStringLiteral("u.map")).toUtf8().constData(), &st), 0);
        ASSERT_EQ(VSIStatL(path.toUtf8().constData(), &st), 0);
        EXPECT_TRUE(VSI_ISDIR(st.st_mode));
        const CPLStringList names(VSIReadDir(path.toUtf8().constData()));
        EXPECT_EQ(names.size(), 2);
        EXPECT_GE(names.FindString("t.map"), 0);
        EXPECT_GE(names.FindString("t.id"), 0);

        testsupport::ScratchDir out;
        folder.WriteTo(QDir(out.path()));
        EXPECT_EQ(fileBytes(out.file(QStringLiteral("t.map"))), QByteArray("new"));
        EXPECT_EQ(fileBytes(out.file(QStringLiteral("t.id"))), QByteArray("1234"));
        EXPECT_EQ(fileBytes(disk), QByteArray("на диске"));

        const QString missing = dir.file(QStringLiteral("нет/такой"));
        try {
            folder.WriteTo(QDir(missing));
            ADD_FAILURE() << "no error";
        } catch (const MapEngineError& e) {
            EXPECT_TRUE(e.text().startsWith(QStringLiteral("Не удается записать файл \"%1/").arg(missing)))
                << e.text().toStdString();
        }
    }
    VSIStatBufL st;
    EXPECT_NE(VSIStatL((path + QStringLiteral("t.map")).toUtf8().constData(), &st), 0);
    EXPECT_EQ(VSIFOpenL((path + QStringLiteral("t.id")).toUtf8().constData(), "wb"), nullptr)
        << "nothing is made in a folder that is gone";
}
