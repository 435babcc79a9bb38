#include "exchange/json/JsonCoordinateStream.h"

#include "exchange/json/JsonText.h"

#include <cmath>
#include <nlohmann/json.hpp>
#include <vector>

namespace {

using Json = nlohmann::ordered_json;

// The JSON text of a single value, as the library prints it (and JsonToText with it).
class ValueText {
public:
    ValueText()
        : Values_(nlohmann::detail::output_adapter<char, std::string>(Text_), ' ',
                  Json::error_handler_t::strict)
    {
    }
    const std::string& Of(const Json& Value)
    {
        Text_.clear();
        Values_.dump(Value, false, false, 0);
        return Text_;
    }

private:
    std::string Text_;
    nlohmann::detail::serializer<Json> Values_;
};

// A string's printed text holds "\"MultiPolygon\"" or "\"MultiPoint\"" (the letters are never
// escaped, so only a string holding them can).
void noteModeWords(const std::string& Text, ValueText& Printed, bool& Polygon, bool& Point)
{
    if (Text.find("MultiPo") == std::string::npos)
        return;
    const std::string& printed = Printed.Of(Json(Text));
    Polygon = Polygon || printed.find("\"MultiPolygon\"") != std::string::npos;
    Point = Point || printed.find("\"MultiPoint\"") != std::string::npos;
}

// The first reading: nesting, top level, the words of the mode.
class Scanner {
public:
    bool null() { return value(false); }
    bool boolean(bool) { return value(false); }
    bool number_integer(Json::number_integer_t) { return value(false); }
    bool number_unsigned(Json::number_unsigned_t) { return value(false); }
    bool number_float(Json::number_float_t, const std::string&) { return value(false); }
    bool string(std::string& Text)
    {
        noteModeWords(Text, Printed_, Polygon_, Point_);
        return value(false);
    }
    bool binary(Json::binary_t&) { return value(false); }
    bool start_object(std::size_t) { return open(true); }
    bool key(std::string& Text)
    {
        noteModeWords(Text, Printed_, Polygon_, Point_);
        return true;
    }
    bool end_object() { return close(); }
    bool start_array(std::size_t) { return open(false); }
    bool end_array() { return close(); }
    bool parse_error(std::size_t, const std::string&, const nlohmann::detail::exception&) { return false; }

    TJsonTextFacts Facts(bool Parsed) const
    {
        TJsonTextFacts f;
        f.Kind = TooDeep_ ? TJsonText::TooDeep : Parsed ? TJsonText::Sound : TJsonText::NotJson;
        f.TopIsObject = TopIsObject_;
        f.Mode = Polygon_ && !Point_ ? TJsonImportMode::Regions : TJsonImportMode::Points;
        return f;
    }

private:
    bool value(bool Object)
    {
        if (Depth_ == 0)
            TopIsObject_ = Object;
        return true;
    }
    bool open(bool Object)
    {
        value(Object);
        if (Depth_ >= MaxJsonDepth) {
            TooDeep_ = true;
            return false;
        }
        ++Depth_;
        return true;
    }
    bool close()
    {
        --Depth_;
        return true;
    }

    ValueText Printed_;
    int Depth_ = 0;
    bool TopIsObject_ = false;
    bool TooDeep_ = false;
    bool Polygon_ = false;
    bool Point_ = false;
};

// The printed text cut into lines: at every "\r", and before every "[" that follows "],".
class LineSplitter {
public:
    explicit LineSplitter(const std::function<void(const TJsonStreamLine&)>& Out) : Out_(Out) {}

    void Put(std::string_view Text)
    {
        for (const char c : Text) {
            if (c == '\r') {
                endLine();
            } else if (c == '[' && Last_ == ',' && BeforeLast_ == ']') {
                endLine();
                Line_ += c;
            } else {
                Line_ += c;
            }
            BeforeLast_ = Last_;
            Last_ = c;
        }
    }
    // A list of two numbers: "[", then its only line "0" holding the numbers, then "]".
    void PutPair(double X, double Y)
    {
        Put("[\r");
        Pair_ = {std::string_view(), true, X, Y};
        Put("0\r]");
    }
    void Finish()
    {
        if (!Line_.empty())
            endLine();
    }

private:
    void endLine()
    {
        Pair_.Text = Line_;
        Out_(Pair_);
        Pair_.IsPair = false;
        Line_.clear();
    }

