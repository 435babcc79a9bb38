// The program's main window with one map window on a shared MapInfo table "plots" holding the
// objects a test needs, made editable, with this library installed; clicks and moves on the map
// view, commands by their actions, and the table's objects read back through GDAL.
#pragma once

#include "ConstructionTestUtil.h"
#include "app/RealMapWindowsTest.h"
#include "core/layers/MapXLayer.h"
#include "engine/Selection.h"

#include <QAction>
#include <QCheckBox>
#include <QDir>
#include <array>
#include <cmath>
#include <gdal_priv.h>
#include <ogrsf_frmts.h>
#include <tuple>

namespace mousetest {

using XY = std::pair<double, double>;
using Ring = std::vector<XY>;

// One object of a table as GDAL reads it: its type, every ring or line (a point: its point) and
// the area of a polygon.
struct Row {
    // Stays wkbUnknown, with no rings and area 0, for a feature without a geometry; ReadRows still
    // returns a row for it.
    OGRwkbGeometryType Type = wkbUnknown;
    std::vector<Ring> Rings;
    // GDAL takes the holes off: a 10 x 10 square with a 4 x 4 hole reads as 84. Lines and points
    // keep 0.
    double Area = 0;
};

// Copies the vertices in stored order. A last vertex that repeats the first to close a ring is not
// dropped, so expected rings must include it wherever the file holds it.
inline Ring ReadCurve(const OGRSimpleCurve* C)
{
    Ring r;
    for (int i = 0; i < C->getNumPoints(); ++i)
        r.emplace_back(C->getX(i), C->getY(i));
    return r;
}

// Reads the first layer of the file into plain values, so nothing of GDAL outlives the call. An
// empty result means either a table without objects or a file that did not open; a test should
// check the size before indexing.
inline std::vector<Row> ReadRows(const QString& Path)
{
    std::vector<Row> rows;
    // GDALOpenEx finds a format through its registered driver, so this has to come before the
    // open.
    engine::RegisterGdalDrivers();
    auto* ds = static_cast<GDALDataset*>(
        GDALOpenEx(Path.toUtf8().constData(), GDAL_OF_VECTOR | GDAL_OF_READONLY, nullptr, nullptr, nullptr));
    if (!ds)
        return rows;
    OGRLayer* layer = ds->GetLayer(0);
    layer->ResetReading();
    while (OGRFeature* f = layer->GetNextFeature()) {
        Row row;
        // The geometry belongs to the feature, so everything needed from it is copied into the row
        // before the feature is destroyed below.
        if (const OGRGeometry* g = f->GetGeometryRef()) {
            // Drops the Z and M flags, so that a polygon with heights still matches wkbPolygon in
            // the comparisons below.
            row.Type = wkbFlatten(g->getGeometryType());
            if (row.Type == wkbPolygon) {
                const OGRPolygon* poly = g->toPolygon();
                // The outline goes in first and the holes follow, so Rings[0] is the outline and
                // Rings[1] the first hole.
                row.Rings.push_back(ReadCurve(poly->getExteriorRing()));
                for (int i = 0; i < poly->getNumInteriorRings(); ++i)
                    row.Rings.push_back(ReadCurve(poly->getInteriorRing(i)));
                row.Area = poly->get_Area();
            } else if (row.Type == wkbMultiPolygon) {
                // The polygons' rings run on in one list, each outline followed by its own holes.
                // A square with a hole plus a plain square gives outline, hole, outline; where one
                // polygon ends is not recorded.
                const OGRMultiPolygon* multi = g->toMultiPolygon();
                for (const OGRPolygon* poly : *multi) {
                    row.Rings.push_back(ReadCurve(poly->getExteriorRing()));
                    for (int i = 0; i < poly->getNumInteriorRings(); ++i)
                        row.Rings.push_back(ReadCurve(poly->getInteriorRing(i)));
                }
                row.Area = multi->get_Area();
            } else if (row.Type == wkbLineString) {
                row.Rings.push_back(ReadCurve(g->toLineString()));
            } else if (row.Type == wkbMultiLineString) {
                for (const OGRLineString* line : *g->toMultiLineString())
                    row.Rings.push_back(ReadCurve(line));
            } else if (row.Type == wkbPoint) {
                // A point becomes a ring of one vertex, so its coordinates are read as
                // Rings[0][0].
                row.Rings.push_back({{g->toPoint()->getX(), g->toPoint()->getY()}});
            }
        }
        // Added whatever the geometry was, even one of a type not handled above, so positions in
        // the result keep matching the order of the features read.
        rows.push_back(row);
        // GetNextFeature hands the feature over to the caller, which has to destroy it before the
        // dataset is closed.
        OGRFeature::DestroyFeature(f);
    }
    GDALClose(ds);
    return rows;
}

// The feature is only created by the map's factory; adding it to a layer or a table is left to the
// caller.
inline engine::Feature Line(engine::Map& Map, const Ring& Points)
{
    engine::Points p;
    for (const auto& [x, y] : Points)
        p.AddXY(x, y);
    return Map.FeatureFactory().CreateLine(p);
}

// The rings are passed on as equal parts in the given order; nothing here marks one as an outline
// or a hole.
inline engine::Feature Region(engine::Map& Map, const std::vector<Ring>& Rings)
{
    engine::Parts parts;
    for (const Ring& r : Rings) {
        engine::Points p;
        for (const auto& [x, y] : r)
            p.AddXY(x, y);
        parts.Add(p);
    }
    return Map.FeatureFactory().CreateRegion(parts);
}

// Passes every message on; a question first notes how many objects the cosmetic layer holds while
// it is open.
class QuestionWatch : public platform::MessageService {
public:
    // Keeps a reference, so the service behind it has to outlive the watch.
    explicit QuestionWatch(platform::MessageService& Next) : Next_(Next) {}
    std::function<int()> CountMarkers;
    // Gets one entry per question, in the order asked. An entry of -1 means that there was no
    // counter or no cosmetic layer, while 0 means a layer without objects.
    QList<int> MarkersAtQuestion;

