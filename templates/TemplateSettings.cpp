/*
 * Holds the template settings and adds their row to the settings table during static
 * initialisation.
 */
#include "templates/TemplateSettings.h"

#include "core/settings/SettingRows.h"

TTemplateSettings TemplateSettings{QStringLiteral("templ.sp")};

namespace {

// After the sections of core and the folders below.
constexpr int PlaceReport = PlaceVars + 500;

// Exists only for its initialiser; the row keeps the address of PasswordFile.
[[maybe_unused]] const bool RowsAdded =
    AddSettingRows(SettingRowsBuilder(QStringLiteral("REPORT"), PlaceReport)
                       .Add("TemplatePasswordFile", SettingKind::Text, &TemplateSettings.PasswordFile, true,
                            QStringLiteral("templ.sp"))
                       .Rows);

} // namespace
