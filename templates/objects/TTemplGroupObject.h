// A group of a template page: a composite made in the editor from objects of the page, which become
// its members. Class key "TGroup", caption "Группа", type "Группировка"; its block holds its page and
// its members' blocks at their places on the page, and ends with "End Group".
//
// Decisions:
// - A copy of a group is a group, members included (a copy read as a library object would lose its
//   members when saved).
#pragma once

#include "templates/objects/TTemplUserObject.h"

class TTemplGroupObject : public TTemplUserObject {
public:
    explicit TTemplGroupObject(TTemplateSheet* Template);

    // Page and the members' blocks up to "End Group".
    void ReadProperties(TTemplLineReader& F) override;
    // Position only (B0, B1).
    bool EditProperties() override;
    bool WriteProperties(TTemplLineWriter& F, bool Backup) override;
    TTemplObjectPtr Clone() const override;
};
