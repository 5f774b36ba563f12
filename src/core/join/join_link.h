#pragma once

// Station-code payloads (recognised only so that they can be refused) and
// the server addresses they carry. Comparing and labelling addresses is
// core/api/server_address.h.

#include <QString>

#include <optional>

// A station code from a link, QR text or typed text.
struct JoinLink {
    QString code; // normalised, 8 characters
    std::optional<QString> server;

    // "JoinLink(ABCD1234 @ https://h/api)".
    [[nodiscard]] QString toString() const;
    friend bool operator==(const JoinLink &, const JoinLink &) = default;
};

// "velmoranthix://join?code=…", a web link whose last path segment is
// "join" with "code" (and maybe "server"), or a bare station code.
[[nodiscard]] std::optional<JoinLink> parseJoinPayload(const QString &text);

// A server address carried in a payload: an http or https address with a
// host, normalised; none for anything else.
[[nodiscard]] std::optional<QString> validLinkServer(const std::optional<QString> &text);
