// The actions of the main window: name (the QAction's objectName), caption and shortcut.
#pragma once

#include <QString>
#include <span>

struct TActionInfo {
    const char* Name;
    const char* Caption; // empty: the caption is set by the command's own code
    const char* Shortcut;
};

// Every action of the main window, sorted by name.
std::span<const TActionInfo> MainActionCatalog();
