// The object library reader over any bytes: the palette entry of the file and a library object
// built from it. Reading never crashes, the entry's icon is -1 or a number, and every member writes its
// block and draws.
#include "TemplateFuzzSetup.h"
#include "templates/format/TemplLineWriter.h"
#include "templates/model/TTemplate.h"
#include "templates/objects/TTemplUserObject.h"

#include <QFile>

#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const QDir dir = TemplateFuzzSetup();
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
