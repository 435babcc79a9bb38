// The list of files opened last, newest first, kept in section RecentFiles of the settings file
// (keys File0..File24) and shown as a menu in columns of ten.
#pragma once

#include <QObject>
#include <QStringList>
#include <functional>

class QMenu;

class RecentFiles {
public:
    static constexpr int MaxCount = 25;
    static constexpr int ColumnSize = 10;

    // Fills the list from File0, File1, ... up to the first empty or missing key.
    void Load(const QString& IniFile);
    // Writes every entry and empties the keys after the last one up to File24.
    bool Save(const QString& IniFile) const;
    // Adds files in the order given: each goes first; an entry equal to it without regard to
    // case goes; empty names, stored "*" names and names that are not UTF-8 are skipped; at most
    // MaxCount entries stay.
    void Add(const QStringList& Files);
    void Add(const QString& FileName) { Add(QStringList{FileName}); }

    const QStringList& Items() const { return Items_; }

    // Replaces the content of Menu with one item per entry (caption: the file name, tool tip and
    // data: the full path), ten to a column; the item "(нет)" when the list is empty. Opening a
    // file goes through Open.
    void BuildMenu(QMenu* Menu, const std::function<void(const QString&)>& Open) const;

private:
    QStringList Items_;
};
