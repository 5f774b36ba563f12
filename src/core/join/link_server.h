#pragma once

// How far to trust a server address that arrived inside a login-code link
// or QR picture, and the texts of the question and the refusal. Typed
// addresses never pass through here. Host names are shown in their readable
// Unicode form so that a look-alike name cannot hide behind its technical
// form.

#include <QString>
#include <QStringList>

enum class LinkServerTrust {
    Current,  // the server in use
    Known,    // a remembered server, a server of a stored account
    Unknown,  // https, or a private-network host: ask first
    Insecure, // plain http elsewhere: refused
};

// First match: same as current, same as a known one, neither https nor a
// private-network host (insecure), else unknown.
[[nodiscard]] LinkServerTrust classifyLinkServer(const QString &linkServer, const QString &currentServer,
                                                 const QStringList &knownServers);
[[nodiscard]] bool isSecureOrLocalServer(const QString &address);
// Loopback names and the private IPv4 ranges 10/8, 127/8, 172.16/12 and 192.168/16.
[[nodiscard]] bool isPrivateNetworkServer(const QString &address);
// The host with its encoded labels decoded, plus ":" and the port when stated.
[[nodiscard]] QString displayServerHost(const QString &address);
// One label: "xn--…" decoded by RFC 3492; unchanged when it does not decode.
[[nodiscard]] QString decodePunycodeLabel(const QString &label);
[[nodiscard]] bool hasPunycodeHost(const QString &address);
[[nodiscard]] QString insecureServerMessage(const QString &address);
[[nodiscard]] QString linkServerQuestionText(const QString &address, const QString &detail);
