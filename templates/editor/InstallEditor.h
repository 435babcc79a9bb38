// Installs the template editor in the reports window's hooks: made once when the reports window
// starts, shown by its "Редактор" and "Новый", closed when the reports window previews a map.
#pragma once

void InstallTemplateEditor();
