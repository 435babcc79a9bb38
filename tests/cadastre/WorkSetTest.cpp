// The working set in the main window with a real catalogue: "База участков" with the plot chooser,
// one selected plot, closing, "Показать\Скрыть каталог", a build that fails (all or nothing), the
// working set rebuilt from workspace files, and "Сохранить редактирование в каталоге" (deleting and
// adding, moving, a quarter of two plots, restriction points, an engine failure that puts every
// table back). The rows numbering and annotation would make are written directly; catalogue files
// are read back through GDAL.
#include "CatalogueTestSupport.h"

#include "app/mainwindow/TFormMain.h"
#include "cadastre/CadastreSettings.h"
#include "cadastre/CatalogueRowKeeper.h"
#include "cadastre/TFormCadSelect.h"
#include "common/ValueScope.h"
#include "core/geometry/CoordRounding.h"
#include "documents/DocumentRoutines.h"
#include "documents/DocumentSettings.h"
#include "documents/WorkspaceWriter.h"
#include "engine/Dataset.h"
#include "engine/FeatureFactory.h"
#include "engine/Layers.h"
#include "engine/MapEngineError.h"
#include "engine/Parts.h"
#include "engine/RowValues.h"
#include "engine/Selection.h"
#include "engine/coords/Units.h"

#include <QPushButton>
#include <QRegularExpression>
#include <QTreeWidget>

using namespace cadastretest;
using platform::MessageKind;

namespace {

using Corners = QList<QPointF>;
using Values = QMap<QString, QVariant>;

// Every number of a text at four decimals: a row written again through the files may move by a
// step of the file's integer coordinates, which is no change of the catalogue.
QString FourDecimals(const QString& Text)
{
    static const QRegularExpression number(QStringLiteral("-?\\d+\\.\\d+"));
    QString out;
    qsizetype last = 0;
    for (QRegularExpressionMatchIterator it = number.globalMatch(Text); it.hasNext();) {
        const QRegularExpressionMatch m = it.next();
        out += Text.mid(last, m.capturedStart() - last);
        out += QString::number(std::round(m.captured().toDouble() * 1e4) / 1e4 + 0.0, 'f', 4);
        last = m.capturedEnd();
    }
    return out + Text.mid(last);
}

// One row as GDAL reads it: values by field and "values|geometry|style" at four decimals.
struct GRow {
    QMap<QString, QString> Fields;
    QString Text;
    QString operator[](const char* Field) const { return Fields.value(QString::fromLatin1(Field)); }
};

QList<GRow> ReadRows(const QString& Path)
{
    QList<GRow> rows;
    auto* ds = static_cast<GDALDataset*>(
        GDALOpenEx(Path.toUtf8().constData(), GDAL_OF_VECTOR | GDAL_OF_READONLY, nullptr, nullptr, nullptr));
    if (!ds) {
        ADD_FAILURE() << "cannot open " << Path.toStdString();
        return rows;
    }
    OGRLayer* layer = ds->GetLayer(0);
    OGRFeatureDefn* defn = layer->GetLayerDefn();
    layer->ResetReading();
    while (OGRFeature* f = layer->GetNextFeature()) {
        GRow row;
        QStringList parts;
        for (int i = 0; i < defn->GetFieldCount(); ++i) {
            const QString value = QString::fromUtf8(f->GetFieldAsString(i));
            row.Fields.insert(QString::fromUtf8(defn->GetFieldDefn(i)->GetNameRef()), value);
            parts << value;
        }
        if (const OGRGeometry* g = f->GetGeometryRef()) {
            char* wkt = nullptr;
            g->exportToWkt(&wkt);
            parts << QString::fromUtf8(wkt);
            CPLFree(wkt);
        }
        parts << QString::fromUtf8(f->GetStyleString() ? f->GetStyleString() : "");
        row.Text = FourDecimals(parts.join(QLatin1Char('|')));
        rows << row;
        OGRFeature::DestroyFeature(f);
    }
    GDALClose(ds);
    return rows;
}

// Snapshots compared table by table, readable.
void ExpectSame(const QMap<QString, QStringList>& A, const QMap<QString, QStringList>& B)
{
    EXPECT_EQ(A.keys(), B.keys());
    for (auto it = A.begin(); it != A.end(); ++it)
        EXPECT_EQ(it.value().join(QLatin1Char('\n')).toStdString(),
                  B.value(it.key()).join(QLatin1Char('\n')).toStdString())
            << it.key().toStdString();
}

// A snapshot with each table's rows sorted: rows put back after a delete stand at the table's end.
QMap<QString, QStringList> Sorted(QMap<QString, QStringList> All)
{
    for (QStringList& rows : All)
        rows.sort();
    return All;
}

QStringList Texts(const QList<GRow>& Rows)
{
    QStringList texts;
    for (const GRow& r : Rows)
        texts << r.Text;
    return texts;
}

const QStringList TableNames = {"cadastre",   "kvartal_cdb",      "dilanka_cdb",
                                "ugodie_cdb", "ogranichenie_cdb", "smezhiniki_cdb",
                                "tohki_cdb",  "uzly_cdb",         "dliny_cdb"};
const QStringList WorkNames = {"dliny",        "uzly",   "tohki",      "dilanka",
                               "ogranichenie", "ugodie", "smezhiniki", "kvartal"};

} // namespace