    void ShowMessage(platform::MessageKind Kind, const QString& Caption, const QString& Text) override
    {
        Next_.ShowMessage(Kind, Caption, Text);
    }
    platform::MessageButton Ask(const platform::QuestionRequest& Request) override
    {
        // Counted before the question is passed on, while the operation that asks is still waiting
        // for its answer and has had no chance to clear its marks.
        MarkersAtQuestion << (CountMarkers ? CountMarkers() : -1);
        return Next_.Ask(Request);
    }
    void ShowBalloon(const platform::BalloonRequest& Request) override { Next_.ShowBalloon(Request); }
    void CloseBalloon() override { Next_.CloseBalloon(); }
    std::optional<QString> AskText(const platform::TextQuestionRequest& Request) override
    {
        return Next_.AskText(Request);
    }

private:
    platform::MessageService& Next_;
};

// The window of a test. Objects are made with the map passed to Make and written into the table
// in order (row k is object k).
class MouseWindow {
public:
    // The scopes are declared ahead of Form: members are built in this order and destroyed in
    // reverse, so the scopes surround the window's whole life.
    drawtest::SettingsScope Settings;
    constructiontest::GlobalsScope Globals;
    constructiontest::UnitNamesScope Units;
    TMapWindowHooksScope Hooks;
    TOperationTablesScope Tables;
    TFormDialog Dialog;
    std::unique_ptr<TFormMain> Form;
    // W and Rec point at objects they do not own. They stay null when the map window or the
    // table's record is not found, and the helpers below need both set.
    TFormMainMap* W = nullptr;
    TMapXLayer* Rec = nullptr;

    platform::RecordingMessageService& Service;
    QuestionWatch Watch;
    // Has to follow Watch, whose address it is given: the watch exists before it is put in place
    // and goes only after this scope has ended.
    platform::ScopedMessageService WatchScope;

