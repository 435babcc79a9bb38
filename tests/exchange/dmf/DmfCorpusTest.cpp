// The corpus of the DMF file fuzz target replayed through the target's own checks in every test
// run: each input is read without harm, and what it gives is written, read and written again to the
// same bytes.
#include "common/FuzzReplay.h"
#include "common/ValueScope.h"
#include "exchange/dmf/file/DmfSettings.h"

#include <cstddef>
#include <cstdint>
#include <gtest/gtest.h>

extern "C" int FuzzInput_dmf_file(const uint8_t* Data, size_t Size);

TEST(DmfCorpus, TheFileTargetsInputsReplay)
{
    const QStringList inputs = testsupport::fuzzCorpus(QStringLiteral("dmf_file"));
    ASSERT_GE(inputs.size(), 4);
    // The target caps the unpacking for its inputs; the cap goes back afterwards.
    const ValueScope cap(DmfMaxUnpackedSize, DmfMaxUnpackedSize);
    for (const QString& input : inputs) {
        SCOPED_TRACE(input.toStdString());
        const QByteArray bytes = testsupport::readBytes(input);
        ASSERT_FALSE(bytes.isEmpty());
        EXPECT_EQ(
            FuzzInput_dmf_file(reinterpret_cast<const uint8_t*>(bytes.constData()), size_t(bytes.size())), 0);
    }
}
