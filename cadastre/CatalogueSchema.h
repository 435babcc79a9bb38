// The cadastral catalogue as files: nine linked MapInfo tables in one folder, each with its fields
// in file order. One description serves the creation of a catalogue, the working set and the tests.
//
// Decisions:
// - Every table begins with the integer field nnn; only cadastre uses it (the object counter).
// - No field is indexed. pt_vis of tohki_cdb is a MapInfo Logical field, read and written as
//   "0"/"1" through CatalogueLogicalText and CatalogueLogicalValue.
// - The person block (17 character fields) is written once and used with the prefix "pi_person_"
//   (the restriction's beneficiary) and without it (the owner).
#pragma once

#include <QList>
#include <QString>
#include <QStringList>

namespace engine {
class Fields;
}

enum class TCatalogueFieldType { Integer, Char, Logical };

struct TCatalogueField {
    QString Name;
    TCatalogueFieldType Type = TCatalogueFieldType::Integer;
    int Width = 0; // characters of a Char field; 0 for the others
};

struct TCatalogueTable {
    QString Name; // file title, lower case ("kvartal_cdb")
    QList<TCatalogueField> Fields;
    // The name of the table's file in Folder ("<Folder>/kvartal_cdb.tab").
    QString FilePath(const QString& Folder) const;
};

// The nine tables in the order they are made: cadastre, kvartal_cdb, dilanka_cdb, ugodie_cdb,
// ogranichenie_cdb, smezhiniki_cdb, tohki_cdb, uzly_cdb, dliny_cdb.
const QList<TCatalogueTable>& CatalogueTables();
// The table of a name (any case, with or without ".tab"); nullptr for another name.
const TCatalogueTable* FindCatalogueTable(const QString& Name);
// The table's fields as the engine creates them (never indexed).
engine::Fields CatalogueFields(const TCatalogueTable& Table);

// "_cdb" while an operation works on the catalogue tables themselves, "" for the working set:
// tables are addressed by their short name followed by it ("dilanka" + CatalogueSuffix).
extern QString CatalogueSuffix;

// A logical value as the catalogue compares it: "0" for false (the engine's "F", "0" of a character
// copy, an empty cell), "1" for anything else.
QString CatalogueLogicalText(const QString& Stored);
// The value to write into a logical field ("1" or "0"; the engine stores it as T or F).
QString CatalogueLogicalValue(bool Value);
