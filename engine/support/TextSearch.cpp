#include "engine/support/TextSearch.h"

namespace engine {

TextSearch::TextSearch(const QString& Text, bool WholeWord, bool CaseSensitive)
    : Needle_(CaseSensitive ? Text : Text.toLower()), WholeWord_(WholeWord), CaseSensitive_(CaseSensitive)
{
}

bool TextSearch::Matches(const QString& Value) const
{
    const QString haystack = CaseSensitive_ ? Value : Value.toLower();
    if (AnyValue())
        return !haystack.isEmpty();
    if (WholeWord_)
        return haystack == Needle_;
    if (!Needle_.isEmpty())
        return haystack.contains(Needle_);
    return haystack.isEmpty();
}

} // namespace engine

#include "engine/support/Cp1251.h"

#include <cstring>

namespace engine {

StoredTextFilter::StoredTextFilter(const TextSearch& Search, bool Utf8)
    : whole_(Search.WholeWord()), utf8_(Utf8)
{
    const QString& needle = Search.Needle();
    if (Search.AnyValue()) {
        mode_ = Mode::Any;
        return;
    }
    if (needle.isEmpty()) {
        mode_ = Mode::Empty;
        return;
    }
    fold_ = !Search.CaseSensitive();
    for (int b = 0; b < 256; ++b)
        lower_[b] = static_cast<unsigned char>(b);
    if (Utf8) {
        // A byte sequence that is not UTF-8 reads as U+FFFD: such a text is left to the decoder.
        if (needle.contains(QChar::ReplacementCharacter))
            return;
        for (int b = 'A'; b <= 'Z'; ++b)
            lower_[b] = static_cast<unsigned char>(b - 'A' + 'a');
        needle_ = needle.toUtf8();
    } else {
        if (fold_) {
            // Every character of the code page has its lower case in the code page; were one
            // without, the filter would let everything through rather than guess.
            for (int b = 0; b < 256; ++b) {
                const QString low = QString(Cp1251ToChar(static_cast<unsigned char>(b))).toLower();
                const int byte = low.size() == 1 ? CharToCp1251(low[0]) : -1;
                if (byte < 0)
                    return;
                lower_[b] = static_cast<unsigned char>(byte);
            }
        }
        // A decoded value holds only characters of the code page (lower case ones too): a text
        // with another character is in none.
        if (!Cp1251CanEncode(needle)) {
            mode_ = Mode::Never;
            return;
        }
        needle_ = Cp1251Encode(needle);
    }
    mode_ = Mode::Bytes;
}

bool StoredTextFilter::foldedAt(const unsigned char* Hay, qsizetype At) const
{
    const auto* n = reinterpret_cast<const unsigned char*>(needle_.constData());
    for (qsizetype j = 0; j < needle_.size(); ++j)
        if (lower_[Hay[At + j]] != n[j])
            return false;
    return true;
}

bool StoredTextFilter::MayMatch(const char* Bytes, qsizetype Size) const
{
    switch (mode_) {
    case Mode::Any:
        return Size > 0;
    case Mode::Empty:
        return Size == 0;
    case Mode::Never:
        return false;
    case Mode::Everything:
        return true;
    case Mode::Bytes:
        break;
    }
    const auto* hay = reinterpret_cast<const unsigned char*>(Bytes);
    const qsizetype n = needle_.size();
    if (fold_ && utf8_) {
        // Lower case changes the length of some characters beyond ASCII: such values pass.
        for (qsizetype i = 0; i < Size; ++i)
            if (hay[i] >= 0x80)
                return true;
    }
    if (whole_)
        return Size == n &&
               (fold_ ? foldedAt(hay, 0) : std::memcmp(hay, needle_.constData(), size_t(n)) == 0);
    if (Size < n)
        return false;
    if (!fold_)
        return memmem(hay, size_t(Size), needle_.constData(), size_t(n)) != nullptr;
    const unsigned char first = static_cast<unsigned char>(needle_[0]);
    for (qsizetype i = 0; i + n <= Size; ++i)
        if (lower_[hay[i]] == first && foldedAt(hay, i))
            return true;
    return false;
}

} // namespace engine