class WorkSetTest : public CatalogueWindowTest {
protected:
    void SetUp() override
    {
        CatalogueWindowTest::SetUp();
        // Workspaces are read and written by the document routines (the scope puts the hooks back).
        InstallDocumentRoutines();
        ASSERT_NO_FATAL_FAILURE(MakeEmptyCatalogue(QStringLiteral("catalogue"), CatalogueFolder));
    }
    void TearDown() override
    {
        Form.reset();
        CatalogueWindowTest::TearDown();
    }
    // The main window with the catalogue open; the fixture's rows written unless Empty.
    void Open(bool Empty = false)
    {
        Form = std::make_unique<TFormMain>();
        Form->OpenFiles({CatalogueFolder + QStringLiteral("/cadastre.tab")}, nullptr, 1, false);
        Window = dynamic_cast<TFormMainMap*>(Form->ActiveMapWindow());
        ASSERT_NE(Window, nullptr);
        ASSERT_NE(Layer(QStringLiteral("dliny_cdb")), nullptr);
        if (!Empty)
            Fixture();
    }

    TMapXLayer* Layer(const QString& Name) const { return Window->FindRecord(Name); }
    QString Path(const QString& Table) const { return Layer(Table)->Layer->FileSpec(); }
    QList<GRow> Rows(const QString& Table) const { return ReadRows(Path(Table)); }
    QMap<QString, QStringList> All() const
    {
        QMap<QString, QStringList> all;
        for (const QString& t : TableNames)
            all.insert(t, Texts(Rows(t)));
        return all;
    }

    engine::FeatureFactory& Factory() const { return Window->Map().FeatureFactory(); }
    engine::Feature Region(const Corners& C) const
    {
        engine::Points ring;
        for (const QPointF& p : C)
            ring.AddXY(p.x(), p.y());
        ring.AddXY(C.first().x(), C.first().y());
        engine::Parts parts;
        parts.Add(ring);
        return Factory().CreateRegion(parts);
    }
    engine::Feature Symbol(double X, double Y) const { return Factory().CreateSymbol(engine::Point(X, Y)); }
    engine::Feature Text(double X, double Y, const QString& Caption) const
    {
        return Factory().CreateText(engine::Point(X, Y), Caption);
    }
    engine::Feature Add(const QString& Table, const engine::Feature& Object, const Values& Given)
    {
        TMapXLayer* record = Layer(Table);
        engine::RowValues values = record->GetDataset()->RowValues(engine::Feature());
        const QStringList fields = record->GetFieldNames();
        for (auto it = Given.begin(); it != Given.end(); ++it)
            if (fields.contains(it.key())) // a broken table of one test lacks some
                values.Item(it.key()).SetValue(it.value());
        Window->BeginUpdate();
        const engine::Feature stored = record->Layer->AddFeature(Object, values);
        Window->EndUpdate();
        return stored;
    }
    // Node marks, length labels and numbered points of an object, as the annotation commands write.
    void Annotate(int Owner, const Corners& C, bool Marks)
    {
        for (int i = 0; i < C.size(); ++i) {
            const QPointF p = C[i];
            if (Marks) {
                Add(QStringLiteral("uzly_cdb"), Symbol(p.x(), p.y()), {{"parent_id", Owner}});
                const QPointF b = C[(i + 1) % C.size()];
                Add(QStringLiteral("dliny_cdb"),
                    Text((p.x() + b.x()) / 2, (p.y() + b.y()) / 2, QStringLiteral("20.00")),
                    {{"parent_id", Owner}, {"parent_rel", "len"}});
            }
            Add(QStringLiteral("tohki_cdb"), Text(p.x() + 1, p.y() + 1, QString::number(i + 1)),
                {{"parent_id", Owner},
                 {"parent_node", QStringLiteral("1_%1").arg(i + 1)},
                 {"pt_vis", "1"},
                 {"pt_name", QString::number(i + 1)},
                 {"pt_x", QString::number(p.x(), 'f', 2)},
                 {"pt_y", QString::number(p.y(), 'f', 2)}});
        }
    }
    // Quarter 1; plot 2 with land uses 3 and 4, restriction 7 and owner 8; plot 5 of the same quarter
    // with land use 6 and owner 9; an unnumbered plot; numbered points, marks and labels of each.
    void Fixture()
    {
        const Corners quarter = {{0, 0}, {0, 100}, {100, 100}, {100, 0}};
        const Corners plot5 = {{50, 10}, {50, 30}, {80, 30}, {80, 10}};
        Add(QStringLiteral("kvartal_cdb"), Region(quarter), {{"obj_id", 1}, {"obj_sq", "10000.0000"}});
        Add(QStringLiteral("dilanka_cdb"), Region(PlotCorners),
            {{"obj_id", 2},
             {"parent_id", 1},
             {"fio", "Іваненко"},
             {"address", "Садова 1"},
             {"code_shifr", "01.01"},
             {"code_ci", "100"},
             {"cadnum", "3220:01:001:0002"}});
        Add(QStringLiteral("dilanka_cdb"), Region(plot5),
            {{"obj_id", 5}, {"parent_id", 1}, {"fio", "Петренко"}});
        Add(QStringLiteral("dilanka_cdb"), Region({{10, 50}, {10, 70}, {30, 70}, {30, 50}}), {{"obj_id", 0}});
        Add(QStringLiteral("ugodie_cdb"), Region(LandUse3), {{"obj_id", 3}, {"parent_id", 2}});
        Add(QStringLiteral("ugodie_cdb"), Region({{25, 10}, {40, 10}, {40, 30}, {25, 30}}),
            {{"obj_id", 4}, {"parent_id", 2}});
        Add(QStringLiteral("ugodie_cdb"), Region(plot5), {{"obj_id", 6}, {"parent_id", 5}});
        Add(QStringLiteral("ogranichenie_cdb"), Region({{12, 12}, {12, 18}, {18, 18}, {18, 12}}),
            {{"obj_id", 7}, {"parent_id", 2}});
        Add(QStringLiteral("smezhiniki_cdb"), Symbol(10, 20), {{"obj_id", 8}, {"parent_id", 2}});
        Add(QStringLiteral("smezhiniki_cdb"), Symbol(50, 20), {{"obj_id", 9}, {"parent_id", 5}});
        Annotate(2, PlotCorners, true);
        Annotate(5, plot5, true);
        Annotate(1, quarter, false);
        Annotate(3, LandUse3, false);
        Annotate(6, plot5, false);
        Annotate(7, {{12, 12}, {12, 18}, {18, 18}, {18, 12}}, false);
    }

