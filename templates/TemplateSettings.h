// The keys of the settings file that only the templates read (section REPORT), kept with the map
// engine's (core/settings/SettingRows.h).
#pragma once

#include <QString>

struct TTemplateSettings {
    // The template password file, beside the program unless absolute ("templ.sp").
    QString PasswordFile;
};

extern TTemplateSettings TemplateSettings;
