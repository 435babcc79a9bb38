/*
 * Builds a composite out of a library file and works with those members whose type name equals the
 * object's own. LoadFromLibrary and AddMember fill FMembers with the members of the file's types,
 * so choosing another type only changes which of them are picked. GetBounds measures the picked
 * members and stores their smallest left and top. Render, MemberPosition and CloneMember shift
 * members by these stored values, so GetBounds has to run before MemberPosition once the members
 * or the type have changed.
 */
#include "templates/objects/TTemplUserObject.h"

#include "core/base/Messages.h"
#include "core/templates/TemplateUnits.h"
#include "templates/format/ObjsFiles.h"
#include "templates/format/TemplLineReader.h"
#include "templates/format/TemplLineWriter.h"
#include "templates/objects/ObjectClasses.h"
#include "templates/objects/ObjectDialog.h"
#include "templates/objects/TemplateSheet.h"

#include <QPainter>

#include <algorithm>
#include <exception>

TTemplUserObject::TTemplUserObject(TTemplateSheet* Template) : TTemplCustomObject(Template)
{
}

TTemplUserObject::~TTemplUserObject()
{
    ClearMembers();
}

void TTemplUserObject::ReadProperties(TTemplLineReader& F)
{
    QString key, value;
    while (F.Next(key, value)) {
        if (key == QStringLiteral("End Object"))
            break;
        if (key == QStringLiteral("Type"))
            FTypeName = value;
        else if (key == QStringLiteral("Page") || key == QStringLiteral("Left") ||
                 key == QStringLiteral("Top"))
            ReadPlacement(key, value);
    }
}

bool TTemplUserObject::EditProperties()
{
    TObjectDialog d(FCaption);
    d.AddPosition(FLeft, FTop);
    d.AddList(QStringLiteral("B2"), QStringLiteral("Объект: \t\tТип"), FTypeName,
              FLibEntry ? FLibEntry->Types : QStringList(), 200);
    if (!d.Show())
        return false;
    // The dialog offers no size fields, because GetBounds derives width and height from the
    // members.
    d.TakePlacement(*this, false);
    FTypeName = d.Text(QStringLiteral("B2"));
    return true;
}

bool TTemplUserObject::WriteProperties(TTemplLineWriter& F, bool)
{
    F.WriteValue(QStringLiteral("Object"), FClassKey);
    F.WriteValue(QStringLiteral("Type"), FTypeName);
    F.WriteValue(QStringLiteral("Page"), FPage);
    F.WriteValue(QStringLiteral("Left"), FLeft);
    F.WriteValue(QStringLiteral("Top"), FTop);
    F.WriteLine(QStringLiteral("End Object"));
    return true;
}

// The match is exact, so a type name that no member carries leaves nothing to draw and a zero
// extent.
bool TTemplUserObject::isShown(const TTemplCustomObject& Member) const
{
    return Member.FTypeName == FTypeName;
}

// Unites the bounds of the shown members, then moves the result to the object's own place. Members
// at (10,20)-(30,40) and (25,15)-(50,35) give the extent (10,15)-(50,40), so width 40 and height
// 25; with the object at (100,50) the result is (100,50)-(140,75). The call also refreshes the
// stored extent, size, FRight and FBottom, on which other methods rely.
TRect TTemplUserObject::GetBounds()
{
    bool any = false;
    TRect extent;
    for (const TTemplObjectPtr& m : FMembers) {
        if (!isShown(*m))
            continue;
        const TRect b = m->GetBounds();
        // The first shown member sets the extent outright; uniting it with a zero rectangle would
        // pull the extent to the page origin.
        if (!any) {
            extent = b;
            any = true;
        } else {
            extent = TRect{std::min(extent.Left, b.Left), std::min(extent.Top, b.Top),
                           std::max(extent.Right, b.Right), std::max(extent.Bottom, b.Bottom)};
        }
    }
    if (!any)
        extent = TRect{};
    FMinLeft = extent.Left;
    FMinTop = extent.Top;
    FMaxRight = extent.Right;
    FMaxBottom = extent.Bottom;
    FWidth = std::abs(FMaxRight - FMinLeft);
    FHeight = std::abs(FMaxBottom - FMinTop);
    FRight = FLeft + FWidth;
    FBottom = FTop + FHeight;
    return TRect{FLeft, FTop, FRight, FBottom};
}

void TTemplUserObject::CopyCompositeTo(TTemplUserObject& Copy) const
{
    CopyBaseTo(Copy);
    Copy.FMinLeft = FMinLeft;
    Copy.FMinTop = FMinTop;
    Copy.FMaxRight = FMaxRight;
    Copy.FMaxBottom = FMaxBottom;
    Copy.FLibEntry = FLibEntry;
    // The copy gets members of its own, since printing repositions members and must not disturb
    // those of this object.
    CloneObjectList(FMembers, Copy.FMembers);
    try {
        Copy.RebuildMembers();
    } catch (const std::exception&) {
        // a member without its picture is drawn again at the next rebuild
    }
}

