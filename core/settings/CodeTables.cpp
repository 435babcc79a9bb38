/*
 * Translates small integer codes to text or to other codes, and some texts back, through fixed
 * arrays and switches. The functions keep no state and are tied only by their numbering: in the
 * name arrays the position is the code, so reordering entries changes their meaning. Unknown input
 * raises no error but takes a fallback that differs from function to function.
 */
#include "core/settings/CodeTables.h"

const QStringList CatalogueTableNames = {
    QStringLiteral("kvartal_cdb"),      QStringLiteral("smezhiniki_cdb"), QStringLiteral("ugodie_cdb"),
    QStringLiteral("ogranichenie_cdb"), QStringLiteral("dilanka_cdb"),    QStringLiteral("tohki_cdb"),
    QStringLiteral("uzly_cdb"),         QStringLiteral("dliny_cdb"),
};

namespace {

// The index is the field type code. A new name goes at the end, and the limit 6 in FieldTypeName
// and FieldTypeFromName must grow with it.
const char* const TypeNames[] = {"String", "Numeric", "Date", "Integer", "SmallInt", "Float", "Logical"};

} // namespace

QString FieldTypeName(int FieldType)
{
    if (FieldType >= 0 && FieldType <= 6)
        return QString::fromLatin1(TypeNames[FieldType]);
    return QStringLiteral("Null");
}

int FieldTypeFromName(const QString& Name)
{
    for (int i = 0; i <= 6; ++i)
        if (Name == QLatin1String(TypeNames[i]))
            return i;
    // "Null" is not in the array, so a code such as 7 is written as "Null" and comes back as 0.
    return 0;
}

QString FieldTypeCaption(int FieldType)
{
    switch (FieldType) {
    case 0:
        return QStringLiteral("Строка");
    case 1:
        return QStringLiteral("Десятичное");
    case 2:
        return QStringLiteral("Дата");
    case 3:
        return QStringLiteral("Целое");
    case 4:
        return QStringLiteral("Короткое целое");
    case 5:
        return QStringLiteral("Вещественное");
    case 6:
        return QStringLiteral("Логическое");
    default:
        return QStringLiteral("(Неизвестно)");
    }
}

int MitabFieldType(int FieldType)
{
    switch (FieldType) {
    case 0:
        return 1;
    case 1:
        return 4;
    case 2:
        return 6;
    case 4:
        return 3;
    case 5:
        return 5;
    case 6:
        return 7;
    // Integer, code 3, has no case of its own and shares this result with unknown codes.
    default:
        return 2;
    }
}

void FeatureTypeCaption(int FeatureType, QString& Text)
{
    static const char* const captions[] = {"Многоугольник", "Ломаная",     "Символ",
                                           "Смешанный",     "Неизвестно",  "Текст",
                                           "[null]",        "Набор точек", "Коллекция"};
    if (FeatureType >= 0 && FeatureType <= 8)
        Text = QString::fromUtf8(captions[FeatureType]);
}

int StylePartOfFeatureType(int FeatureType)
{
    switch (FeatureType) {
    case 0:
        return 2;
    case 1:
        return 1;
    case 2:
        return 0;
    case 5:
        return 3;
    default:
        return 4;
    }
}

QString StylePartToText(int Part)
{
    // The text is one above the part: region, part 2, is written "3". Part 4 becomes empty text,
    // which StylePartFromText turns back into 4.
    if (Part >= 0 && Part <= 3)
        return QString::number(Part + 1);
    return QString();
}

int StylePartFromText(const QString& Text)
{
    if (Text == u"1")
        return 0;
    if (Text == u"2")
        return 1;
    if (Text == u"3")
        return 2;
    if (Text == u"4")
        return 3;
    return 4;
}
