/*
 * Steps the edited template through its past states with whole-file snapshots. Push saves one and
 * makes it the current entry, FindUndoEntry and FindRedoEntry only look up an index, and Restore
 * loads that entry and moves FUndoIndex to it. FUndoIndex is shared by the entries of all
 * templates, so the finders skip the keys of others.
 */
#include "templates/editor/UndoHistory.h"

#include "core/base/Messages.h"
#include "core/base/Strings.h"
#include "templates/format/ObjsFiles.h"
#include "templates/model/TTemplate.h"

#include <QFile>

#include <algorithm>

namespace {

const QString HistoryFolder = QStringLiteral("History/");
const QString TempFolder = QStringLiteral("Temp/");

// Loads FileName into the cleared template under the name Key.
bool loadAs(TTemplate& T, const QString& FileName, const QString& Key)
{
    // The key is set after the load and even when it fails, so the template bears its own name and
    // not the snapshot's path.
    T.Clear();
    const bool ok = T.LoadFromFile(FileName);
    T.FFileName = Key;
    T.FKind = TTemplate::KindOfTemplate(Key, T.FThematic);
    return ok;
}

} // namespace

TUndoHistory::TUndoHistory(TTemplate& Template) : FTemplate(Template)
{
}

bool TUndoHistory::Push()
{
    const QString snapshot = HistoryFolder + RandomDigits(15) + QStringLiteral(".pet");
    if (!FTemplate.SaveToFile(snapshot, true))
        return false;
    // With four entries and index 1, entries 2 and 3 go and the new one becomes index 2. At -1
    // nothing is cut and the new entry goes behind the old ones.
    if (FUndoIndex >= 0)
        FUndoList.erase(FUndoList.begin() + FUndoIndex + 1, FUndoList.end());
    FUndoList << TListItems{FTemplate.FFileName, snapshot};
    FUndoIndex = Count() - 1;
    return true;
}

int TUndoHistory::FindUndoEntry() const
{
    // With keys A, B, A and the current entry 2, template A steps back to 0. At index -1 the loop
    // does not run.
    for (int i = FUndoIndex - 1; i >= 0; --i)
        if (FUndoList[i].Key == FTemplate.FFileName && !FUndoList[i].Value.isEmpty())
            return i;
    return -1;
}

int TUndoHistory::FindRedoEntry() const
{
    for (int i = FUndoIndex + 1; i < Count(); ++i)
        if (FUndoList[i].Key == FTemplate.FFileName && !FUndoList[i].Value.isEmpty())
            return i;
    return -1;
}

bool TUndoHistory::Restore(int Index)
{
    if (Index < 0 || Index >= Count())
        return false;
    const TListItems entry = FUndoList[Index];
    const int page = FTemplate.CurrentPage();
    const QString name = FTemplate.FFileName;
    const QString rescue = TempFolder + RandomDigits(15) + QStringLiteral(".pet");
    if (!FTemplate.SaveToFile(rescue, true))
        return false;
    const bool ok = QFile::exists(ObjsPath(entry.Value)) && loadAs(FTemplate, entry.Value, entry.Key);
    if (!ok) {
        // The message is composed before the rescue copy is loaded, since that load can change
        // LastMessage.
        const QString message = QFile::exists(ObjsPath(entry.Value)) && !LastMessage.isEmpty()
                                    ? LastMessage
                                    : FileAccessMessage(entry.Value);
        loadAs(FTemplate, rescue, name);
        QFile::remove(ObjsPath(rescue));
        FTemplate.SetCurrentPage(page);
        LastMessage = message;
        return false;
    }
    QFile::remove(ObjsPath(rescue));
    FUndoIndex = Index;
    // Page 5 becomes 3 in a snapshot of three pages.
    FTemplate.SetCurrentPage(std::min(std::max(page, 1), std::max(FTemplate.PageCount(), 1)));
    return true;
}

void TUndoHistory::Forget()
{
    // Entries are emptied, not erased, so the positions of the others hold.
    for (TListItems& e : FUndoList)
        if (e.Key == FTemplate.FFileName)
            e.Value.clear();
    FUndoIndex = -1;
}
