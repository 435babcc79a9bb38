/*
 * Holds an editable copy of the template's page list and writes nothing back until Apply. Each row
 * remembers the page number it was loaded with, and its position in the list becomes the new
 * number. A page's name is kept only inside the row text, after the first separator, and is parsed
 * out again when needed.
 */
#include "templates/editor/PageList.h"

#include "templates/model/TTemplate.h"

#include <QStringList>

namespace {

const QString Separator = QStringLiteral(" - ");

} // namespace

TPageList::TPageList(const TTemplate& Template)
{
    for (int n = 1; n <= Template.PageCount(); ++n)
        Rows << TPageRow{Template.PageCaption(n), n};
}

bool TPageList::IsContinuation(const QString& Row)
{
    return Row.contains(QStringLiteral("<Продолжение"));
}

QString TPageList::NameOf(const QString& Row)
{
    const qsizetype at = Row.indexOf(Separator);
    if (at < 0)
        return {};
    const QString rest = Row.mid(at + Separator.size());
    // Ends the name at a second separator, if there is one; a row without any separator has an
    // empty name.
    const qsizetype next = rest.indexOf(Separator);
    return next < 0 ? rest : rest.left(next);
}

void TPageList::Add()
{
    // Original is -1 because no existing page stands behind the row.
    Rows << TPageRow{QStringLiteral("Страница %1").arg(Rows.size() + 1), -1};
}

bool TPageList::CanEdit(int Row) const
{
    return Row >= 0 && Row < Rows.size() && !IsContinuation(Rows[Row].Text);
}

QString TPageList::EditName(int Row) const
{
    if (Row < 0 || Row >= Rows.size())
        return {};
    const QString& text = Rows[Row].Text;
    const qsizetype at = text.indexOf(Separator);
    return at < 0 ? QString() : text.mid(at + Separator.size());
}

void TPageList::SetName(int Row, const QString& Name)
{
    if (!CanEdit(Row))
        return;
    QString& text = Rows[Row].Text;
    const qsizetype at = text.indexOf(Separator);
    // The old name is cut off before the new one is added; an empty Name leaves the bare caption.
    text = at < 0 ? text : text.left(at);
    if (!Name.isEmpty())
        text += Separator + Name;
}

bool TPageList::Delete(int Row, QString& Message)
{
    Message.clear();
    if (Row < 0 || Row >= Rows.size())
        return false;
    // Only this refusal sets a message; the others return false silently.
    if (Rows.size() <= 1) {
        Message = QStringLiteral("В документе должна быть по крайней мере одна страница.");
        return false;
    }
    if (IsContinuation(Rows[Row].Text))
        return false;
    Rows.removeAt(Row);
    return true;
}

bool TPageList::MoveUp(int Row)
{
    if (Row <= 0 || Row >= Rows.size() || IsContinuation(Rows[Row].Text))
        return false;
    // Original travels with the row, so Apply takes the page's objects along.
    Rows.swapItemsAt(Row, Row - 1);
    return true;
}

bool TPageList::MoveDown(int Row)
{
    if (Row < 0 || Row >= Rows.size() - 1 || IsContinuation(Rows[Row].Text))
        return false;
    Rows.swapItemsAt(Row, Row + 1);
    return true;
}

void TPageList::Apply(TTemplate& Template) const
{
    QStringList names;
    for (const TPageRow& r : Rows)
        names << NameOf(r.Text);
    auto rowOf = [this](int Page) {
        for (int i = 0; i < Rows.size(); ++i)
            if (Rows[i].Original == Page)
                return i;
        return -1;
    };
    for (size_t i = 0; i < Template.FObjects.size();) {
        TTemplCustomObject* o = Template.FObjects[i].get();
        // With rows whose originals are 3 and 1, objects of page 3 go to page 1 and those of page
        // 1 to page 2. Objects of the dropped page 2 are erased, unless they are shown on all
        // pages. Erasing frees them, so pointers to them must be given up beforehand.
        const int row = rowOf(o->PageOf(false));
        if (row >= 0) {
            o->SetPage(row + 1);
        } else if (o->FAllPages) {
            o->SetPage(1);
        } else {
            o->FPaginated = false; // its pages are already those of the rows
            Template.FObjects.erase(Template.FObjects.begin() + qsizetype(i));
            // The next object has slid into index i, so i must not advance.
            continue;
        }
        ++i;
    }
    Template.SetPageCount(int(Rows.size()));
    Template.SetPageNames(names.join(QLatin1Char('|')));
    // The page shown before may no longer exist, while page 1 does.
    Template.SetCurrentPage(1);
}