    // The names of the map's layers from the top.
    QStringList LayerNames() const
    {
        QStringList names;
        engine::Layers& layers = Window->Map().Layers();
        for (int i = 1; i <= layers.Count(); ++i)
            names << layers.ItemPtr(i)->Name();
        return names;
    }
    // "obj_id/parent_id" of every row of a working layer, in stored order.
    QStringList WorkRows(const QString& Name) const
    {
        QStringList rows;
        TMapXLayer* record = Layer(Name);
        if (!record || !record->Layer)
            return {QStringLiteral("missing")};
        const engine::Dataset* ds = record->GetDataset();
        const bool hasId = record->GetFieldNames().contains(QStringLiteral("obj_id"));
        for (const engine::Feature& f : record->Layer->AllFeatures())
            rows << (hasId ? ds->Value(f, QStringLiteral("obj_id")).trimmed() : QStringLiteral("-")) +
                        QLatin1Char('/') + ds->Value(f, QStringLiteral("parent_id")).trimmed();
        return rows;
    }
    // The same of the catalogue table's rows whose parent_id is one of Parents, read through GDAL.
    QStringList CatalogueRows(const QString& Table, const QStringList& Parents) const
    {
        QStringList rows;
        for (const GRow& r : Rows(Table))
            if (Parents.contains(r["parent_id"]))
                rows << (r.Fields.contains(QStringLiteral("obj_id")) ? r["obj_id"] : QStringLiteral("-")) +
                            QLatin1Char('/') + r["parent_id"];
        return rows;
    }
    bool Visible(const QString& Name) const { return Layer(Name)->Layer->Visible(); }
    QStringList CatalogueLayersVisible(bool Visible) const
    {
        QStringList wrong;
        for (const QString& t : TableNames)
            if (Layer(t)->Layer->Visible() != Visible)
                wrong << t;
        return wrong;
    }

    void Trigger(const char* Action)
    {
        Form->UpdateActionStates();
        QAction* action = Form->Action(QString::fromLatin1(Action));
        ASSERT_NE(action, nullptr) << Action;
        ASSERT_TRUE(action->isEnabled()) << Action;
        action->trigger();
    }
    // "База участков" with the chooser worked by Work.
    void Choose(std::function<void(TFormCadSelect&)> Work)
    {
        Dialogs.Then([Work](QDialog& d) {
            auto* chooser = dynamic_cast<TFormCadSelect*>(&d);
            ASSERT_NE(chooser, nullptr);
            Work(*chooser);
        });
        Trigger("ACT_CAD_SELECT");
        EXPECT_EQ(Dialogs.Pending(), 0);
    }
    static QTreeWidgetItem* Row(TFormCadSelect& C, const QString& Id)
    {
        for (int i = 0; i < C.ListView1->topLevelItemCount(); ++i)
            if (C.ListView1->topLevelItem(i)->text(TFormCadSelect::colId) == Id)
                return C.ListView1->topLevelItem(i);
        return nullptr;
    }
    // "База участков" with the plots Ids ticked and "Выбрать".
    void ChoosePlots(const QStringList& Ids)
    {
        Choose([Ids](TFormCadSelect& c) {
            c.BCheckNone->click();
            for (const QString& id : Ids) {
                QTreeWidgetItem* row = Row(c, id);
                ASSERT_NE(row, nullptr) << id.toStdString();
                row->setCheckState(0, Qt::Checked);
            }
            c.BOk->click();
        });
    }
    void Select(TMapXLayer* Record, const engine::Feature& Object)
    {
        Window->BeginUpdate();
        Window->Map().Layers().ClearSelection();
        if (Record)
            Record->Layer->Selection().Add(Object);
        Window->EndUpdate();
        Window->UpdateSelectionInfo(false);
        Form->UpdateActionStates();
    }
    engine::Feature ById(const QString& Table, const QString& Id)
    {
        TMapXLayer* record = Layer(Table);
        for (const engine::Feature& f : record->Layer->AllFeatures())
            if (record->GetDataset()->Value(f, QStringLiteral("obj_id")).trimmed() == Id)
                return f;
        ADD_FAILURE() << "no " << Id.toStdString() << " in " << Table.toStdString();
        return {};
    }
    QStringList Shown(MessageKind Kind) const
    {
        QStringList texts;
        for (const platform::ShownMessage& m : Messages.OfKind(Kind))
            texts << m.Text;
        return texts;
    }

    // The working set of plot 2 as the fixture makes it.
    void ExpectWorkSetOfPlot2()
    {
        const QStringList names = LayerNames();
        const qsizetype top = names.indexOf(QStringLiteral("dliny"));
        ASSERT_GE(top, 0) << names.join(QLatin1Char(',')).toStdString();
        EXPECT_EQ(names.mid(top, WorkNames.size()), WorkNames);
        for (const QString& t : TableNames)
            EXPECT_GT(names.indexOf(t), top + WorkNames.size() - 1) << t.toStdString();
        for (const QString& w : WorkNames) {
            SCOPED_TRACE(w.toStdString());
            ASSERT_NE(Layer(w), nullptr);
            EXPECT_TRUE(Layer(w)->IsWorkSet);
            EXPECT_TRUE(Layer(w)->Layer->Selectable());
        }
        EXPECT_EQ(WorkRows(QStringLiteral("kvartal")), QStringList{"1/0"});
        EXPECT_EQ(WorkRows(QStringLiteral("dilanka")), QStringList{"2/1"});
        EXPECT_EQ(WorkRows(QStringLiteral("ugodie")), (QStringList{"3/2", "4/2"}));
        EXPECT_EQ(WorkRows(QStringLiteral("ogranichenie")), QStringList{"7/2"});
        EXPECT_EQ(WorkRows(QStringLiteral("smezhiniki")), QStringList{"8/2"});
        const QStringList owners = {"1", "2", "3", "4"};
        for (const char* t : {"tohki", "uzly", "dliny"}) {
            SCOPED_TRACE(t);
            const QStringList expected = CatalogueRows(QLatin1String(t) + QStringLiteral("_cdb"), owners);
            EXPECT_FALSE(expected.isEmpty());
            EXPECT_EQ(WorkRows(QLatin1String(t)), expected);
        }
        EXPECT_EQ(Window->FPrintPlots, QStringList{"2"});
    }
    void ExpectNoWorkSet()
    {
        for (const QString& w : WorkNames)
            EXPECT_EQ(Layer(w), nullptr) << w.toStdString();
        EXPECT_TRUE(Window->FPrintPlots.isEmpty());
    }

