// File names in the stored form "*" + hexadecimal bytes, and the name helpers that decode them
// first: any text decodes without a crash, and a name of any bytes goes to the stored form and
// back unchanged.
#include "core/base/Files.h"
#include "engine/support/NativeFileName.h"

#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const QByteArray in(reinterpret_cast<const char*>(data), qsizetype(size));

    // Any text as a stored name, and through every helper that takes one.
    const QString texts[] = {QString::fromUtf8(in), QString::fromLatin1(in),
                             QLatin1Char('*') + QString::fromLatin1(in)};
    for (const QString& text : texts) {
        const QString decoded = DecodeFileName(text);
        (void)RemoveFileExt(text);
        (void)ExtractFileTitle(text, false);
        (void)ExtractFileTitle(text, true);
        const QString ext = FileExtLower(text);
        if (!ext.isEmpty() && (!ext.startsWith(QLatin1Char('.')) || ext != ext.toLower()))
            std::abort();
        (void)ReadableFileName(decoded);
        (void)HexConvert(text, false);
        // Text that UTF-8 holds (no lone surrogates) comes back from its hexadecimal form.
        if (QString::fromUtf8(text.toUtf8()) == text && HexConvert(HexConvert(text, true), false) != text)
            std::abort();
    }

    // Bytes to hexadecimal and back.
    if (HexToBytes(BytesToHex(in)) != in)
        std::abort();

    // A name of any bytes (a path from the file system) in the stored form and back. Bytes that
    // are not UTF-8 decode by what exists here; the fuzzer makes no such file under this root.
    QByteArray name = in;
    name.replace('\0', '_');
    const QString path = FileNameFromNative("/nonexistent-root/" + name);
    const QString stored = EncodeFileName(path);
    if (!stored.startsWith(QLatin1Char('*')))
        std::abort();
    const QString back = DecodeFileName(stored);
    if (!HoldsRawBytes(path) && back != path)
        std::abort();
    if (HoldsRawBytes(path) && HoldsRawBytes(back))
        std::abort(); // no such file: the bytes read as Windows-1251 text
    return 0;
}
