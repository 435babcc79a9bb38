/*
 * Maps class keys to functions that create the objects, and ranks the keys for sorting. One
 * constant table drives it all: its keys form the key list, its functions make the objects and its
 * row order is the palette order. Keys are compared exactly, case included.
 */
#include "templates/objects/ObjectClasses.h"

#include "templates/objects/TTemplLine.h"
#include "templates/objects/TTemplMap.h"
#include "templates/objects/TTemplOutputFile.h"
#include "templates/objects/TTemplPicture.h"
#include "templates/objects/TTemplPoint.h"
#include "templates/objects/TTemplRect.h"
#include "templates/objects/TTemplRegion.h"
#include "templates/objects/TTemplTable.h"
#include "templates/objects/TTemplText.h"
#include "templates/objects/TTemplViewer.h"

#include <array>

namespace {

// Each class gets a plain function of the same signature from this template, so that its address
// fits the table; the Template passed in goes to the constructor.
template <typename T> TTemplObjectPtr make(TTemplateSheet* Template)
{
    return std::make_unique<T>(Template);
}

struct ObjectClass {
    const char* Key;
    TTemplObjectFactory Make; // none until the class is built
};

// Moving a row changes the ClassOrder of its class and of those around it.
constexpr std::array<ObjectClass, 10> Classes{{
    {"TPoint", &make<TTemplPoint>},
    {"TLine", &make<TTemplLine>},
    {"TRect", &make<TTemplRect>},
    {"TRegion", &make<TTemplRegion>},
    {"TMap", &make<TTemplMap>},
    {"TText", &make<TTemplText>},
    {"TViewer", &make<TTemplViewer>},
    {"TPicture", &make<TTemplPicture>},
    {"TTable", &make<TTemplTable>},
    {"TOutputFile", &make<TTemplOutputFile>},
}};

} // namespace

const QStringList& BuiltInClassKeys()
{
    // The list is built on the first call and kept, which makes the returned reference valid for
    // later callers.
    static const QStringList keys = [] {
        QStringList k;
        for (const ObjectClass& c : Classes)
            k << QLatin1String(c.Key);
        return k;
    }();
    return keys;
}

bool IsBuiltInClassKey(const QString& ClassKey)
{
    return BuiltInClassKeys().contains(ClassKey);
}

TTemplObjectPtr CreateBuiltInObject(const QString& ClassKey, TTemplateSheet* Template)
{
    for (const ObjectClass& c : Classes)
        if (c.Make && ClassKey == QLatin1String(c.Key))
            return c.Make(Template);
    // A null result is how the caller learns that the key is not a built-in one.
    return nullptr;
}

int ClassOrder(const QString& ClassKey)
{
    const qsizetype i = BuiltInClassKeys().indexOf(ClassKey);
    // The 11 is one past the ten rows and puts other keys last. An eleventh row would share that
    // rank, so the number has to grow with the table.
    return i < 0 ? 11 : int(i) + 1;
}

int CompareByClassOrder(const TFileObjInfo& A, const TFileObjInfo& B)
{
    // "TMap" against "TPoint" gives 5 - 1 = 4, so A sorts later. Two keys outside the table give 0
    // and count as equal.
    return ClassOrder(A.ClassName) - ClassOrder(B.ClassName);
}
