// The administrator's access-code setting: any text must parse or be refused without a crash, a
// parsed value must lie inside the allowed bounds, and checking a code against it must terminate.
#include "core/tables/AdminAccessCode.h"

#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const QString text = QString::fromUtf8(reinterpret_cast<const char*>(data), qsizetype(size));
    const std::optional<TAccessCodeHash> parsed = ParseAccessCodeHash(text);
    if (!parsed)
        return 0;
    if (parsed->Iterations < AccessCodeMinIterations || parsed->Iterations > AccessCodeMaxIterations ||
        parsed->Salt.isEmpty() || parsed->Hash.size() != 32)
        std::abort();
    // Hashing at the top of the range is slow; the fuzzer checks the matching on cheap counts only.
    if (parsed->Iterations <= 2000)
        (void)AccessCodeMatches(*parsed, QStringLiteral("k2"));
    return 0;
}
