// The table file name of a DMF layer: the layer name trimmed, with every character that a file name
// or the catalogue's own texts cannot hold replaced by "_".
//
// Replaced: ! " # $ % & ' * + , / : ; < > ? @ \ ^ ` { | } ~ and "№"; blanks, parentheses, "-", ".",
// "=", "[", "]", digits and letters stay. Also replaced: control characters (below code 32), and a
// name that is empty or made only of dots becomes "_", so that a layer name read from a file never
// names a path outside the catalogue folder.
#pragma once

#include <QString>

QString MakeDmfLayerFileName(const QString& Name);
