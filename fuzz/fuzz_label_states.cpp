// The saved label states of a workspace's "/CADASTRE Params=" (fields 3 to 5: entries "id-state"
// separated by ",", states of items "X*Y*N[*M]" separated by "/"): any bytes give one state per
// "/"-separated piece, each with finite coordinates, a size of 0 or 1..999 and an angle a text can
// take, and the same state as the piece parsed alone.
#include "cadastre/LabelStates.h"
#include "core/base/Strings.h"
#include "engine/support/Cp1251.h"

#include <cmath>
#include <cstdint>
#include <cstdlib>

namespace {

void CheckState(const QString& State)
{
    const QList<TLabelState> states = ParseLabelStates(State);
    const QStringList pieces = State.isEmpty() ? QStringList() : State.split(QLatin1Char('/'));
    if (states.size() != pieces.size())
        std::abort();
    for (qsizetype i = 0; i < states.size(); ++i) {
        const TLabelState& s = states[i];
        if (!std::isfinite(s.X) || !std::isfinite(s.Y))
            std::abort();
        if (s.Size != 0 && (s.Size < 1 || s.Size > 999))
            std::abort();
        if (s.Angle < -32768 || s.Angle > 32767)
            std::abort();
        if (s.MovesPoint() != (s.X != 0 || s.Y != 0))
            std::abort();
        const TLabelState alone = ParseLabelState(pieces[i]);
        if (alone.X != s.X || alone.Y != s.Y || alone.Size != s.Size || alone.Angle != s.Angle)
            std::abort();
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const QString params =
        engine::Cp1251Decode(QByteArray(reinterpret_cast<const char*>(data), qsizetype(size)));
    const QStringList fields = params.split(QLatin1Char(';'));
    for (qsizetype f = 2; f < fields.size() && f <= 4; ++f) {
        for (const QString& entry : SplitToStringList(fields[f], QStringLiteral(","))) {
            QString id, state;
            SplitPair(entry, id, state, QStringLiteral("-"));
            CheckState(state);
        }
    }
    // The whole input as one state too.
    CheckState(params);
    return 0;
}
