// The page list of "Настройка страниц шаблона" without its widgets: one row per page ("Страница № n",
// " - " and its name), the number each page had when the dialog opened (-1 for a page added there), the
// dialog's add, rename, delete and move, and what OK does to the template: names taken from the rows,
// every object renumbered to the new place of its page or removed with it, the page count set.
//
// Decisions:
// - Continuation pages ("<Продолжение>", "<Продолжение таблицы>") can be neither renamed, moved nor
//   deleted: the template engine makes and removes them itself.
// - An object shown on every page (the exchange-file object) is never deleted with its page: when its
//   own page goes it moves to page 1, and the template keeps its exchange-file definition.
// - A page name ends at the first " - " in it ("Схема - 1" comes back as "Схема"), as the rows are read.
#pragma once

#include <QList>
#include <QString>

class TTemplate;

struct TPageRow {
    QString Text;
    int Original = -1; // the page's number when the dialog opened; -1 for one added
};

class TPageList {
public:
    explicit TPageList(const TTemplate& Template);

    QList<TPageRow> Rows;

    static bool IsContinuation(const QString& Row);
    // The name in a row: its text after the first " - " up to the next one (empty without one).
    static QString NameOf(const QString& Row);

    void Add();
    // The row's name for editing ("" without one); false for a continuation row or no row.
    bool CanEdit(int Row) const;
    QString EditName(int Row) const;
    void SetName(int Row, const QString& Name);
    // False with the warning text in Message when the row cannot go (the last one) or nothing when it
    // is a continuation row.
    bool Delete(int Row, QString& Message);
    // Forward (up) and back (down); false when the row does not move.
    bool MoveUp(int Row);
    bool MoveDown(int Row);
    // OK: the template's objects renumbered or removed, the page count and names set, page 1 current.
    void Apply(TTemplate& Template) const;
};
