// The pages of the template: names, the current page and the continuation pages of tables and
// exchange files.
#include "templates/model/TTemplate.h"

#include <QFontMetrics>
#include <QPainter>
#include <QTextLayout>

#include <algorithm>

namespace {

// Keeps the page names and the page count in step when a table or an exchange file needs more or
// fewer continuation pages. The names live in one '|'-separated string; both paginating methods
// unpack it, drop the old run of marker pages and insert a new one before storing it back. Pages
// count from 1 and list indexes from 0, so names[N] is the page after page N. Switching the
// current page tells the objects and lists the tables anew.
const QString TableMarker = QStringLiteral("<Продолжение таблицы>");
const QString OutputMarker = QStringLiteral("<Продолжение>");
// Limits the pages of the whole template, not those of one table.
constexpr int MaxPages = 10;

// Every object after page From moves by Shift pages.
void shiftPagesAfter(TTemplObjectList& Objects, int From, int Shift)
{
    for (const TTemplObjectPtr& o : Objects)
        if (o->FPage > From)
            o->FPage += Shift;
}

// The lines Text takes in Font at Width pixels of Device, word-wrapped; a paragraph (cut at CR) takes
// at least one.
QStringList wrappedLines(const QString& Text, const QFont& Font, const QPaintDevice* Device, int Width)
{
    QStringList lines;
    for (const QString& paragraph : Text.split(QLatin1Char('\r'))) {
        QTextLayout layout(paragraph, Font, const_cast<QPaintDevice*>(Device));
        QTextOption option;
        option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
        layout.setTextOption(option);
        layout.beginLayout();
        int count = 0;
        for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
            // The width decides where the line breaks, so it has to be set before the line's start
            // and length are read.
            line.setLineWidth(std::max(1, Width));
            lines << paragraph.mid(line.textStart(), line.textLength());
            ++count;
        }
        layout.endLayout();
        if (count == 0)
            lines << QString();
    }
    return lines;
}

} // namespace

QStringList TTemplate::pageNameList() const
{
    // The result has exactly FPageCount names: missing ones are added empty, surplus ones are cut
    // off.
    QStringList names = FPageNames.split(QLatin1Char('|'));
    while (names.size() < FPageCount)
        names << QString();
    return names.mid(0, std::max(0, FPageCount));
}

void TTemplate::setPageNameList(const QStringList& Names)
{
    FPageNames = Names.join(QLatin1Char('|'));
}

// PageChanged runs after FCurrentPage is set, so an object that asks for the page gets the new
// one. FTables borrows its pointers from FObjects. Nothing is drawn here.
void TTemplate::SetCurrentPage(int N)
{
    FCurrentPage = N;
    FTables.clear();
    for (const TTemplObjectPtr& o : FObjects) {
        o->PageChanged();
        if (o->FClassKey == QStringLiteral("TTable"))
            FTables << o.get();
    }
}

void TTemplate::InsertTablePages(int AfterPage, int& Count)
{
    QStringList names = pageNameList();
    // The old run of continuation pages right after AfterPage goes first.
    int last = AfterPage;
    while (last >= 0 && last < names.size() && names[last] == TableMarker)
        ++last;
    const int run = last - AfterPage;
    if (run > 0) {
        shiftPagesAfter(FObjects, AfterPage + run, -run);
        names.erase(names.begin() + AfterPage, names.begin() + last);
        FPageCount -= run;
        setPageNameList(names);
    }
    // Count includes the table's first page. With 8 pages and Count 5 the total would be 12, so
    // Count becomes 3, two pages are added and the caller reads the reduced number back.
    if (Count + FPageCount - 1 > MaxPages)
        Count = MaxPages + 1 - FPageCount;
    Count = std::max(1, Count);
    const int added = Count - 1;
    if (added == 0)
        return;
    shiftPagesAfter(FObjects, AfterPage, added);
    const int at = std::clamp(AfterPage, 0, int(names.size()));
    for (int i = 0; i < added; ++i)
        names.insert(at, TableMarker);
    FPageCount += added;
    setPageNameList(names);
}

void TTemplate::PaginateOutputFile(TTemplCustomObject* Obj, const QPainter* Canvas, const QString& Text,
                                   TTextPagination* Layout, bool OwnsPages)
{
    if (!Obj)
        return;
    QStringList names = pageNameList();
    const int after = Obj->FPage; // names[after] is the page after the object's page
    int removed = 0;
    // A table's marker has a space where this one has its closing bracket, so continuation pages
    // of tables are not taken here.
    while (after >= 0 && after < names.size() && names[after].contains(OutputMarker)) {
        names.removeAt(after);
        ++removed;
    }
    const int pagesSoFar = FPageCount - removed;
    int needed = 1;
    if (!Text.isEmpty()) {
        const QFont font = Canvas ? Canvas->font() : QFont();
        const QPaintDevice* device = Canvas ? Canvas->device() : nullptr;
        const QStringList lines = wrappedLines(Text, font, device, Obj->FPxWidth);
        const int lineHeight = QFontMetrics(font, const_cast<QPaintDevice*>(device)).height();
        // An object lower than one line still shows a line a page.
        const int perPage = lineHeight > 0 ? std::max(1, Obj->FPxHeight / lineHeight) : 1;
        // Rounds up: a height of 100 with lines of 15 gives 6 lines a page, so 20 lines need 3 + 1
        // = 4 pages, three of them new.
        needed = int(lines.size()) / perPage + (lines.size() % perPage ? 1 : 0);
        if (Layout) {
            Layout->LinesPerPage = perPage;
            Layout->Lines = lines;
        }
        const int at = std::clamp(after, 0, int(names.size()));
        for (int i = 1; i < needed; ++i)
            names.insert(at, OutputMarker);
    }
    // Without OwnsPages the caller gets the lines through Layout, while the template's names and
    // count stay as they were.
    if (!OwnsPages)
        return;
    FPageCount = pagesSoFar + needed - 1;
    setPageNameList(names);
}