    // A workspace of the catalogue window whose "/CADASTRE Params=" is Params; the window it opens.
    TFormMainMap* OpenWorkspaceWith(const QString& Params)
    {
        const QString file = Scratch.file(QStringLiteral("ws%1.gwp").arg(++Workspaces));
        testsupport::writeBytes(file, "!version 1\r\n");
        EXPECT_TRUE(WriteWorkspace(*Window, file)) << LastMessage.toStdString();
        QFile f(file);
        EXPECT_TRUE(f.open(QIODevice::ReadOnly));
        QByteArray bytes = f.readAll();
        f.close();
        const qsizetype at = bytes.indexOf("/DMF Catalog=");
        EXPECT_GE(at, 0);
        const qsizetype end = bytes.indexOf('\n', at);
        bytes.insert(end + 1, "/CADASTRE Params=" + Params.toLatin1() + "\r\n");
        EXPECT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(bytes);
        f.close();
        Form->OpenFiles({file}, nullptr, 1, false);
        auto* w = dynamic_cast<TFormMainMap*>(Form->ActiveMapWindow());
        EXPECT_NE(w, Window);
        return w;
    }

    // The first row of the working layer Name whose parent_id is Parent.
    engine::Feature FirstOf(const QString& Name, const QString& Parent) const
    {
        TMapXLayer* record = Layer(Name);
        for (const engine::Feature& f : record->Layer->AllFeatures())
            if (record->GetDataset()->Value(f, QStringLiteral("parent_id")).trimmed() == Parent)
                return f;
        ADD_FAILURE() << "no row of " << Parent.toStdString() << " in " << Name.toStdString();
        return {};
    }

    ValueScope<int> Precision{CoordPrecision, 2};
    ValueScope<QString> Suffix{CatalogueSuffix, CatalogueSuffix};
    ValueScope<bool> HideAtStart{CadastreSettings.CadastreHideDBAtStart, false};
    testsupport::DialogScripts Dialogs;
    std::unique_ptr<TFormMain> Form;
    TFormMainMap* Window = nullptr;
    QString CatalogueFolder;
    int Workspaces = 0;
    const Corners PlotCorners = {{10, 10}, {10, 30}, {40, 30}, {40, 10}};
    const Corners LandUse3 = {{10, 10}, {25, 10}, {25, 30}, {10, 30}};
};

TEST_F(WorkSetTest, ChooserBuildsShowsAndClosesTheWorkingSet)
{
    Open();
    const QStringList before = LayerNames();
    // The chooser lists the numbered plots with their texts; the plot of obj_id "0" is left out.
    Choose([](TFormCadSelect& c) {
        ASSERT_EQ(c.ListView1->topLevelItemCount(), 2);
        QTreeWidgetItem* plot2 = Row(c, QStringLiteral("2"));
        ASSERT_NE(plot2, nullptr);
        QStringList texts;
        for (int col = TFormCadSelect::colId; col < TFormCadSelect::colCount; ++col)
            texts << plot2->text(col);
        EXPECT_EQ(texts, (QStringList{"2", "Іваненко", "Садова 1", "01.01", "100", "3220:01:001:0002", "1"}));
        EXPECT_EQ(plot2->text(TFormCadSelect::colKey), QStringLiteral("1"));
        ASSERT_NE(Row(c, QStringLiteral("5")), nullptr);
        EXPECT_EQ(Row(c, QStringLiteral("5"))->text(TFormCadSelect::colFio), QStringLiteral("Петренко"));
        EXPECT_FALSE(c.IsChecked(plot2));
        c.BCancel->click();
    });
    EXPECT_EQ(LayerNames(), before);
    ExpectNoWorkSet();

    ChoosePlots({QStringLiteral("2")});
    ExpectWorkSetOfPlot2();
    EXPECT_EQ(CatalogueLayersVisible(false), QStringList());
    EXPECT_TRUE(Shown(MessageKind::Error).isEmpty()) << Shown(MessageKind::Error).join('|').toStdString();

    // "Показать\Скрыть каталог" shows every catalogue layer, cadastre included, and hides them again.
    Trigger("ACT_CAD_CATALOG_VISIBLE");
    EXPECT_EQ(CatalogueLayersVisible(true), QStringList());
    Trigger("ACT_CAD_CATALOG_VISIBLE");
    EXPECT_EQ(CatalogueLayersVisible(false), QStringList());

    // The chooser ticks the working set's plots; "Показать" leaves the working set as it is.
    Choose([](TFormCadSelect& c) {
        QTreeWidgetItem* plot2 = Row(c, QStringLiteral("2"));
        ASSERT_NE(plot2, nullptr);
        EXPECT_TRUE(c.IsChecked(plot2));
        EXPECT_FALSE(c.IsChecked(Row(c, QStringLiteral("5"))));
        c.ListView1->setCurrentItem(plot2);
        c.BOk3->click();
    });
    ExpectWorkSetOfPlot2();

    // "Очистить" closes it and shows the catalogue.
    Trigger("ACT_CAD_CATALOG_VISIBLE");
    Choose([](TFormCadSelect& c) { c.BOk2->click(); });
    ExpectNoWorkSet();
    EXPECT_EQ(CatalogueLayersVisible(true), QStringList());
    EXPECT_EQ(LayerNames(), before);
    Form->UpdateActionStates();
    EXPECT_FALSE(Form->Action(QStringLiteral("ACT_CAD_WORKDIL_CLEAR"))->isEnabled());

    // Both plots: the quarter once, every dependant of both.
    ChoosePlots({QStringLiteral("5"), QStringLiteral("2")});
    EXPECT_EQ(Window->FPrintPlots, (QStringList{"2", "5"}));
    EXPECT_EQ(WorkRows(QStringLiteral("kvartal")), QStringList{"1/0"});
    EXPECT_EQ(WorkRows(QStringLiteral("dilanka")), (QStringList{"2/1", "5/1"}));
    EXPECT_EQ(WorkRows(QStringLiteral("tohki")),
              CatalogueRows(QStringLiteral("tohki_cdb"), {"1", "2", "3", "4", "5", "6"}));
}

