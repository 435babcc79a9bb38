// The folders of the source and build trees, given by the build as definitions to this file alone:
// every other test file stays free of absolute paths and hits the compiler cache in any clone.
#include "TestSupport.h"

namespace testsupport {

QString fixturePath(const QString& relative)
{
    return sourcePath(QStringLiteral("tests/fixtures/") + relative);
}

QString sourcePath(const QString& relative)
{
    return QStringLiteral(VELDMARK_SOURCE_DIR) + QLatin1Char('/') + relative;
}

QString binaryPath(const QString& relative)
{
    return QStringLiteral(VELDMARK_BINARY_DIR) + QLatin1Char('/') + relative;
}

const char* LeakSuppressionOptions()
{
    return "suppressions=" VELDMARK_SOURCE_DIR "/tests/lsan.supp";
}

} // namespace testsupport
