// The clock of the expression language: the date and time that "[ДАТА]", "[ДАТА2]", "[ВРЕМЯ]" and
// "[ТЕКУЩАЯ_ДАТА" write. It is the system's local time unless a test fixes it for a scope.
#pragma once

#include <QDateTime>

#include <optional>

QDateTime ExpressionNow();

// Fixes the clock at When for its lifetime and puts the previous setting back.
class ScopedExpressionClock {
public:
    explicit ScopedExpressionClock(const QDateTime& When);
    ~ScopedExpressionClock();
    ScopedExpressionClock(const ScopedExpressionClock&) = delete;
    ScopedExpressionClock& operator=(const ScopedExpressionClock&) = delete;

private:
    std::optional<QDateTime> previous_;
};
