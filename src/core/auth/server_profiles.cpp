/*
 * Checks typed server addresses, keeps the remembered servers in the preferences and joins them
 * with the stored accounts into a sorted list. build() reads the stored list and has to run first,
 * because it sets the scope and the preferences the changing methods use. Those methods work out a
 * new list and pass it to store(), which merges in what another copy of the program wrote,
 * publishes the result and then writes it. Servers are matched through sameServer or serverKey, so
 * different spellings of one address share a profile. The known servers are computed anew when the
 * profiles, the accounts or the current server change.
 */
#include "core/auth/server_profiles.h"

#include "core/api/api_client.h"
#include "core/api/api_exception.h"
#include "core/api/server_address.h"
#include "core/models/json_utils.h"
#include "core/settings/preference_keys.h"
#include "core/settings/program_clock.h"
#include "core/settings/settings_controller.h"

#include <QHash>
#include <QLoggingCategory>
#include <QUrl>

#include <algorithm>
#include <vector>

Q_LOGGING_CATEGORY(lcServerProfiles, "velmoranthix.auth.servers")

namespace {
// Far more servers than anyone works with.
constexpr std::size_t kMaxServerProfiles = 500;

// Stands in for a missing time of use while sorting, so that a server never used comes after the
// used ones. The entry itself keeps its empty time.
QDateTime profilesEpoch()
{
    return QDateTime::fromSecsSinceEpoch(0, Qt::UTC);
}

// Makes a profile from the accounts of one server, for servers that have none yet. The accounts
// come by value because they are sorted here.
ServerProfile derivedProfile(const QString &key, QList<StoredAccount> accounts, const std::optional<QString> &activeId)
{
    std::stable_sort(accounts.begin(), accounts.end(),
                     [](const StoredAccount &a, const StoredAccount &b) { return a.lastUsedAt > b.lastUsedAt; });
    ServerProfile profile;
    profile.baseUrl = ApiClient::normalizeBaseUrl(key);
    if (accounts.isEmpty())
        return profile;
    // The active account wins over the most recent one: with A used at 12:00, B used at 10:00 and
    // B active, the profile names B but takes 12:00 as its last use.
    const bool activeHere = activeId && std::any_of(accounts.cbegin(), accounts.cend(),
                                                    [&](const StoredAccount &a) { return a.id == *activeId; });
    profile.lastActiveAccountId = activeHere ? *activeId : accounts.first().id;
    profile.lastUsedAt = accounts.first().lastUsedAt;
    return profile;
}
} // namespace

QString localDevServerBaseUrl()
{
    return QStringLiteral("http://localhost:8080/api");
}

std::optional<QString> validateServerBaseUrl(const std::optional<QString> &text)
{
    // No text and blanks count as the same empty input. The checks run from the coarsest to the
    // finest, so the user gets the message for the first rule the address breaks.
    const QString trimmed = text.value_or(QString()).trimmed();
    if (trimmed.isEmpty())
        return QStringLiteral("Bitte die Server-Adresse eingeben.");
    const QUrl url(trimmed, QUrl::StrictMode);
    const QString scheme = url.scheme().toLower();
    // Strict mode makes QUrl reject malformed text instead of repairing it. An address typed
    // without scheme, such as "example.org/api", parses as a relative URL and is refused here for
    // its empty scheme.
    if (!url.isValid() || (scheme != u"http" && scheme != u"https") || url.host().isEmpty())
        return QStringLiteral("Ungültige Adresse – Beispiel: ") + localDevServerBaseUrl();
    if (isInsecureServer(trimmed))
        return httpsRequiredMessage();
    return std::nullopt;
}

bool isProductionServer(const QString &address)
{
    return sameServer(address, defaultServerBaseUrl());
}

bool isLocalDevServer(const QString &address)
{
    if (sameServer(address, localDevServerBaseUrl()))
        return true;
    const QUrl url(ApiClient::normalizeBaseUrl(address));
    const QString host = url.host().toLower();
    return host == u"localhost" || host == u"127.0.0.1" || host == u"10.0.2.2" || host == u"::1" || host == u"[::1]";
}

QString serverDisplayName(const QString &address, const std::optional<QString> &label)
{
    if (label && !label->trimmed().isEmpty())
        return label->trimmed();
    if (isProductionServer(address))
        return QStringLiteral("Produktion");
    if (isLocalDevServer(address))
        return QStringLiteral("Lokal");
    return serverLabel(address);
}

