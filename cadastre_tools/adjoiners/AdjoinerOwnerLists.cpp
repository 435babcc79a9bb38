#include "cadastre_tools/adjoiners/AdjoinerOwnerLists.h"

#include "cadastre/TFormCadEditOgranichenie.h"

// The owner dialog offers the same citizenships and documents as the restriction editor's person
// data: one list each, kept with the restriction editor.

const QStringList& AdjoinerCountryNames()
{
    return TFormCadEditOgranichenie::CountryNames();
}

const QStringList& AdjoinerIdentityDocuments()
{
    return TFormCadEditOgranichenie::DocumentTypes();
}
