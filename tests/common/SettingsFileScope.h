// The program's folder and settings file moved into a scratch folder for one test: the settings
// file is "veldmark.ini" there, and what the start reads besides it (the global paths, the plan
// bounds, the default projection and the projection list) is put back when the scope ends.
#pragma once

#include "common/TestSupport.h"
#include "core/base/GlobalVar.h"
#include "core/base/IniDocument.h"
#include "core/coords/Projections.h"
#include "engine/support/Cp1251.h"

#include <QFile>

#include <gtest/gtest.h>

namespace testsupport {

class SettingsFileScope {
public:
    SettingsFileScope()
        : savedVar_(GlobalVar), savedBounds_(DefaultPlanBounds), savedProjection_(DefaultProjection),
          savedCatalogue_(ProjectionCatalogue)
    {
        GlobalVar.Settings.AppDir = Dir.path();
        GlobalVar.Settings.IniFile = Dir.file(QStringLiteral("veldmark.ini"));
    }
    ~SettingsFileScope()
    {
        GlobalVar = savedVar_;
        DefaultPlanBounds = savedBounds_;
        DefaultProjection = savedProjection_;
        ProjectionCatalogue = savedCatalogue_;
    }
    SettingsFileScope(const SettingsFileScope&) = delete;
    SettingsFileScope& operator=(const SettingsFileScope&) = delete;

    QString IniPath() const { return GlobalVar.Settings.IniFile; }
    // The settings file holding Text, written as the program writes it (CP1251).
    void WriteIni(const QString& Text) const
    {
        ASSERT_TRUE(writeBytes(IniPath(), engine::Cp1251Encode(Text)));
    }
    IniDocument ReadIni() const { return IniDocument::fromBytes(readBytes(IniPath())); }
    // The program's projection list beside the settings file, as an installation has it.
    void CopyProjectionList() const
    {
        ASSERT_TRUE(QFile::copy(sourcePath(QStringLiteral("resources/MAPINFOW.PRJ")),
                                Dir.file(QStringLiteral("MAPINFOW.PRJ"))));
    }

    ScratchDir Dir;

private:
    TGlobalVar savedVar_;
    TDefaultPlanBounds savedBounds_;
    mxProjection savedProjection_;
    QList<mxCoordSys> savedCatalogue_;
};

} // namespace testsupport
