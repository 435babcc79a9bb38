// The file list of the open dialog: the files of one folder that the chosen document type lists,
// with their type and modification date, from one read of the folder. A model rather than an item
// per file, so that a folder of tens of thousands of map sheets lists quickly.
//
// Decisions:
// - masks match without regard to letter case ("X.TAB" is a table: files come from Windows);
// - the date column reads "yyyy.MM.dd hh:mm" in local time, so sorting its text is chronological;
// - sorting compares with the locale's collation (names, types, date texts); equal keys keep the
//   order of the listing;
// - a row's date is read from its file when the row is first shown or the list is sorted by date,
//   not by the listing: a folder of tens of thousands of sheets shows a screenful of them.
#pragma once

#include <QAbstractTableModel>
#include <QList>
#include <QString>

class FolderFilesModel : public QAbstractTableModel {
public:
    enum Column { ColName = 0, ColType = 1, ColDate = 2 };

    struct Row {
        QString Name;
        QString Type;
        QString Date;
        bool Dated = false; // Date has been read
    };

    explicit FolderFilesModel(QObject* Parent = nullptr);

    // Lists the files of Folder for the type item ItemText (none for an empty Folder), sorted by
    // SortColumn.
    void Fill(const QString& Folder, const QString& ItemText, int SortColumn);
    // Sorts the rows by Column (0 name, 1 type, 2 date), ascending.
    void SortBy(int Column);
    void Clear();
    // The rows in the order shown, every date read.
    const QList<Row>& Rows() const;
    // The file name of a row, no date read.
    const QString& NameAt(int Row) const { return Rows_[Row].Name; }

    int rowCount(const QModelIndex& Parent = QModelIndex()) const override;
    int columnCount(const QModelIndex& Parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& Index, int Role = Qt::DisplayRole) const override;
    QVariant headerData(int Section, Qt::Orientation Orientation, int Role = Qt::DisplayRole) const override;

private:
    const QString& DateOf(qsizetype I) const;

    QString Folder_;
    mutable QList<Row> Rows_;
};

// The text of the date column for a modification time.
QString FileDateText(const QDateTime& Time);
