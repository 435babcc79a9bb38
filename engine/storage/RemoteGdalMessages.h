// What the server tables share about GDAL's messages: a scope that collects the failures GDAL
// reports (off the console) and the reason of a refused statement without the statement.
#pragma once

#include <cpl_error.h>

#include <QString>
#include <QStringList>

namespace engine::remote {

// Collects GDAL's failure messages for a scope (GDAL may report a failure in several messages,
// the reason first), keeping them off the console.
class GdalMessages {
public:
    GdalMessages() : outer_(current_)
    {
        CPLErrorReset();
        CPLPushErrorHandlerEx(&GdalMessages::collect, this);
        current_ = this;
    }
    ~GdalMessages()
    {
        CPLPopErrorHandler();
        current_ = outer_;
    }
    GdalMessages(const GdalMessages&) = delete;
    GdalMessages& operator=(const GdalMessages&) = delete;

    bool Failed() const { return !texts_.isEmpty(); }
    // The messages so far, which are then forgotten.
    QString Take()
    {
        const QString t = texts_.join(QStringLiteral("; "));
        texts_.clear();
        return t;
    }
    static GdalMessages* Current() { return current_; }

private:
    static void CPL_STDCALL collect(CPLErr level, CPLErrorNum, const char* message)
    {
        if (level != CE_Failure && level != CE_Fatal)
            return;
        auto* self = static_cast<GdalMessages*>(CPLGetErrorHandlerUserData());
        const QString t = QString::fromUtf8(message).trimmed();
        if (self == nullptr || t.isEmpty())
            return;
        // A driver often repeats the server's message inside its own: the fuller one is kept.
        for (const QString& known : self->texts_)
            if (known.contains(t))
                return;
        self->texts_.removeIf([&](const QString& known) { return t.contains(known); });
        self->texts_ << t;
    }

    GdalMessages* outer_;
    QStringList texts_;
    static thread_local GdalMessages* current_;
};

// What GDAL reported in the innermost collecting scope.
QString lastGdalMessage();

// GDAL's messages of a refused statement end with the whole statement: only the reason is shown.
QString reasonOnly(QString message);

} // namespace engine::remote
