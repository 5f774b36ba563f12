#pragma once

// Comparing and labelling server addresses: the accounts, the server
// switcher and the payloads of links all decide "same server?" here.

#include <QString>

// Same scheme, host (any case), effective port and path after normalising;
// plain text equality when either does not parse.
[[nodiscard]] bool sameServer(const QString &a, const QString &b);
// The text by which sameServer compares: equal keys exactly for the same
// server, so that lists of addresses are joined through a hash.
[[nodiscard]] QString serverKey(const QString &address);
// The host, with ":" and the port when the address states one other than
// its scheme's default; the text itself when it has no host.
[[nodiscard]] QString serverLabel(const QString &address);
// Reachable only from this machine (loopback names and addresses, the
// emulator's host alias); true for an empty or unparsable address.
[[nodiscard]] bool isLocalOnlyServer(const QString &address);
// On this computer by its address: "localhost", 127.0.0.0/8 or ::1, both as
// written and as parsed. The one place where plain http may carry secrets.
[[nodiscard]] bool isLoopbackServer(const QString &address);
// Plain http to a host other than this computer (isLoopbackServer): the
// password and the tokens would travel in the clear. Such a server, stored
// from before, is not signed in to and gets nothing sent.
[[nodiscard]] bool isInsecureServer(const QString &address);
// "Die Adresse muss mit https:// beginnen …": the field's message and the
// failure of any request to such a server.
[[nodiscard]] QString httpsRequiredMessage();
// Throws the ApiException "INSECURE_SERVER" (no reply: nothing was sent) for
// an insecure server. ApiClient asks it before every request.
void requireSecureServer(const QString &address);
