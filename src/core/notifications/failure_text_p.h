#pragma once
// The text of a swallowed failure for the debug output. An ApiException's
// text form carries status, code and message, never the body.

#include <QString>

#include <exception>

[[nodiscard]] inline QString notificationFailureText(const std::exception_ptr &error)
{
    try {
        std::rethrow_exception(error);
    } catch (const std::exception &e) {
        return QString::fromUtf8(e.what());
    } catch (...) {
        return QStringLiteral("unbekannter Fehler");
    }
}
