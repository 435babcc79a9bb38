// The window messages between the main window, its map windows and their tools, with their
// numbers; a send is a direct synchronous call of the target's handler, a post a queued one.
#pragma once

#include <QtGlobal>

class QObject;

// WParam usually carries the sending window, LParam a small code, a layer record or a tool
// number; string arguments travel in MessageTextArg (core/base/Messages.h).
enum TWindowMessage : unsigned {
    WM_TOOLWND_CLOSED = 0x401,
    WM_MAP_SHOW_INFO = 0x402,
    WM_MAP_RULER = 0x403,
    WM_MAP_BUILD_MESSAGE = 0x404,
    WM_LAYERS_PANEL_CLOSED = 0x405,
    WM_MAP_SELECTION_CHANGED = 0x406,
    WM_MAP_EDIT_LAYER_CHANGED = 0x407,
    WM_LAYER_TREE_REPAINT = 0x408,
    WM_MAP_CLOSING = 0x409,
    WM_MAP_LAYERS_CHANGED = 0x40A,
    WM_MAP_OBJECT_EVENT = 0x40B,
    WM_MAIN_SET_OPENING = 0x40C,
    WM_TABLE_STATE_CHANGED = 0x40D,
    WM_TABLE_RELOADED = 0x40E,
    WM_MAIN_SET_TOOL = 0x40F,
    WM_MAP_RENDER_CONTROL = 0x410,
    WM_FEATURES_DELETED = 0x411,
    WM_TABLE_DATA_CHANGED = 0x412,
    WM_MAIN_TOOL_CHANGED = 0x413,
    WM_TABLE_VALUE_EDITED = 0x414,
    WM_MAIN_WATCH_TABLES = 0x415,
    WM_TABLE_FILE_REWRITTEN = 0x416,
    WM_MAP_VIEW_CHANGED = 0x417,
    WM_CLOSE_TABLE_FILES = 0x418,
    WM_SELECT_LAYER_NODES = 0x419,
    WM_OPEN_WORKSPACE_WINDOW = 0x465,
    WM_CHILD_TOOL_CHANGED = 0x7E8,
    WM_CHILD_STYLE_CHANGED = 0x7E9,
    WM_CHILD_CHECK_FILES = 0x7EB,
};

// A window that answers window messages (the main window, map windows, tool windows).
class WindowMessageTarget {
public:
    virtual ~WindowMessageTarget() = default;
    virtual qintptr HandleWindowMessage(unsigned Msg, quintptr WParam, qintptr LParam) = 0;
};

// Calls Target's handler at once and returns its result; 0 when Target is nil or handles no
// window messages.
qintptr SendWindowMessage(QObject* Target, unsigned Msg, quintptr WParam, qintptr LParam);
// Queues the call; it is dropped when Target is gone before the event loop reaches it.
void PostWindowMessage(QObject* Target, unsigned Msg, quintptr WParam, qintptr LParam);

// WParam / LParam of a pointer, and back.
template <typename T> quintptr MessageParam(T* Pointer)
{
    return reinterpret_cast<quintptr>(Pointer);
}
template <typename T> T* MessagePointer(quintptr Param)
{
    return reinterpret_cast<T*>(Param);
}