    // Fields: the table's columns (by default one integer column "obj_id").
    MouseWindow(platform::RecordingMessageService& Messages, const QString& Path,
                const std::function<engine::Features(engine::Map&)>& Make, int PreferredKind = 0,
                const engine::Fields* Fields = nullptr)
        : Service(Messages), Watch(Messages), WatchScope(&Watch)
    {
        InstallConstruction();
        InstallConstructionToolBranch();
        FormDialog = &Dialog;
        SaveBuildPoints = false;
        PointCoordRoundToUse = false;
        LearnMode = true;
        SnapToNodeRadius = 3;
        {
            // This map serves only to make the features. It is gone, and the table written, before
            // the program opens the file.
            engine::Map m;
            engine::Fields fields;
            fields.AddIntegerField(QStringLiteral("obj_id"));
            testsupport::WriteTable(Path, Fields ? *Fields : fields, Make(m));
        }
        Form = std::make_unique<TFormMain>(QStringList{Path});
        Form->resize(1000, 700);
        Form->show();
        // A fatal gtest assertion cannot be used in a constructor, so a window that fails to
        // appear is reported here and the null check below ends the setup.
        EXPECT_TRUE(drawtest::WaitUntil([&] { return Form->MapWindows().size() == 1; }));
        W = dynamic_cast<TFormMainMap*>(Form->MapWindows().value(0));
        if (!W)
            return;
        Rec = W->FindRecord(QFileInfo(Path).completeBaseName());
        // What the table's sidecar would allow (0: every kind).
        if (Rec)
            Rec->PreferredKind = PreferredKind;
        // Comes after PreferredKind is set, so the layer becomes editable with its permitted kind
        // already in place.
        W->MakeLayerEditable(QFileInfo(Path).completeBaseName());
        Form->ShowChildWindow(W);
        engine::Map& map = W->Map();
        // Holds this object's address, so the window must not be copied or moved. The layer is
        // looked up anew for each question because it may not exist yet.
        Watch.CountMarkers = [this] {
            engine::Layer* cosmetic = Map().Layers().Find(CosmeticLayerName);
            return cosmetic ? cosmetic->FeatureCount() : -1;
        };
        // 0.1 metre a pixel around the origin.
        map.ZoomTo(0.1 * map.Width(), 0, 0);
    }
    // The form goes first, while the scopes, the dialog and the message watch it may use are still
    // alive. The two globals are put back only afterwards, so closing the form still sees the
    // test's values.
    ~MouseWindow()
    {
        Form.reset();
        LearnMode = SavedLearn;
        SnapToNodeRadius = SavedSnap;
    }

    engine::Map& Map() const { return W->Map(); }
    // Rounds to a whole pixel. At 0.1 metre a pixel a click can land up to 0.05 metre from the
    // given point along either axis, so exact expectations need coordinates that fall on pixels.
    QPoint Pixel(double X, double Y) const { return Map().MapToScreen(engine::Point(X, Y)).toPoint(); }
    void Move(double X, double Y) { drawtest::MoveTo(W->Map1, Pixel(X, Y)); }
    // The move comes first, so the view has followed the cursor to the place before the button
    // goes down. Press and release share one pixel, which keeps this a click and not a drag.
    void Click(double X, double Y)
    {
        drawtest::MoveTo(W->Map1, Pixel(X, Y));
        drawtest::Press(W->Map1, Pixel(X, Y));
        drawtest::Release(W->Map1, Pixel(X, Y));
    }
    // Selects objects of the table by row (from 1), as the select tool leaves them.
    void Select(std::initializer_list<int> Rows)
    {
        engine::Features picked;
        const engine::Features all = Rec->Layer->AllFeatures();
        for (int row : Rows)
            picked.Add(all.Item(row));
        // Replaces what was selected on this layer, so calls do not add up. The selection is
        // changed behind the window's back, hence the update that follows.
        Rec->Layer->Selection().Replace(picked);
        W->UpdateSelectionInfo(false);
    }
    QAction* Action(const char* Name) const { return Form->Action(QString::fromLatin1(Name)); }
    // Triggering a disabled QAction does nothing, so the action is given time to become enabled.
    // An unknown name ends only this helper, not the calling test.
    void Trigger(const char* Name)
    {
        QAction* action = Action(Name);
        ASSERT_NE(action, nullptr) << Name;
        EXPECT_TRUE(drawtest::WaitUntil([&] { return action->isEnabled(); })) << Name;
        action->trigger();
    }
    // The table's objects as GDAL reads the working copy.
    std::vector<Row> Rows() const
    {
        // Falls back to the table's own file when the record names no working copy.
        return ReadRows(Rec->WorkFile.isEmpty() ? Rec->FileName : Rec->WorkFile);
    }

