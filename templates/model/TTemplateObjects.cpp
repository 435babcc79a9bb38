// The object list of the template: adding, creating, reading, grouping, and the object libraries of
// the palette.
#include "templates/model/TTemplate.h"

#include "core/base/Files.h"
#include "core/base/Messages.h"
#include "templates/format/ObjsFiles.h"
#include "templates/names/InfoItems.h"
#include "templates/objects/ObjectClasses.h"
#include "templates/objects/TTemplGroupObject.h"
#include "templates/objects/TTemplPicture.h"
#include "templates/objects/TTemplUserObject.h"

#include <algorithm>
#include <exception>

namespace {

// The key that ties the group code together: LoadStandardObjects enters it in the palette,
// ReadObject recognises it in a file and GroupObjects looks it up.
const QString GroupKey = QStringLiteral("TGroup");

QString classNotFound(const QString& ClassName)
{
    return QStringLiteral("Класс: \"%1\" не найден.").arg(ClassName);
}

QString pictureFailure(const std::exception& Failure)
{
    return QStringLiteral("Ошибка создания изображения:\r") + QString::fromUtf8(Failure.what());
}

// The group object of the palette's group entry.
std::unique_ptr<TTemplGroupObject> makeGroup(TTemplate* Template, const TFileObjInfoPtr& Entry)
{
    // Entry must not be null; both callers test it first. The first type of the entry becomes the
    // group's type name, which GroupObjects copies to the members and UngroupObject compares.
    auto group = std::make_unique<TTemplGroupObject>(Template);
    group->FCaption = Entry->Caption;
    group->FClassKey = Entry->ClassName;
    group->FTypeName = Entry->Types.value(0);
    group->FLibEntry = Entry;
    return group;
}

TFileObjInfoList readEntries(const QString& Masks)
{
    TFileObjInfoList entries;
    // A file whose entry cannot be read is left out without a message. FileName is filled in first
    // because it tells ReadObjectInfo what to read.
    for (const QString& name : ListFolderFiles(ObjsDir(), Masks, false)) {
        TFileObjInfo info;
        info.FileName = name;
        if (TTemplate::ReadObjectInfo(info))
            entries << std::make_shared<const TFileObjInfo>(std::move(info));
    }
    return entries;
}

TFileObjInfoPtr findByClass(const TFileObjInfoList& List, const QString& ClassName)
{
    // With two entries of one class the earlier in the list wins.
    for (const TFileObjInfoPtr& e : List)
        if (e->ClassName == ClassName)
            return e;
    return nullptr;
}

// The information items whose values follow the view of the map object before them.
bool showsMapItems(const QString& Text)
{
    // One match is enough. The closing bracket is part of the search, so an item whose name merely
    // begins the same way does not count.
    for (int code : {80, 23, 24, 25, 26, 27, 85, 86})
        if (Text.contains(QStringLiteral("[ИНФО ") + InfoItemName(code) + QLatin1Char(']')))
            return true;
    return false;
}

} // namespace

bool TTemplate::AddObject(TTemplObjectPtr Obj)
{
    // Takes over ownership; a null object is ignored and the result is still true.
    if (Obj)
        FObjects.push_back(std::move(Obj));
    return true;
}

void TTemplate::ClearObjects()
{
    // FTables holds plain pointers to objects owned by FObjects, so it is emptied before they are
    // freed.
    FTables.clear();
    while (!FObjects.empty())
        FObjects.pop_back(); // the last first
}

int TTemplate::IndexOfObject(const TTemplCustomObject* Obj) const
{
    // Compares addresses in the top-level list only: a member inside a group gives -1, and so does
    // a null pointer.
    for (size_t i = 0; i < FObjects.size(); ++i)
        if (FObjects[i].get() == Obj)
            return int(i);
    return -1;
}

bool TTemplate::addLibraryObject(const QString& ClassName,
                                 const std::function<void(TTemplUserObject&)>& Place)
{
    // Searches FLibraryObjects alone, so LoadObjectLibrary must have run. The new object belongs
    // to a local pointer until the end, and a failure on the way frees it and leaves the list
    // unchanged.
    const TFileObjInfoPtr entry = FindLibraryObject(ClassName);
    if (!entry) {
        LastMessage = classNotFound(ClassName);
        return false;
    }
    auto object = std::make_unique<TTemplUserObject>(this);
    object->FLibEntry = entry;
    // The one step that differs between the callers: CreateObject sets bounds, ReadObject reads
    // the properties from the template file.
    Place(*object);
    if (!object->LoadFromLibrary(entry->FileName))
        return false;
    // Of the class it was found by, whatever class lines the file has further on: saved under
    // another name it would not read back.
    object->FClassKey = entry->ClassName;
    try {
        object->RebuildMembers();
    } catch (const std::exception& e) {
        LastMessage = pictureFailure(e);
        return false;
    }
    FObjects.push_back(std::move(object));
    return true;
}

