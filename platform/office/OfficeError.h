// The failure the office wrappers raise themselves (a missing file, a name already taken, a
// document that did not load), with their English texts. Failures of the UNO bridge itself
// arrive as its own exceptions; platform::office::CurrentExceptionText reads both.
#pragma once

#include <QString>
#include <stdexcept>

class EOfficeError : public std::runtime_error {
public:
    explicit EOfficeError(const QString& Text) : std::runtime_error(Text.toStdString()) {}
};
