// The template engine's model: kinds, pages and their continuation pages, captions, grouping, the
// lifecycle, object creation, the map-dependent texts, the unit state and the month names.
#include "TemplateTestSupport.h"

#include "core/base/DateTimeText.h"
#include "core/base/Messages.h"
#include "platform/RecordingMessageService.h"
#include "templates/model/TTemplate.h"
#include "templates/objects/TTemplGroupObject.h"
#include "templates/objects/TTemplRect.h"

#include <QPageLayout>
#include <QPageSize>
#include <QPrinter>

#include <gtest/gtest.h>

using namespace templtest;

namespace {

// Coordinates are left, top and size, and the right and bottom edges are worked out here because
// the object stores them as separate fields that must agree. The template owns the object after
// AddObject; the returned pointer is a plain reference for checks and must not be deleted.
TTemplCustomObject* AddRect(TTemplate& T, int Left, int Top, int Width, int Height, int Page = 1)
{
    auto r = std::make_unique<TTemplRect>(&T);
    r->FLeft = Left;
    r->FTop = Top;
    r->FWidth = Width;
    r->FHeight = Height;
    r->FRight = Left + Width;
    r->FBottom = Top + Height;
    r->FPage = Page;
    TTemplCustomObject* raw = r.get();
    T.AddObject(std::move(r));
    return raw;
}

// An object standing for a map or a text object by its class key.
class KeyedObject : public TTemplCustomObject {
public:
    // Sets the class key by hand, so one C++ class can pose as TMap, TText or TRect. This suits
    // code that tells objects apart by FClassKey and not by their C++ type.
    KeyedObject(TTemplate* T, const QString& Key, const QString& Text = QString())
        : TTemplCustomObject(T), text_(Text)
    {
        FClassKey = Key;
    }
    QString ExpressionText() const override { return text_; }

private:
    QString text_;
};

// Page names are kept as one string separated by bars, so entry i of the result belongs to page i
// + 1. An empty string still gives one empty entry.
QStringList PageNames(const TTemplate& T)
{
    return T.FPageNames.split(QLatin1Char('|'));
}

} // namespace

TEST(TemplateModel, KindFollowsTheLastMatchingRuleCaseSensitively)
{
    // The two rows with the project list file show the order of the rules: the file name alone
    // gives 0, but the thematic "Архив" overrides it with 1. The lower-case spellings of either
    // match no rule and fall back to 2.
    const struct {
        const char* File;
        const char* Thematic;
        int Kind;
    } cases[] = {
        {"Список проектов.pet", "Архив", 1},
        {"a.pet", "System", 0},
        {"a.pet", "Бланки", 5},
        {"a.pet", "архив", 2},
        {"Список проектов.pet", "", 0},
        {"a.pet", "Сметная документация", 3},
        {"a.pet", "Обменные файлы", 4},
        {"список проектов.pet", "", 2},
        {"a.pet", "", 2},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.File) + " / " + c.Thematic);
        EXPECT_EQ(TTemplate::KindOfTemplate(QString::fromUtf8(c.File), QString::fromUtf8(c.Thematic)),
                  c.Kind);
    }
}

TEST(TemplateModel, TableContinuationPagesStopAtTenPagesAndReplaceTheOldRun)
{
    TTemplate t;
    t.Clear();
    t.FPageCount = 9;
    int count = 4;
    // The count covers the table's first page too, so 4 asks for three extra pages. From 9 pages
    // the limit of 10 leaves room for one, and the count comes back as 2: pages 9 and 10.
    t.InsertTablePages(9, count);
    EXPECT_EQ(count, 2);
    EXPECT_EQ(t.FPageCount, 10);
    // The template had no page names, so the list must be padded with empty entries for the new
    // name to land at index 9, which is page 10.
    EXPECT_EQ(PageNames(t).value(9), QStringLiteral("<Продолжение таблицы>"));
    EXPECT_EQ(t.PageCaption(10), QStringLiteral("Страница № 10 - <Продолжение таблицы>"));

    TTemplate u;
    u.Clear();
    u.FPageCount = 3;
    u.FPageNames = QStringLiteral("a|b|c");
    TTemplCustomObject* onPage3 = AddRect(u, 10, 10, 5, 5, 3);
    TTemplCustomObject* onPage2 = AddRect(u, 10, 10, 5, 5, 2);
    count = 3;
    // Two pages go in after page 2, so old page 3 becomes page 5. Its name and its objects must
    // move together, while anything on page 2 stays where it is.
    u.InsertTablePages(2, count);
    EXPECT_EQ(count, 3);
    EXPECT_EQ(u.FPageCount, 5);
    EXPECT_EQ(u.FPageNames, QStringLiteral("a|b|<Продолжение таблицы>|<Продолжение таблицы>|c"));
    EXPECT_EQ(onPage3->FPage, 5);
    EXPECT_EQ(onPage2->FPage, 2);
    // Laid out again with fewer pages: the old run goes first, so pages never pile up.
    count = 2;
    // Five pages less the old run of two is three, plus one new page is four. Adding without
    // removing would have given six.
    u.InsertTablePages(2, count);
    EXPECT_EQ(u.FPageCount, 4);
    EXPECT_EQ(u.FPageNames, QStringLiteral("a|b|<Продолжение таблицы>|c"));
    EXPECT_EQ(onPage3->FPage, 4);
    count = 1;
    // A count of 1 means the table fits on its own page, so the old run is removed and nothing is
    // inserted.
    u.InsertTablePages(2, count);
    EXPECT_EQ(u.FPageCount, 3);
    EXPECT_EQ(u.FPageNames, QStringLiteral("a|b|c"));
    EXPECT_EQ(onPage3->FPage, 3);
}

