// Test entry shared by every test executable: widgets run on the offscreen platform
// unless the caller chose another one (the 3D tests run under xvfb with xcb).
#include "TestSupport.h"

#include <QApplication>
#include <QLocale>
#include <cstdlib>
#include <gtest/gtest.h>

#ifdef VELDMARK_SANITIZE
// Qt and fontconfig keep allocations alive until exit; leak reports would be noise.
extern "C" const char* __asan_default_options()
{
    return "detect_leaks=0";
}
#endif

int main(int argc, char** argv)
{
    if (qgetenv("QT_QPA_PLATFORM").isEmpty())
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QLocale::setDefault(QLocale::c());
    ::testing::InitGoogleTest(&argc, argv);
    QApplication app(argc, argv);
    const QString role = qEnvironmentVariable("VELDMARK_TEST_ROLE");
    if (!role.isEmpty())
        return testsupport::RunRole(role, qEnvironmentVariable("VELDMARK_TEST_ROLE_ARG"));
    return RUN_ALL_TESTS();
}
