/*
 * Implements the shared helpers: whole-file reads and writes, scratch folders, comparison with
 * control images, and the table of roles. The image comparison finds its controls through
 * fixturePath and leaves evidence of a mismatch beside the test program. Roles are entered by
 * static RoleRegistration objects before main and looked up later by RunRole.
 */
#include "TestSupport.h"

#include <QHash>

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>

#include <algorithm>
#include <cstdlib>

namespace testsupport {

// A missing file and an empty one give the same result here.
QByteArray readBytes(const QString& path)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return {};
    return f.readAll();
}

bool writeBytes(const QString& path, const QByteArray& bytes)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile f(path);
    if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate))
        return false;
    return f.write(bytes) == bytes.size();
}

ScratchDir::ScratchDir() : ScratchDir(QDir::tempPath())
{
}

// The comma expression creates Parent before the temporary folder is made in it, since
// QTemporaryDir does not create missing parents. The X's are replaced by random characters.
ScratchDir::ScratchDir(const QString& Parent)
    : dir_((QDir().mkpath(Parent), Parent + QStringLiteral("/veldmark-test-XXXXXX")))
{
}

::testing::AssertionResult MatchesControlImage(const QImage& Image, const QString& Name, int Tolerance,
                                               int MaxDiffering)
{
    const QString control = fixturePath(QStringLiteral("controlimages/") + Name + QStringLiteral(".png"));
    // Both images are brought to one format, so that only red, green and blue are compared.
    const QImage actual = Image.convertToFormat(QImage::Format_RGB32);
    if (qEnvironmentVariableIntValue("VELDMARK_UPDATE_CONTROL_IMAGES") == 1) {
        QDir().mkpath(QFileInfo(control).absolutePath());
        if (!actual.save(control))
            return ::testing::AssertionFailure() << "cannot write " << control.toStdString();
        return ::testing::AssertionSuccess() << "written";
    }
    const QImage expected = QImage(control).convertToFormat(QImage::Format_RGB32);
    const QString outDir = QCoreApplication::applicationDirPath() + QStringLiteral("/controlimages");
    const QString actualFile = outDir + QLatin1Char('/') + Name + QStringLiteral(".png");
    // Keeps this run's image, and the difference picture when there is one; failures found before
    // the pixel loop pass a null image.
    auto keep = [&](const QImage& Diff) {
        QDir().mkpath(outDir);
        actual.save(actualFile);
        if (!Diff.isNull())
            Diff.save(outDir + QLatin1Char('/') + Name + QStringLiteral("-diff.png"));
    };
    if (expected.isNull()) {
        keep(QImage());
        return ::testing::AssertionFailure() << "no control image " << control.toStdString()
                                             << "; this run's is " << actualFile.toStdString();
    }
    if (expected.size() != actual.size()) {
        keep(QImage());
        return ::testing::AssertionFailure()
               << "size " << actual.width() << "x" << actual.height() << ", control " << expected.width()
               << "x" << expected.height() << "; this run's image is " << actualFile.toStdString();
    }
    QImage diff(actual.size(), QImage::Format_RGB32);
    diff.fill(Qt::white);
    int differing = 0;
    for (int y = 0; y < actual.height(); ++y)
        for (int x = 0; x < actual.width(); ++x) {
            const QRgb a = actual.pixel(x, y), e = expected.pixel(x, y);
            // The largest channel difference decides. With Tolerance 24, (100, 100, 100) against
            // (110, 100, 130) gives 30, so the pixel counts and is painted red.
            const int delta = std::max({std::abs(qRed(a) - qRed(e)), std::abs(qGreen(a) - qGreen(e)),
                                        std::abs(qBlue(a) - qBlue(e))});
            if (delta > Tolerance) {
                ++differing;
                diff.setPixel(x, y, qRgb(255, 0, 0));
            }
        }
    // The limit itself still passes: with 200 allowed, 201 differing pixels fail.
    if (differing > MaxDiffering) {
        keep(diff);
        return ::testing::AssertionFailure() << differing << " pixels differ from " << control.toStdString()
                                             << "; this run's image is " << actualFile.toStdString();
    }
    return ::testing::AssertionSuccess();
}

namespace {
QHash<QString, RoleFunction>& Roles()
{
    // A local static is built on first use, so registrations in other source files work whatever
    // order their static objects are initialised in.
    static QHash<QString, RoleFunction> roles;
    return roles;
}
} // namespace

RoleRegistration::RoleRegistration(const char* Name, RoleFunction Function)
{
    // A name registered twice keeps the later function.
    Roles().insert(QString::fromLatin1(Name), Function);
}

int RunRole(const QString& Name, const QString& Arg)
{
    // An unknown name yields a null pointer, which the next line turns into 125.
    const RoleFunction fn = Roles().value(Name);
    return fn ? fn(Arg) : 125;
}

} // namespace testsupport
