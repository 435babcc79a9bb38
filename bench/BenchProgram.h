// What a benchmark of the program's windows sets up before it starts: an off-screen application,
// the GDAL drivers, message boxes only recorded, and a scratch folder holding the working-copy
// cache that the windows use; both go when the benchmark ends.
#pragma once

#include "core/base/GlobalVar.h"
#include "core/base/Messages.h"
#include "engine/support/GdalDrivers.h"

#include <QApplication>
#include <QDir>
#include <QTemporaryDir>

namespace bench {

class BenchProgram {
public:
    BenchProgram(int& argc, char** argv) : app_(offscreen(argc), argv)
    {
        engine::RegisterGdalDrivers();
        SilentMode = true;
        GlobalVar.Settings.CacheDir = QDir(dir_.path()).filePath(QStringLiteral("Cashe/20260101000000"));
        QDir().mkpath(GlobalVar.Settings.CacheDir);
    }
    const QTemporaryDir& Dir() const { return dir_; }
    // A new empty folder in the scratch folder for one run: Kind and a number of its own.
    QString Folder(const char* Kind)
    {
        const QString path = QDir(dir_.path()).filePath(QLatin1String(Kind) + QString::number(++folders_));
        QDir().mkpath(path);
        return path;
    }

private:
    static int& offscreen(int& argc)
    {
        qputenv("QT_QPA_PLATFORM", "offscreen");
        return argc;
    }
    QApplication app_;
    QTemporaryDir dir_;
    int folders_ = 0;
};

} // namespace bench