// Zero takes the plural: "0 Konten".
QString accountCountLabel(int count)
{
    return count == 1 ? QStringLiteral("1 Konto") : QString::number(count) + QStringLiteral(" Konten");
}

// ---------------------------------------------------------------------------

ServerProfile ServerProfile::fromJson(const Json &json)
{
    ServerProfile out;
    // Normalised again on reading, since the stored text may have been written by something else
    // and the rest of the code expects baseUrl in that form.
    out.baseUrl = ApiClient::normalizeBaseUrl(readString(field(json, "baseUrl")));
    out.label = readStringOrNull(field(json, "label"));
    out.lastActiveAccountId = readStringOrNull(field(json, "lastActiveAccountId"));
    out.lastUsedAt = parseTimestampOrNull(field(json, "lastUsedAt"));
    return out;
}

Json ServerProfile::toJson() const
{
    Json out = Json::object();
    out["baseUrl"] = toStd(baseUrl);
    out["label"] = toJsonValue(label);
    out["lastActiveAccountId"] = toJsonValue(lastActiveAccountId);
    out["lastUsedAt"] = timestampToJsonOrNull(lastUsedAt);
    return out;
}

// An unset field in the changes means "leave as it is". That is why removing a label needs its own
// flag, and it is applied after the label so that it wins when both are set.
ServerProfile ServerProfile::copyWith(const ServerProfileChanges &changes) const
{
    ServerProfile out = *this;
    if (changes.label)
        out.label = changes.label;
    if (changes.clearLabel)
        out.label.reset();
    if (changes.lastActiveAccountId)
        out.lastActiveAccountId = changes.lastActiveAccountId;
    if (changes.lastUsedAt)
        out.lastUsedAt = changes.lastUsedAt;
    return out;
}

QString ServerProfile::toString() const
{
    return QStringLiteral("ServerProfile(") + baseUrl + (label ? QStringLiteral(" „") + *label + QStringLiteral("“") : QString())
        + u')';
}

// Returns a copy of the first match. Changing it does not touch the list; changes go through the
// controller.
std::optional<ServerProfile> ServerProfiles::of(const QString &address) const
{
    for (const ServerProfile &profile : servers) {
        if (sameServer(profile.baseUrl, address))
            return profile;
    }
    return std::nullopt;
}

QString ServerEntry::toString() const
{
    return QStringLiteral("ServerEntry(") + displayName + QStringLiteral(", ") + QString::number(accounts.size())
        + QStringLiteral(" Konten") + (current ? QStringLiteral(", aktuell") : QString()) + u')';
}

// ---------------------------------------------------------------------------

namespace {
// The stored list; throws ModelError or a JSON error when it cannot be read.
ServerProfiles parseProfiles(const QString &text)
{
    const Json json = Json::parse(text.toStdString());
    // Valid JSON of another shape gives an empty list that still counts as stored, so syncWith()
    // only fills in the servers of accounts and does not treat this as a first start.
    if (!json.is_object())
        return ServerProfiles{{}, true};
    ServerProfiles out{{}, true};
    Json servers = field(json, "servers");
    // A list nobody could have made by hand (a damaged or planted file)
    // must not hold up the start: only the first ones are read.
    if (servers.is_array() && servers.size() > kMaxServerProfiles) {
        qCWarning(lcServerProfiles).noquote()
            << QStringLiteral("Gespeicherte Server: nur die ersten %1 von %2 gelesen").arg(kMaxServerProfiles).arg(servers.size());
        // Cut before decoding, so the surplus costs no work: of 620 stored servers, entries 0 to
        // 499 are decoded and 120 are dropped.
        servers.erase(servers.begin() + kMaxServerProfiles, servers.end());
    }
    out.servers = decodeList<ServerProfile>(servers, ServerProfile::fromJson);
    return out;
}

// The same search as ServerProfiles::of, for the bare lists that are compared while merging.
std::optional<ServerProfile> profileOf(const QList<ServerProfile> &servers, const QString &address)
{
    for (const ServerProfile &profile : servers) {
        if (sameServer(profile.baseUrl, address))
            return profile;
    }
    return std::nullopt;
}

// This run's list merged with what another copy of the program stored since
// base (the list last read or written here): a profile left unchanged here
// takes the stored one, profiles the other added stay, those removed here stay gone.
QList<ServerProfile> mergeProfiles(const QList<ServerProfile> &stored, const QList<ServerProfile> &base,
                                   const QList<ServerProfile> &mine)
{
    // Example: base holds A and B, this run changed A and left B alone, and the other copy changed
    // B and added C. The result is this run's A, the other's B, then C. When both sides changed
    // the same profile, this run's version stays.
    QList<ServerProfile> out;
    for (const ServerProfile &profile : mine) {
        const auto there = profileOf(stored, profile.baseUrl);
        // A profile new in this run has no counterpart in base, and an empty optional never equals
        // a profile, so it counts as changed and is kept.
        out.push_back(there && profileOf(base, profile.baseUrl) == profile ? *there : profile);
    }
    for (const ServerProfile &profile : stored) {
        // Being in base tells a removal from an addition: a stored profile that base knows but
        // this run lacks was removed here, while one unknown to both was added by the other copy.
        if (!profileOf(mine, profile.baseUrl) && !profileOf(base, profile.baseUrl))
            out.push_back(profile);
    }
    return out;
}
} // namespace

