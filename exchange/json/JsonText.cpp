/*
 * Reads JSON bytes into a tree that keeps member order, and prints a tree back as text with fixed
 * line breaks. Parsing runs from the bytes through JsonUtf8 into a tree builder that counts
 * nesting, and the caller's tree is replaced only when the whole text was accepted. Printing
 * recurses through the tree and appends to one string. The writer has no depth limit of its own,
 * so it goes as deep as the tree it is given.
 */
#include "exchange/json/JsonText.h"

#include "engine/support/Cp1251.h"

#include <QFile>
#include <QStringDecoder>
#include <algorithm>
#include <cmath>

namespace {

// Thrown by the parser's callback when the nesting goes too deep.
struct TooDeep {};

// The library's tree builder, refusing a list or an object that opens MaxJsonDepth levels deep (as
// a parser callback would, without a call for every value).
class DepthLimitedTree : public nlohmann::detail::json_sax_dom_parser<nlohmann::ordered_json> {
    using Builder = nlohmann::detail::json_sax_dom_parser<nlohmann::ordered_json>;

public:
    // The true makes the library throw on a syntax error. ParseJsonBytes relies on it: it catches
    // the exception and does not look at the result of sax_parse.
    explicit DepthLimitedTree(nlohmann::ordered_json& Tree) : Builder(Tree, true) {}
    // This hides the base method rather than overriding a virtual one. It is reached because
    // sax_parse is a template on the handler's type, so the handler must be passed as a
    // DepthLimitedTree pointer.
    bool start_object(std::size_t Size)
    {
        enter();
        return Builder::start_object(Size);
    }
    bool start_array(std::size_t Size)
    {
        enter();
        return Builder::start_array(Size);
    }
    bool end_object()
    {
        --Depth_;
        return Builder::end_object();
    }
    bool end_array()
    {
        --Depth_;
        return Builder::end_array();
    }

private:
    void enter()
    {
        // Depth_ counts the lists and objects now open. With a limit of 512, the 512th level still
        // opens and the 513th throws.
        if (Depth_ >= MaxJsonDepth)
            throw TooDeep();
        ++Depth_;
    }
    int Depth_ = 0;
};

QString text(const std::string& S)
{
    return QString::fromUtf8(S.data(), qsizetype(S.size()));
}

} // namespace

std::string JsonUtf8(const QByteArray& Bytes)
{
    // ASCII text is UTF-8 as it stands: only other text is decoded to see whether it is.
    const bool ascii = std::all_of(Bytes.cbegin(), Bytes.cend(),
                                   [](char C) { return (static_cast<unsigned char>(C) & 0x80) == 0; });
    if (!ascii) {
        // The decoded text serves only the check: valid UTF-8 is returned byte for byte, and one
        // invalid sequence sends the whole text through Windows-1251.
        QStringDecoder check(QStringDecoder::Utf8);
        const QString decoded = check.decode(Bytes);
        if (check.hasError())
            return engine::Cp1251Decode(Bytes).toStdString();
    }
    return Bytes.toStdString();
}

bool ParseJsonBytes(const QByteArray& Bytes, nlohmann::ordered_json& Tree)
{
    const std::string utf8 = JsonUtf8(Bytes);
    try {
        // Built aside and moved at the end, so Tree keeps its old content when parsing fails.
        nlohmann::ordered_json parsed;
        DepthLimitedTree builder(parsed);
        nlohmann::ordered_json::sax_parse(utf8.cbegin(), utf8.cend(), &builder);
        Tree = std::move(parsed);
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
    // readAll returns whatever it got, so a read that broke off shows only in the file's error
    // state.
    if (file.error() != QFileDevice::NoError)
        return false;
    return ParseJsonBytes(bytes, Tree);
}

QString JsonIndent(int)
{
    return QString();
}

namespace {

// Prints through one serializer: the library's dump() makes a serializer (and asks for the locale)
// for every value.
class TextWriter {
public:
    // The serializer writes into the same string as the += calls, so their output stays in order.
    // In strict mode a string that is not valid UTF-8 makes dump throw.
    explicit TextWriter(std::string& Out)
        : Out_(Out), Values_(nlohmann::detail::output_adapter<char, std::string>(Out), ' ',
                             nlohmann::ordered_json::error_handler_t::strict)
    {
    }
    // The object {"a":[1,2]} comes out as the lines {, "a":[, 1,2, ] and }. No break follows the
    // comma in a list, which is what puts the two numbers of a pair on one line.
    void Write(const nlohmann::ordered_json& Node)
    {
        if (Node.is_object()) {
            if (Node.empty()) {
                Out_ += "{}";
                return;
            }
            Out_ += "{\r";
            bool first = true;
            for (const auto& [name, value] : Node.items()) {
                if (!first)
                    Out_ += ",\r";
                first = false;
                // The name is wrapped as a JSON value so that the serializer adds its quotes and
                // escapes.
                Values_.dump(nlohmann::ordered_json(name), false, false, 0);
                Out_ += ':';
                Write(value);
            }
            Out_ += "\r}";
            return;
        }
        if (Node.is_array()) {
            if (Node.empty()) {
                Out_ += "[]";
                return;
            }
            Out_ += "[\r";
            bool first = true;
            for (const auto& item : Node) {
                if (!first)
                    Out_ += ',';
                first = false;
                Write(item);
            }
            Out_ += "\r]";
            return;
        }
        Values_.dump(Node, false, false, 0);
    }

private:
    std::string& Out_;
    nlohmann::detail::serializer<nlohmann::ordered_json> Values_;
};

} // namespace

void AppendJsonText(const nlohmann::ordered_json& Node, std::string& Out)
{
    TextWriter(Out).Write(Node);
}

QString JsonToText(const nlohmann::ordered_json& Node, int&)
{
    std::string out;
    AppendJsonText(Node, out);
    return text(out);
}