TEST_F(WorkSetTest, OneSelectedPlotAndClosing)
{
    Open();
    struct {
        const char* Table;
        const char* Id;
        const char* Warning;
    } const refusals[] = {
        {nullptr, nullptr, "Выделите объект(ы) из кадастрового каталога."},
        {"ugodie_cdb", "3", "Выделите участок на слое \"dilanka_cdb\"."},
        {"dilanka_cdb", "0", "Выделенный объект не содержит кадастровой информации"},
    };
    for (const auto& r : refusals) {
        SCOPED_TRACE(r.Warning);
        Messages.Clear();
        if (r.Table)
            Select(Layer(QLatin1String(r.Table)), ById(QLatin1String(r.Table), QLatin1String(r.Id)));
        else
            Select(nullptr, {});
        MapWindowHooks().SelectWorkSetPlot(*Window);
        EXPECT_EQ(Shown(MessageKind::Warning), QStringList{QString::fromUtf8(r.Warning)});
        ExpectNoWorkSet();
    }

    Messages.Clear();
    Select(Layer(QStringLiteral("dilanka_cdb")), ById(QStringLiteral("dilanka_cdb"), QStringLiteral("2")));
    Trigger("ACT_CAD_WORKDIL_ADD");
    ExpectWorkSetOfPlot2();
    EXPECT_TRUE(Messages.Shown.isEmpty());

    // While it is open, deleting plots is refused, on dilanka_cdb and on the working plots alike.
    const QMap<QString, QStringList> before = [this] {
        QMap<QString, QStringList> all;
        for (const QString& t : TableNames)
            all.insert(t, Texts(Rows(t)));
        return all;
    }();
    struct {
        const char* Table;
        const char* Warning;
    } const deletions[] = {
        {"dilanka_cdb", "Открыты участки для печати. Перед удалением этот режим необходимо закрыть."},
        {"dilanka", "Выделите участок(и) на слое \"dilanka_cdb\"."},
    };
    Trigger("ACT_CAD_CATALOG_VISIBLE"); // a hidden layer's objects are no selection
    for (const auto& d : deletions) {
        SCOPED_TRACE(d.Table);
        Messages.Clear();
        Select(Layer(QLatin1String(d.Table)), ById(QLatin1String(d.Table), QStringLiteral("2")));
        Trigger("ACT_CAD_DELETE");
        EXPECT_EQ(Shown(MessageKind::Warning), QStringList{QString::fromUtf8(d.Warning)});
        EXPECT_EQ(All(), before);
        ExpectWorkSetOfPlot2();
    }
    Trigger("ACT_CAD_CATALOG_VISIBLE");
    Messages.Clear();

    // "Очистить участок для печати": Cancel keeps it, Yes closes it.
    Messages.Answer(platform::MessageButton::Cancel);
    Trigger("ACT_CAD_WORKDIL_CLEAR");
    EXPECT_EQ(Shown(MessageKind::Question), QStringList{"Вы уверены, что хотите закрыть этот режим?"});
    ExpectWorkSetOfPlot2();
    Messages.Answer(platform::MessageButton::Yes);
    Trigger("ACT_CAD_WORKDIL_CLEAR");
    ExpectNoWorkSet();
    EXPECT_EQ(CatalogueLayersVisible(true), QStringList());

    // Without dilanka_cdb the chooser does not open.
    Messages.Clear();
    for (const char* ext : {".tab", ".dat", ".map", ".id"})
        ASSERT_TRUE(QFile::remove(CatalogueFolder + QStringLiteral("/dilanka_cdb") + QLatin1String(ext)));
    Form->OpenFiles({CatalogueFolder + QStringLiteral("/cadastre.tab")}, nullptr, 1, false);
    Window = dynamic_cast<TFormMainMap*>(Form->ActiveMapWindow());
    ASSERT_NE(Window, nullptr);
    ASSERT_NE(Layer(QStringLiteral("kvartal_cdb")), nullptr);
    ASSERT_EQ(Layer(QStringLiteral("dilanka_cdb")), nullptr);
    Messages.Clear();
    Trigger("ACT_CAD_SELECT");
    EXPECT_EQ(Shown(MessageKind::Warning), QStringList{"Таблица: \"dilanka_cdb\" не открыта."});
    EXPECT_EQ(Dialogs.Shown, QStringList());
}

