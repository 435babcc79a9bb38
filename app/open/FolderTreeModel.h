// The folder tree of the open dialog and the folder chooser: the home folder, the desktop folder
// when there is one, "/" and the mounted volumes as top nodes, each with its sub-folders read when
// first expanded. Reads are synchronous, so a folder just created can be selected at once.
//
// Decisions:
// - hidden folders are not shown; links to folders are, as folders;
// - a node shows its folder name; a top node shows its whole path;
// - IndexOfPath walks from the top node that holds the path most closely (the home folder before "/").
#pragma once

#include <QAbstractItemModel>
#include <QStringList>
#include <memory>
#include <vector>

// Name in Folder: one slash between them, "/" itself not doubled.
QString JoinFolder(const QString& Folder, const QString& Name);

class FolderTreeModel : public QAbstractItemModel {
public:
    // Roots: the top folders; none given: the home folder, the desktop, "/" and the mounted volumes.
    explicit FolderTreeModel(QObject* Parent = nullptr, const QStringList& Roots = {});
    ~FolderTreeModel() override;

    // The top folders a surveyor expects on this machine.
    static QStringList DefaultRoots();

    QString Path(const QModelIndex& Index) const;
    // The node of Path (read down to it as needed); invalid when a folder on the way is missing.
    QModelIndex IndexOfPath(const QString& Path);
    // Reads the node's sub-folders again.
    void Refresh(const QModelIndex& Index);
    // The child of Index named Name, compared without regard to letter case; invalid when none.
    QModelIndex ChildNamed(const QModelIndex& Index, const QString& Name);

    QModelIndex index(int Row, int Column, const QModelIndex& Parent = QModelIndex()) const override;
    QModelIndex parent(const QModelIndex& Child) const override;
    int rowCount(const QModelIndex& Parent = QModelIndex()) const override;
    int columnCount(const QModelIndex& Parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& Index, int Role = Qt::DisplayRole) const override;
    bool hasChildren(const QModelIndex& Parent = QModelIndex()) const override;
    bool canFetchMore(const QModelIndex& Parent) const override;
    void fetchMore(const QModelIndex& Parent) override;

private:
    struct Node;
    Node* NodeOf(const QModelIndex& Index) const;
    QModelIndex IndexOf(Node* N) const;
    void Fetch(Node* N, const QModelIndex& Index);

    std::vector<std::unique_ptr<Node>> Roots_;
};