ServerProfiles ServerProfilesController::build(Ref &ref)
{
    // Kept for the later calls, which get no Ref of their own: recordUse() needs the clock,
    // syncWith() the settings and the login server.
    m_scope = &ref.scope();
    m_preferences = ref.watch(sharedPreferencesProvider);
    const auto text = m_preferences->getString(PreferenceKeys::serverProfiles());
    // Nothing stored leaves the stored flag false. syncWith() takes that as the sign to derive the
    // whole list from the accounts.
    if (!text)
        return ServerProfiles{};
    try {
        ServerProfiles out = parseProfiles(*text);
        // The starting point for the merge in store(): differences from this list are what this
        // run has changed.
        m_base = out.servers;
        return out;
    } catch (const ModelError &e) {
        qCWarning(lcServerProfiles).noquote() << QStringLiteral("Gespeicherte Server unlesbar: ") + e.message();
    } catch (const std::exception &) {
        qCWarning(lcServerProfiles).noquote() << QStringLiteral("Gespeicherte Server unlesbar: kein gültiges JSON");
    }
    // The list is replaced with the next change: the copy keeps it, and the user hears of it once.
    m_preferences->reportDamage(QStringLiteral("die gespeicherten Server waren nicht lesbar"));
    return ServerProfiles{{}, true};
}

void ServerProfilesController::store(QList<ServerProfile> servers)
{
    // Another copy of the program may have written the list since it was read.
    try {
        // Reads the preferences anew before merging. Without it the merge would see this run's
        // older view and the write below would overwrite what the other copy stored.
        m_preferences->reload();
        if (const auto text = m_preferences->getString(PreferenceKeys::serverProfiles()))
            servers = mergeProfiles(parseProfiles(*text).servers, m_base, servers);
    } catch (const std::exception &) {
        // What cannot be read is replaced, as at the start.
    }
    // Has to follow every merge. If a server were added and then removed with base still at the
    // older list, the second merge would find it stored but unknown to base, take it for the other
    // copy's addition and bring it back.
    m_base = servers;
    // Published before the write, so the pages show the change even when the preferences refuse
    // it.
    setState(ServerProfiles{servers, true});
    Json list = Json::array();
    for (const ServerProfile &profile : servers)
        list.push_back(profile.toJson());
    Json body = Json::object();
    body["version"] = 1;
    body["servers"] = std::move(list);
    try {
        m_preferences->setString(PreferenceKeys::serverProfiles(), QString::fromStdString(body.dump()));
        // At once: what another copy reads before its own write must hold this change.
        m_preferences->writeNow();
    } catch (const std::exception &e) {
        qCWarning(lcServerProfiles).noquote() << QStringLiteral("Server konnten nicht gespeichert werden: ") + QString::fromUtf8(e.what());
    }
}

