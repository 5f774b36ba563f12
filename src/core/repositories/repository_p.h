#pragma once

// What every repository shares: ids as path segments, decoding of object
// replies, and the download links the server hands out.

#include "core/api/api_client.h"
#include "core/api/api_exception.h"
#include "core/models/json_trace.h"
#include "core/models/json_utils.h"

#include <QLoggingCategory>
#include <QString>
#include <QUrl>

#include <cstdlib>
#include <optional>
#include <typeinfo>

#if defined(__GNUG__)
#include <cxxabi.h>
#endif

Q_DECLARE_LOGGING_CATEGORY(lcApi)

namespace repository_detail {

[[nodiscard]] inline QString seg(qint64 id) { return ApiClient::pathSegment(id); }
[[nodiscard]] inline QString seg(const QString &id) { return ApiClient::pathSegment(id); }

// A reply refused by its reader is logged with the record and the field,
// never with the values (they may name people), then the failure goes on.
inline void logRefusedRecord(const char *typeName, const ModelError &error)
{
    QString record = QString::fromLatin1(typeName);
#if defined(__GNUG__)
    int status = 0;
    if (char *readable = abi::__cxa_demangle(typeName, nullptr, nullptr, &status)) {
        record = QString::fromLatin1(readable);
        std::free(readable);
    }
#endif
    const QString key = lastFieldRead();
    const QString where = key.isEmpty() ? record : record + QStringLiteral(", Feld „") + key + QStringLiteral("“");
    qCWarning(lcApi).noquote() << QStringLiteral("Antwort abgelehnt: ") + where + QStringLiteral(": ") + error.message();
}

template<typename T>
[[nodiscard]] T decodeObject(const Json &reply)
{
    clearLastFieldRead();
    try {
        return T::fromJson(asJsonMap(reply));
    } catch (const ModelError &error) {
        logRefusedRecord(typeid(T).name(), error);
        throw;
    }
}

template<typename T>
[[nodiscard]] QList<T> decodeRecords(const Json &reply)
{
    clearLastFieldRead();
    try {
        return decodeList<T>(reply, [](const Json &element) { return T::fromJson(element); });
    } catch (const ModelError &error) {
        logRefusedRecord(typeid(T).name(), error);
        throw;
    }
}

// {"comment": text or null}
[[nodiscard]] inline Json commentBody(const std::optional<QString> &comment)
{
    Json body = Json::object();
    body["comment"] = toJsonValue(comment);
    return body;
}

// The link under "url" of a reply. It is opened in the browser, so only an
// absolute https address passes, or http when the account's server itself
// speaks http; anything else is treated as a malformed reply.
[[nodiscard]] inline QUrl readDownloadLink(const Json &reply, const QString &serverBaseUrl)
{
    const auto invalid = [&reply] {
        return ApiException::invalidResponse(200, QString::fromStdString(reply.dump()));
    };
    if (!reply.is_object() || !field(reply, "url").is_string())
        throw invalid();
    const QUrl url(toQString(field(reply, "url").get<std::string>()), QUrl::StrictMode);
    if (!url.isValid() || url.isRelative() || url.host().isEmpty())
        throw invalid();
    const QString scheme = url.scheme().toLower();
    const bool serverIsHttp = QUrl(serverBaseUrl).scheme().compare(QLatin1String("http"), Qt::CaseInsensitive) == 0;
    if (scheme != QLatin1String("https") && !(scheme == QLatin1String("http") && serverIsHttp))
        throw invalid();
    return url;
}

} // namespace repository_detail