bool TTemplate::CreateObject(const QString& ClassName, const TRect& Rect, bool KeepSize)
{
    // Both sides must be zero. A flat drag from 10 to 50 with equal top and bottom is not a click
    // and leaves KeepSize as given.
    if (Rect.Left == Rect.Right && Rect.Top == Rect.Bottom)
        KeepSize = true; // a click: the class's own size
    // Built-in classes are tried first, so a library entry with the same class name is not reached
    // from here.
    if (TTemplObjectPtr obj = CreateBuiltInObject(ClassName, this)) {
        obj->SetBounds(Rect, KeepSize);
        // A picture asks for its file at once; without one there is no object.
        if (auto* picture = dynamic_cast<TTemplPicture*>(obj.get());
            picture && !picture->LoadPicture(QString()))
            return false;
        FObjects.push_back(std::move(obj));
        return true;
    }
    return addLibraryObject(ClassName, [&](TTemplUserObject& User) { User.SetBounds(Rect, KeepSize); });
}

bool TTemplate::ReadObject(const QString& ClassName, TTemplLineReader& F)
{
    // Objects are appended in the order they are read, which keeps the stacking of the file.
    if (TTemplObjectPtr obj = CreateBuiltInObject(ClassName, this)) {
        obj->ReadProperties(F);
        FObjects.push_back(std::move(obj));
        return true;
    }
    if (ClassName == GroupKey) {
        // The group entry comes from LoadStandardObjects, which must have run before. Without it
        // the method returns before reading any of the group's properties from F.
        const TFileObjInfoPtr entry = FindObjectClass(GroupKey);
        if (!entry) {
            LastMessage = classNotFound(ClassName);
            return false;
        }
        std::unique_ptr<TTemplGroupObject> group = makeGroup(this, entry);
        group->ReadProperties(F);
        try {
            // The members are rebuilt before the group is moved to their origin, and the group's
            // own picture comes last. If a step throws, the whole group is dropped with its
            // members.
            group->RebuildMembers();
            group->MoveToMembersOrigin();
            group->RebuildMetafile();
        } catch (const std::exception& e) {
            LastMessage = pictureFailure(e);
            return false;
        }
        FObjects.push_back(std::move(group));
        return true;
    }
    return addLibraryObject(ClassName, [&](TTemplUserObject& User) { User.ReadProperties(F); });
}

void TTemplate::GroupObjects(QList<TTemplCustomObject*>& Selection)
{
    // Tested before anything leaves the list, so a missing entry changes neither the page nor the
    // selection.
    const TFileObjInfoPtr entry = FindObjectClass(GroupKey);
    if (!entry) {
        ShowError(QStringLiteral("Добавление объекта"), QStringLiteral("Потеря класса TGroup!!!"));
        return;
    }
    std::unique_ptr<TTemplGroupObject> group = makeGroup(this, entry);
    while (!Selection.isEmpty()) {
        TTemplCustomObject* obj = Selection.takeFirst();
        // Looked up anew for each object, because every erase shifts the indexes behind it.
        // Members end up in the order of the selection, not of the list.
        const int at = IndexOfObject(obj);
        if (at < 0)
            continue; // not an object of the page
        // Ownership moves out first and the emptied slot is erased next; erasing the slot while it
        // still owned the object would free it.
        TTemplObjectPtr owned = std::move(FObjects[size_t(at)]);
        FObjects.erase(FObjects.begin() + at);
        FTables.removeAll(obj);
        // Marks the object as a member of this group; UngroupObject releases only members with the
        // same type name.
        owned->FTypeName = group->FTypeName;
        group->FMembers.push_back(std::move(owned));
    }
    group->MoveToMembersOrigin();
    try {
        group->RebuildMetafile();
    } catch (const std::exception& e) {
        // A failed picture does not undo the grouping: the members have already left the list, and
        // giving up the group here would free them.
        ShowError(QStringLiteral("Отрисовка"), pictureFailure(e));
    }
    // The plain pointer is taken before the move, after which group is empty. The group goes to
    // the end of the list, on top of the other objects.
    Selection << group.get();
    FObjects.push_back(std::move(group));
}