// Changes the profile of this server or appends a new one, so recording a use or renaming also
// works for a server without profile. An existing profile keeps the address it was stored with.
void ServerProfilesController::upsert(const QString &address, const ServerProfileChanges &changes)
{
    // A copy of the published list. Editing it in the loop leaves the state alone until store()
    // publishes the result.
    QList<ServerProfile> servers = state().servers;
    for (ServerProfile &profile : servers) {
        if (sameServer(profile.baseUrl, address)) {
            profile = profile.copyWith(changes);
            store(servers);
            return;
        }
    }
    servers.push_back(ServerProfile{ApiClient::normalizeBaseUrl(address), {}, {}, {}}.copyWith(changes));
    store(servers);
}

// Without an account only the time moves: copyWith() skips the unset id, so the account last used
// there stays remembered.
void ServerProfilesController::recordUse(const QString &address, const std::optional<QString> &accountId)
{
    upsert(address, ServerProfileChanges{.lastActiveAccountId = accountId, .lastUsedAt = programNow(*m_scope)});
}

void ServerProfilesController::rename(const QString &address, const QString &label)
{
    const QString trimmed = label.trimmed();
    if (trimmed.isEmpty())
        upsert(address, ServerProfileChanges{.clearLabel = true});
    else
        upsert(address, ServerProfileChanges{.label = trimmed});
}

// Drops the profile only. A server that still has accounts stays among the known servers through
// them, and the next syncWith() gives it a new profile.
void ServerProfilesController::remove(const QString &address)
{
    QList<ServerProfile> servers;
    for (const ServerProfile &profile : state().servers) {
        if (!sameServer(profile.baseUrl, address))
            servers.push_back(profile);
    }
    store(servers);
}

// First gathers the accounts by server, then derives the missing profiles. Repeated calls are
// cheap: once a list is stored and covers the servers of all accounts, nothing is published or
// written.
void ServerProfilesController::syncWith(const AccountsState &accounts)
{
    const ServerProfiles current = state();
    struct Group {
        QString key;
        QList<StoredAccount> accounts;
    };
    QList<Group> groups;
    for (const StoredAccount &account : accounts.accounts) {
        // One key for each server, whatever spelling its accounts carry: the profile's address if
        // there is one, else the key of a group already begun, else the normalised address. Only
        // because of this may the search below compare keys as plain text.
        QString key;
        if (const auto profile = current.of(account.serverBaseUrl)) {
            key = profile->baseUrl;
        } else {
            key = ApiClient::normalizeBaseUrl(account.serverBaseUrl);
            for (const Group &group : groups) {
                if (sameServer(group.key, account.serverBaseUrl)) {
                    key = group.key;
                    break;
                }
            }
        }
        auto it = std::find_if(groups.begin(), groups.end(), [&](const Group &g) { return g.key == key; });
        if (it == groups.end())
            groups.push_back(Group{key, {account}});
        else
            it->accounts.push_back(account);
    }

    QList<ServerProfile> servers;
    if (!current.stored) {
        for (const Group &group : groups)
            servers.push_back(derivedProfile(group.key, group.accounts, accounts.activeId));
        const bool saved = m_scope->controller(settingsControllerProvider).hasSavedServer();
        const QString loginServer = m_scope->read(loginServerBaseUrlProvider);
        const bool loginCovered = std::any_of(groups.cbegin(), groups.cend(),
                                              [&](const Group &g) { return sameServer(g.key, loginServer); });
        // Keeps a server the user had saved although no account belongs to it. If an account's
        // group covers it already, a second profile would be a duplicate.
        if (saved && !loginCovered)
            servers.push_back(ServerProfile{ApiClient::normalizeBaseUrl(loginServer), {}, {}, {}});
    } else {
        servers = current.servers;
        bool added = false;
        for (const Group &group : groups) {
            if (!current.of(group.key)) {
                servers.push_back(derivedProfile(group.key, group.accounts, accounts.activeId));
                added = true;
            }
        }
        if (!added)
            return;
    }
    // On the first run this is reached even with an empty list, which marks the list as stored and
    // sends later calls through the branch that only adds.
    store(servers);
}

// ---------------------------------------------------------------------------

