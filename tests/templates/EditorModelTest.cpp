// The template editor's editing model on real objects of a real engine: hit tests and the press on
// a frame or inside, moving a selection, the half-millimetre rule at several zooms, the mouse lock,
// Alt+click cycling, placing an object with a click, the rubber band and the objects of other pages,
// the NOT-XOR handles, the drawing order, and the undo history with its snapshot files.
#include "TemplateTestSupport.h"

#include "core/base/Messages.h"
#include "platform/RecordingMessageService.h"
#include "templates/editor/EditorModel.h"
#include "templates/editor/UndoHistory.h"
#include "templates/model/TTemplate.h"
#include "templates/objects/TTemplText.h"

#include <QDir>
#include <QFile>
#include <QLabel>
#include <QRegularExpression>

using namespace templtest;

namespace {

constexpr int PxPerMm = 4; // the unit scale of these tests: 4 pixels a millimetre at 100 %

// A file that cannot be opened reads as empty bytes, the same as an empty file, so State() first
// checks that its save succeeded.
QByteArray fileBytes(const QString& Path)
{
    QFile f(Path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

} // namespace

// Members are built top down and destroyed bottom up: the folder and unit scopes are in place
// before the template is created, and the model goes before the template it was given. Tests feed
// mouse events straight to the model, with no window; the three labels stand in as the preview and
// ruler controls.
class EditorModel : public ::testing::Test {
protected:
    ObjsScope Objs;
    UnitsScope Units{double(PxPerMm)};
    TTemplate T;
    QLabel Preview, RulerTop, RulerLeft;
    TEditorModel M{T};
    // Counts the EditDone calls of the model. The tests compare it to tell an action that changed
    // the template from one that merely selected or drew.
    int Edits = 0;

    void SetUp() override
    {
        T.NewTemplate();
        // 180 mm at 4 pixels a millimetre gives a picture of 720 x 720 pixels at 100 % and 1440 x
        // 1440 at 200 %.
        T.FPageWidth = T.FPageHeight = 180; // a small page: quick pictures at every zoom
        T.SetImages(&Preview, &RulerTop, &RulerLeft);
        T.SetSmoothPreview(true);
        M.Hooks.EditDone = [this] { ++Edits; };
    }

    // The four numbers are edges in page millimetres, not a width and height. A new object goes to
    // the end of the list, so it lies above the earlier ones. The returned pointer is borrowed:
    // the template's list owns the object, and clearing the list ends it.
    TTemplCustomObject* AddRect(int L, int T0, int R, int B, int Page = 1)
    {
        EXPECT_TRUE(T.CreateObject(QStringLiteral("TRect"), TRect{L, T0, R, B}, false));
        TTemplCustomObject* o = T.FObjects.back().get();
        o->SetPage(Page);
        return o;
    }
    // Called once the objects are in place, so that the picture comparisons start from a preview
    // that already has them. The redraw comes first because the preview shows its result.
    void Show()
    {
        T.RedrawAll();
        T.ShowPreview();
    }
    // Page-image pixels of a point in page millimetres at the engine's zoom.
    QPoint Px(double X, double Y) const
    {
        // At 100 % the point (60, 35) becomes pixel (240, 140), at 50 % pixel (120, 70). The zoom
        // is read at the moment of the call, so a point computed before SetZoom() is wrong after
        // it.
        return QPoint(int(X * PxPerMm * T.Zoom() / 100), int(Y * PxPerMm * T.Zoom() / 100));
    }
    // The move before the press puts the pointer on the start point with no button down, as a real
    // mouse would. Modifiers go with the press alone.
    void Drag(const QPoint& From, const QPoint& To, Qt::KeyboardModifiers Mods = Qt::NoModifier)
    {
        M.MouseMove(From);
        M.MousePress(From, Qt::LeftButton, Mods);
        M.MouseMove(To);
        M.MouseRelease(To);
    }
    // A click is a drag of zero length and runs through the same press, move and release, so the
    // tests also show that such a drag is no edit.
    void Click(const QPoint& At, Qt::KeyboardModifiers Mods = Qt::NoModifier) { Drag(At, At, Mods); }
};

TEST_F(EditorModel, APressOnTheRightEdgeResizesItAndInsideMoves)
{
    TTemplCustomObject* r = AddRect(20, 20, 60, 50);
    Show();
    // The frame is found before anything is selected. (60, 35) lies halfway down the right edge,
    // and (40, 35) is 15 mm or more from every edge.
    EXPECT_EQ(M.HitTestFrames(Px(60, 35)), fpRight);
    EXPECT_EQ(M.HitTestFrames(Px(40, 35)), fpNone);

    // 40 pixels are 10 mm, and the right edge alone follows: 60 becomes 70. The press also selects
    // the object, which was not selected before.
    Drag(Px(60, 35), Px(70, 35));
    EXPECT_EQ(r->GetBounds(), (TRect{20, 20, 70, 50}));
    EXPECT_EQ(Edits, 1);
    EXPECT_EQ(M.FSelection, QList<TTemplCustomObject*>{r});

    // The start point lies inside the resized bounds, so all four edges shift by 10 mm and the
    // size of 50 x 30 mm stays.
    Drag(Px(40, 35), Px(50, 45));
    EXPECT_EQ(r->GetBounds(), (TRect{30, 30, 80, 60}));
    EXPECT_EQ(Edits, 2);
    EXPECT_EQ(M.FMouseMode, emSelect);
}

TEST_F(EditorModel, ASelectedObjectMovesTheSelectionAndAnUnselectedOneMovesAlone)
{
    TTemplCustomObject* a = AddRect(10, 10, 30, 30);
    TTemplCustomObject* b = AddRect(50, 10, 70, 30);
    TTemplCustomObject* c = AddRect(100, 10, 120, 30);
    Show();
    Click(Px(20, 20));
    // Shift adds to the selection; without it the second click would leave b alone.
    Click(Px(60, 20), Qt::ShiftModifier);
    ASSERT_EQ(M.FSelection, (QList<TTemplCustomObject*>{a, b}));

    // The press lands on a, which is selected, so the selection is kept and b travels the same 10
    // mm down.
    Drag(Px(20, 20), Px(20, 30));
    EXPECT_EQ(a->GetBounds(), (TRect{10, 20, 30, 40}));
    EXPECT_EQ(b->GetBounds(), (TRect{50, 20, 70, 40}));
    EXPECT_EQ(M.FSelection.size(), 2);

    // c is not in the selection, so the press replaces the selection with c and the drag of 5 mm
    // leaves a and b behind.
    Drag(Px(110, 20), Px(115, 20));
    EXPECT_EQ(M.FSelection, QList<TTemplCustomObject*>{c});
    EXPECT_EQ(c->GetBounds(), (TRect{105, 10, 125, 30}));
    EXPECT_EQ(a->GetBounds(), (TRect{10, 20, 30, 40}));
}

TEST_F(EditorModel, ADragMovesByWholePageMillimetresAfterUnzooming)
{
    // Pixels dragged at a zoom and the millimetres the object moves (4 px a mm at 100 %).
    struct Case {
        int Zoom;
        int Pixels;
        int Mm;
    };
    // The pixels are unzoomed, then rounded, and an exact half stays put. At 100 %, 2 pixels are
    // 0.5 mm and move nothing, while 3 are 0.75 mm and move 1. At 200 % a millimetre takes 8
    // pixels, so 4 are the half and 6 move 1. At 50 % it takes 2, so 1 is the half. The last case
    // shows that -0.75 mm goes to -1.
    const Case cases[] = {{100, 1, 0}, {100, 2, 0}, {100, 3, 1}, {100, 40, 10}, {200, 3, 0},
                          {200, 4, 0}, {200, 6, 1}, {50, 1, 0},  {50, 2, 1},    {100, -3, -1}};
    for (const Case& c : cases) {
        SCOPED_TRACE(QStringLiteral("zoom %1, %2 px").arg(c.Zoom).arg(c.Pixels).toStdString());
        T.ClearObjects();
        // The selection holds plain pointers to objects of the previous case, so it is emptied
        // together with the list.
        M.FSelection.clear();
        T.SetZoom(c.Zoom);
        TTemplCustomObject* r = AddRect(40, 40, 80, 80);
        Show();
        // Edits keeps counting over all the cases, so each one checks the difference.
        const int before = Edits;
        // The middle of the object is 20 mm from each edge, 40 pixels even at 50 %, so the press
        // moves the object and does not catch its frame.
        const QPoint from = Px(60, 60);
        Drag(from, from + QPoint(c.Pixels, 0));
        EXPECT_EQ(r->GetBounds(), (TRect{40 + c.Mm, 40, 80 + c.Mm, 80}));
        EXPECT_EQ(Edits - before, c.Mm == 0 ? 0 : 1) << "a drag that moves nothing takes no snapshot";
    }
}

TEST_F(EditorModel, TheMouseLockShowsOutlinesAndMovesNothingButTheArrowsMove)
{
    TTemplCustomObject* r = AddRect(20, 20, 60, 50);
    Show();
    Click(Px(40, 35));
    M.FMouseLocked = true;
    // The picture with the selection handles on it. The copy keeps its pixels when the preview is
    // painted on later, so it can serve as the reference for the erased outline.
    const QImage selected = T.FPreviewBitmap;
    // The steps of Drag() are written out here because the picture has to be looked at between the
    // move and the release.
    M.MouseMove(Px(40, 35));
    M.MousePress(Px(40, 35), Qt::LeftButton, Qt::NoModifier);
    M.MouseMove(Px(60, 45));
    EXPECT_NE(T.FPreviewBitmap, selected) << "the outline of the drag is shown";
    M.MouseRelease(Px(60, 45));
    EXPECT_EQ(r->GetBounds(), (TRect{20, 20, 60, 50}));
    EXPECT_EQ(T.FPreviewBitmap, selected) << "the outline is erased";
    EXPECT_EQ(Edits, 0);

    // The arguments are millimetres, with Y growing downwards: -1 takes the top from 20 to 19. The
    // lock does not hold these moves back, and each call counts as an edit of its own.
    EXPECT_TRUE(M.MoveSelection(1, 0));
    EXPECT_TRUE(M.MoveSelection(0, -1));
    EXPECT_EQ(r->GetBounds(), (TRect{21, 19, 61, 49}));
    EXPECT_EQ(Edits, 2);
}

TEST_F(EditorModel, AltClickCyclesThroughStackedObjects)
{
    TTemplCustomObject* a = AddRect(10, 10, 60, 60);
    TTemplCustomObject* b = AddRect(20, 20, 70, 70);
    TTemplCustomObject* c = AddRect(30, 30, 80, 80);
    TTemplCustomObject* alone = AddRect(150, 150, 170, 170);
    Show();
    // The point lies inside a, b and c, the three overlapping squares, and outside the fourth.
    const QPoint at = Px(40, 40);
    // With nothing selected the cycle starts at the first object of the list, not at the topmost
    // one. Each further click takes the next object under the pointer, and after c it wraps round
    // to a.
    for (TTemplCustomObject* expected : {a, b, c, a, b}) {
        Click(at, Qt::AltModifier);
        EXPECT_EQ(M.FSelection, QList<TTemplCustomObject*>{expected});
    }
    EXPECT_EQ(Edits, 0);

    Click(Px(160, 160));
    ASSERT_EQ(M.FSelection, QList<TTemplCustomObject*>{alone});
    // With a single object under the pointer, and that one selected, the step ends on an empty
    // selection.
    Click(Px(160, 160), Qt::AltModifier);
    EXPECT_TRUE(M.FSelection.isEmpty());
}

TEST_F(EditorModel, AClickWithTheTextToolPlacesADefaultTextAndEndsTheTool)
{
    Show();
    M.FMouseMode = emCreate;
    M.FNewClass = QStringLiteral("TText");
    int toolDone = 0;
    M.Hooks.ToolDone = [&] { ++toolDone; };
    Click(Px(100, 120));
    ASSERT_EQ(T.FObjects.size(), 1u);
    auto* text = dynamic_cast<TTemplText*>(T.FObjects.front().get());
    ASSERT_NE(text, nullptr);
    // The click point becomes the top left corner and the default size is 50 x 50 mm: 100 + 50 =
    // 150 and 120 + 50 = 170.
    EXPECT_EQ(text->GetBounds(), (TRect{100, 120, 150, 170}));
    EXPECT_EQ(M.FSelection, QList<TTemplCustomObject*>{text});
    EXPECT_EQ(M.FMouseMode, emSelect);
    EXPECT_TRUE(M.FNewClass.isEmpty());
    EXPECT_EQ(toolDone, 1);
    EXPECT_EQ(Edits, 1);

    // An unknown class places nothing and says so.
    platform::RecordingMessageService messages;
    // Declared after the service it installs, so it is taken down first and never refers to a
    // service that is gone.
    platform::ScopedMessageService scope(&messages);
    M.FMouseMode = emCreate;
    M.FNewClass = QStringLiteral("TNothing");
    Click(Px(10, 10));
    EXPECT_EQ(T.FObjects.size(), 1u);
    EXPECT_EQ(messages.TextsOfKind(platform::MessageKind::Warning),
              QStringList{QStringLiteral("Класс: \"TNothing\" не найден.")});
}

TEST_F(EditorModel, OnlyTheObjectsOfTheCurrentPageAreHitSelectedAndCounted)
{
    T.SetPageCount(2);
    TTemplCustomObject* p1a = AddRect(10, 10, 40, 40, 1);
    TTemplCustomObject* p2 = AddRect(10, 10, 40, 40, 2);
    TTemplCustomObject* p1b = AddRect(50, 50, 60, 60, 1);
    TTemplCustomObject* every = AddRect(100, 100, 120, 120, 2);
    // Its page number is 2, but this flag makes it count on page 1 too, as the lists below show.
    every->FAllPages = true;
    TTemplCustomObject* far = AddRect(150, 10, 170, 30, 1);
    Show();

    // The result keeps the order of the template's list: p2, second in the list, is left out and
    // the rest close up.
    EXPECT_EQ(M.PageObjects(), (QList<TTemplCustomObject*>{p1a, p1b, every, far}));
    // A press on the stack finds the object of this page although the other page's lies on top.
    Click(Px(20, 20));
    EXPECT_EQ(M.FSelection, QList<TTemplCustomObject*>{p1a});

    // The rubber band takes what touches it, edges included, on this page only.
    Drag(Px(5, 5), Px(100, 100));
    // The band ends exactly on the corner (100, 100) of the object shown on all pages, and that
    // touch is enough. The last object starts at 150 and stays out.
    EXPECT_EQ(M.FSelection, (QList<TTemplCustomObject*>{p1a, p1b, every}));

    M.SelectAll();
    EXPECT_EQ(M.FSelection, (QList<TTemplCustomObject*>{p1a, p1b, every, far}));
    M.ClearSelection();
    // From an empty selection the step forward gives the first object of the page; after the
    // fourth it wraps to the first again.
    for (TTemplCustomObject* expected : {p1a, p1b, every, far, p1a}) {
        M.SelectNext(true);
        EXPECT_EQ(M.FSelection, QList<TTemplCustomObject*>{expected});
    }
    // Backwards from the first object wraps to the last.
    M.SelectNext(false);
    EXPECT_EQ(M.FSelection, QList<TTemplCustomObject*>{far});

    T.SetCurrentPage(2);
    M.ClearSelection();
    EXPECT_EQ(M.PageObjects(), (QList<TTemplCustomObject*>{p2, every}));
    // The band may end outside the page: 200 mm is past the 180 mm edge.
    Drag(Px(0, 0), Px(200, 200));
    EXPECT_EQ(M.FSelection, (QList<TTemplCustomObject*>{p2, every}));
}

TEST_F(EditorModel, HandlesDrawnTwiceLeaveThePictureAsItWas)
{
    AddRect(20, 20, 60, 50);
    AddRect(30, 30, 90, 80);
    Show();
    const QImage plain = T.FPreviewBitmap;
    M.SelectAll(); // handles drawn
    const QImage withHandles = T.FPreviewBitmap;
    EXPECT_NE(withHandles, plain);
    // The top-left handle of the first object inverts the picture.
    const QPoint corner = Px(20, 20) - QPoint(1, 1);
    // (20, 20) is pixel (80, 80), so the pixel tested is (79, 79), just outside the frame but
    // under the handle square. The mask drops the alpha byte and compares colour alone: FFFFFF
    // must have become 000000.
    EXPECT_EQ(withHandles.pixel(corner) & 0xFFFFFF, ~plain.pixel(corner) & 0xFFFFFF);
    M.DrawSelectionHandles();
    EXPECT_EQ(T.FPreviewBitmap, plain);
    // Brings the handles back before ClearSelection() below, which has to find them on the picture
    // to take them off.
    M.DrawSelectionHandles();
    EXPECT_EQ(T.FPreviewBitmap, withHandles);
    M.ClearSelection();
    EXPECT_EQ(T.FPreviewBitmap, plain);
    // The pixmap is converted first because images of different formats compare as unequal even
    // when they look the same.
    EXPECT_EQ(Preview.pixmap().toImage().convertToFormat(plain.format()), plain) << "the control shows it";
}

TEST_F(EditorModel, TheDrawingOrderMovesOneObjectAndShiftsTheOthers)
{
    TTemplCustomObject* a = AddRect(10, 10, 20, 20);
    TTemplCustomObject* b = AddRect(30, 10, 40, 20);
    TTemplCustomObject* c = AddRect(50, 10, 60, 20);
    Show();
    // The target index comes first, the source second: the object at 2 goes to 0, and the two
    // before it move up by one.
    EXPECT_TRUE(M.MoveObjectInList(0, 2));
    EXPECT_EQ(T.ObjectList(), (QList<TTemplCustomObject*>{c, a, b}));
    EXPECT_EQ(Edits, 1);
    // A target below zero, a source one past the last of three, and a move onto itself are all
    // refused, with the list and the edit count untouched.
    for (auto [to, from] : {std::pair{-1, 0}, {0, 3}, {1, 1}}) {
        EXPECT_FALSE(M.MoveObjectInList(to, from));
        EXPECT_EQ(T.ObjectList(), (QList<TTemplCustomObject*>{c, a, b}));
    }
    EXPECT_EQ(Edits, 1);
}

TEST_F(EditorModel, AnObjectOutsideTheTemplateIsNeverSelected)
{
    TTemplCustomObject* kept = AddRect(20, 20, 60, 50);
    Show();
    TTemplObjectList outside;
    CloneObjectList(T.FObjects, outside);
    TTemplCustomObject* clone = outside.front().get();

    // The clone has the same bounds as the original, so what counts is whether this very object is
    // in the template's list.
    M.SelectOnly(clone);
    EXPECT_TRUE(M.FSelection.isEmpty());
    M.AddToSelection(kept);
    M.AddToSelection(clone);
    EXPECT_EQ(M.FSelection, QList<TTemplCustomObject*>{kept});
    EXPECT_TRUE(M.MoveSelection(5, 0));
    EXPECT_EQ(kept->GetBounds(), (TRect{25, 20, 65, 50}));
    EXPECT_EQ(clone->GetBounds(), (TRect{20, 20, 60, 50})) << "the clone stays where it was";

    // An object taken out of the list is refused as well.
    M.ClearSelection();
    // The local pointer keeps the object alive after the list is emptied, so the model is offered
    // a valid object that no longer belongs to the template.
    TTemplObjectPtr taken = std::move(T.FObjects.front());
    T.FObjects.clear();
    M.SelectOnly(taken.get());
    EXPECT_TRUE(M.FSelection.isEmpty());
    EXPECT_FALSE(M.MoveSelection(1, 0));
}

// The history is not tied to the EditDone hook here: each test calls Push() itself and so decides
// when a snapshot is taken.
class EditorUndo : public EditorModel {
protected:
    TUndoHistory H{T};
    const QString Opened = QStringLiteral("plan.pet");

    void SetUp() override
    {
        // The base step comes first, as the lines below need its new template and page size. A
        // failed ASSERT in SetUp() keeps the test body from running.
        EditorModel::SetUp();
        AddRect(20, 20, 60, 50);
        ASSERT_TRUE(T.SaveToFile(Opened, false));
        // Clearing and loading again makes the starting state one that has been through the writer
        // and reader, as a restored snapshot has.
        T.Clear();
        ASSERT_TRUE(T.LoadFromFile(Opened));
        T.FFileName = Opened;
        Show();
    }
    // The template as the writer puts it now.
    QByteArray State()
    {
        // The same file is overwritten on each call, so two states are compared through the
        // returned bytes, not through the file.
        EXPECT_TRUE(T.SaveToFile(QStringLiteral("state.pet"), false));
        return fileBytes(Objs.Objs(QStringLiteral("state.pet")));
    }
    void Edit(int DX)
    {
        // The object is looked up afresh each time, because a pointer taken before an undo or a
        // load may no longer be valid.
        M.SelectOnly(T.FObjects.front().get());
        M.MoveSelection(DX, 0);
        ASSERT_TRUE(H.Push());
    }
    // The search gives an index, or -1 when there is no step to take, and Restore() reports
    // whether the state was brought back.
    bool Undo() { return H.Restore(H.FindUndoEntry()); }
    bool Redo() { return H.Restore(H.FindRedoEntry()); }
};

TEST_F(EditorUndo, TwoEditsAndTwoUndosBringBackTheOpenedTemplate)
{
    ASSERT_TRUE(H.Push()); // showing the editor
    const QByteArray opened = State();
    Edit(5);
    const QByteArray first = State();
    Edit(7);
    const QByteArray second = State();
    // Without these two checks an edit that changed nothing would let the undo comparisons below
    // pass.
    ASSERT_NE(first, opened);
    ASSERT_NE(second, first);

    ASSERT_TRUE(Undo());
    EXPECT_EQ(State(), first);
    ASSERT_TRUE(Undo());
    EXPECT_EQ(State(), opened);
    EXPECT_EQ(H.FindUndoEntry(), -1) << "nothing before the opening";
    EXPECT_EQ(T.FFileName, Opened);

    ASSERT_TRUE(Redo());
    EXPECT_EQ(State(), first);
    // A new edit here drops the entry of the second edit.
    M.FSelection.clear();
    Edit(1);
    // The history held the opening and two edits and stood on the first edit. The new push
    // replaces what followed it, so the count is 3 again, not 4.
    EXPECT_EQ(H.Count(), 3);
    EXPECT_EQ(H.FindRedoEntry(), -1);
    ASSERT_TRUE(Undo());
    EXPECT_EQ(State(), first);

    // The entries keep paths relative to the Objs folder, with a name of exactly 15 digits.
    const QRegularExpression name(QStringLiteral("^History/\\d{15}\\.pet$"));
    for (const TListItems& e : H.FUndoList) {
        EXPECT_TRUE(name.match(e.Value).hasMatch()) << e.Value.toStdString();
        EXPECT_TRUE(QFile::exists(Objs.Objs(e.Value)));
        EXPECT_EQ(e.Key, Opened);
    }
    EXPECT_TRUE(QDir(Objs.Objs(QStringLiteral("Temp"))).isEmpty()) << "no rescue copy is left";
}

TEST_F(EditorUndo, ASnapshotDeletedBehindTheEditorKeepsTheCurrentState)
{
    ASSERT_TRUE(H.Push());
    Edit(5);
    const QByteArray current = State();
    const int index = H.FUndoIndex;
    // Takes away the oldest snapshot, the very one the next undo needs.
    ASSERT_TRUE(QFile::remove(Objs.Objs(H.FUndoList.first().Value)));
    EXPECT_FALSE(Undo());
    EXPECT_FALSE(LastMessage.isEmpty());
    EXPECT_EQ(State(), current);
    EXPECT_EQ(T.FFileName, Opened);
    // The index moves only with a restore that worked, so a failed undo leaves the history
    // standing on the current state.
    EXPECT_EQ(H.FUndoIndex, index);
}

TEST_F(EditorUndo, AnotherTemplateDoesNotStepIntoTheFirstOnesStates)
{
    ASSERT_TRUE(H.Push());
    Edit(5);
    // The reports window loads another template.
    T.Clear();
    // The same file is loaded under another name, so the contents agree and the name alone keeps
    // the undo from reaching the earlier entries.
    ASSERT_TRUE(T.LoadFromFile(Opened));
    T.FFileName = QStringLiteral("other.pet");
    ASSERT_TRUE(H.Push());
    EXPECT_EQ(H.FindUndoEntry(), -1);
    // A new template forgets the entries of the empty name.
    T.NewTemplate();
    ASSERT_TRUE(T.FObjects.empty());
    ASSERT_TRUE(H.Push());
    AddRect(10, 10, 30, 30);
    // Leaves two entries under the empty name, so there is an undo step for Forget() to remove.
    Edit(3);
    H.Forget();
    EXPECT_EQ(H.FUndoIndex, -1);
    EXPECT_EQ(H.FindRedoEntry(), -1);
    EXPECT_EQ(H.FindUndoEntry(), -1);
}

TEST_F(EditorUndo, ASnapshotThatCannotBeWrittenIsNotEntered)
{
    ASSERT_TRUE(QDir(Objs.Objs(QStringLiteral("History"))).removeRecursively());
    // A plain file now has the folder's name, so no snapshot can be created inside it.
    ASSERT_TRUE(testsupport::writeBytes(Objs.Objs(QStringLiteral("History")), "a file in the way"));
    EXPECT_FALSE(H.Push());
    EXPECT_EQ(H.Count(), 0);
    EXPECT_EQ(H.FUndoIndex, -1);
}
