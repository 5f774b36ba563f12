#pragma once

// Login-code payloads (typed, in a link, or in a QR text) and the input
// formatter of the code field. A login code is a secret: no text form here
// ever writes it out.

#include <QString>

#include <optional>

struct LoginCodeLink {
    QString code; // normalised, 12 characters
    std::optional<QString> server; // normalised base address of the issuing server

    // False without a server; otherwise whether it names another server than current.
    [[nodiscard]] bool isForOtherServer(const QString &currentServer) const;
    // "LoginCodeLink(**** @ https://h/api)": never the code.
    [[nodiscard]] QString toString() const;
    friend bool operator==(const LoginCodeLink &, const LoginCodeLink &) = default;
};

// "velmoranthix://login?code=…&server=…", a web link ending in
// "/auth/code?c=…" (the server is the link's origin and the path before
// "auth"), or a bare code of at most 20 characters.
[[nodiscard]] std::optional<LoginCodeLink> parseLoginCodePayload(const QString &text);

// The code field's value: its text and selection (offsets as QLineEdit
// counts them; a negative base means no selection).
struct CodeFieldValue {
    QString text;
    int selectionBase = -1;
    int selectionExtent = -1;

    friend bool operator==(const CodeFieldValue &, const CodeFieldValue &) = default;
};

// Applied on every edit of the code field: a pasted link leaves only its
// code, at most 12 characters stay, grouped by four; deleting a "-" also
// deletes the character before it; the cursor goes to the end.
struct LoginCodeInputFormatter {
    [[nodiscard]] static CodeFieldValue formatEditUpdate(const CodeFieldValue &oldValue, const CodeFieldValue &newValue);
};
