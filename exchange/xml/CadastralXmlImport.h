// The blocks of one cadastral exchange XML document turned into objects of the exchange import
// table: the point and line tables, then the zones, the plot, its land uses, adjoining owners and
// restrictions, each as its kind switch asks, with the attribute rules of the exchange format
// (cadastral number from KOATUU, zone, quarter and parcel, the address steps, the owners' two
// passes, the area pattern "0.0000", restriction names with "," turned into "‚").
//
// Decisions:
// - only the first plot of the first quarter of the file is read; its land uses, adjoining owners
//   and restrictions are those under it.
// - a bad point empties the point table and a bad line the line table (no outline is built then);
//   an object whose outer boundary fails is dropped, one whose inner boundary fails kept without
//   the hole. Messages about single objects only set LastMessage; they never fail the import.
// - an AdjacentBoundary without Lines fails that adjoining owner alone (its boundary message, no
//   row); the owners after it are read.
#pragma once

#include "core/tables/ExchangeImportTable.h"

#include <functional>

class TXmlElement;
class TXmlObjectBuilder;

// Reads Document (the document element) into Builder and finishes its last object. KeepAlive,
// when given, runs between reads so that a window stays responsive.
void ImportCadastralXmlDocument(const TXmlElement& Document, TXmlObjectBuilder& Builder,
                                const TExchangeImportKinds& Kinds,
                                const std::function<void()>& KeepAlive = {});
