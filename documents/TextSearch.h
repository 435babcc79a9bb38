// The two edits of "Поиск и замена"; the match rule of the searches is engine::TextSearch.
//
// Decisions:
// - Replacing changes every occurrence of the text regardless of case (the search alone honours
//   the case); an empty text replaces nothing.
#pragma once

#include "engine/support/TextSearch.h"

#include <QString>

// Value with every occurrence of Text, in any case, replaced by Replacement.
QString ReplaceIgnoringCase(const QString& Value, const QString& Text, const QString& Replacement);
// Value without Length characters from position Start (1-based); unchanged when Start lies outside
// Value or Length is not positive.
QString DeleteCharacters(const QString& Value, int Start, int Length);
