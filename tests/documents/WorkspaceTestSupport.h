// Shared pieces of the workspace tests: the real main window with the program's map windows and
// the documents' routines installed, tables in a scratch folder, dialogs answered by scripts.
#pragma once

#include "app/MainMapTestUtil.h"
#include "app/mapwindow/ObjectProcessHooks.h"
#include "app/RealMapWindowsTest.h"
#include "app/mapwindow/TFormMainMap.h"
#include "common/DialogScripts.h"
#include "common/EngineTables.h"
#include "common/TestSupport.h"
#include "core/settings/MapGlobal.h"
#include "documents/DocumentRoutines.h"
#include "engine/Layer.h"
#include "engine/Map.h"
#include "engine/support/Cp1251.h"

#include <QDir>
#include <QFileDialog>
#include <QLineEdit>

class WorkspaceTest : public RealMapWindows {
protected:
    void SetUp() override
    {
        RealMapWindows::SetUp();
        InstallDocumentRoutines();
    }

    // A table with one square and an "obj_id" column, folders made.
    QString Table(const QString& Relative, double X = 0, double Y = 0, double Side = 10)
    {
        const QString path = Scratch.file(Relative);
        QDir().mkpath(QFileInfo(path).path());
        testsupport::WriteSquareTable(path, X, Y, Side);
        return path;
    }
    // A file of CP1251 text with CR LF line ends.
    QString Workspace(const QString& Relative, const QStringList& Lines)
    {
        const QString path = Scratch.file(Relative);
        QDir().mkpath(QFileInfo(path).path());
        testsupport::writeBytes(
            path, engine::Cp1251Encode(Lines.join(QStringLiteral("\r\n")) + QStringLiteral("\r\n")));
        return path;
    }
    static QList<TFormMainMap*> Maps(TFormMain& Form)
    {
        QList<TFormMainMap*> maps;
        for (MapWindowHost* host : Form.MapWindows())
            if (auto* w = dynamic_cast<TFormMainMap*>(host))
                maps << w;
        return maps;
    }
    // Names of the map's layers from the top.
    static QStringList LayerNames(const engine::Map& Map)
    {
        QStringList names;
        for (int i = 1; i <= Map.Layers().Count(); ++i)
            names << Map.Layers().Item(i).Name();
        return names;
    }
    // Data layers only (no cosmetic or service layers), from the top.
    static QStringList DataLayerNames(const engine::Map& Map)
    {
        QStringList names;
        for (const QString& n : LayerNames(Map))
            if (n != CosmeticLayerName && !IsObjProcessLayerName(n))
                names << n;
        return names;
    }
    QStringList ErrorTexts() const
    {
        QStringList texts;
        for (const auto& m : Messages.OfKind(platform::MessageKind::Error))
            texts << m.Text;
        return texts;
    }

    // A map window outside the main window (its messages go to Main), not shown, 960 pixels wide
    // at a resolution that makes its paper 20 cm wide.
    std::unique_ptr<TFormMainMap> NewWindow()
    {
        auto w = std::make_unique<TFormMainMap>(&Main);
        w->setAttribute(Qt::WA_DeleteOnClose, false);
        w->Map().SetSize(960, 600);
        w->Map().SetDpi(960 * 2.54 / 20);
        return w;
    }
    // A layer of W opened from a table file (throws as the opener does).
    static TMapXLayer* Open(TFormMainMap& W, const QString& File, bool ReadOnly = false)
    {
        TMapXLayer* rec = nullptr;
        EXPECT_TRUE(W.OpenTableLayer(File, ReadOnly, rec, true));
        return rec;
    }
    // The window's part as WriteWorkspace appends it to a file holding "!version 1".
    QStringList Written(TFormMainMap& W)
    {
        const QString file = Scratch.file(QStringLiteral("written.gwp"));
        testsupport::writeBytes(file, "!version 1\r\n");
        EXPECT_TRUE(W.WriteWorkspace(file)) << LastMessage.toStdString();
        const QByteArray bytes = testsupport::readBytes(file);
        EXPECT_EQ(bytes.count("\n"), bytes.count("\r\n"));
        QStringList lines = engine::Cp1251Decode(bytes).split(QStringLiteral("\r\n"));
        EXPECT_EQ(lines.takeLast(), QString());
        EXPECT_EQ(lines.takeFirst(), QStringLiteral("!version 1"));
        return lines;
    }
    // Reads window Number of File into a new window; the window and the number that came back.
    std::unique_ptr<TFormMainMap> Read(const QString& File, int& Number, bool* Ok = nullptr)
    {
        auto w = NewWindow();
        const bool ok = w->OpenWorkspace(File, Number);
        if (Ok)
            *Ok = ok;
        return w;
    }

    TMapWindowHooksScope Hooks;
    mainmaptest::CacheScope Cache;
    mainmaptest::MainStandIn Main;
};

// Answers a save or open file dialog with Path.
inline testsupport::DialogScripts::Script ChooseFile(const QString& Path)
{
    return [Path](QDialog& D) {
        auto& dialog = dynamic_cast<QFileDialog&>(D);
        // As the user types the whole path into the name field.
        auto* edit = dialog.findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
        ASSERT_NE(edit, nullptr);
        edit->setText(Path);
        static_cast<QDialog&>(dialog).accept();
    };
}