TEST(TemplateModel, ATemplateOfTenPagesGetsNoContinuationPage)
{
    TTemplate t;
    t.Clear();
    t.FPageCount = 10;
    TTemplCustomObject* last = AddRect(t, 0, 0, 1, 1, 10);
    int count = 3;
    t.InsertTablePages(4, count);
    // With no room left the count drops to 1, the table's own page, and the object on page 10 must
    // not be pushed to a page past the limit.
    EXPECT_EQ(count, 1);
    EXPECT_EQ(t.FPageCount, 10);
    EXPECT_EQ(last->FPage, 10);
}

TEST(TemplateModel, PageCaptionNamesThePageWhenItHasAName)
{
    TTemplate t;
    t.Clear();
    t.FPageCount = 3;
    t.FPageNames = QStringLiteral("a|b");
    // Three pages but two names: the missing third entry gives the bare page number and no
    // trailing dash.
    EXPECT_EQ(t.PageCaption(3), QStringLiteral("Страница № 3"));
    t.FPageNames = QStringLiteral("a|b|c");
    EXPECT_EQ(t.PageCaption(3), QStringLiteral("Страница № 3 - c"));
    EXPECT_EQ(t.PageCaption(1), QStringLiteral("Страница № 1 - a"));
}

TEST(TemplateModel, ExchangeFileContinuationPagesFollowTheText)
{
    const UnitsScope units(4.0);
    TTemplate t;
    t.Clear();
    TTemplCustomObject* obj = AddRect(t, 10, 10, 100, 30, 1);
    // AddRect fills in the template sizes alone, so the device size has to be updated before
    // FPxHeight is read below.
    obj->UpdateDeviceSize();
    QImage device(400, 400, QImage::Format_RGB32);
    QPainter canvas(&device);
    QFont font(QStringLiteral("DejaVu Sans"));
    font.setPixelSize(10);
    canvas.setFont(font);
    // Integer division drops a line that would fit in part. The metrics are taken for the same
    // device and font as the canvas, otherwise the expected count could differ from the one the
    // layout finds.
    const int perPage = obj->FPxHeight / QFontMetrics(font, &device).height();
    ASSERT_GT(perPage, 0);
    QStringList lines;
    // Always more than two full pages and at most three: with 10 lines a page this makes 24 lines,
    // split 10, 10 and 4.
    for (int i = 0; i < perPage * 2 + perPage / 3 + 1; ++i)
        lines << QStringLiteral("строка %1").arg(i);
    TTextPagination layout;
    t.PaginateOutputFile(obj, &canvas, lines.join(QLatin1Char('\r')), &layout);
    EXPECT_EQ(t.FPageCount, 3);
    // The first page has no name, hence the leading bar; the lines are separated by a lone
    // carriage return.
    EXPECT_EQ(t.FPageNames, QStringLiteral("|<Продолжение>|<Продолжение>"));
    EXPECT_EQ(layout.LinesPerPage, perPage);
    EXPECT_EQ(layout.Lines.size(), lines.size());
    // A shorter text: the extra pages go again.
    t.PaginateOutputFile(obj, &canvas, lines.mid(0, perPage).join(QLatin1Char('\r')));
    // Exactly perPage lines fill page one, so a full page must not bring an empty one after it.
    EXPECT_EQ(t.FPageCount, 1);
    // No text: only the old pages go.
    t.PaginateOutputFile(obj, &canvas, lines.join(QLatin1Char('\r')));
    // The call above brought the extra pages back so that there is something to remove. The canvas
    // is null, so this path must manage without measuring text.
    t.PaginateOutputFile(obj, nullptr, QString());
    EXPECT_EQ(t.FPageCount, 1);
    // An object lower than one line shows a line a page instead of failing.
    obj->FPxHeight = 1;
    t.PaginateOutputFile(obj, &canvas, QStringLiteral("x\ry\rz"), &layout);
    EXPECT_EQ(layout.LinesPerPage, 1);
    EXPECT_EQ(t.FPageCount, 3);
}

