// Pack-archive reader: any bytes must read without a crash or an allocation beyond the input, a block
// that is read comes out at its stated size, and no stored name may lead outside the target folder.
#include "core/base/PackArchive.h"

#include <QBuffer>

#include <cstdint>
#include <cstdlib>

namespace {

void checkTarget(const QString& target, const QString& destDir)
{
    if (target.isEmpty())
        return;
    if (!target.startsWith(destDir + QLatin1Char('/')))
        std::abort();
    const QString leaf = target.mid(destDir.size() + 1);
    if (leaf.isEmpty() || leaf == QLatin1String(".") || leaf == QLatin1String("..") || leaf.contains('/') ||
        leaf.contains('\\'))
        std::abort();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    QBuffer device;
    device.setData(reinterpret_cast<const char*>(data), qsizetype(size));
    if (!device.open(QIODevice::ReadOnly))
        return 0;
    PackArchiveReader reader(device);
    if (reader.readDirectory() != PackArchiveReader::Status::Ok)
        return 0;
    if (reader.items().size() > PackArchiveReader::MaxEntries)
        std::abort();
    const QString destDir = QStringLiteral("/dest");
    for (int i = 0; i < reader.items().size(); ++i) {
        const QString& name = reader.items().at(i).Name;
        checkTarget(PackEntryTarget(destDir, name, QString()), destDir);
        checkTarget(PackEntryTarget(destDir, name, QStringLiteral("copy")), destDir);
        const qint64 expected = reader.entrySize(i);
        if (expected > qint64(size))
            std::abort();
        QBuffer sink;
        sink.open(QIODevice::WriteOnly);
        const bool ok = reader.copyEntry(i, sink);
        if (ok != (expected >= 0) || (ok && sink.data().size() != expected))
            std::abort();
    }
    return 0;
}
