// ".tab" header sniffing: any bytes give one of the known kind names, and a header that only gains
// comment and empty lines in front keeps its kind. The field reader takes any bytes: every field it
// gives has a type word, and lines after the announced ones (a metadata block) change nothing.
#include "core/tables/TableKinds.h"
#include "engine/storage/MapInfoTabHeader.h"

#include <QStringList>
#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static const QStringList kinds = {
        QStringLiteral("Неизвестно"),
        QStringLiteral("Обычная"),
        QStringLiteral("Растр"),
        QStringLiteral("DBF"),
        QStringLiteral("Удаленное соединение"),
        QStringLiteral("Представление"),
        QStringLiteral("Сшитая"),
    };
    const QByteArray bytes(reinterpret_cast<const char*>(data), qsizetype(size));
    const QString kind = TabHeaderKindName(bytes);
    if (!kinds.contains(kind))
        std::abort();
    // Skipped lines are not counted: a prefix of them cannot change the answer.
    if (TabHeaderKindName(QByteArray("!table\r\n\r\n   \n!x\n") + bytes) != kind && !bytes.startsWith('\n') &&
        !bytes.startsWith('\r'))
        std::abort();

    const auto fields = engine::MapInfoTabHeader::ParseFields(bytes);
    for (const auto& f : fields)
        if (f.TypeWord.isEmpty())
            std::abort();
    if (!fields.isEmpty() &&
        engine::MapInfoTabHeader::ParseFields(bytes + "\n begin_metadata\n\"\\x\" = \"1\"\nend_metadata\n")
                .size() != fields.size())
        std::abort();
    return 0;
}
