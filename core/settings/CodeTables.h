// The small code tables of the map-engine layer: field types (English names travel inside feature
// snapshots, Russian captions appear in dialogs, kinds drive value conversion), object types,
// style groups and the eight catalogue table names.
#pragma once

#include <QString>
#include <QStringList>

// "kvartal_cdb", "smezhiniki_cdb", "ugodie_cdb", "ogranichenie_cdb", "dilanka_cdb", "tohki_cdb",
// "uzly_cdb", "dliny_cdb", in this order.
extern const QStringList CatalogueTableNames;

// 0 "String", 1 "Numeric", 2 "Date", 3 "Integer", 4 "SmallInt", 5 "Float", 6 "Logical", else "Null".
QString FieldTypeName(int FieldType);
// The reverse of FieldTypeName (case matters); any other text gives 0.
int FieldTypeFromName(const QString& Name);
// "Строка", "Десятичное", "Дата", "Целое", "Короткое целое", "Вещественное", "Логическое",
// else "(Неизвестно)".
QString FieldTypeCaption(int FieldType);
// The value-conversion kind of a field type: 1 character, 4 decimal, 6 date, 2 integer, 3 small
// integer, 5 float, 7 logical; any other type 2.
int MitabFieldType(int FieldType);

// 0 "Многоугольник" ... 8 "Коллекция"; other codes leave Text.
void FeatureTypeCaption(int FeatureType, QString& Text);

// Style group of an object type: region 2, polyline 1, symbol 0, text 3, others 4 (none).
int StylePartOfFeatureType(int FeatureType);
// Group 0..3 as "1".."4", others ""; and back ("1".."4" to 0..3, others 4).
QString StylePartToText(int Part);
int StylePartFromText(const QString& Text);