// A catalogue whose uzly_cdb has no parent_id: the search for its rows fails, the error box names
// the table, and nothing of the working set stays.
TEST_F(WorkSetTest, AFailedWorkingTableLeavesNoWorkingSet)
{
    {
        const QString uzly = CatalogueFolder + QStringLiteral("/uzly_cdb.tab");
        GDALDriver* driver = GetGDALDriverManager()->GetDriverByName("MapInfo File");
        for (const char* ext : {".tab", ".dat", ".map", ".id"})
            QFile::remove(CatalogueFolder + QStringLiteral("/uzly_cdb") + QLatin1String(ext));
        GDALDataset* ds = driver->Create(uzly.toUtf8().constData(), 0, 0, 0, GDT_Unknown, nullptr);
        ASSERT_NE(ds, nullptr);
        OGRLayer* layer = ds->CreateLayer("uzly_cdb", nullptr, wkbUnknown, nullptr);
        OGRFieldDefn field("nnn", OFTInteger);
        layer->CreateField(&field);
        GDALClose(ds);
    }
    Open();
    ASSERT_NE(Layer(QStringLiteral("uzly_cdb")), nullptr);
    const QStringList before = LayerNames();
    ChoosePlots({QStringLiteral("2")});
    const QStringList errors = Shown(MessageKind::Error);
    ASSERT_EQ(errors.size(), 1);
    EXPECT_TRUE(errors[0].startsWith(QStringLiteral("Операция: Создание рабочего слоя для \"uzly_cdb\", для "
                                                    "участков с ID: 2 на рабочий слой: \"uzly\".\r")))
        << errors[0].toStdString();
    EXPECT_GT(errors[0].size(),
              QStringLiteral("Операция: Создание рабочего слоя для \"uzly_cdb\", для участков с ID: "
                             "2 на рабочий слой: \"uzly\".\r")
                  .size());
    EXPECT_EQ(LayerNames(), before);
    ExpectNoWorkSet();
    EXPECT_EQ(CatalogueLayersVisible(true), QStringList());
}

TEST_F(WorkSetTest, WorkspaceValuesRebuildTheWorkingSet)
{
    Open();
    const engine::CoordSys numeric = Window->Map().NumericCoordSys();
    TFormMainMap* catalogueWindow = Window;
    struct {
        const char* Params;
        bool Built;
    } const cases[] = {
        {"1;2;;;", true}, {"1;2,1 OR 1=1;;;", true}, {"1;2 OR obj_id>0,x;;;", false},
        {"1", false},     {"1;;;;", false},          {"1;1 OR 1=1;;;", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Params);
        Window = catalogueWindow;
        Messages.Clear();
        Window = OpenWorkspaceWith(QLatin1String(c.Params));
        ASSERT_NE(Window, nullptr);
        if (c.Built)
            ExpectWorkSetOfPlot2();
        else
            ExpectNoWorkSet();
        EXPECT_EQ(CatalogueLayersVisible(true), QStringList());
        EXPECT_TRUE(Shown(MessageKind::Error).isEmpty()) << Shown(MessageKind::Error).join('|').toStdString();
    }

    // With CadastreHideDBAtStart the catalogue is shown and the working set hidden.
    ValueScope<bool> hide(CadastreSettings.CadastreHideDBAtStart, true);
    Window = catalogueWindow;
    Window = OpenWorkspaceWith(QStringLiteral("1;2;;;"));
    ExpectWorkSetOfPlot2();
    EXPECT_EQ(CatalogueLayersVisible(true), QStringList());
    for (const QString& w : WorkNames)
        EXPECT_FALSE(Visible(w)) << w.toStdString();

    // The map's numeric coordinate system is the same afterwards.
    Window = catalogueWindow;
    const engine::CoordSys other =
        engine::CoordSys::NonEarth(engine::unit::Meter, engine::Rectangle(0, 0, 10, 10));
    Window->Map().SetNumericCoordSys(other);
    const QString before = Window->Map().NumericCoordSys().Clause();
    EXPECT_TRUE(MapWindowHooks().RestoreWorkSet(*Window, QStringLiteral("1;2;;;")));
    EXPECT_EQ(Window->Map().NumericCoordSys().Clause(), before);
    Window->Map().SetNumericCoordSys(numeric);
}

// The label states the workspace writer keeps come back: a moved number and a moved length label of
// plot 2 stand where they were left, in the working set of the window the workspace opens.
TEST_F(WorkSetTest, SavedLabelStatesComeBackFromTheWorkspace)
{
    ValueScope<bool> saveWork(CadastreNoSaveWork, false);
    Open();
    TFormMainMap* first = Window;
    ChoosePlots({QStringLiteral("2")});
    ExpectWorkSetOfPlot2();
    engine::Feature number = FirstOf(QStringLiteral("tohki"), QStringLiteral("2"));
    engine::Feature length = FirstOf(QStringLiteral("dliny"), QStringLiteral("2"));
    const engine::Point numberBefore = number.Point(), lengthBefore = length.Point();
    Window->BeginUpdate();
    number.Offset(3, 4);
    number.Update();
    length.Offset(-2, 5);
    length.Update();
    Window->EndUpdate();
    const engine::Point numberMoved = FirstOf(QStringLiteral("tohki"), QStringLiteral("2")).Point();
    const engine::Point lengthMoved = FirstOf(QStringLiteral("dliny"), QStringLiteral("2")).Point();
    EXPECT_NEAR(numberMoved.X - numberBefore.X, 3, 1e-6);
    EXPECT_NEAR(lengthMoved.Y - lengthBefore.Y, 5, 1e-6);

    const QString file = Scratch.file(QStringLiteral("labels.gwp"));
    testsupport::writeBytes(file, "!version 1\r\n");
    ASSERT_TRUE(WriteWorkspace(*first, file)) << LastMessage.toStdString();
    ASSERT_TRUE(testsupport::readBytes(file).contains("/CADASTRE Params=1;2;2-"));
    Form->OpenFiles({file}, nullptr, 1, false);
    Window = dynamic_cast<TFormMainMap*>(Form->ActiveMapWindow());
    ASSERT_NE(Window, first);
    ExpectWorkSetOfPlot2();
    EXPECT_TRUE(Shown(MessageKind::Error).isEmpty()) << Shown(MessageKind::Error).join('|').toStdString();
    const engine::Point numberAfter = FirstOf(QStringLiteral("tohki"), QStringLiteral("2")).Point();
    const engine::Point lengthAfter = FirstOf(QStringLiteral("dliny"), QStringLiteral("2")).Point();
    EXPECT_NEAR(numberAfter.X, numberMoved.X, 1e-3);
    EXPECT_NEAR(numberAfter.Y, numberMoved.Y, 1e-3);
    EXPECT_NEAR(lengthAfter.X, lengthMoved.X, 1e-3);
    EXPECT_NEAR(lengthAfter.Y, lengthMoved.Y, 1e-3);
    // The catalogue's own rows kept their places.
    Window = first;
    EXPECT_NEAR(FirstOf(QStringLiteral("tohki_cdb"), QStringLiteral("2")).Point().X, numberBefore.X, 1e-3);
}

