// An amount of money (hryvnias and kopecks) written in Russian or Ukrainian words for printed
// documents.
#pragma once

#include <QString>

// AmountText: the whole part before the first ".", a decimal fraction of the hryvnia after it
// (further points are dropped; more than two decimals round half up to whole kopecks).
// Mode 1: the words of the whole part only; Mode 0 (and any other Mode, except for an empty amount):
// the words, " грн", a blank, the kopecks in two digits and " коп".
// Throws std::invalid_argument with a Russian text when the whole part has more than 21 digits.
QString AmountInWordsRu(const QString& AmountText, int Mode);
QString AmountInWordsUa(const QString& AmountText, int Mode);
