// What the template fuzz targets share: a QGuiApplication on the offscreen platform (unless one
// runs), silent messages, a coarse unit scale that keeps the pictures of large objects small, and an
// Objs folder emptied for each input.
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
    // A test that replays the corpus runs in its own application.
    static QGuiApplication* app = QCoreApplication::instance() != nullptr ? nullptr : [] {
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