class WorkSetSaveTest : public WorkSetTest {
protected:
    // "Сохранить редактирование в каталоге" with the question answered Answer.
    void Save(platform::MessageButton Answer)
    {
        Messages.Clear();
        Messages.Answer(Answer);
        Trigger("ACT_CAD_WORKDIL_SAVE");
        EXPECT_EQ(Shown(MessageKind::Question),
                  QStringList{"Вы уверены, что хотите сохранить изменения в кадастровом каталоге?"});
    }
    // A snapshot without the tables Left.
    static QMap<QString, QStringList> Without(QMap<QString, QStringList> All, const QStringList& Left)
    {
        for (const QString& t : Left)
            All.remove(t);
        return All;
    }
    // "obj_id/parent_id" of the catalogue table's rows, in stored order.
    QStringList Ids(const QString& Table) const
    {
        QStringList ids;
        for (const GRow& r : Rows(Table))
            ids << r["obj_id"] + QLatin1Char('/') + r["parent_id"];
        return ids;
    }
    // The row of the catalogue table whose obj_id is Id, as GDAL reads it.
    QString RowText(const QString& Table, const QString& Id) const
    {
        for (const GRow& r : Rows(Table))
            if (r["obj_id"] == Id)
                return r.Text;
        return {};
    }
    void Move(const QString& Table, const QString& Id, double Dx, double Dy)
    {
        engine::Feature f = ById(Table, Id);
        Window->BeginUpdate();
        f.Offset(Dx, Dy);
        f.Update();
        Window->EndUpdate();
    }
    void Delete(const QString& Table, const QString& Id)
    {
        const engine::Feature f = ById(Table, Id);
        Window->BeginUpdate();
        Layer(Table)->Layer->DeleteFeature(f);
        Window->EndUpdate();
    }
    QStringList Errors() const { return Shown(MessageKind::Error); }
};

TEST_F(WorkSetSaveTest, LandUsesAreDeletedAndAddedOrUpdatedInPlace)
{
    Open();
    ChoosePlots({QStringLiteral("2")});
    const QMap<QString, QStringList> before = All();

    // Cancel writes nothing.
    Add(QStringLiteral("ugodie"), Region({{40, 10}, {40, 30}, {45, 30}, {45, 10}}),
        {{"obj_id", 11}, {"parent_id", 2}});
    Save(platform::MessageButton::Cancel);
    ExpectSame(All(), before);

    // A third land use: the two of the catalogue deleted, the three of the working set added.
    Save(platform::MessageButton::Yes);
    EXPECT_TRUE(Errors().isEmpty()) << Errors().join('|').toStdString();
    EXPECT_EQ(Ids(QStringLiteral("ugodie_cdb")), (QStringList{"6/5", "3/2", "4/2", "11/2"}));
    EXPECT_EQ(RowText(QStringLiteral("ugodie_cdb"), QStringLiteral("3")),
              before[QStringLiteral("ugodie_cdb")].value(0));
    EXPECT_TRUE(
        RowText(QStringLiteral("ugodie_cdb"), QStringLiteral("11")).contains(QStringLiteral("45 30")));
    // The tables whose working rows are as they were read back as before (numbers may be shown or
    // hidden afresh in the working set, so tohki_cdb keeps its rows but not their objects).
    const QStringList changed = {"ugodie_cdb", "tohki_cdb"};
    ExpectSame(Without(All(), changed), Without(before, changed));
    QStringList pointsBefore, pointsAfter;
    for (const GRow& r : ReadRows(Path(QStringLiteral("tohki_cdb"))))
        pointsAfter << r["parent_id"] + QLatin1Char('/') + r["parent_node"];
    for (const QString& t : before[QStringLiteral("tohki_cdb")])
        pointsBefore << t.section(QLatin1Char('|'), 1, 1) + QLatin1Char('/') +
                            t.section(QLatin1Char('|'), 2, 2);
    pointsBefore.sort();
    pointsAfter.sort();
    EXPECT_EQ(pointsAfter.join(' ').toStdString(), pointsBefore.join(' ').toStdString());

    // A land use moved: the counts match, the catalogue's land use takes the new outline in place.
    const QMap<QString, QStringList> saved = All();
    Move(QStringLiteral("ugodie"), QStringLiteral("4"), 0, 2);
    Save(platform::MessageButton::Yes);
    EXPECT_TRUE(Errors().isEmpty()) << Errors().join('|').toStdString();
    EXPECT_EQ(Ids(QStringLiteral("ugodie_cdb")), (QStringList{"6/5", "3/2", "4/2", "11/2"}));
    EXPECT_TRUE(RowText(QStringLiteral("ugodie_cdb"), QStringLiteral("4")).contains(QStringLiteral("40 32")))
        << RowText(QStringLiteral("ugodie_cdb"), QStringLiteral("4")).toStdString();
    ExpectSame(Without(All(), {"ugodie_cdb"}), Without(saved, {"ugodie_cdb"}));

    // Every land use deleted in the working set: the catalogue keeps them.
    const QStringList usesBefore = Texts(Rows(QStringLiteral("ugodie_cdb")));
    for (const char* id : {"3", "4", "11"})
        Delete(QStringLiteral("ugodie"), QLatin1String(id));
    Save(platform::MessageButton::Yes);
    EXPECT_EQ(Texts(Rows(QStringLiteral("ugodie_cdb"))), usesBefore);

    // Without the working layer "ugodie" there are no land-use keys and the copy ends there: the
    // plot is saved, the land uses stay.
    Window->CloseLayers({QStringLiteral("ugodie")}, false);
    ASSERT_EQ(Layer(QStringLiteral("ugodie")), nullptr);
    ASSERT_FALSE(Window->FPrintPlots.isEmpty());
    Move(QStringLiteral("dilanka"), QStringLiteral("2"), 1, 0);
    Save(platform::MessageButton::Yes);
    EXPECT_TRUE(Errors().isEmpty()) << Errors().join('|').toStdString();
    EXPECT_TRUE(RowText(QStringLiteral("dilanka_cdb"), QStringLiteral("2")).contains(QStringLiteral("11 10")))
        << RowText(QStringLiteral("dilanka_cdb"), QStringLiteral("2")).toStdString();
    EXPECT_EQ(Texts(Rows(QStringLiteral("ugodie_cdb"))), usesBefore);
}

