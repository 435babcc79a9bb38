/*
 * Presents folders as a one-column tree that reads each folder only when its children are needed.
 * Model indexes carry raw Node pointers, which the methods turn back into nodes to answer the
 * view. Fetch does the reading for fetchMore, Refresh and the lookups by name or path, and sets a
 * node's Fetched flag so the folder is not read again until refreshed. Lookups by path may
 * therefore add rows to the model as they descend.
 */
#include "app/open/FolderTreeModel.h"

#include <QApplication>
#include <QDir>
#include <QFileIconProvider>
#include <QStandardPaths>
#include <QStorageInfo>
#include <algorithm>

struct FolderTreeModel::Node {
    QString Path;
    QString Name;
    Node* Parent = nullptr;
    // Must equal the node's position in its parent's Children, or in Roots_ for a root, because
    // IndexOf builds indexes from it.
    int Row = 0;
    bool Fetched = false;
    // Held by pointer so that nodes keep their addresses when the vector grows; existing model
    // indexes point at them.
    std::vector<std::unique_ptr<Node>> Children;
};

namespace {

QString CleanFolder(const QString& Path)
{
    return QDir::cleanPath(QDir::fromNativeSeparators(Path));
}

// The sub-folder names of Path, sorted as a file manager sorts them.
QStringList SubFolders(const QString& Path)
{
    return QDir(Path).entryList(QDir::Dirs | QDir::NoDotAndDotDot,
                                QDir::Name | QDir::IgnoreCase | QDir::LocaleAware);
}

} // namespace

QString JoinFolder(const QString& Folder, const QString& Name)
{
    // A root such as "/" already ends in a slash: "/" and "home" give "/home", not "//home".
    return Folder.endsWith(QLatin1Char('/')) ? Folder + Name : Folder + QLatin1Char('/') + Name;
}

FolderTreeModel::FolderTreeModel(QObject* Parent, const QStringList& Roots) : QAbstractItemModel(Parent)
{
    const QStringList roots = Roots.isEmpty() ? DefaultRoots() : Roots;
    for (const QString& path : roots) {
        auto node = std::make_unique<Node>();
        node->Path = CleanFolder(path);
        node->Name = node->Path;
        node->Row = int(Roots_.size());
        Roots_.push_back(std::move(node));
    }
}

FolderTreeModel::~FolderTreeModel() = default;

QStringList FolderTreeModel::DefaultRoots()
{
    QStringList roots;
    const auto add = [&roots](const QString& Path) {
        const QString path = CleanFolder(Path);
        // The duplicate check compares cleaned paths, so a desktop location equal to the home
        // folder is listed once.
        if (!path.isEmpty() && QFileInfo(path).isDir() && !roots.contains(path))
            roots << path;
    };
    add(QDir::homePath());
    add(QStandardPaths::writableLocation(QStandardPaths::DesktopLocation));
    add(QDir::rootPath());
    // Volumes the desktop mounts for the user: removable disks and network shares.
    for (const QStorageInfo& volume : QStorageInfo::mountedVolumes()) {
        const QString root = volume.rootPath();
        if (volume.isValid() && volume.isReady() &&
            (root.startsWith(QStringLiteral("/media/")) || root.startsWith(QStringLiteral("/mnt/")) ||
             root.startsWith(QStringLiteral("/run/media/"))))
            add(root);
    }
    return roots;
}

FolderTreeModel::Node* FolderTreeModel::NodeOf(const QModelIndex& Index) const
{
    return Index.isValid() ? static_cast<Node*>(Index.internalPointer()) : nullptr;
}

QModelIndex FolderTreeModel::IndexOf(Node* N) const
{
    return N ? createIndex(N->Row, 0, N) : QModelIndex();
}

QString FolderTreeModel::Path(const QModelIndex& Index) const
{
    const Node* node = NodeOf(Index);
    return node ? node->Path : QString();
}

QModelIndex FolderTreeModel::index(int Row, int Column, const QModelIndex& Parent) const
{
    if (Column != 0 || Row < 0)
        return {};
    const Node* parent = NodeOf(Parent);
    const auto& list = parent ? parent->Children : Roots_;
    // An unread parent has an empty list, so it yields no index until Fetch has run.
    if (Row >= int(list.size()))
        return {};
    return createIndex(Row, 0, list[size_t(Row)].get());
}

QModelIndex FolderTreeModel::parent(const QModelIndex& Child) const
{
    const Node* node = NodeOf(Child);
    // A root has a null Parent, which IndexOf turns into the invalid index that Qt expects for
    // top-level items.
    return node ? IndexOf(node->Parent) : QModelIndex();
}

int FolderTreeModel::rowCount(const QModelIndex& Parent) const
{
    if (Parent.column() > 0)
        return 0;
    // Counts only the children read so far; an unread folder reports 0 although hasChildren says
    // true, which leads the view to fetchMore.
    const Node* parent = NodeOf(Parent);
    return int(parent ? parent->Children.size() : Roots_.size());
}

int FolderTreeModel::columnCount(const QModelIndex&) const
{
    return 1;
}

