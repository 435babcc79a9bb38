// The table grid's typed-value checks: any typed text for any field is accepted or refused with a
// message naming it; an accepted value converts to the field through the engine and checks again
// to itself.
#include "documents/GridCellValues.h"
#include "engine/Field.h"

#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 3)
        return 0;
    engine::FieldDef def;
    def.Name = QStringLiteral("f");
    def.Type = static_cast<engine::FieldType>(data[0] % 7);
    def.Width = 1 + data[1] % 60;
    def.Decimals = def.Type == engine::FieldType::Numeric ? data[2] % def.Width : 0;
    const TGridField field = GridFieldOf(def);
    const QString value = QString::fromUtf8(reinterpret_cast<const char*>(data + 3), qsizetype(size - 3));
    for (const QChar c : value)
        (void)IsTypingChar(c);
    QString written, message;
    if (!CheckGridValue(field, value, written, message)) {
        if (!message.contains(QStringLiteral("\"") + value + QStringLiteral("\"")))
            std::abort();
        return 0;
    }
    if (!message.isEmpty())
        std::abort();
    try {
        engine::Field::Convert(written, def);
    } catch (...) {
        // Strings are never refused; every other accepted value was converted once already.
        std::abort();
    }
    QString again;
    if (!written.isEmpty() && def.Type != engine::FieldType::String &&
        def.Type != engine::FieldType::Numeric && def.Type != engine::FieldType::Float &&
        (!CheckGridValue(field, written, again, message) || again != written))
        std::abort();
    return 0;
}
