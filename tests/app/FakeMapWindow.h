// A map window for the main-window tests: a plain widget that records what it was asked to
// open and writes a small recognisable workspace part.
#pragma once

#include "app/mapwindow/MapWindowHost.h"

#include <QFile>
#include <QFileInfo>
#include <QStringList>
#include <QWidget>

// The open methods go through Record, which logs to the static Calls list shared by all instances.
// The log therefore outlives a window, and a test has to reset the statics first, as
// AppTest::SetUp does. ShowNodes and Checks belong to one window.
class FakeMapWindow : public QWidget, public MapWindowHost {
public:
    // The title is taken from Name_ because Name has already been moved from.
    explicit FakeMapWindow(QString Name) : Name_(std::move(Name)) { setWindowTitle(Name_); }

    QWidget* Window() override { return this; }
    bool OpenLayers(const QStringList& Files, bool ReadOnly) override
    {
        return Record("layers", Files, ReadOnly);
    }
    bool OpenWorkspace(const QString& File, int& WindowNumber) override
    {
        // With WorkspaceWindows at 2, calls starting from WindowNumber 0 give 1, then 2, and then
        // leave it at 2. The number advances even when OpenResult is false.
        Record("workspace", {File}, false);
        // A workspace announces as many windows as WorkspaceWindows says.
        WindowNumber = WindowNumber < WorkspaceWindows ? WindowNumber + 1 : WindowNumber;
        return OpenResult;
    }
    bool OpenGeoset(const QString& File) override { return Record("geoset", {File}, false); }
    // Leaves the caller's window number as it was.
    bool OpenMapInfoWorkspace(const QString& File, int&) override { return Record("wor", {File}, false); }
    bool OpenPicketsCsv(const QStringList& Files) override { return Record("csv", Files, false); }
    bool OpenPicketsTxt(const QStringList& Files) override { return Record("txt", Files, false); }
    bool OpenCadastralXml(const QStringList& Files) override { return Record("xml", Files, false); }
    bool OpenJsonFiles(const QStringList& Files) override { return Record("json", Files, false); }
    bool WriteWorkspace(const QString& FileName) override
    {
        // Append keeps what the file already holds, so several windows can add their lines in
        // turn, for example "!WINDOW Map1". The line ending is written out because the file is not
        // opened in text mode.
        QFile file(FileName);
        if (!file.open(QIODevice::Append))
            return false;
        file.write(("!WINDOW " + Name_ + "\r\n").toUtf8());
        return true;
    }
    void CloseTablesByFile(const QStringList&, bool) override {}
    void ClearReadOnly(const QStringList&) override {}
    void SetShowNodes(int Mode) override { ShowNodes = Mode; }
    void SetNodeSnap(int) override {}
    void SetNodeAdding(int) override {}
    void SetZoomLock(int) override {}
    void CheckExternalTableChanges() override { ++Checks; }
    QString GetScaleText() override { return "1см = 10 м"; }
    QString GetCursorText() override { return {}; }
    QString GetMeasureText() override { return {}; }
    QString GetEditableLayerName() override { return "(нет)"; }
    QString GetSelectedLayerName() override { return "(нет)"; }

    // Every call as "kind:file1,file2[:ro]".
    static inline QStringList Calls;
    static inline int WorkspaceWindows = 1;
    // Setting this to false makes every open method report failure, though the call is still
    // logged.
    static inline bool OpenResult = true;
    int ShowNodes = 0;
    int Checks = 0;

private:
    bool Record(const char* Kind, const QStringList& Files, bool ReadOnly)
    {
        // Only file names are kept, so expected strings do not depend on the scratch folder.
        QStringList names;
        for (const QString& f : Files)
            names << QFileInfo(f).fileName();
        // Kind "layers" with "/a/x.tab" and "/a/y.tab", read-only, gives "layers:x.tab,y.tab:ro".
        Calls << QString::fromLatin1(Kind) + ":" + names.join(",") + (ReadOnly ? ":ro" : "");
        return OpenResult;
    }
    QString Name_;
};