    const std::function<void(const TJsonStreamLine&)>& Out_;
    std::string Line_;
    TJsonStreamLine Pair_;
    char Last_ = 0, BeforeLast_ = 0;
};

// The second reading: the text JsonToText prints, given to the splitter as it goes. A list waits
// with its first two numbers until it is known whether it is a pair.
class Printer {
public:
    explicit Printer(LineSplitter& Lines) : Lines_(Lines) {}

    bool null() { return scalar(Json(nullptr)); }
    bool boolean(bool V) { return scalar(Json(V)); }
    bool number_integer(Json::number_integer_t V) { return scalar(Json(V)); }
    bool number_unsigned(Json::number_unsigned_t V) { return scalar(Json(V)); }
    bool number_float(Json::number_float_t V, const std::string&) { return scalar(Json(V)); }
    bool string(std::string& V) { return scalar(Json(std::move(V))); }
    bool binary(Json::binary_t&) { return true; }
    bool start_object(std::size_t)
    {
        beforeValue();
        Frames_.push_back({true});
        return true;
    }
    bool key(std::string& Name)
    {
        Frame& f = Frames_.back();
        Lines_.Put(f.Waiting ? "{\r" : ",\r");
        f.Waiting = false;
        Lines_.Put(Text_.Of(Json(Name)));
        Lines_.Put(":");
        return true;
    }
    bool end_object()
    {
        Lines_.Put(Frames_.back().Waiting ? "{}" : "\r}");
        Frames_.pop_back();
        return true;
    }
    bool start_array(std::size_t)
    {
        beforeValue();
        Frames_.push_back({false});
        return true;
    }
    bool end_array()
    {
        Frame& f = Frames_.back();
        if (f.Waiting && f.Numbers == 0)
            Lines_.Put("[]");
        else if (f.Waiting && f.Numbers == 2)
            Lines_.PutPair(f.Number[0].get<double>(), f.Number[1].get<double>());
        else {
            print(f);
            Lines_.Put("\r]");
        }
        Frames_.pop_back();
        return true;
    }
    bool parse_error(std::size_t, const std::string&, const nlohmann::detail::exception&) { return false; }

private:
    struct Frame {
        bool Object = false;
        bool Waiting = true; // nothing printed of it yet
        bool First = true;   // no item printed yet
        int Numbers = 0;     // a waiting list's numbers so far
        Json Number[2];
    };

    // Integers, and reals that print as numbers: what a pair is made of.
    static bool pairNumber(const Json& V)
    {
        return V.is_number_integer() || (V.is_number_float() && std::isfinite(V.get<double>()));
    }

    // A waiting list printed as far as it came.
    void print(Frame& F)
    {
        if (!F.Waiting)
            return;
        F.Waiting = false;
        Lines_.Put("[\r");
        for (int i = 0; i < F.Numbers; ++i) {
            if (!F.First)
                Lines_.Put(",");
            F.First = false;
            Lines_.Put(Text_.Of(F.Number[i]));
        }
    }

    // Before a value: an item of a list is printed after its comma; a member's value follows its
    // name.
    void beforeValue()
    {
        if (Frames_.empty() || Frames_.back().Object)
            return;
        Frame& f = Frames_.back();
        print(f);
        if (!f.First)
            Lines_.Put(",");
        f.First = false;
    }

    bool scalar(const Json& V)
    {
        if (!Frames_.empty() && !Frames_.back().Object) {
            Frame& f = Frames_.back();
            if (f.Waiting && f.Numbers < 2 && pairNumber(V)) {
                f.Number[f.Numbers++] = V;
                return true;
            }
        }
        beforeValue();
        Lines_.Put(Text_.Of(V));
        return true;
    }

    LineSplitter& Lines_;
    ValueText Text_;
    std::vector<Frame> Frames_;
};

} // namespace

TJsonTextFacts ScanJsonText(const std::string& Utf8)
{
    Scanner scanner;
    bool parsed = false;
    try {
        parsed = Json::sax_parse(Utf8.cbegin(), Utf8.cend(), &scanner);
    } catch (const nlohmann::json::exception&) {
        parsed = false;
    }
    return scanner.Facts(parsed);
}

void ForEachJsonLine(const std::string& Utf8, const std::function<void(const TJsonStreamLine&)>& Line)
{
    LineSplitter lines(Line);
    Printer printer(lines);
    Json::sax_parse(Utf8.cbegin(), Utf8.cend(), &printer);
    lines.Finish();
}

void SplitJsonLines(std::string_view Text, const std::function<void(const TJsonStreamLine&)>& Line)
{
    LineSplitter lines(Line);
    lines.Put(Text);
    lines.Finish();
}
