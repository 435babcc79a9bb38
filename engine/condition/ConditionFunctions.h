// The functions of the search condition language (those the expression builder offers, plus Len):
// their names, argument counts, which arguments take objects or unit names, and their code.
#pragma once

#include "engine/condition/ConditionValue.h"

#include <QStringView>

namespace engine {

class ConditionContext;

enum class ConditionUnitKind : unsigned char { None, Distance, Area };

struct ConditionFunction {
    // The largest number of arguments any function takes.
    static constexpr int MaxArguments = 5;
    using Code = ConditionValue (*)(const ConditionContext& ctx, const ConditionValue* args, int count,
                                    int unit);

    const char* Name; // the usual spelling, "Left$"
    int MinArguments;
    int MaxArgumentsOf;
    unsigned ObjectArguments; // bit i: argument i must be an object
    int UnitArgument;         // index of the unit name argument, -1 when none
    ConditionUnitKind UnitKind;
    Code Call;

    // The function of a name in any case; nullptr when the language has none.
    static const ConditionFunction* Find(QStringView name);
    // Every function, in alphabetical order.
    static const ConditionFunction* All(int& count);
};

// Unit code of a unit name of the given kind; throws MapEngineError naming the unit otherwise.
int ConditionUnitCode(const QString& name, ConditionUnitKind kind);

} // namespace engine
