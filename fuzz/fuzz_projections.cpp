// Projection list and parameter parser: any bytes must load without a crash, every entry that loads
// must build a coordinate system, and every clause the engine writes must read back to the same text.
#include "core/base/Messages.h"
#include "core/coords/Projections.h"
#include "engine/MapEngineError.h"
#include "engine/coords/CoordSys.h"
#include "engine/support/Cp1251.h"

#include <cstdint>
#include <cstdlib>

namespace {

void checkClauseRoundTrip(const engine::CoordSys& cs)
{
    const QString clause = cs.Clause();
    if (engine::CoordSys::FromClause(clause).Clause() != clause)
        std::abort();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    SilentMode = true; // error boxes only fill LastMessage
    const QString text = engine::Cp1251Decode(reinterpret_cast<const char*>(data), qsizetype(size));
    ReadProjectionCatalogueText(text);
    for (const mxCoordSys& group : ProjectionCatalogue)
        for (const mxProjection& entry : group.Projections) {
            engine::CoordSys cs;
            if (!ProjectionToCoordSys(entry, cs))
                std::abort(); // the loader keeps only entries that build
            checkClauseRoundTrip(cs);
            mxProjection found;
            if (!FindProjectionOfCoordSys(cs, found))
                std::abort(); // at worst the entry itself matches
            QString clause, caption, description;
            ProjectionClause(entry, clause);
            ProjectionFromClause(clause, found);
            ProjectionCaption(entry, false, caption);
            DescribeCoordSys(cs, false, description);
        }
    // The same bytes as one parameter text and as one clause.
    mxCCoordSys record;
    try {
        ParseProjectionParams(text, record);
    } catch (const engine::MapEngineError&) {
    }
    try {
        checkClauseRoundTrip(engine::CoordSys::FromClause(text));
    } catch (const engine::MapEngineError&) {
    }
    return 0;
}
