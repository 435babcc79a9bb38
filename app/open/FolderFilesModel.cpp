#include "app/open/FolderFilesModel.h"

#include "app/open/FolderTreeModel.h"
#include "app/open/OpenDocumentTypes.h"
#include "core/base/Files.h"
#include "engine/support/NativeFileName.h"

#include <QCollator>
#include <QDateTime>
#include <algorithm>
#include <numeric>
#include <time.h>
#include <vector>

namespace {

void AppendTwo(QString& S, int N)
{
    S += QLatin1Char(char('0' + N / 10 % 10));
    S += QLatin1Char(char('0' + N % 10));
}

QString DateText(int Year, int Month, int Day, int Hour, int Minute)
{
    QString s;
    s.reserve(16);
    s += QString::number(Year);
    s += QLatin1Char('.');
    AppendTwo(s, Month);
    s += QLatin1Char('.');
    AppendTwo(s, Day);
    s += QLatin1Char(' ');
    AppendTwo(s, Hour);
    s += QLatin1Char(':');
    AppendTwo(s, Minute);
    return s;
}

// The date column from the file system's time: QDateTime's local time costs a time zone conversion
// per file, several times the folder read in a folder of tens of thousands of sheets.
QString ModificationText(qint64 Ms)
{
    if (Ms < 0) // a broken link has no time
        return QString();
    const time_t seconds = time_t(Ms / 1000);
    struct tm local;
    if (!::localtime_r(&seconds, &local))
        return QString();
    return DateText(local.tm_year + 1900, local.tm_mon + 1, local.tm_mday, local.tm_hour, local.tm_min);
}

} // namespace

QString FileDateText(const QDateTime& Time)
{
    const QDateTime local = Time.toLocalTime();
    return DateText(local.date().year(), local.date().month(), local.date().day(), local.time().hour(),
                    local.time().minute());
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

void FolderFilesModel::Fill(const QString& Folder, const QString& ItemText, int SortColumn)
{
    beginResetModel();
    Rows_.clear();
    Folder_ = Folder;
    if (!Folder.isEmpty()) {
        // One read of the folder serves every block of the type.
        QStringList names;
        for (NativeFileEntry& entry : NativeFileEntries(Folder, false))
            names << std::move(entry.Name);
        for (int block : OpenDocumentBlocks(ItemText))
            for (int i : MatchFileNames(names, OpenDocumentTypes().at(block).Masks))
                Rows_.append({names[i], OpenDocumentTypeText(block, names[i]), QString()});
    }
    endResetModel();
    SortBy(SortColumn);
}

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
    for (qsizetype i = 0; i < Rows_.size(); ++i)
        keys.push_back(collator.sortKey((Column == ColType   ? Rows_[i].Type
                                         : Column == ColDate ? DateOf(i)
                                                             : Rows_[i].Name)
                                            .toCaseFolded()));
    std::vector<int> order(size_t(Rows_.size()));
    std::iota(order.begin(), order.end(), 0);
    std::stable_sort(order.begin(), order.end(),
                     [&keys](int A, int B) { return keys[size_t(A)].compare(keys[size_t(B)]) < 0; });
    emit layoutAboutToBeChanged();
    QList<Row> sorted;
    sorted.reserve(Rows_.size());
    for (int i : order)
        sorted.append(Rows_[i]);
    const QModelIndexList before = persistentIndexList();
    Rows_ = std::move(sorted);
    std::vector<int> where(order.size());
    for (size_t i = 0; i < order.size(); ++i)
        where[size_t(order[i])] = int(i);
    QModelIndexList after;
    for (const QModelIndex& index : before)
        after << this->index(where[size_t(index.row())], index.column());
    changePersistentIndexList(before, after);
    emit layoutChanged();
}

const QList<FolderFilesModel::Row>& FolderFilesModel::Rows() const
{
    for (qsizetype i = 0; i < Rows_.size(); ++i)
        DateOf(i);
    return Rows_;
}

const QString& FolderFilesModel::DateOf(qsizetype I) const
{
    Row& row = Rows_[I];
    if (!row.Dated) {
        row.Date = ModificationText(NativeModifiedMs(JoinFolder(Folder_, row.Name)));
        row.Dated = true;
    }
    return row.Date;
}

int FolderFilesModel::rowCount(const QModelIndex& Parent) const
{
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
        return DateOf(Index.row());
    default:
        return {};
    }
}

QVariant FolderFilesModel::headerData(int Section, Qt::Orientation Orientation, int Role) const
{
    if (Orientation != Qt::Horizontal || Role != Qt::DisplayRole)
        return {};
    static const char* const captions[] = {"Имя", "Тип", "Дата изменения"};
    return Section >= 0 && Section < 3 ? QString::fromUtf8(captions[Section]) : QVariant();
}
