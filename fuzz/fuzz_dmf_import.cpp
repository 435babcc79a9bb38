// The DMF import on any bytes: read as the DMF reader's target reads them (plain, or by the first
// byte's flags unpacked through zlib), then imported into tables in a folder of the run, with at most
// four layers and 40 objects per layer so that an input stays quick. A refused file is a message,
// never a crash; the work map is left empty and every file the run names exists.
#include "FuzzApplication.h"
#include "FuzzPieces.h"
#include "app/mainwindow/MainActionStates.h"
#include "core/base/GlobalVar.h"
#include "core/base/Messages.h"
#include "engine/Datasets.h"
#include "engine/Layers.h"
#include "engine/Map.h"
#include "exchange/dmf/catalogue/DmfImport.h"
#include "exchange/dmf/file/DmfSettings.h"

#include <QDir>
#include <QFileInfo>
#include <cstddef>
#include <cstdint>
#include <zlib.h>

namespace {

QByteArray packBody(const QByteArray& File)
{
    if (File.size() < 32)
        return File;
    const QByteArray body = File.mid(32);
    uLongf size = compressBound(uLong(body.size()));
    QByteArray packed(qsizetype(size), '\0');
    if (compress2(reinterpret_cast<Bytef*>(packed.data()), &size,
                  reinterpret_cast<const Bytef*>(body.constData()), uLong(body.size()), 1) != Z_OK)
        return File;
    packed.resize(qsizetype(size));
    QByteArray out = File.left(32);
    out[28] = 'C';
    return out + packed;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 1)
        return 0;
    FuzzApplication();
    SilentMode = true;
    DmfMaxUnpackedSize = 4 * 1024 * 1024;
    const std::uint8_t flags = data[0];
    QByteArray file(reinterpret_cast<const char*>(data + 1), qsizetype(size - 1));
    if (flags & 1)
        file = packBody(file);
    else if ((flags & 2) && file.size() > 28)
        file[28] = 'C';

    const QDir dir = FuzzScratchDir();
    const QString folder = dir.filePath(QStringLiteral("t"));
    QDir(folder).removeRecursively();
    // The style library is looked for beside the program: here, in the folder of the run.
    GlobalVar.Settings.AppDir = dir.path();

    static engine::Map work;
    TDmfFeedback feedback;
    TDmfImportOptions options;
    options.NoError = true; // no questions: a failed layer is passed over
    options.MaxLayers = 4;
    options.MaxObjects = 40;
    QStringList files;
    {
        TDmfImport run(work, feedback, options);
        if (run.LoadBytes(file, dir.filePath(QStringLiteral("t.dmf"))))
            (void)run.Run(folder, false, files);
    }
    if (work.Layers().Count() != 0 || work.Datasets().Count() != 0)
        __builtin_trap();
    for (const QString& f : files)
        if (!QFileInfo::exists(f))
            __builtin_trap();
    return 0;
}
