// A description of a layer to add: its type and ordered name/value parameters (names compared
// ignoring case). Values are texts, a field schema, a feature collection or a coordinate system.
//   0 table file: "Name", "FileSpec", "Visible", "AutoCreateDataset", "DatasetName", "OverwriteFile"
//                 (a raster .tab or a placed image gives a raster layer, type 2)
//   3 shapefile:  "Name", "FileSpec", "CoordSys"
//   4 server:     "NAME", "TOOLKIT" ("ODBC" or "ORAINET"), "CONNECTSTRING" (ODBC "key=value;..."),
//                 "QUERY" ("SELECT * FROM table" opens the table itself, writable; any other query
//                 a read-only result), "CACHE", "MBRSEARCH" (rows are always kept in memory);
//                 see RemoteSource and RemoteTable. The layer's type stays 0.
//   6 temporary:  "Name", "TableStorageType"="MemTable", "CoordSys", "Fields" and/or "Features",
//                 "AutoCreateDataset", "DatasetName" ("Features" without "Fields": the features'
//                 source schema with their values copied)
//   7 new table:  "FileSpec", "Name", "Fields", "Features", "CoordSys", "OverwriteFile", ...
//   9 user-drawn: "Name" (the engine's own code for a layer drawn by the program)
#pragma once

#include "engine/Features.h"
#include "engine/Fields.h"
#include "engine/coords/CoordSys.h"

#include <QList>
#include <QString>
#include <optional>
#include <variant>

namespace engine {

class LayerInfo {
public:
    enum Kind : int { Table = 0, Shapefile = 3, Server = 4, Temporary = 6, NewTable = 7, UserDrawn = 9 };
    using Value = std::variant<QString, engine::Fields, engine::Features, engine::CoordSys>;

    LayerInfo() = default;
    explicit LayerInfo(int type) : type_(type) {}

    int Type() const { return type_; }
    void SetType(int t) { type_ = t; }

    // Adding a name again replaces its value (keeping its place).
    void AddParameter(const QString& name, const QString& value);
    void AddParameter(const QString& name, const char* value)
    {
        AddParameter(name, QString::fromUtf8(value));
    }
    void AddParameter(const QString& name, const engine::Fields& value);
    void AddParameter(const QString& name, const engine::Features& value);
    void AddParameter(const QString& name, const engine::CoordSys& value);
    void RemoveParameter(const QString& name);
    void ClearParameters() { params_.clear(); }

    int ParameterCount() const { return static_cast<int>(params_.size()); }
    QString ParameterName(int index) const; // 1-based
    bool Has(const QString& name) const { return find(name) != nullptr; }
    // Text of a parameter ("" when absent or not text).
    QString Text(const QString& name) const;
    // True for "1", "-1", "True", "T", "Yes", "ON" (any case); `def` when absent.
    bool Flag(const QString& name, bool def) const;
    std::optional<engine::Fields> FieldsParam(const QString& name) const;
    std::optional<engine::Features> FeaturesParam(const QString& name) const;
    // A CoordSys value, or a text parsed as a MapInfo clause (throws MapEngineError if it is not one).
    std::optional<engine::CoordSys> CoordSysParam(const QString& name) const;

private:
    struct Param {
        QString Name;
        Value V;
    };
    const Param* find(const QString& name) const;
    void set(const QString& name, Value v);

    int type_ = Table;
    QList<Param> params_;
};

} // namespace engine
