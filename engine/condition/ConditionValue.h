// A value of the search condition language: a number, a text, a logical, a date or a map object,
// with the language's comparison and conversion rules (shared by the evaluator and the layers' indexes).
#pragma once

#include "engine/geometry/GeometryData.h"

#include <QDate>
#include <QString>
#include <QStringView>
#include <memory>

namespace engine {

class ConditionValue {
public:
    enum class Kind : unsigned char { Number, String, Logical, Date, Object };

    ConditionValue() = default; // an empty text
    static ConditionValue FromNumber(double v);
    static ConditionValue FromString(const QString& s);
    static ConditionValue FromLogical(bool b);
    static ConditionValue FromDate(const QDate& d);
    // An object owned elsewhere (the current row's, a bound variable's): the pointer must stay valid
    // while the value is used.
    static ConditionValue FromObjectRef(const GeometryData* g);
    // An object made by the expression itself (Buffer, Centroid, MBR).
    static ConditionValue FromObject(GeometryData g);

    Kind GetKind() const { return kind_; }
    bool IsNumber() const { return kind_ == Kind::Number; }
    bool IsString() const { return kind_ == Kind::String; }
    bool IsLogical() const { return kind_ == Kind::Logical; }
    bool IsDate() const { return kind_ == Kind::Date; }
    bool IsObject() const { return kind_ == Kind::Object; }

    double Number() const { return number_; }
    const QString& String() const { return string_; }
    bool Logical() const { return number_ != 0.0; }
    QDate Date() const { return date_; }
    const GeometryData* Object() const { return object_; } // nullptr for other kinds

    // Conversions of the language (Str$ for texts, Val-like for numbers). ToNumber throws
    // MapEngineError for objects; ToText gives the object type's name for objects.
    QString ToText() const;
    double ToNumber() const;
    // Truth of a condition: logicals, numbers (non-zero), objects (present); throws MapEngineError for
    // texts and dates.
    bool ToCondition() const;

    // "=" of the language: texts ignore case; a number against a text compares as numbers when the
    // text is a number, else as texts; dates against other kinds act as the number YYYYMMDD;
    // logicals against texts read "T"/"F". Throws MapEngineError for objects.
    static bool Equals(const ConditionValue& a, const ConditionValue& b);
    // Ordering of "<", "<=", ">", ">=" with the same rules: negative, zero or positive.
    static int Compare(const ConditionValue& a, const ConditionValue& b);

    // A key such that Equals(a, b) implies IndexKey(a) == IndexKey(b), for numbers, texts and dates
    // (a layer may index a column by it to find the candidates of "field = value"); empty for
    // logicals and objects, which are not indexable.
    static QString IndexKey(const ConditionValue& v);

    // Whole text as a number (blanks around allowed): "12", "-3.5", "1e3"; false otherwise.
    static bool ParseNumber(QStringView text, double& out);
    // Leading number of a text as Val does: "12abc" -> 12, "abc" -> 0, " -1.5" -> -1.5.
    static double LeadingNumber(QStringView text);
    // Str$ form of a number: "12", "0.5", "-3.25" (up to 15 significant digits).
    static QString NumberText(double v);

private:
    Kind kind_ = Kind::String;
    double number_ = 0.0;
    QString string_;
    QDate date_;
    const GeometryData* object_ = nullptr;
    std::shared_ptr<const GeometryData> owned_;
};

} // namespace engine