QList<ServerEntry> buildKnownServers(const ServerProfiles &profiles, const AccountsState &accounts, const QString &currentServer)
{
    // Joined by the address key in hashes: one parse per address, however
    // many servers the settings hold.
    QStringList addresses;
    QHash<QString, const ServerProfile *> profileOf;
    QHash<QString, QList<StoredAccount>> accountsOf;
    // accountsOf doubles as the record of servers seen, hence the empty list put in at once.
    // Addresses keep the order and spelling of their first appearance, so the profiles, collected
    // first, decide how an address is shown.
    const auto collect = [&](const QString &address) {
        const QString key = serverKey(address);
        if (accountsOf.contains(key))
            return;
        accountsOf.insert(key, {});
        addresses.push_back(ApiClient::normalizeBaseUrl(address));
    };
    for (const ServerProfile &profile : profiles.servers) {
        const QString key = serverKey(profile.baseUrl);
        if (!profileOf.contains(key))
            profileOf.insert(key, &profile);  // the first of a server wins, as in of()
        collect(profile.baseUrl);
    }
    for (const StoredAccount &account : accounts.accounts)
        collect(account.serverBaseUrl);
    // The default and the current server are listed even without profile or account.
    collect(defaultServerBaseUrl());
    collect(currentServer);
    // Goes through the accounts by recent use, so the first of each server's list is its newest;
    // the time of last use below relies on that.
    for (const StoredAccount &account : accounts.byRecentUse())
        accountsOf[serverKey(account.serverBaseUrl)].push_back(account);
    const QString currentKey = serverKey(currentServer);

    QList<ServerEntry> entries;
    entries.reserve(addresses.size());
    for (const QString &address : std::as_const(addresses)) {
        const QString key = serverKey(address);
        const ServerProfile *profile = profileOf.value(key);
        ServerEntry entry;
        entry.baseUrl = address;
        entry.accounts = accountsOf.value(key);
        entry.label = profile ? profile->label : std::nullopt;
        entry.displayName = serverDisplayName(address, entry.label);
        entry.hostLabel = serverLabel(address);
        entry.current = key == currentKey;
        // The later of the two times counts: a profile last used at 10:00 with an account used at
        // 12:00 gives 12:00.
        std::optional<QDateTime> used = profile ? profile->lastUsedAt : std::nullopt;
        if (!entry.accounts.isEmpty()) {
            const QDateTime accountUse = entry.accounts.first().lastUsedAt;
            if (!used || accountUse > *used)
                used = accountUse;
        }
        entry.lastUsedAt = used;
        entries.push_back(entry);
    }
    // The sort keys once per entry, not once per comparison.
    struct Sorted {
        ServerEntry entry;
        QDateTime used;
        bool production;
        QString name;
    };
    std::vector<Sorted> sorted;
    sorted.reserve(entries.size());
    const QString productionKey = serverKey(defaultServerBaseUrl());
    for (ServerEntry &entry : entries) {
        const QDateTime used = entry.lastUsedAt.value_or(profilesEpoch());
        const bool production = serverKey(entry.baseUrl) == productionKey;
        QString name = entry.displayName.toLower();
        // The entry is moved last, after its time, address and name have been read for the sort
        // keys.
        sorted.push_back(Sorted{std::move(entry), used, production, std::move(name)});
    }
    // The current server leads whatever its time. Servers never used share the epoch, so among
    // them production comes first and the rest follow by name in lower case.
    std::stable_sort(sorted.begin(), sorted.end(), [](const Sorted &a, const Sorted &b) {
        if (a.entry.current != b.entry.current)
            return a.entry.current;
        if (a.used != b.used)
            return a.used > b.used;
        if (a.production != b.production)
            return a.production;
        return a.name < b.name;
    });
    QList<ServerEntry> out;
    out.reserve(qsizetype(sorted.size()));
    for (Sorted &item : sorted)
        out.push_back(std::move(item.entry));
    return out;
}

const ControllerProvider<ServerProfilesController> serverProfilesProvider(QStringLiteral("serverProfiles"));

const Provider<QList<ServerEntry>> knownServersProvider(QStringLiteral("knownServers"), [](Ref &ref) {
    return buildKnownServers(ref.watch(serverProfilesProvider), ref.watch(accountsControllerProvider),
                             ref.watch(serverBaseUrlProvider));
});

// Picks the entry marked as current; should none be marked, readers get an empty one instead of an
// error.
const Provider<ServerEntry> currentServerProvider(QStringLiteral("currentServer"), [](Ref &ref) {
    for (const ServerEntry &entry : ref.watch(knownServersProvider)) {
        if (entry.current)
            return entry;
    }
    return ServerEntry{};
});
