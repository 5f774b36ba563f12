#pragma once

// Station-code payloads (recognised only so that they can be refused) and
// the comparison and labelling of server addresses carried in payloads.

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

// Same scheme, host (any case), effective port and path after normalising;
// plain text equality when either does not parse.
[[nodiscard]] bool sameServer(const QString &a, const QString &b);
// The host, with ":" and the port when the address states one; the text
// itself when it has no host.
[[nodiscard]] QString serverLabel(const QString &address);
// Reachable only from this machine (loopback names and addresses, the
// emulator's host alias); true for an empty or unparsable address.
[[nodiscard]] bool isLocalOnlyServer(const QString &address);
