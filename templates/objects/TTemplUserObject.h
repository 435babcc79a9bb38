// A library object of a template page: a composite made from an object library file (".peo") whose
// members of all its types it owns; only the members of the chosen type (FTypeName) are drawn,
// printed and counted in its extent. A member's place on the page is its own place shifted by
// (FLeft - FMinLeft, FTop - FMinTop).
//
// Decisions:
// - A member's own place is the top left of its bounds (a line rising to the right starts at its
//   upper end), so that members drawn from their cached pictures, moved to the page and written back
//   keep their shape; the bounds' top left equals (FLeft, FTop) for every other class.
#pragma once

#include "templates/objects/TFileObjInfo.h"
#include "templates/objects/TTemplCustomObject.h"

class TTemplUserObject : public TTemplCustomObject {
public:
    explicit TTemplUserObject(TTemplateSheet* Template);
    ~TTemplUserObject() override;

    // Type, Left, Top and Page up to "End Object".
    void ReadProperties(TTemplLineReader& F) override;
    // Position and type: "Объект - " + caption with B0, B1 and the type list B2.
    bool EditProperties() override;
    // The six lines of the block; the members are not written (they come from the library).
    bool WriteProperties(TTemplLineWriter& F, bool Backup) override;
    // The members' extent of the chosen type placed at (FLeft, FTop); (FLeft, FTop) alone without
    // members.
    TRect GetBounds() override;
    TTemplObjectPtr Clone() const override;
    void Render(QPainter& Canvas) override;

    // Creates a member of a built-in class key of the type TypeName and lets it read its block from F;
    // any other key adds and reads nothing.
    void AddMember(const QString& TypeName, const QString& ClassName, TTemplLineReader& F);
    // Records every member's cached picture anew.
    void RebuildMembers();
    // Puts the object at the smallest left and top of the members of its type.
    void MoveToMembersOrigin();
    // Member's place on the page.
    QPoint MemberPosition(TTemplCustomObject* Member);
    int MemberCount() const { return int(FMembers.size()); }
    // A copy of member Index on the object's page at its place on the page (for the office export).
    TTemplObjectPtr CloneMember(int Index);
    void ClearMembers();
    // Builds the members from the library file FileName (relative to the Objs folder); false with
    // "Ошибка доступа к файлу: "<name>"" in LastMessage when it cannot be read.
    bool LoadFromLibrary(const QString& FileName);

    int FMinLeft = 0, FMinTop = 0;
    int FMaxRight = 0, FMaxBottom = 0;
    TTemplObjectList FMembers;
    TFileObjInfoPtr FLibEntry;

protected:
    // Copies the composite's own settings and clones of its members into Copy.
    void CopyCompositeTo(TTemplUserObject& Copy) const;
    // True for a member of the chosen type.
    bool isShown(const TTemplCustomObject& Member) const;
};
