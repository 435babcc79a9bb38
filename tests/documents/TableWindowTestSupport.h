// Shared pieces of the table-window tests: the real main window with the program's map windows and
// the documents' routines, a parcels table of every field type written through the engine, table
// windows opened with "Новый список", and the table files read back through GDAL.
#pragma once

#include "WorkspaceTestSupport.h"

#include "app/mainwindow/TFormMain.h"
#include "common/WidgetInput.h"
#include "documents/TableSearchSettings.h"
#include "documents/TFormMainTable.h"
#include "documents/TMapXDataset.h"
#include "engine/support/GdalDrivers.h"

#include <QAction>
#include <QDate>
#include <QLineEdit>
#include <gdal_priv.h>
#include <ogrsf_frmts.h>

// The columns of the parcels table, in order; grid column k is field k.
enum ParcelColumn { cName = 1, cSmall, cNum, cDay, cFlag, cCount, cArea };

// The search settings of the run, put back when the test ends.
class SearchSettingsScope {
public:
    SearchSettingsScope() { ResetTableSearchSettings(); }
    ~SearchSettingsScope() { ResetTableSearchSettings(); }
};

class TableWindowTest : public WorkspaceTest {
protected:
    // A table of Count squares with a value of every type per record: name, small, num (10, 2),
    // day, flag, cnt, area.
    QString ParcelsTable(const QString& Relative, const QList<QList<QVariant>>& Values)
    {
        const QString path = Scratch.file(Relative);
        engine::Map m;
        engine::Features fs;
        for (int i = 0; i < Values.size(); ++i)
            fs.Add(m.FeatureFactory().CreateRegion(testsupport::SquareCorners(20.0 * i, 0, 10),
                                                   engine::Style()));
        engine::Fields fields;
        fields.AddStringField(QStringLiteral("name"), 50);
        fields.AddSmallIntField(QStringLiteral("small"));
        fields.AddNumericField(QStringLiteral("num"), 10, 2);
        fields.AddDateField(QStringLiteral("day"));
        fields.AddLogicalField(QStringLiteral("flag"));
        fields.AddIntegerField(QStringLiteral("cnt"));
        fields.AddFloatField(QStringLiteral("area"));
        testsupport::WriteTable(path, fields, fs, Values);
        return path;
    }
    static QList<QVariant> Row(const QString& Name, int Small = 0, double Num = 0, QDate Day = {},
                               bool Flag = false, int Count = 0, double Area = 0)
    {
        return {Name, Small, Num, Day, Flag, Count, Area};
    }

    // A main window with Files opened into one map window, shown.
    std::unique_ptr<TFormMain> OpenMain(const QStringList& Files)
    {
        auto form = std::make_unique<TFormMain>(Files);
        form->resize(1000, 700);
        form->show();
        EXPECT_TRUE(testsupport::WaitUntil([&] {
            const auto maps = Maps(*form);
            return maps.size() == 1 && DataLayerNames(maps.first()->Map()).size() == Files.size();
        }));
        return form;
    }
    // "Новый список" with every offered table picked; the table windows that came.
    static QList<TFormMainTable*> NewTableWindows(TFormMain& Form)
    {
        const QList<TableWindowHost*> before = Form.TableWindows();
        // The command is offered while a map window is the active child.
        if (TFormMainMap* map = MapOf(Form))
            Form.ShowChildWindow(map);
        QAction* action = Form.Action(QStringLiteral("ACT_WND_NEW_TABLE"));
        EXPECT_TRUE(testsupport::WaitUntil([&] { return action->isEnabled(); }));
        action->trigger();
        QList<TFormMainTable*> made;
        for (TableWindowHost* t : Form.TableWindows())
            if (!before.contains(t))
                made << dynamic_cast<TFormMainTable*>(t);
        return made;
    }
    // Triggers the main window's action Name once the main window has enabled it.
    static void Trigger(TFormMain& Form, const char* Name)
    {
        QAction* action = Form.Action(QString::fromLatin1(Name));
        ASSERT_NE(action, nullptr);
        ASSERT_TRUE(testsupport::WaitUntil([&] { return action->isEnabled(); })) << Name;
        action->trigger();
    }
    static TFormMainMap* MapOf(TFormMain& Form) { return Maps(Form).value(0); }

    // The files a layer's edits go to: its working copy, or the table itself when opened in place.
    static QString EditedFile(const TMapXLayer& Rec)
    {
        return Rec.WorkFile.isEmpty() ? Rec.FileName : Rec.WorkFile;
    }

    // Field Field of record Fid as GDAL reads it; "<null>" for an unset value, "<none>" without the record.
    static QString GdalValue(const QString& Path, int Fid, const char* Field)
    {
        engine::RegisterGdalDrivers();
        GDALDatasetUniquePtr ds(
            GDALDataset::Open(Path.toUtf8().constData(), GDAL_OF_VECTOR | GDAL_OF_READONLY));
        if (!ds)
            return QStringLiteral("<no file>");
        OGRLayer* layer = ds->GetLayer(0);
        OGRFeatureUniquePtr f(layer->GetFeature(Fid));
        if (!f)
            return QStringLiteral("<none>");
        const int i = f->GetFieldIndex(Field);
        if (i < 0)
            return QStringLiteral("<no field>");
        return f->IsFieldSetAndNotNull(i) ? QString::fromUtf8(f->GetFieldAsString(i))
                                          : QStringLiteral("<null>");
    }

    // Makes (Col, Row) the grid's current cell as a click would.
    static void ClickCell(TMapXDataset& Grid, int Col, int Row)
    {
        Grid.scrollTo(Grid.model()->index(Row - 1, Col));
        testsupport::Click(Grid.viewport(), Grid.CellRect(Col, Row).center());
    }
    // Types Text on the grid's current cell: the first character on the grid, the rest in the editor.
    static void TypeOnGrid(TMapXDataset& Grid, const QString& Text)
    {
        testsupport::TypeText(&Grid, Text.left(1));
        if (Text.size() > 1)
            testsupport::TypeText(Grid.FEditor, Text.mid(1));
    }
    QStringList BalloonTexts() const
    {
        QStringList texts;
        for (const auto& m : Messages.OfKind(platform::MessageKind::Balloon))
            texts << m.Caption + QStringLiteral(" / ") + m.Text;
        return texts;
    }

    SearchSettingsScope Search;
};
