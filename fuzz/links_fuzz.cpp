// Feeds arbitrary text through the readers of links and codes: what the
// deep-link handler reads from an incoming link, the link URIs and server
// addresses inside them, station-code and login-code payloads (typed, pasted
// into the code field, or read from a QR picture), the typed code forms,
// the check of a server address a link brings along, and the dispatch of
// the link by the running program's handler (signed out, against a server
// that answers nothing). None of them may throw; a crash or undefined
// behaviour is a finding.

#include "fuzz_support.h"

#include "core/api/link_uri.h"
#include "core/api/server_address.h"
#include "core/join/invite_code.h"
#include "core/join/join_link.h"
#include "core/join/link_server.h"
#include "core/join/login_code.h"
#include "core/auth/stored_accounts.h"
#include "core/platform/secure_storage.h"
#include "core/join/deep_link_handler.h"
#include "core/settings/preference_keys.h"
#include "core/settings/preferences_store.h"
#include "core/state/provider.h"

#include <QCoreApplication>
#include <QDir>
#include <QTemporaryDir>

#include <QString>
#include <QStringList>
#include <QUrl>

#include <cstddef>
#include <cstdint>
#include <memory>

namespace {

const QString kCurrentServer = QStringLiteral("https://api.velmoranthix.at/api");

void readServer(const QString &server)
{
    (void)classifyLinkServer(server, kCurrentServer, {QStringLiteral("http://192.168.0.10:8080/api")});
    (void)isSecureOrLocalServer(server);
    (void)isLoopbackServer(server);
    (void)displayServerHost(server);
    (void)hasPunycodeHost(server);
    (void)insecureServerMessage(server);
    (void)linkServerQuestionText(server, QStringLiteral("Detail"));
    (void)sameServer(server, kCurrentServer);
    (void)serverKey(server);
    (void)serverLabel(server);
    (void)isLocalOnlyServer(server);
}

void readLink(const QString &text)
{
    if (const auto uri = link_uri::parse(text)) {
        (void)link_uri::pathSegments(uri->url);
        (void)link_uri::queryValue(uri->url, QStringLiteral("code"));
        (void)link_uri::optionalQueryValue(uri->url, QStringLiteral("server"));
        (void)link_uri::bareHost(uri->host);
    }
    (void)link_uri::writtenHost(text);
    // The parts of an incoming link the handler reads before it acts on one.
    const QUrl link(text);
    (void)myShiftsLinkTarget(link);
    (void)parseLoginCodePayload(link.toString(QUrl::FullyEncoded));
}

void readCodes(const QString &text)
{
    if (const auto join = parseJoinPayload(text)) {
        (void)join->toString();
        if (join->server)
            readServer(*join->server);
    }
    (void)validLinkServer(text);
    if (const auto login = parseLoginCodePayload(text)) {
        (void)login->toString();
        (void)login->isForOtherServer(kCurrentServer);
        if (login->server)
            readServer(*login->server);
    }
    (void)normalizeInviteCode(text);
    (void)formatLoginCode(text);
    (void)formatInviteCode(text);
    (void)isWellFormedInviteCode(text);
    (void)looksLikeLoginCode(text);
    (void)classifyTypedCode(text);
    for (const QString &label : text.split(u'.'))
        (void)decodePunycodeLabel(label);
}

// The text pasted into the login-code field, over a part of a code typed
// before, with the cursor at its end and with a selection in it.
void pasteIntoCodeField(const QString &text)
{
    const CodeFieldValue typed{QStringLiteral("AB12-"), 5, 5};
    (void)LoginCodeInputFormatter::formatEditUpdate(typed, {typed.text + text, -1, -1});
    const qsizetype end = typed.text.size() + text.size();
    (void)LoginCodeInputFormatter::formatEditUpdate(typed, {typed.text + text, int(end), int(end)});
    (void)LoginCodeInputFormatter::formatEditUpdate({text, 0, int(text.size())}, {QString(), 0, 0});
}

// Takes the handler's targets and drops them.
class DroppingNavigator final : public DeepLinkNavigator {
public:
    void go(const QString &) override {}
    void openNotificationById(qint64) override {}
    [[nodiscard]] bool storeQuickAction(const QUrl &link) override { return link.path() == QLatin1String("/sick"); }
};

// One run of the program for all inputs, as links arrive one after another.
struct Run {
    QTemporaryDir folder;
    std::unique_ptr<ProviderScope> scope = std::make_unique<ProviderScope>();

    Run()
    {
        const auto preferences = PreferencesStore::openAt(QDir(folder.path()).filePath(QStringLiteral("prefs.ini")));
        // A port nobody listens on: sign-ins with a link's token fail, and nothing leaves the computer.
        preferences->setString(PreferenceKeys::serverBaseUrl(), QStringLiteral("http://127.0.0.1:9/api"));
        scope->overrideWithValue(sharedPreferencesProvider, preferences);
        scope->overrideWithValue(secureStorageProvider, std::shared_ptr<SecureStorage>(std::make_shared<InMemorySecureStorage>()));
        scope->overrideWithValue(deepLinkNavigatorProvider, std::shared_ptr<DeepLinkNavigator>(std::make_shared<DroppingNavigator>()));
    }
};

void dispatch(const QString &text)
{
    static Run run;
    const std::shared_ptr<DeepLinkHandler> handler = run.scope->read(deepLinkHandlerProvider);
    handler->handleDeepLink(QUrl(text));
    if (const auto code = parseLoginCodePayload(text))
        handler->openLoginCode(*code);
    (void)run.scope->controller(pendingDeepLinkLocationProvider).take();
    (void)run.scope->controller(pendingLoginCodeProvider).take();
    QCoreApplication::processEvents();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    fuzz_support::ensureApplication<QCoreApplication>("links_fuzz");
    fuzz_support::silenceLogs();
    const QString text = QString::fromUtf8(reinterpret_cast<const char *>(data), qsizetype(size));
    readLink(text);
    readCodes(text);
    readServer(text);
    pasteIntoCodeField(text);
    dispatch(text);
    return 0;
}
