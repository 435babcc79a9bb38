// Stand-ins for child windows that later parts of the program make: a table window that answers
// the main window through TableWindowHost and records what it was asked, and a child of any
// other kind (a 3D window, the reports window) that records the window messages it receives.
#pragma once

#include "app/mapwindow/MapWindowHost.h"
#include "app/mainwindow/TFormMain.h"
#include "app/commands/WindowMessages.h"

#include <QMdiSubWindow>
#include <QPointer>
#include <QStringList>
#include <QWidget>

// Lets main window code run against child windows without real ones: a test sets the public fields
// that StandInTable answers from, and afterwards reads Calls to see which commands arrived and in
// what order. Plain queries leave no trace in Calls, and neither does TakeSkipOnce, though it
// changes state. StandInChild does the same for window messages, keeping their numbers in
// Received.
class StandInTable : public QWidget, public TableWindowHost {
public:
    StandInTable(QWidget* MapWindow, TMapXLayer* Layer) : Map_(MapWindow), Layer_(Layer)
    {
        SetWindowKind(this, wkTable);
    }

    QWidget* Window() override { return this; }
    // Map_ is a QPointer, so once the map window is destroyed this returns null instead of using a
    // dead pointer. Layer_ is a plain pointer without that protection, and the record must outlive
    // its use here.
    MapWindowHost* MapWindow() override { return Map_ ? MapWindowOf(Map_) : nullptr; }
    TMapXLayer* LayerRecord() override { return Layer_; }
    QString RowPositionText() override { return QStringLiteral("%1 из %2").arg(Row).arg(Count); }
    QString SelectionLayerName() override { return Selection; }
    bool HasCurrentRecord() override { return Current; }
    QString GetModifiedLayerName() override { return Modified; }
    bool TakeSkipOnce() override
    {
        // Reading uses the flag up: after SkipOnce = true the first call returns true and the next
        // one false.
        const bool skip = SkipOnce;
        SkipOnce = false;
        return skip;
    }
    void LockDrawing() override { Calls << QStringLiteral("lock"); }
    void UnlockDrawing() override { Calls << QStringLiteral("unlock"); }
    int RecordCount() override { return Count; }
    int CurrentRow() override { return Row; }
    void GotoRow(int Value) override
    {
        Calls << QStringLiteral("goto %1").arg(Value);
        Row = Value;
    }
    void ReopenDataset() override
    {
        Calls << QStringLiteral("reopen");
        // A test sets CountAfterReopen beforehand to imitate a table whose size changed. Row is
        // left alone, so it may then lie beyond Count.
        Count = CountAfterReopen;
    }
    void MapSelectionChanged() override { Calls << QStringLiteral("selection"); }
    void CloseWindow() override
    {
        Calls << QStringLiteral("close");
        // Inside an MDI area the parent is the frame, which has to close as well or it would stay
        // behind empty. Without a frame, or without a parent, the widget closes itself.
        if (auto* frame = qobject_cast<QMdiSubWindow*>(parentWidget()))
            frame->close();
        else
            close();
    }

    void CloseTable() override { Calls << QStringLiteral("CloseTable"); }
    void CloseAllTables() override { Calls << QStringLiteral("CloseAllTables"); }
    void SaveTable() override { Calls << QStringLiteral("SaveTable"); }
    void RevertTable() override { Calls << QStringLiteral("RevertTable"); }
    void ClipboardCommand(int Command) override
    {
        Calls << QStringLiteral("ClipboardCommand %1").arg(Command);
    }
    void SelectionCommand(int Command) override
    {
        Calls << QStringLiteral("SelectionCommand %1").arg(Command);
    }
    void ShowNextSelected() override { Calls << QStringLiteral("ShowNextSelected"); }
    void ShowCurrentFeature() override { Calls << QStringLiteral("ShowCurrentFeature"); }
    void ExportToWorkbook() override { Calls << QStringLiteral("ExportToWorkbook"); }
    void FindText() override { Calls << QStringLiteral("FindText"); }

    int Row = 3;
    int Count = 10;
    int CountAfterReopen = 10;
    bool SkipOnce = false;
    bool Current = true;
    QString Selection = QStringLiteral("(нет)");
    QString Modified = QStringLiteral("(нет)");
    QStringList Calls;

private:
    QPointer<QWidget> Map_;
    TMapXLayer* Layer_;
};

class StandInChild : public QWidget, public WindowMessageTarget {
public:
    explicit StandInChild(TWindowKind Kind) { SetWindowKind(this, Kind); }
    qintptr HandleWindowMessage(unsigned Msg, quintptr /*WParam*/, qintptr /*LParam*/) override
    {
        Received << Msg;
        // Every message gets the same nonzero answer, and its parameters are not recorded.
        return 1;
    }
    QList<unsigned> Received;
};
