// What the template fuzz targets share: a QGuiApplication on the offscreen platform, silent
// messages, a coarse unit scale that keeps the pictures of large objects small, and an Objs folder
// emptied for each input.
#pragma once

#include "FuzzPieces.h"
#include "core/base/GlobalVar.h"
#include "core/base/Messages.h"
#include "core/templates/TemplateUnits.h"

#include <QGuiApplication>

// The Objs folder of this input.
inline QDir TemplateFuzzSetup()
{
    static int argc = 1;
    static char name[] = "fuzz_templates";
    static char* argv[] = {name, nullptr};
    static QGuiApplication* app = [] {
        qputenv("QT_QPA_PLATFORM", "offscreen");
        return new QGuiApplication(argc, argv);
    }();
    (void)app;
    SilentMode = true;
    TTemplUnits units = TemplateUnits();
    units.PxPerMmX = units.PxPerMmY = 0.5;
    SetTemplateUnits(units);
    const QDir dir = FuzzScratchDir();
    GlobalVar.Settings.ObjsDir = dir.path();
    GlobalVar.Settings.AppDir = dir.path();
    return dir;
}
