/*
 * Builds a sorted three-column table (name, type, change date) of the files in a folder that match
 * the chosen document types. Fill replaces the rows inside a model reset and then calls SortBy,
 * which reorders them as a layout change, so that persistent indexes follow their rows. The cells
 * are prepared texts: data hands them out as stored, and sorting compares them without going back
 * to the disk.
 */
#include "app/FolderFilesModel.h"

#include "app/OpenDocumentTypes.h"
#include "core/Files.h"

#include <QCollator>
#include <QDateTime>
#include <QFileInfo>
#include <algorithm>
#include <numeric>
#include <vector>

namespace {

// Appends the last two decimal digits of a non-negative N with a leading zero: 7 gives "07", 123
// gives "23".
void AppendTwo(QString& S, int N)
{
    S += QLatin1Char(char('0' + N / 10 % 10));
    S += QLatin1Char(char('0' + N % 10));
}

} // namespace

// Gives local time as "2024.03.07 09:05". The widest unit comes first and the parts are
// zero-padded, so for four-digit years SortBy gets time order by comparing plain texts. Seconds
// are dropped, so files changed within the same minute tie.
QString FileDateText(const QDateTime& Time)
{
    // Built by hand: QDateTime::toString for each of tens of thousands of files costs more than the
    // folder read itself.
    const QDateTime local = Time.toLocalTime();
    const QDate d = local.date();
    const QTime t = local.time();
    QString s;
    // 4 digits of the year, 4 pairs of digits and 4 separators make 16 characters.
    s.reserve(16);
    s += QString::number(d.year());
    s += QLatin1Char('.');
    AppendTwo(s, d.month());
    s += QLatin1Char('.');
    AppendTwo(s, d.day());
    s += QLatin1Char(' ');
    AppendTwo(s, t.hour());
    s += QLatin1Char(':');
    AppendTwo(s, t.minute());
    return s;
}

FolderFilesModel::FolderFilesModel(QObject* Parent) : QAbstractTableModel(Parent)
{
}

void FolderFilesModel::Clear()
{
    beginResetModel();
    Rows_.clear();
    endResetModel();
}

// An empty Folder leaves the table empty. The folder is read once and its entries are matched
// against the masks of each block in turn, so a file that fits two blocks gets two rows, each with
// its own type text.
void FolderFilesModel::Fill(const QString& Folder, const QString& ItemText, int SortColumn)
{
    beginResetModel();
    Rows_.clear();
    if (!Folder.isEmpty()) {
        const QFileInfoList entries = FolderFileEntries(Folder);
        for (int block : OpenDocumentBlocks(ItemText)) {
            const QString masks = OpenDocumentTypes().at(block).Masks;
            for (const QFileInfo& fi : MatchFolderFiles(entries, masks)) {
                const QString name = fi.fileName();
                Rows_.append({name, OpenDocumentTypeText(block, name), FileDateText(fi.lastModified())});
            }
        }
    }
    endResetModel();
    // Sorting waits until the reset has ended, because SortBy sends layout signals of its own and
    // these must not fall inside a reset.
    SortBy(SortColumn);
}

// Sorts ascending; a column other than ColType and ColDate sorts by name.
void FolderFilesModel::SortBy(int Column)
{
    if (Rows_.size() < 2)
        return;
    // The user's locale compares, as the file manager's list sorts (the program's own default
    // locale is C for its numbers); folded case, as some locales' collation keeps case apart.
    QCollator collator(QLocale::system());
    collator.setCaseSensitivity(Qt::CaseInsensitive);
    // One sort key per row, then cheap key comparisons: collating each pair again would cost a lot
    // in a folder of tens of thousands of sheets.
    std::vector<QCollatorSortKey> keys;
    keys.reserve(size_t(Rows_.size()));
    for (const Row& row : Rows_)
        keys.push_back(collator.sortKey((Column == ColType   ? row.Type
                                         : Column == ColDate ? row.Date
                                                             : row.Name)
                                            .toCaseFolded()));
    std::vector<int> order(size_t(Rows_.size()));
    std::iota(order.begin(), order.end(), 0);
    // Row numbers are sorted, not rows, so that the keys can stay where they are. Being stable,
    // the sort keeps tied rows in their present order: sorting by name and then by type leaves the
    // names ordered within each type.
    std::stable_sort(order.begin(), order.end(),
                     [&keys](int A, int B) { return keys[size_t(A)].compare(keys[size_t(B)]) < 0; });
    // Must come before persistentIndexList is read: views and proxies may create persistent
    // indexes in answer to this signal, and those have to be moved too.
    emit layoutAboutToBeChanged();
    QList<Row> sorted;
    sorted.reserve(Rows_.size());
    for (int i : order)
        sorted.append(Rows_[i]);
    const QModelIndexList before = persistentIndexList();
    Rows_ = std::move(sorted);
    // The inverse of order, from old row to new row. With order {2, 0, 1} the old row 2 comes
    // first, so where is {1, 2, 0} and an index on row 2 moves to row 0.
    std::vector<int> where(order.size());
    for (size_t i = 0; i < order.size(); ++i)
        where[size_t(order[i])] = int(i);
    QModelIndexList after;
    for (const QModelIndex& index : before)
        after << this->index(where[size_t(index.row())], index.column());
    changePersistentIndexList(before, after);
    emit layoutChanged();
}

int FolderFilesModel::rowCount(const QModelIndex& Parent) const
{
    // The table is flat: a valid parent is a cell, and cells have no children.
    return Parent.isValid() ? 0 : int(Rows_.size());
}

int FolderFilesModel::columnCount(const QModelIndex& Parent) const
{
    return Parent.isValid() ? 0 : 3;
}

QVariant FolderFilesModel::data(const QModelIndex& Index, int Role) const
{
    if (!Index.isValid() || Index.row() >= Rows_.size() ||
        (Role != Qt::DisplayRole && Role != Qt::ToolTipRole))
        return {};
    const Row& row = Rows_[Index.row()];
    switch (Index.column()) {
    case ColName:
        return row.Name;
    case ColType:
        return row.Type;
    case ColDate:
        return row.Date;
    default:
        return {};
    }
}

QVariant FolderFilesModel::headerData(int Section, Qt::Orientation Orientation, int Role) const
{
    if (Orientation != Qt::Horizontal || Role != Qt::DisplayRole)
        return {};
    // The captions stand in the order of the column numbers that data answers for; their count
    // must agree with columnCount.
    static const char* const captions[] = {"Имя", "Тип", "Дата изменения"};
    return Section >= 0 && Section < 3 ? QString::fromUtf8(captions[Section]) : QVariant();
}
