#pragma once

// How far to trust a server address that arrived inside a login-code link
// or QR picture, and the texts of the question and the refusal. Typed
// addresses never pass through here, but a link's server meets the same rule
// as a typed one: https, or plain http only on this computer. Host names are
// shown in their readable Unicode form so that a look-alike name cannot hide
// behind its technical form, unless the readable form could mislead.

#include <QString>
#include <QStringList>

enum class LinkServerTrust {
    Current,  // the server in use
    Known,    // a remembered server, a server of a stored account
    Unknown,  // https, or plain http on this computer: ask first
    Insecure, // plain http elsewhere, known or not: refused before anything moves
};

// First match: same as current, neither https nor this computer (insecure),
// same as a known one, else unknown.
[[nodiscard]] LinkServerTrust classifyLinkServer(const QString &linkServer, const QString &currentServer,
                                                 const QStringList &knownServers);
// https, or http to this computer (isLoopbackServer).
[[nodiscard]] bool isSecureOrLocalServer(const QString &address);
// The host with its encoded labels decoded, plus ":" and the port when stated.
[[nodiscard]] QString displayServerHost(const QString &address);
// One label: "xn--…" decoded by RFC 3492; unchanged when it does not decode,
// or when its decoded form holds control, format or direction characters,
// mixes scripts or does not encode back to the label.
[[nodiscard]] QString decodePunycodeLabel(const QString &label);
[[nodiscard]] bool hasPunycodeHost(const QString &address);
[[nodiscard]] QString insecureServerMessage(const QString &address);
[[nodiscard]] QString linkServerQuestionText(const QString &address, const QString &detail);
