/*
 * Turns the text of file lines into keys, booleans and numbers and back; a text that does not
 * parse yields the caller's default, so a reader can pass the current value to keep it.
 */
#include "templates/names/TemplateValues.h"

#include "core/settings/StyleText.h"

#include <algorithm>
#include <limits>

namespace {

const QString KeySeparator = QStringLiteral(" = ");

} // namespace

int ClampTemplateLength(int Value)
{
    return std::clamp(Value, -MaxTemplateLength, MaxTemplateLength);
}

void SplitKeyValue(const QString& Line, QString& Key, QString& Value)
{
    // "A = B = C" gives the key "A" and the value "B = C".
    const qsizetype at = Line.indexOf(KeySeparator);
    if (at < 0) {
        Key = Line;
        Value.clear();
        return;
    }
    Key = Line.left(at);
    Value = Line.mid(at + KeySeparator.size());
}

bool YesNoToBool(const QString& Text, bool Default)
{
    if (Text == QStringLiteral("Да"))
        return true;
    if (Text == QStringLiteral("Нет"))
        return false;
    return Default;
}

QString BoolToYesNo(bool Value)
{
    return Value ? QStringLiteral("Да") : QStringLiteral("Нет");
}

int ReadIntValue(const QString& Text, int Default)
{
    if (Text.startsWith(QLatin1Char('$')))
        return VariableMarker;
    qsizetype i = 0;
    const bool negative = !Text.isEmpty() && Text[0] == u'-';
    if (!Text.isEmpty() && (Text[0] == u'-' || Text[0] == u'+'))
        i = 1;
    // An empty text or a lone sign has no digits and is no number.
    if (i == Text.size())
        return Default;
    qint64 v = 0;
    for (; i < Text.size(); ++i) {
        const QChar c = Text[i];
        if (c < u'0' || c > u'9')
            return Default;
        v = v * 10 + (c.unicode() - u'0');
        // One above the largest int is let through so that "-2147483648" can be read; stopping
        // here also keeps v from overflowing on a long row of digits.
        if (v > qint64(std::numeric_limits<int>::max()) + 1)
            return Default;
    }
    v = negative ? -v : v;
    if (v < std::numeric_limits<int>::min() || v > std::numeric_limits<int>::max())
        return Default;
    return int(v);
}

double ReadFloatValue(const QString& Text, double Default)
{
    double v = 0;
    return TryTextToFloat(Text, v) ? v : Default;
}
