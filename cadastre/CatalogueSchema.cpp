/*
 * Describes the catalogue tables as data: names, column order, types and widths. BuildTables makes
 * the list once, CatalogueTables hands it out, FindCatalogueTable searches it by name, and
 * CatalogueFields turns one description into the engine's field list. A column added here
 * therefore reaches every user of these descriptions. The last two functions settle how logical
 * values are written as text.
 */
#include "cadastre/CatalogueSchema.h"

#include "engine/Fields.h"

// Global and changeable: PlotSelectionLayer sets it to "_cdb" or to an empty text. The table
// descriptions below do not follow it, as their names have "_cdb" written in.
QString CatalogueSuffix = QStringLiteral("_cdb");

namespace {

// The width 0 is a filler; CatalogueFields passes a width on for Char columns only.
TCatalogueField Int(const char* Name)
{
    return {QString::fromLatin1(Name), TCatalogueFieldType::Integer, 0};
}

TCatalogueField Char(const char* Name, int Width)
{
    return {QString::fromLatin1(Name), TCatalogueFieldType::Char, Width};
}

TCatalogueField Logical(const char* Name)
{
    return {QString::fromLatin1(Name), TCatalogueFieldType::Logical, 0};
}

// A person: kind ("юр"/"физ"), name, tax number, registered address, identity document, citizenship.
QList<TCatalogueField> PersonBlock(const QString& Prefix)
{
    // Built once without a prefix and kept unchanged; each call renames the columns of its own
    // copy below.
    static const QList<TCatalogueField> block = {Char("jur_phiz", 3),
                                                 Char("fio", 200),
                                                 Char("inn", 10),
                                                 Char("propyska_kraina", 3),
                                                 Char("propyska_index", 5),
                                                 Char("propyska_oblast", 50),
                                                 Char("propyska_raion", 100),
                                                 Char("propyska_misto", 100),
                                                 Char("propyska_vul", 150),
                                                 Char("propyska_bud", 50),
                                                 Char("propyska_korpus", 10),
                                                 Char("propyska_kv", 50),
                                                 Char("passport_tip", 100),
                                                 Char("passport_nomer", 50),
                                                 Char("passport_vydan", 200),
                                                 Char("passport_date", 20),
                                                 Char("grazhdanstvo", 50)};
    QList<TCatalogueField> result = block;
    // "fio" becomes "pi_person_fio" with the prefix "pi_person_"; an empty prefix leaves the names
    // as they are.
    for (TCatalogueField& f : result)
        f.Name.prepend(Prefix);
    return result;
}

// The order of the columns in each list is the order in which CatalogueFields adds them to the
// engine's fields.
QList<TCatalogueTable> BuildTables()
{
    QList<TCatalogueTable> t;
    t.append({QStringLiteral("cadastre"), {Int("nnn")}});
    t.append({QStringLiteral("kvartal_cdb"),
              {Int("nnn"), Int("obj_id"), Int("parent_id"), Char("info", 100), Char("cadnum", 20),
               Char("obj_sq", 20), Char("obj_perim", 20)}});
    // The one table here with erase_id, which EditCatalogueObject reads to choose between the two
    // plot editors.
    t.append({QStringLiteral("dilanka_cdb"),
              {Int("nnn"), Int("obj_id"), Int("parent_id"), Int("erase_id"), Char("fio", 100),
               Char("address", 100), Char("code_shifr", 100), Char("code_ci", 100), Char("cadnum", 20),
               Char("obj_sq", 20), Char("obj_perim", 20)}});
    t.append({QStringLiteral("ugodie_cdb"),
              {Int("nnn"), Int("obj_id"), Int("parent_id"), Char("info", 100), Char("code_6zem", 100),
               Char("cadnum", 20), Char("obj_sq", 20), Char("obj_perim", 20)}});

    // Built in steps because two person blocks stand between its own columns and the measures: 13
    // + 17 + 17 + 2 gives 49 columns.
    TCatalogueTable restriction{QStringLiteral("ogranichenie_cdb"),
                                {Int("nnn"), Int("obj_id"), Int("parent_id"), Char("info", 100),
                                 Char("code_ogr", 10), Char("text_ogr", 250), Char("termin_ogr", 50),
                                 Char("date_reg", 50), Char("nomer_reg", 50), Char("pay_ogr", 50),
                                 Char("code_pi", 10), Char("text_pi", 250), Char("date_pi", 50)}};
    // The prefix keeps the two blocks apart: without it the table would hold "fio", "inn" and the
    // other fifteen names twice.
    restriction.Fields += PersonBlock(QStringLiteral("pi_person_"));
    restriction.Fields += PersonBlock(QString());
    restriction.Fields += {Char("obj_sq", 20), Char("obj_perim", 20)};
    t.append(restriction);

    // One unprefixed person block here, so 7 + 17 + 4 gives 28 columns. Its own "name" and
    // "cadnumer" do not clash with the names in the block.
    TCatalogueTable adjoining{QStringLiteral("smezhiniki_cdb"),
                              {Int("nnn"), Int("obj_id"), Int("parent_id"), Char("parent_node", 10),
                               Char("parent_rel", 3), Char("name", 200), Char("cadnumer", 100)}};
    adjoining.Fields += PersonBlock(QString());
    adjoining.Fields += {Char("pt_x", 20), Char("pt_y", 20), Char("L_1", 2), Char("L_2", 2)};
    t.append(adjoining);

    // This table and the two after it have no obj_id; their rows are tied to an object through
    // parent_id alone, and ReadFeatureIdField gives "0" when asked for their obj_id.
    t.append({QStringLiteral("tohki_cdb"),
              {Int("nnn"), Int("parent_id"), Char("parent_node", 10), Logical("pt_vis"), Char("pt_name", 20),
               Char("pt_x", 20), Char("pt_y", 20)}});
    t.append({QStringLiteral("uzly_cdb"), {Int("nnn"), Int("parent_id")}});
    t.append({QStringLiteral("dliny_cdb"), {Int("nnn"), Int("parent_id"), Char("parent_rel", 3)}});
    return t;
}

} // namespace

