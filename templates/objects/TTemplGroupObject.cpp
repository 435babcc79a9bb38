/*
 * Builds a group out of member objects that are stored as nested blocks inside the group's own
 * block. Reading hands each nested block to AddMember, writing lets the members write themselves
 * at their page positions, and the dialog changes the position alone. The member list and its
 * copying come from TTemplUserObject.
 */
#include "templates/objects/TTemplGroupObject.h"

#include "templates/format/TemplLineReader.h"
#include "templates/format/TemplLineWriter.h"
#include "templates/names/TemplateValues.h"
#include "templates/objects/ObjectDialog.h"

TTemplGroupObject::TTemplGroupObject(TTemplateSheet* Template) : TTemplUserObject(Template)
{
    FCaption = QStringLiteral("Группа");
    FClassKey = QStringLiteral("TGroup");
    FTypeName = QStringLiteral("Группировка");
}

void TTemplGroupObject::ReadProperties(TTemplLineReader& F)
{
    QString key, value;
    while (F.Next(key, value)) {
        if (key == QStringLiteral("End Group"))
            break;
        if (key == QStringLiteral("Page"))
            ReadPlacement(key, value);
        else if (key == QStringLiteral("Object"))
            AddMember(FTypeName, value, F);
    }
}

bool TTemplGroupObject::EditProperties()
{
    TObjectDialog d(FCaption);
    d.AddPosition(FLeft, FTop);
    if (!d.Show())
        return false;
    d.TakePlacement(*this, false);
    return true;
}

bool TTemplGroupObject::WriteProperties(TTemplLineWriter& F, bool Backup)
{
    F.WriteValue(QStringLiteral("Object"), FClassKey);
    F.WriteValue(QStringLiteral("Page"), FPage);
    GetBounds();
    // Collects the positions of the whole list before the first SetPosition, so that moving one
    // member cannot alter the position worked out for the next.
    std::vector<QPoint> places;
    for (const TTemplObjectPtr& m : FMembers)
        places.push_back(MemberPosition(m.get()));
    for (size_t i = 0; i < FMembers.size(); ++i) {
        FMembers[i]->SetPosition(places[i]);
        FMembers[i]->WriteProperties(F, Backup);
    }
    F.WriteLine(QStringLiteral("End Group"));
    return true;
}

TTemplObjectPtr TTemplGroupObject::Clone() const
{
    auto copy = std::make_unique<TTemplGroupObject>(FTemplate);
    CopyCompositeTo(*copy);
    return copy;
}