TEST(TemplateModel, GroupingTakesTheSelectionAndUngroupingPutsItBack)
{
    ObjsScope objs;
    TTemplate t;
    t.Clear();
    // Supplies the TGroup entry that GroupObjects needs; the next test leaves this out and gets
    // the message instead.
    t.LoadStandardObjects();
    TTemplCustomObject* a = AddRect(t, 30, 40, 10, 10);
    // Lies between selected objects in the list, to show that the unselected one stays in the
    // template and the group is put after it.
    TTemplCustomObject* keep = AddRect(t, 0, 0, 5, 5);
    TTemplCustomObject* b = AddRect(t, 10, 60, 10, 10);
    TTemplCustomObject* c = AddRect(t, 50, 20, 10, 10);
    QList<TTemplCustomObject*> selection{a, b, c};
    // The selection is passed to be changed: afterwards it holds the new group in place of the
    // three objects.
    t.GroupObjects(selection);
    ASSERT_EQ(t.FObjects.size(), 2u);
    EXPECT_EQ(t.FObjects[0].get(), keep);
    auto* group = dynamic_cast<TTemplGroupObject*>(t.FObjects[1].get());
    ASSERT_NE(group, nullptr);
    EXPECT_EQ(selection, QList<TTemplCustomObject*>{group});
    // The group's corner is the smallest left and the smallest top, taken from different members:
    // 10 from b and 20 from c.
    EXPECT_EQ(group->FLeft, 10);
    EXPECT_EQ(group->FTop, 20);
    EXPECT_EQ(group->FClassKey, QStringLiteral("TGroup"));
    EXPECT_EQ(group->FTypeName, QStringLiteral("Группировка"));
    ASSERT_EQ(group->MemberCount(), 3);
    // The same pointers are found inside the group, so members are moved into it and not copied.
    EXPECT_EQ(group->FMembers[0].get(), a); // in selection order
    EXPECT_EQ(group->FMembers[1].get(), b);

    group->MoveBy(5, 5);
    // The group leaves the template here, so the group pointer is not used again. Its shift must
    // reach the members: a goes from 30, 40 to 35, 45.
    t.UngroupObject(selection);
    ASSERT_EQ(t.FObjects.size(), 4u);
    EXPECT_EQ(selection, (QList<TTemplCustomObject*>{a, b, c}));
    const QList<QPoint> places{{35, 45}, {15, 65}, {55, 25}};
    for (int i = 0; i < 3; ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(QPoint(selection[i]->FLeft, selection[i]->FTop), places[i]);
        EXPECT_TRUE(selection[i]->FTypeName.isEmpty());
        // The unselected object keeps index 0 and the members follow it in selection order.
        EXPECT_EQ(t.IndexOfObject(selection[i]), i + 1);
    }
}

TEST(TemplateModel, GroupingWithoutTheGroupEntrySaysSoAndChangesNothing)
{
    platform::RecordingMessageService messages;
    TTemplate t;
    t.Clear();
    TTemplCustomObject* a = AddRect(t, 30, 40, 10, 10);
    QList<TTemplCustomObject*> selection{a};
    // No standard objects were loaded, so there is no TGroup entry. The check must come before the
    // objects are taken out, or the template would lose them.
    t.GroupObjects(selection);
    ASSERT_EQ(messages.Shown.size(), 1);
    EXPECT_EQ(messages.Shown[0].Caption, QStringLiteral("Добавление объекта"));
    EXPECT_EQ(messages.Shown[0].Text, QStringLiteral("Потеря класса TGroup!!!"));
    EXPECT_EQ(t.FObjects.size(), 1u);
    EXPECT_EQ(selection.size(), 1);
}

