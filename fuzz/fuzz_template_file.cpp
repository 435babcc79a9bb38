// The template reader over any bytes: a template file ("a.pet") and, after a line "--8<--", the
// library file its objects may name ("lib.peo"). Reading never crashes; what was read writes a file
// that reads back to the very same file (one save settles every value).
#include "TemplateFuzzSetup.h"
#include "templates/model/TTemplate.h"

#include <QFile>

#include <cstdint>
#include <cstdlib>

namespace {

QByteArray readAll(const QString& Path)
{
    QFile f(Path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const QDir dir = TemplateFuzzSetup();
    const QList<QByteArray> pieces =
        FuzzPieces(QByteArray(reinterpret_cast<const char*>(data), qsizetype(size)));
    QFile pet(dir.filePath(QStringLiteral("a.pet")));
    if (!pet.open(QIODevice::WriteOnly) || pet.write(pieces[0]) != pieces[0].size())
        std::abort();
    pet.close();
    if (pieces.size() > 1) {
        QFile peo(dir.filePath(QStringLiteral("lib.peo")));
        if (!peo.open(QIODevice::WriteOnly))
            std::abort();
        peo.write(pieces[1]);
    }

    TTemplate t;
    t.LoadStandardObjects();
    t.LoadObjectLibrary();
    t.Clear();
    if (!t.LoadFromFile(QStringLiteral("a.pet")) || !t.IsLoaded())
        std::abort();
    for (const TTemplObjectPtr& o : t.FObjects)
        o->GetBounds();
    if (!t.SaveToFile(QStringLiteral("b.pet"), false))
        std::abort();
    t.Clear();
    if (!t.LoadFromFile(QStringLiteral("b.pet")) || !t.SaveToFile(QStringLiteral("c.pet"), false))
        std::abort();
    if (readAll(dir.filePath(QStringLiteral("b.pet"))) != readAll(dir.filePath(QStringLiteral("c.pet"))))
        std::abort();
    return 0;
}