TTemplObjectPtr TTemplUserObject::Clone() const
{
    auto copy = std::make_unique<TTemplUserObject>(FTemplate);
    CopyCompositeTo(*copy);
    return copy;
}

void TTemplUserObject::Render(QPainter& Canvas)
{
    if (FMembers.empty())
        return;
    GetBounds();
    // The object's GetBounds must not run again inside this loop: the print branch repositions
    // members, and a minimum taken halfway would shift the remaining ones by a different amount.
    for (const TTemplObjectPtr& m : FMembers) {
        if (!isShown(*m))
            continue;
        if (FToScreen) {
            // On the screen only the recorded picture is used, so a member that RebuildMembers has
            // not yet recorded is left out.
            if (!m->FMetafile)
                continue;
            const TRect b = m->GetBounds();
            Canvas.drawPicture(FPxLeft + MmToPxX(b.Left) - MmToPxX(FMinLeft),
                               FPxTop + MmToPxY(b.Top) - MmToPxY(FMinTop), *m->FMetafile);
        } else {
            // Printed at its place on the page, on the device this object is drawn on: the offsets
            // are those of this object's own place (the printer's printable area, or the bitmap's
            // corner).
            m->SetPosition(MemberPosition(m.get()));
            m->PrintAt(Canvas, FPxLeft - MmToPxX(FLeft), FPxTop - MmToPxY(FTop));
        }
    }
}

void TTemplUserObject::AddMember(const QString& TypeName, const QString& ClassName, TTemplLineReader& F)
{
    // For an unknown class the reader stays where it is, and the caller's loop passes over the
    // lines of that block as keys it does not know.
    TTemplObjectPtr member = CreateBuiltInObject(ClassName, FTemplate);
    if (!member)
        return;
    member->ReadProperties(F);
    // Set after reading, so that the type of the enclosing library section wins over whatever the
    // member's own block holds.
    member->FTypeName = TypeName;
    member->FPaginated = false; // a part of this object: the template's pages are none of its own
    FMembers.push_back(std::move(member));
}

void TTemplUserObject::RebuildMembers()
{
    for (const TTemplObjectPtr& m : FMembers)
        m->RebuildMetafile();
}

// Afterwards the shift of the shown members is zero once GetBounds has run: the object sits
// exactly where the library file drew them.
void TTemplUserObject::MoveToMembersOrigin()
{
    bool any = false;
    int left = 0, top = 0;
    for (const TTemplObjectPtr& m : FMembers) {
        if (!isShown(*m))
            continue;
        const TRect b = m->GetBounds();
        left = any ? std::min(left, b.Left) : b.Left;
        top = any ? std::min(top, b.Top) : b.Top;
        any = true;
    }
    if (any) {
        FLeft = left;
        FTop = top;
    }
}

// Relies on FMinLeft and FMinTop from the last GetBounds. With a smallest left of 10 and the
// object at 100, a member at 25 lands at 115.
QPoint TTemplUserObject::MemberPosition(TTemplCustomObject* Member)
{
    const TRect b = Member->GetBounds();
    return QPoint(b.Left + FLeft - FMinLeft, b.Top + FTop - FMinTop);
}

// Index counts the members of every type, shown or not; outside the range the result is null.
TTemplObjectPtr TTemplUserObject::CloneMember(int Index)
{
    if (Index < 0 || Index >= MemberCount())
        return nullptr;
    TTemplCustomObject* member = FMembers[size_t(Index)].get();
    TTemplObjectPtr copy = member->Clone();
    if (!copy)
        return nullptr;
    // Brings the stored minimum up to date before MemberPosition subtracts it.
    GetBounds();
    copy->SetPage(FPage);
    copy->SetPosition(MemberPosition(member));
    return copy;
}

void TTemplUserObject::ClearMembers()
{
    while (!FMembers.empty())
        FMembers.pop_back(); // the last first
}

bool TTemplUserObject::LoadFromLibrary(const QString& FileName)
{
    // Cleared before the file is opened, so a failed load leaves no members, and a repeated load
    // does not add to the old ones.
    ClearMembers();
    LastMessage.clear();
    TTemplLineReader F;
    if (!F.Open(ObjsPath(FileName))) {
        LastMessage = FileAccessMessage(FileName);
        return false;
    }
    QString key, value;
    while (F.Next(key, value)) {
        try {
            if (key == QStringLiteral("Caption")) {
                FCaption = value;
            } else if (key == QStringLiteral("Class")) {
                FClassKey = value;
            } else if (key == QStringLiteral("Type")) {
                if (FTypeName.isEmpty())
                    FTypeName = value; // the file's first type is the default
                // Kept apart because the inner loop overwrites value with each line it reads.
                const QString type = value;
                // A member reads its own block through AddMember, so this loop goes on with the
                // line after that block.
                while (F.Next(key, value) && key != QStringLiteral("End Type"))
                    if (key == QStringLiteral("Object"))
                        AddMember(type, value, F);
            }
        } catch (const std::exception&) {
            // a line that fails is skipped; the members read so far stay
        }
    }
    return true;
}