TEST(TemplateModel, ClearKeepsTheDescriptionAndTheRunWideSwitches)
{
    TTemplate t;
    t.Clear();
    t.FDescription = QStringLiteral("План участка");
    t.FShowCopyrights = false;
    t.FProtection = true;
    t.FAmountLanguage = 1;
    t.FPageWidth = 420;
    t.FMarginLeft = 5;
    t.FPageCount = 4;
    t.FPageNames = QStringLiteral("a");
    t.FThematic = QStringLiteral("Архив");
    t.FCustomFields = QStringLiteral("x");
    t.FFileName = QStringLiteral("a.pet");
    t.FLoaded = true;
    AddRect(t, 1, 1, 1, 1);
    // Every field set above differs from its value after a clear, so each check below can tell a
    // kept value from a reset one.
    t.Clear();
    EXPECT_EQ(t.FDescription, QStringLiteral("План участка"));
    EXPECT_FALSE(t.FShowCopyrights);
    EXPECT_TRUE(t.FProtection);
    EXPECT_EQ(t.FAmountLanguage, 1);
    EXPECT_EQ(t.FPageWidth, 210);
    EXPECT_EQ(t.FPageHeight, 297);
    EXPECT_EQ(t.FMarginLeft, 25);
    EXPECT_EQ(t.FPageCount, 1);
    EXPECT_EQ(t.FCurrentPage, 1);
    EXPECT_TRUE(t.FPageNames.isEmpty());
    EXPECT_TRUE(t.FThematic.isEmpty());
    EXPECT_TRUE(t.FCustomFields.isEmpty());
    EXPECT_TRUE(t.FFileName.isEmpty());
    EXPECT_TRUE(t.FObjects.empty());
    EXPECT_FALSE(t.IsLoaded());
    t.NewTemplate();
    EXPECT_TRUE(t.IsLoaded());
    EXPECT_EQ(t.FDescription, QStringLiteral("План участка"));
}

TEST(TemplateModel, CreatingAnObjectOfAnUnknownClassFailsWithItsMessage)
{
    ObjsScope objs;
    TTemplate t;
    t.Clear();
    t.LoadObjectLibrary();
    EXPECT_FALSE(t.CreateObject(QStringLiteral("Штамп"), TRect{10, 10, 20, 20}, false));
    EXPECT_EQ(LastMessage, QStringLiteral("Класс: \"Штамп\" не найден."));
    EXPECT_TRUE(t.FObjects.empty());
    // A built-in class is placed on the current page.
    t.FCurrentPage = 1;
    // The rectangle is given with its corners swapped, as when dragging from bottom right to top
    // left; it is put in order, so 40, 30 to 10, 20 becomes 10, 20 to 40, 30.
    ASSERT_TRUE(t.CreateObject(QStringLiteral("TRect"), TRect{40, 30, 10, 20}, false));
    ASSERT_EQ(t.FObjects.size(), 1u);
    EXPECT_EQ(t.FObjects[0]->GetBounds(), (TRect{10, 20, 40, 30}));
    // A click keeps the class's own size.
    ASSERT_TRUE(t.CreateObject(QStringLiteral("TRect"), TRect{70, 80, 70, 80}, false));
    // A rectangle of no size keeps its corner and takes the default 50 by 50: 70 + 50 = 120 and 80
    // + 50 = 130.
    EXPECT_EQ(t.FObjects[1]->GetBounds(), (TRect{70, 80, 120, 130}));
}

TEST(TemplateModel, MapTextsAreTheTextsAfterTheMapOnItsPageThatShowMapItems)
{
    TTemplate t;
    t.Clear();
    // Objects are searched in the order they are added, so the order of these calls is part of the
    // test.
    auto add = [&](const QString& Key, const QString& Text, int Page) {
        auto o = std::make_unique<KeyedObject>(&t, Key, Text);
        o->FPage = Page;
        TTemplCustomObject* raw = o.get();
        t.AddObject(std::move(o));
        return raw;
    };
    TTemplCustomObject* before = add(QStringLiteral("TText"), QStringLiteral("[ИНФО Масштаб]"), 1);
    TTemplCustomObject* map = add(QStringLiteral("TMap"), QString(), 1);
    TTemplCustomObject* scale = add(QStringLiteral("TText"), QStringLiteral("М 1:[ИНФО Масштаб]"), 1);
    add(QStringLiteral("TText"), QStringLiteral("[ИНФО Участок - Площадь]"), 1);
    add(QStringLiteral("TText"), QStringLiteral("[ИНФО Масштаб]"), 2);
    TTemplCustomObject* dgm =
        add(QStringLiteral("TText"), QStringLiteral("[ИНФО Участок - Расстояния до пунктов ДГМ]"), 1);
    add(QStringLiteral("TRect"), QStringLiteral("[ИНФО Масштаб]"), 1);
    // A second map on the page ends the first one's run, so the scale text after it is not
    // collected for the first.
    add(QStringLiteral("TMap"), QString(), 1);
    add(QStringLiteral("TText"), QStringLiteral("[ИНФО Масштаб]"), 1);
    QList<TTemplCustomObject*> found;
    t.CollectMapTexts(map, found);
    EXPECT_EQ(found, (QList<TTemplCustomObject*>{scale, dgm}));
    found.clear();
    t.CollectMapTexts(before, found); // not a map object
    EXPECT_TRUE(found.isEmpty());
}