QVariant FolderTreeModel::data(const QModelIndex& Index, int Role) const
{
    const Node* node = NodeOf(Index);
    if (!node)
        return {};
    if (Role == Qt::DisplayRole || Role == Qt::ToolTipRole)
        return Role == Qt::DisplayRole ? node->Name : node->Path;
    if (Role == Qt::DecorationRole) {
        static const QFileIconProvider icons;
        return icons.icon(QFileIconProvider::Folder);
    }
    return {};
}

bool FolderTreeModel::hasChildren(const QModelIndex& Parent) const
{
    const Node* node = NodeOf(Parent);
    if (!node)
        return !Roots_.empty();
    // Unread folders show an expander; reading every folder to find out would slow the tree down.
    return !node->Fetched || !node->Children.empty();
}

bool FolderTreeModel::canFetchMore(const QModelIndex& Parent) const
{
    const Node* node = NodeOf(Parent);
    // The invalid index never has more to fetch, since the constructor creates the roots.
    return node && !node->Fetched;
}

void FolderTreeModel::fetchMore(const QModelIndex& Parent)
{
    if (Node* node = NodeOf(Parent); node && !node->Fetched)
        Fetch(node, Parent);
}

// Expects N to have no children yet, as the inserted rows are numbered from 0: three names
// announce rows 0 to 2. Refresh clears the list first for this reason.
void FolderTreeModel::Fetch(Node* N, const QModelIndex& Index)
{
    // Set before the rows are announced, so that a view calling back during the insertion does not
    // start a second read. It also stays set for a folder without sub-folders, whose expander then
    // goes away.
    N->Fetched = true;
    const QStringList names = SubFolders(N->Path);
    if (names.isEmpty())
        return;
    beginInsertRows(Index, 0, int(names.size()) - 1);
    for (const QString& name : names) {
        auto child = std::make_unique<Node>();
        child->Path = JoinFolder(N->Path, name);
        child->Name = name;
        child->Parent = N;
        child->Row = int(N->Children.size());
        N->Children.push_back(std::move(child));
    }
    endInsertRows();
}

// Destroys the whole subtree below the node, so Node pointers and plain indexes into it are
// invalid afterwards and must be looked up again. The node itself survives.
void FolderTreeModel::Refresh(const QModelIndex& Index)
{
    Node* node = NodeOf(Index);
    if (!node)
        return;
    if (!node->Children.empty()) {
        beginRemoveRows(Index, 0, int(node->Children.size()) - 1);
        node->Children.clear();
        endRemoveRows();
    }
    Fetch(node, Index);
}

// Ignores case and returns the first match in list order, unlike IndexOfPath, which tells "Plan"
// from "plan".
QModelIndex FolderTreeModel::ChildNamed(const QModelIndex& Index, const QString& Name)
{
    Node* node = NodeOf(Index);
    if (!node)
        return {};
    if (!node->Fetched)
        Fetch(node, Index);
    for (const auto& child : node->Children)
        if (child->Name.compare(Name, Qt::CaseInsensitive) == 0)
            return IndexOf(child.get());
    return {};
}

// Picks the deepest root containing the path, then walks down name by name. With roots "/" and
// "/home/u", the path "/home/u/maps/a" starts at "/home/u" and visits "maps" and "a". A path equal
// to a root leaves no names and returns that root.
QModelIndex FolderTreeModel::IndexOfPath(const QString& Path)
{
    const QString path = CleanFolder(Path);
    if (path.isEmpty() || !QFileInfo(path).isDir())
        return {};
    Node* best = nullptr;
    for (const auto& root : Roots_) {
        // The closing slash keeps root "/home/u" from claiming "/home/u2".
        const QString prefix =
            root->Path.endsWith(QLatin1Char('/')) ? root->Path : root->Path + QLatin1Char('/');
        if ((path == root->Path || path.startsWith(prefix)) &&
            (!best || root->Path.size() > best->Path.size()))
            best = root.get();
    }
    if (!best)
        return {};
    Node* node = best;
    const QString rest = path.mid(best->Path.size());
    for (const QString& name : rest.split(QLatin1Char('/'), Qt::SkipEmptyParts)) {
        if (!node->Fetched)
            Fetch(node, IndexOf(node));
        // Exact name first: on this file system "Plan" and "plan" are two folders.
        auto found = std::find_if(node->Children.begin(), node->Children.end(),
                                  [&name](const auto& C) { return C->Name == name; });
        if (found == node->Children.end()) {
            // A folder that appeared since the node was read.
            Refresh(IndexOf(node));
            found = std::find_if(node->Children.begin(), node->Children.end(),
                                 [&name](const auto& C) { return C->Name == name; });
            if (found == node->Children.end()) {
                // A hidden folder asked for by its path gets a node of its own at the end.
                const QString child = JoinFolder(node->Path, name);
                if (!QFileInfo(child).isDir())
                    return {};
                // Appending leaves the Row of the existing siblings correct. SubFolders does not
                // list hidden folders, so a later Refresh of the parent drops this node and the
                // next request by path creates it again.
                const int row = int(node->Children.size());
                beginInsertRows(IndexOf(node), row, row);
                auto hidden = std::make_unique<Node>();
                hidden->Path = child;
                hidden->Name = name;
                hidden->Parent = node;
                hidden->Row = row;
                node->Children.push_back(std::move(hidden));
                endInsertRows();
                found = node->Children.end() - 1;
            }
        }
        node = found->get();
    }
    return IndexOf(node);
}
