// The settings of the DMF exchange, declared and kept by this folder (section DEFAULTS of the
// program's settings file, read at start by LoadDmfSettings; nothing in the program changes them,
// so they are never written).
#pragma once

#include <QtGlobal>

// The most bytes a compressed DMF body may unpack to, however small it packs (far above any real
// map); a stream that would give more is a damaged file ("SFileCorrupted"). Key "DMFMaxUnpackedSize",
// 512 MiB by default.
extern qint64 DmfMaxUnpackedSize;
inline constexpr qint64 DmfDefaultMaxUnpackedSize = qint64(512) * 1024 * 1024;

// Reads the keys from GlobalVar.Settings.IniFile: a value is taken only when it is a positive
// integer, else the default stays.
void LoadDmfSettings();