TEST(TemplateModel, UnitsComeFromThePrinterOrTheScreen)
{
    // SetupUnits changes units that free functions such as MmToPxX read, so they are not part of
    // the template. Declared first, this scope is destroyed last.
    const UnitsScope units;
    TTemplate t;
    QPrinter& printer = t.Printer();
    printer.setOutputFormat(QPrinter::PdfFormat);
    printer.setResolution(600);
    printer.setPageSize(QPageSize(QPageSize::A4));
    printer.setPageOrientation(QPageLayout::Portrait);
    printer.setPageMargins(QMarginsF(24, 12, 24, 12), QPageLayout::Point); // 200 and 100 pixels
    t.SetupUnits(0);
    // At 600 dots an inch, 10 mm is 10 * 600 / 25.4 = 236.2 pixels, rounded to 236.
    EXPECT_EQ(MmToPxX(10), 236);
    EXPECT_EQ(MmToPxY(10), 236);
    EXPECT_DOUBLE_EQ(TemplateUnits().LineUnit, 3.125);
    // Margins are in points, 72 to the inch: 24 / 72 * 600 = 200 and 12 / 72 * 600 = 100.
    EXPECT_EQ(TemplateUnits().PrinterOffsetX, 200);
    EXPECT_EQ(TemplateUnits().PrinterOffsetY, 100);
    EXPECT_EQ(PxToMmX(236), 10);
    // The size is that of the whole sheet, with the margins not taken off.
    EXPECT_EQ(t.PrinterPageWidthMm(), 210);
    EXPECT_EQ(t.PrinterPageHeightMm(), 297);

    t.SetupUnits(1);
    EXPECT_EQ(MmToPxX(10), 38);
    EXPECT_DOUBLE_EQ(TemplateUnits().LineUnit, 1.0);
    // Switching to the screen must also drop the printer's offset, or drawing there would be
    // shifted.
    EXPECT_EQ(TemplateUnits().PrinterOffsetX, 0);
    t.SetupUnits(7); // keeps the scale
    EXPECT_EQ(MmToPxX(10), 38);

    t.FZoom = 50;
    // Halves round to the even number: 5 at 50% is 2.5 and gives 2, while 7 gives 3.5 and becomes
    // 4.
    EXPECT_EQ(t.ZoomValue(5), 2);
    EXPECT_EQ(t.ZoomValue(7), 4);
    EXPECT_EQ(t.UnzoomValue(3), 6);
    t.Clear();
    t.FZoom = 200;
    EXPECT_EQ(t.PageRectPx(false), (TRect{0, 0, MmToPxX(210), MmToPxY(297)}));
    // The argument switches the zoom on. Millimetres are rounded to pixels first and then doubled,
    // which the expected values repeat.
    EXPECT_EQ(t.PrintableRectPx(true),
              (TRect{2 * MmToPxX(25), 2 * MmToPxY(25), 2 * (MmToPxX(210) - MmToPxX(25)),
                     2 * (MmToPxY(297) - MmToPxY(25))}));
    // Each edge is converted from the exact scale: 30 mm gives 113, not three times the rounded
    // 38. Converting back still restores the millimetres.
    EXPECT_EQ(t.MmRectToPx(TRect{10, 20, 30, 40}), (TRect{38, 76, 113, 151}));
    EXPECT_EQ(t.PxRectToMm(TRect{38, 76, 113, 151}), (TRect{10, 20, 30, 40}));
}

TEST(TemplateModel, CreatingTheEngineWritesDatesWithUkrainianMonthNames)
{
    // Nothing below uses this variable; constructing it is what sets the month names for the free
    // formatting function.
    TTemplate t;
    const QDateTime when(QDate(2024, 3, 5), QTime(9, 7));
    // The long form uses the genitive, as after a day number, while the short form gives the full
    // nominative and no abbreviation.
    EXPECT_EQ(FormatDateTimeText(QStringLiteral("dd mmmm yyyy"), when), QStringLiteral("05 березня 2024"));
    EXPECT_EQ(FormatDateTimeText(QStringLiteral("mmm"), when), QStringLiteral("березень"));
    EXPECT_EQ(FormatDateTimeText(QStringLiteral("d.mm.yy hh:nn"), when), QStringLiteral("5.03.24 09:07"));
}
