#include "exchange/json/JsonText.h"

#include "engine/support/Cp1251.h"

#include <QFile>
#include <QStringDecoder>

namespace {

// Thrown by the parser's callback when the nesting goes too deep.
struct TooDeep {};

QString text(const std::string& S)
{
    return QString::fromUtf8(S.data(), qsizetype(S.size()));
}

} // namespace

bool ParseJsonBytes(const QByteArray& Bytes, nlohmann::ordered_json& Tree)
{
    QByteArray utf8 = Bytes;
    QStringDecoder check(QStringDecoder::Utf8);
    const QString decoded = check.decode(Bytes);
    if (check.hasError())
        utf8 = engine::Cp1251Decode(Bytes).toUtf8();
    const auto limit = [](int Depth, nlohmann::ordered_json::parse_event_t Event, nlohmann::ordered_json&) {
        if (Depth >= MaxJsonDepth && (Event == nlohmann::ordered_json::parse_event_t::object_start ||
                                      Event == nlohmann::ordered_json::parse_event_t::array_start))
            throw TooDeep();
        return true;
    };
    try {
        Tree = nlohmann::ordered_json::parse(utf8.cbegin(), utf8.cend(), limit);
    } catch (const nlohmann::json::exception&) {
        return false;
    } catch (const TooDeep&) {
        return false;
    }
    return true;
}

bool ParseJsonFile(const QString& Path, nlohmann::ordered_json& Tree)
{
    QFile file(Path);
    if (!file.open(QIODevice::ReadOnly))
        return false;
    const QByteArray bytes = file.readAll();
    if (file.error() != QFileDevice::NoError)
        return false;
    return ParseJsonBytes(bytes, Tree);
}

QString JsonIndent(int)
{
    return QString();
}

QString JsonToText(const nlohmann::ordered_json& Node, int& Level)
{
    if (Node.is_object()) {
        if (Node.empty())
            return QStringLiteral("{}");
        ++Level;
        QString out = QStringLiteral("{\r");
        bool first = true;
        for (const auto& [name, value] : Node.items()) {
            if (!first)
                out += QStringLiteral(",\r");
            first = false;
            out += JsonIndent(Level) + text(nlohmann::ordered_json(name).dump()) + QLatin1Char(':') +
                   JsonToText(value, Level);
        }
        --Level;
        return out + QLatin1Char('\r') + JsonIndent(Level) + QLatin1Char('}');
    }
    if (Node.is_array()) {
        if (Node.empty())
            return QStringLiteral("[]");
        ++Level;
        QString out = QStringLiteral("[\r");
        bool first = true;
        for (const auto& item : Node) {
            if (!first)
                out += QLatin1Char(',');
            first = false;
            out += JsonIndent(Level) + JsonToText(item, Level);
        }
        --Level;
        return out + QLatin1Char('\r') + JsonIndent(Level) + QLatin1Char(']');
    }
    return text(Node.dump());
}