QString TCatalogueTable::FilePath(const QString& Folder) const
{
    // Folder comes without a closing slash: "work" and "kvartal_cdb" give "work/kvartal_cdb.tab".
    return Folder + QLatin1Char('/') + Name + QStringLiteral(".tab");
}

const QList<TCatalogueTable>& CatalogueTables()
{
    // Built at the first call and kept until the program ends, so the pointers FindCatalogueTable
    // returns stay valid as long as the list is not changed.
    static const QList<TCatalogueTable> tables = BuildTables();
    return tables;
}

const TCatalogueTable* FindCatalogueTable(const QString& Name)
{
    QString title = Name;
    // Accepts a file name as well as a table name: "Kvartal_CDB.TAB" loses its last four
    // characters and matches "kvartal_cdb" whatever the case. A plain "kvartal" matches nothing
    // and gives nullptr, so callers must test the result.
    if (title.endsWith(QStringLiteral(".tab"), Qt::CaseInsensitive))
        title.chop(4);
    for (const TCatalogueTable& t : CatalogueTables())
        if (t.Name.compare(title, Qt::CaseInsensitive) == 0)
            return &t;
    return nullptr;
}

engine::Fields CatalogueFields(const TCatalogueTable& Table)
{
    engine::Fields fields;
    // Fields are added in list order, each under its described name; a Char column such as
    // "cadnum" in kvartal_cdb becomes a string field of width 20.
    for (const TCatalogueField& f : Table.Fields) {
        switch (f.Type) {
        case TCatalogueFieldType::Integer:
            fields.AddIntegerField(f.Name, false);
            break;
        case TCatalogueFieldType::Char:
            fields.AddStringField(f.Name, f.Width, false);
            break;
        case TCatalogueFieldType::Logical:
            fields.AddLogicalField(f.Name, false);
            break;
        }
    }
    return fields;
}

QString CatalogueLogicalText(const QString& Stored)
{
    const QString t = Stored.trimmed();
    // Blank text, "F" or "f" and "0" count as false after trimming, so a value that was never
    // filled in reads "0"; "T" and "1" read "1".
    if (t.isEmpty() || t.compare(QStringLiteral("F"), Qt::CaseInsensitive) == 0 || t == QStringLiteral("0"))
        return QStringLiteral("0");
    return QStringLiteral("1");
}

QString CatalogueLogicalValue(bool Value)
{
    // Uses the same two texts that CatalogueLogicalText returns, so a value written here reads
    // back unchanged: false gives "0", and "0" reads as "0".
    return Value ? QStringLiteral("1") : QStringLiteral("0");
}
