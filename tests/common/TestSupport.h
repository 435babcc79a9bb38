// Small helpers shared by the tests: fixture paths, scratch folders, whole-file reads.
#pragma once

#include <QByteArray>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QString>
#include <QTemporaryDir>
#include <gtest/gtest.h>

class QImage;

namespace testsupport {

// Path of a file under tests/fixtures.
QString fixturePath(const QString& relative);

// Path of a file in the source tree (resources/...) and in the build tree (the program, outputs
// worth keeping). Only TestPaths.cpp knows the folders, so moving a clone recompiles one file.
QString sourcePath(const QString& relative);
QString binaryPath(const QString& relative);
// LeakSanitizer's start options: the suppression file tests/lsan.supp (a literal, read before main).
const char* LeakSuppressionOptions();

// Whole file as bytes; empty when it cannot be read.
QByteArray readBytes(const QString& path);

// Writes bytes to a file, creating folders; false on failure.
bool writeBytes(const QString& path, const QByteArray& bytes);

// A scratch folder removed when the object goes: in the system's temporary folder, or below Parent.
class ScratchDir {
public:
    ScratchDir();
    explicit ScratchDir(const QString& Parent);
    QString path() const { return dir_.path(); }
    QString file(const QString& name) const { return dir_.filePath(name); }

private:
    QTemporaryDir dir_;
};

// Compares Image with the control image tests/fixtures/controlimages/<Name>.png: the same size, and at most
// MaxDiffering pixels whose colour differs by more than Tolerance in a channel (antialiasing may vary a
// little). On a mismatch the image and a picture of the differences are left beside the test program
// under controlimages/ for a look. VELDMARK_UPDATE_CONTROL_IMAGES=1 writes the control image instead.
::testing::AssertionResult MatchesControlImage(const QImage& Image, const QString& Name, int Tolerance = 24,
                                               int MaxDiffering = 200);

// Runs the event loop until Done holds; false when TimeoutMs pass first (the deadline only decides
// how long a failing test takes).
template <typename F> bool WaitUntil(F Done, int TimeoutMs = 10000)
{
    QElapsedTimer clock;
    clock.start();
    while (!Done()) {
        if (clock.elapsed() > TimeoutMs)
            return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    }
    return true;
}

// Roles in which a test starts this same executable again as another program instance: with
// VELDMARK_TEST_ROLE naming a registered role, main runs that role's function (its argument in
// VELDMARK_TEST_ROLE_ARG) instead of the tests, and its result is the exit code.
using RoleFunction = int (*)(const QString& Arg);
struct RoleRegistration {
    RoleRegistration(const char* Name, RoleFunction Function);
};
// The role's exit code; 125 for a name no test registered.
int RunRole(const QString& Name, const QString& Arg);

} // namespace testsupport
