// The reports window as the template editor uses it, and the entries through which the folders
// built after it add the editor and the office export. The reports window implements the interface
// (TFormReports.h); the editor installs its entries and talks back through the interface alone, so
// that neither window includes the other.
#pragma once

#include <QString>

#include <functional>

class TTemplate;

class ReportsWindowHost {
public:
    virtual ~ReportsWindowHost() = default;

    // What closing the editor leaves: Template's pictures go to the window's preview and rulers, its
    // page is drawn again, the actions and labels follow, and the window comes to the front.
    virtual void TakeBackTemplate(TTemplate& Template) = 0;
    // The scale list shows Index without changing the zoom.
    virtual void SetScaleIndex(int Index) = 0;
    // The list read again with FileName (relative to the Objs folder) selected; not loaded.
    virtual void SelectTemplateFile(const QString& FileName) = 0;
    virtual void ReloadTemplates() = 0;
};

// What later folders add to the reports window: the template editor (made once at start, shown for the
// template in the engine; NewTemplate when "Новый" made it), and the office export of it (the whole
// template, or the filling of a Word template File).
struct TReportsHooks {
    std::function<void(ReportsWindowHost& Reports)> CreateEditor;
    // The editor goes before the window and its engine do.
    std::function<void()> DestroyEditor;
    std::function<void(ReportsWindowHost& Reports, bool NewTemplate)> ShowEditor;
    std::function<bool()> EditorVisible;
    std::function<void()> CloseEditor;
    std::function<void(TTemplate& Template)> ExportToWord;
    std::function<void(TTemplate& Template, const QString& File)> FillWordTemplate;
};
TReportsHooks& ReportsHooks();
