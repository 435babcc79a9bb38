// The actions of the main window: name (the QAction's objectName), caption, shortcut, category,
// hint, tag, group and auto-check.
//
// Decisions:
// - Tag is the parameter of a shared handler: the tool number of a tool action, the operation or
//   construction code, the scale (map metres per screen centimetre) of ACT_ZOOMTO_*, the selection
//   command of ACT_SELECT_ALL..SHOW, the catalogue kind or variant of the catalogue commands.
// - Group 1 is the tool group: one exclusive group, so at most one of its actions is checked.
// - An empty hint is the caption; an empty caption is set at run time (status texts, run-time
//   menu items, which carry their own captions).
#pragma once

#include <QString>
#include <span>

struct TActionInfo {
    const char* Name;
    const char* Caption;
    const char* Shortcut;
    const char* Category;
    const char* Hint;
    int Tag;
    int GroupIndex;
    bool AutoCheck;
};

// Every action of the main window, sorted by name.
std::span<const TActionInfo> MainActionCatalog();
// The entry of Name, or nullptr.
const TActionInfo* FindActionInfo(const QString& Name);