    // What the message service was given.
    QStringList Texts(platform::MessageKind Kind) const
    {
        QStringList texts;
        for (const platform::ShownMessage& s : Service.OfKind(Kind))
            texts << s.Text;
        return texts;
    }
    QStringList Warnings() const { return Texts(platform::MessageKind::Warning); }
    QStringList Errors() const { return Texts(platform::MessageKind::Error); }
    // Balloons are told apart by caption; the texts keep the order in which they were shown.
    QStringList Balloons(const QString& Title) const
    {
        QStringList texts;
        for (const platform::ShownMessage& s : Service.OfKind(platform::MessageKind::Balloon))
            if (s.Caption == Title)
                texts << s.Text;
        return texts;
    }
    bool HintShown(const QString& Text) const { return Balloons(QStringLiteral("Подсказка")).contains(Text); }
    bool Asked(const QString& Text) const { return Texts(platform::MessageKind::Question).contains(Text); }
    void Answer(platform::MessageButton Button) { Service.Answer(Button); }

private:
    // These two initialisers run before the constructor's body changes the globals, so they hold
    // the values from before the test.
    bool SavedLearn = LearnMode;
    int SavedSnap = SnapToNodeRadius;
};

// Answers a construction dialog: the mode, and the length field when given; "Ок".
inline void AnswerMode(testsupport::DialogScripts& Dialogs, const char* Name, int Mode,
                       const QString& Length = QString(), constructiontest::Offered* Seen = nullptr)
{
    // The script runs later, when the dialog opens. It copies the pointers Name and Seen, so what
    // they point at must still exist by then.
    Dialogs.Then([=](QDialog& D) {
        EXPECT_EQ(D.objectName(), QString::fromLatin1(Name));
        // Read before anything is changed, so Seen holds what the dialog itself offered. Widgets
        // without an object name are passed over.
        if (Seen)
            for (QWidget* w : D.findChildren<QWidget*>())
                if (!w->objectName().isEmpty())
                    (*Seen)[w->objectName()] = constructiontest::FieldText(w);
        auto* mode = D.findChild<QComboBox*>(QStringLiteral("ComboBoxSet"));
        ASSERT_NE(mode, nullptr);
        // Replaces the entry stored by the loop with the index, so a test compares the offered
        // mode as a number.
        if (Seen)
            (*Seen)[QStringLiteral("ComboBoxSet")] = QString::number(mode->currentIndex());
        // The mode is set before the length, so nothing the dialog does on a change of mode can
        // overwrite the length entered next.
        mode->setCurrentIndex(Mode);
        // A null string leaves the offered length alone; an empty but non-null one clears the
        // field.
        if (!Length.isNull())
            D.findChild<QLineEdit*>(QStringLiteral("EditLength1"))->setText(Length);
        D.findChild<QPushButton*>(QStringLiteral("BOk"))->click();
        // Still visible after "Ок" means that the values were refused. Rejecting closes the
        // dialog, so the test fails instead of waiting in it.
        if (D.isVisible()) {
            ADD_FAILURE() << Name << " refused its values: "
                          << D.findChild<QLineEdit*>(QStringLiteral("EditLength1"))->text().toStdString();
            D.reject();
        }
    });
}

// Compares vertex by vertex, so the start point and the direction count too: the same triangle
// begun at another corner fails. The sizes are asserted first because the loop indexes both rings.
inline void ExpectRing(const Ring& Got, const Ring& Expected, double Tolerance = 1e-6)
{
    ASSERT_EQ(Got.size(), Expected.size());
    for (size_t i = 0; i < Got.size(); ++i) {
        EXPECT_NEAR(Got[i].first, Expected[i].first, Tolerance) << "point " << i;
        EXPECT_NEAR(Got[i].second, Expected[i].second, Tolerance) << "point " << i;
    }
}

} // namespace mousetest