void TTemplate::UngroupObject(QList<TTemplCustomObject*>& Selection)
{
    if (Selection.isEmpty())
        return;
    // Only the first selected object is ungrouped. One of another kind fails the cast, gives a
    // null pointer and index -1, and nothing changes.
    auto* composite = dynamic_cast<TTemplUserObject*>(Selection.first());
    const int at = IndexOfObject(composite);
    if (!composite || at < 0)
        return;
    // For a moment both pointers own the object, so the release must follow directly, before the
    // erase, or it would be freed twice.
    std::unique_ptr<TTemplUserObject> owned(composite);
    FObjects[size_t(at)].release();
    FObjects.erase(FObjects.begin() + at);
    Selection.removeFirst();
    owned->GetBounds();
    std::vector<QPoint> places;
    // All positions are taken while the members are still in place, before the loop below moves
    // any of them out. Index i stays valid for both lists because FMembers is not resized there.
    for (const TTemplObjectPtr& m : owned->FMembers)
        places.push_back(owned->MemberPosition(m.get()));
    for (size_t i = 0; i < owned->FMembers.size(); ++i) {
        TTemplObjectPtr& m = owned->FMembers[i];
        if (m->FTypeName != owned->FTypeName)
            continue; // members of other types go with the object
        m->FTypeName.clear();
        m->FPage = owned->FPage;
        m->SetPosition(places[i]);
        // The pointer is stored before the move empties m. Appending in member order keeps the
        // members' stacking among themselves, above the rest of the list.
        Selection << m.get();
        FObjects.push_back(std::move(m));
    }
    // Drops the emptied slots and any members left behind before the composite itself is freed at
    // the end of the method.
    owned->FMembers.clear();
}

void TTemplate::CollectMapTexts(TTemplCustomObject* Map, QList<TTemplCustomObject*>& List) const
{
    const int at = IndexOfObject(Map);
    // A null Map gives -1 and returns before it is dereferenced.
    if (at < 0 || Map->FClassKey != QStringLiteral("TMap"))
        return;
    for (size_t i = size_t(at) + 1; i < FObjects.size(); ++i) {
        TTemplCustomObject* o = FObjects[i].get();
        // Objects of other pages are passed over, even maps; only a map on the same page ends the
        // search. For map, text A, second map, text B on one page, at most A is added.
        if (o->FPage != Map->FPage)
            continue;
        if (o->FClassKey == QStringLiteral("TMap"))
            break;
        if (o->FClassKey == QStringLiteral("TText") && showsMapItems(o->ExpressionText()))
            List << o;
    }
}

void TTemplate::LoadObjectLibrary()
{
    // Replaces the whole list. Objects already placed keep their entry through FLibEntry.
    FLibraryObjects = readEntries(QStringLiteral("*.peo"));
}

void TTemplate::LoadStandardObjects()
{
    TFileObjInfoList entries = readEntries(QStringLiteral("*.pes"));
    // The group has no file of its own, so its entry is made here.
    auto group = std::make_shared<TFileObjInfo>();
    group->Caption = QStringLiteral("Группа");
    group->ClassName = GroupKey;
    group->ImageIndex = 9;
    group->Types = QStringList{QStringLiteral("Группировка")};
    entries << group;
    // The sort is stable: entries that compare equal stay in the order they were read, with the
    // group after them.
    std::stable_sort(entries.begin(), entries.end(), [](const TFileObjInfoPtr& A, const TFileObjInfoPtr& B) {
        return CompareByClassOrder(*A, *B) < 0;
    });
    FStandardObjects = entries;
}

TFileObjInfoPtr TTemplate::FindLibraryObject(const QString& ClassName) const
{
    return findByClass(FLibraryObjects, ClassName);
}

TFileObjInfoPtr TTemplate::FindObjectClass(const QString& ClassName) const
{
    // A standard entry hides a library entry of the same class.
    if (TFileObjInfoPtr e = findByClass(FStandardObjects, ClassName))
        return e;
    return findByClass(FLibraryObjects, ClassName);
}
