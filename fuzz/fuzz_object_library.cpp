// The object library reader over any bytes: the palette entry of the file and a library object
// built from it. Reading never crashes, the entry's icon is -1 or a number, and every member writes its
// block and draws.
#include "FuzzPieces.h"
#include "core/base/GlobalVar.h"
#include "core/base/Messages.h"
#include "core/templates/TemplateUnits.h"
#include "templates/format/TemplLineWriter.h"
#include "templates/model/TTemplate.h"
#include "templates/objects/TTemplUserObject.h"

#include <QFile>
#include <QGuiApplication>

#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static int argc = 1;
    static char name[] = "fuzz_object_library";
    static char* argv[] = {name, nullptr};
    static QGuiApplication* app = [] {
        qputenv("QT_QPA_PLATFORM", "offscreen");
        return new QGuiApplication(argc, argv);
    }();
    (void)app;
    SilentMode = true;
    TTemplUnits units = TemplateUnits();
    units.PxPerMmX = units.PxPerMmY = 0.5;
    SetTemplateUnits(units);

    const QDir dir = FuzzScratchDir();
    GlobalVar.Settings.ObjsDir = dir.path();
    QFile peo(dir.filePath(QStringLiteral("lib.peo")));
    if (!peo.open(QIODevice::WriteOnly) ||
        peo.write(reinterpret_cast<const char*>(data), qint64(size)) != qint64(size))
        std::abort();
    peo.close();

    TFileObjInfo info;
    info.FileName = QStringLiteral("lib.peo");
    if (!TTemplate::ReadObjectInfo(info) || info.ImageIndex < -1)
        std::abort();

    TTemplate t;
    t.Clear();
    TTemplUserObject object(&t);
    if (!object.LoadFromLibrary(info.FileName))
        std::abort();
    for (const TTemplObjectPtr& m : object.FMembers) {
        TTemplLineWriter F;
        if (!m->WriteProperties(F, false) || F.Bytes().isEmpty())
            std::abort();
    }
    object.RebuildMembers();
    object.GetBounds();
    object.RebuildMetafile();
    if (object.MemberCount() != int(object.FMembers.size()))
        std::abort();
    return 0;
}
