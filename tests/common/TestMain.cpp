// Test entry shared by every test executable: widgets run on the offscreen platform
// unless the caller chose another one (the 3D tests run under xvfb with xcb).
#include "TestSupport.h"

#include "platform/widgets/ScreenMessages.h"

#include <QApplication>
#include <QLocale>
#include <cstdlib>
#include <gtest/gtest.h>

#ifdef VELDMARK_SANITIZE
// Leaks are reported, except the one-time allocations of the libraries below us that live until exit;
// tests/lsan.supp lists them, each with its reason. LSAN_OPTIONS still overrides (test.sh names the
// same file there, for the programs the tests start).
extern "C" const char* __lsan_default_options()
{
    return testsupport::LeakSuppressionOptions();
}
#endif

int main(int argc, char** argv)
{
    if (qgetenv("QT_QPA_PLATFORM").isEmpty())
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QLocale::setDefault(QLocale::c());
    ::testing::InitGoogleTest(&argc, argv);
    QApplication app(argc, argv);
    // The screen's boxes, as in the program; a test installs a recording service over them.
    platform::InstallScreenMessages();
    const QString role = qEnvironmentVariable("VELDMARK_TEST_ROLE");
    if (!role.isEmpty())
        return testsupport::RunRole(role, qEnvironmentVariable("VELDMARK_TEST_ROLE_ARG"));
    return RUN_ALL_TESTS();
}