TEST_F(WorkSetSaveTest, QuarterOfTwoPlotsAndRestrictionPoints)
{
    Open();
    ChoosePlots({QStringLiteral("2"), QStringLiteral("5")});
    const QMap<QString, QStringList> before = All();
    Move(QStringLiteral("kvartal"), QStringLiteral("1"), 0, 5);
    // A numbered point of restriction 7 in the working set: restriction numbers are no keys.
    Add(QStringLiteral("tohki"), Text(14, 14, QStringLiteral("99")),
        {{"parent_id", 7}, {"parent_node", "1_9"}, {"pt_vis", "1"}, {"pt_name", "99"}});
    Save(platform::MessageButton::Yes);
    EXPECT_TRUE(Errors().isEmpty()) << Errors().join('|').toStdString();
    EXPECT_EQ(Ids(QStringLiteral("kvartal_cdb")), QStringList{"1/0"});
    EXPECT_TRUE(RowText(QStringLiteral("kvartal_cdb"), QStringLiteral("1")).contains(QStringLiteral("0 105")))
        << RowText(QStringLiteral("kvartal_cdb"), QStringLiteral("1")).toStdString();
    EXPECT_EQ(CatalogueRows(QStringLiteral("tohki_cdb"), {"7"}), (QStringList{"-/7", "-/7", "-/7", "-/7"}));
    QStringList restrictionPoints;
    for (const GRow& r : Rows(QStringLiteral("tohki_cdb")))
        if (r["parent_id"] == QLatin1String("7"))
            restrictionPoints << r.Text;
    QStringList restrictionPointsBefore;
    for (const QString& t : before[QStringLiteral("tohki_cdb")])
        if (t.section(QLatin1Char('|'), 1, 1) == QLatin1String("7"))
            restrictionPointsBefore << t;
    EXPECT_EQ(restrictionPoints.join('\n').toStdString(), restrictionPointsBefore.join('\n').toStdString());
    for (const char* t :
         {"dilanka_cdb", "ugodie_cdb", "ogranichenie_cdb", "smezhiniki_cdb", "uzly_cdb", "dliny_cdb"})
        EXPECT_EQ(Texts(Rows(QLatin1String(t))), before[QLatin1String(t)]) << t;
}

// An engine error at the fifth table (smezhiniki_cdb) after deletions, additions and updates in the
// tables before it: every catalogue table reads back as before, and the error names the table.
TEST_F(WorkSetSaveTest, AnEngineErrorPutsEveryTableBack)
{
    Open();
    ChoosePlots({QStringLiteral("2")});
    Add(QStringLiteral("ugodie"), Region({{40, 10}, {40, 30}, {45, 30}, {45, 10}}),
        {{"obj_id", 11}, {"parent_id", 2}});
    Move(QStringLiteral("kvartal"), QStringLiteral("1"), 0, 5);
    Move(QStringLiteral("dilanka"), QStringLiteral("2"), 1, 0);
    Move(QStringLiteral("smezhiniki"), QStringLiteral("8"), 1, 0);
    const QMap<QString, QStringList> before = All();
    int writes = 0;
    {
        CatalogueWriteProbeScope probe([&writes](const engine::Feature& Written) {
            ++writes;
            if (Written.Layer() && Written.Layer()->Name() == QLatin1String("smezhiniki_cdb"))
                throw engine::MapEngineError(QStringLiteral("Запись отклонена"));
        });
        Save(platform::MessageButton::Yes);
    }
    EXPECT_GT(writes, 5);
    const QStringList errors = Errors();
    ASSERT_EQ(errors.size(), 1);
    EXPECT_EQ(errors[0], QStringLiteral("Ошибка: Обновление объектов (таблица smezhiniki). Подробности: "
                                        "Запись отклонена"));
    ExpectSame(Sorted(All()), Sorted(before));

    // Without the failure the same save goes through.
    Save(platform::MessageButton::Yes);
    EXPECT_TRUE(Errors().isEmpty()) << Errors().join('|').toStdString();
    EXPECT_EQ(Ids(QStringLiteral("ugodie_cdb")), (QStringList{"6/5", "3/2", "4/2", "11/2"}));
    EXPECT_NE(Texts(Rows(QStringLiteral("smezhiniki_cdb"))), before[QStringLiteral("smezhiniki_cdb")]);
}
