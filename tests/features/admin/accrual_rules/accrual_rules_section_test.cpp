// The accrual rules section against the loopback server: the grouping of
// rules by account type, what administrators and other users see, the
// switch and the deletion of a rule with their answers, busy rows, failures.

#include "core/session/session_controller.h"
#include "core/widgets/card_action_tracker.h"
#include "core/widgets/modal_overlay.h"
#include "core/widgets/notice_box.h"
#include "core/widgets/pill.h"
#include "core/widgets/toggle_switch.h"
#include "features/admin/accrual_rules/accrual_rules_section.h"
#include "features/admin/admin_providers.h"
#include "../station_accounts_env.h"
#include "support/accessibility_probe.h"
#include "support/settle.h"
#include "support/test_main.h"
#include "support/test_session.h"
#include "support/wait.h"
#include "support/widget_helpers.h"

#include <QAction>
#include <QFloat16>
#include <QGraphicsOpacityEffect>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QMenu>
#include <QPushButton>
#include <QTest>
#include <QToolButton>

#include <memory>

namespace accrual_rules_section_test {

using namespace Qt::StringLiterals;
using namespace station_accounts_env;
using namespace testing_support;
using Reply = HttpTestServer::Reply;

namespace {

// Organisation 3 runs through both paths, the id in rule(), the membership in sessionAs() and the
// id given to the section in open(). They have to change together, or the section asks for routes
// that have no answer here.
const QString kRulesPath = u"/api/organizations/3/accrual-rules"_s;
const QString kTypesPath = u"/api/organizations/3/account-types"_s;

// Tests build these with designated initialisers and name just the fields they care about. C++
// requires designators in declaration order, so moving a field breaks the callers that use it
// together with its neighbours.
struct RuleSpec {
    qint64 id = 1;
    qint64 type = 1;
    const char *name = "Regel";
    qint64 sortOrder = 0;
    bool active = true;
    bool booked = false;
    // The type name the rule itself carries. It matters for rules whose type id is absent from the
    // type list, because the group then has no other source for its name.
    const char *typeName = "";
};

// Fields that RuleSpec leaves out are the same for each rule. The summary is fixed text and not
// worked out from amountValue, so changing 120 leaves "+2:00 h" as it is.
AccrualRuleDto rule(const RuleSpec &spec)
{
    AccrualRuleDto r;
    r.id = spec.id;
    r.organizationId = 3;
    r.accountTypeId = spec.type;
    r.accountTypeName = QString::fromUtf8(spec.typeName);
    r.name = QString::fromUtf8(spec.name);
    r.sortOrder = spec.sortOrder;
    r.active = spec.active;
    r.booked = spec.booked;
    r.categories = {ShiftCategory::Night};
    r.amountValue = 120;
    r.summary = u"+2:00 h je Nachtdienst"_s;
    return r;
}

// Starting from an explicit array keeps an empty rule list an array in the answer.
Json rulesJson(const QList<AccrualRuleDto> &rules)
{
    Json array = Json::array();
    for (const AccrualRuleDto &r : rules)
        array.push_back(r.toJson());
    return array;
}

// The membership is active whatever the role, so differences between two such sessions come from
// the role alone.
Session sessionAs(OrgRole role)
{
    Session session;
    session.user.id = 9;
    MeOrganization organization;
    organization.organizationId = 3;
    organization.organizationName = u"Klinikum Nord"_s;
    organization.status = MembershipStatus::Active;
    organization.role = role;
    session.organization = organization;
    return session;
}

// "id:name[1,2]" per group, in order.
QStringList describeGroups(const QList<AccrualRuleGroup> &groups)
{
    QStringList out;
    for (const AccrualRuleGroup &group : groups) {
        QStringList ids;
        for (const AccrualRuleDto &r : group.rules)
            ids << QString::number(r.id);
        // A question mark after the name marks a group without a matching account type, as in
        // "9:Gelöscht?[1,5]". The first arg() fills %1; the call with three strings then fills %2
        // to %4 in one pass, so a percent sign inside a name is not taken for a placeholder.
        out << u"%1:%2%3[%4]"_s.arg(group.accountTypeId).arg(group.name, group.accountType ? u""_s : u"?"_s,
                                                               ids.join(u","_s));
    }
    return out;
}

} // namespace

// Qt Test calls init() and cleanup() around each test and each data row, so all of them get an
// environment of their own with an admin session and three account types. A test registers its
// rule answers first and then calls open(), because showing the section starts the loading.
class AccrualRulesSectionTest final : public QObject {
    Q_OBJECT

private slots:
    void initTestCase() { StationAccountsEnv::prepareLook(); }
    void init()
    {
        m_env = std::make_unique<StationAccountsEnv>();
        // Routing the session through a test provider lets setSession() change the role while the
        // section is on screen. The override has to be in place before a section is shown.
        m_env->scope().overrideWith(sessionProvider, [](Ref &ref) { return ref.watch(testSessionProvider); });
        setSession(OrgRole::OrgAdmin);
        // Type 2 is the inactive one; 1 and 3 are active. The tests rely on this order and on ids
        // above 3 being unknown.
        m_env->server().on("GET", kTypesPath,
                           Reply::json(typesJson({accountType(1, u"Nachtgutstunden"_s), accountType(2, u"Alt"_s, false),
                                                  accountType(3, u"Urlaub"_s)})));
    }
    // Runs after a failed test as well, so a section left open by an early return does not live on
    // into the next test.
    void cleanup() { m_env.reset(); }

    void groups_data();
    void groups();
    void cardsShowTheirType();
    void onlyInactiveRulesCountNothing();
    void withoutRightsNoControls();
    void theSwitchSendsOnlyActiveChanged();
    void busyDisablesOnlyItsRow();
    void aFailedSwitchLeavesTheList();
    void deletion_data();
    void deletion();
    void aCancelledDeletionSendsNothing();
    void theEditorOutlivesARebuiltList_data();
    void theEditorOutlivesARebuiltList();

private:
    // An empty optional stands for no session at all, which differs from a session with a role
    // that lacks the rights.
    void setSession(std::optional<OrgRole> role)
    {
        m_env->scope().controller(testSessionProvider).set(role ? std::optional(sessionAs(*role)) : std::nullopt);
    }
    void serveRules(const QList<AccrualRuleDto> &rules) { m_env->server().on("GET", kRulesPath, Reply::json(rulesJson(rules))); }
    // Waits for the list container and nothing more. Rows, group buttons and account types can
    // come later, so tests wait separately for the widgets they touch. Returns null when the list
    // does not appear in time, hence the QVERIFY around the calls.
    AccrualRulesSection *open()
    {
        auto *section = m_env->show(new AccrualRulesSection(m_env->scope(), 3));
        if (!waitForWidget(section, u"accrual-rules-list"_s))
            return nullptr;
        return section;
    }
    // Searches the whole window instead of the section, and gives null when there is no such
    // widget. Look widgets up again after a reload: rebuilt rows are new objects, and a pointer
    // kept from before may dangle.
    QWidget *named(const QString &name) { return findWidget(m_env->window(), name); }
    template<typename T>
    T *named(const QString &name)
    {
        return findWidget<T>(m_env->window(), name);
    }
    // Chooses a menu entry of a rule as a click would.
    bool choose(qint64 ruleId, const QString &entry)
    {
        auto *menu = named<QToolButton>(u"accrual-rule-%1-menu"_s.arg(ruleId));
        // QAction::trigger() works on the action and knows nothing of the button that holds its
        // menu. Without the isEnabled() check, a busy row's entries would start here although a
        // user could not open the menu.
        if (!menu || !menu->isEnabled() || !menu->menu())
            return false;
        for (QAction *action : menu->menu()->actions()) {
            if (action->objectName() == u"accrual-rule-%1-%2"_s.arg(ruleId).arg(entry)) {
                action->trigger();
                return true;
            }
        }
        return false;
    }
    // Needs the rule's menu button to exist already, so wait for it first as deletion() does. An
    // entry that is not found gives an empty string.
    QString menuLabel(qint64 ruleId, const QString &entry)
    {
        auto *menu = named<QToolButton>(u"accrual-rule-%1-menu"_s.arg(ruleId));
        for (QAction *action : menu->menu()->actions()) {
            if (action->objectName() == u"accrual-rule-%1-%2"_s.arg(ruleId).arg(entry))
                return action->text();
        }
        return {};
    }

    std::unique_ptr<StationAccountsEnv> m_env;
};

void AccrualRulesSectionTest::groups_data()
{
    QTest::addColumn<QList<AccrualRuleDto>>("rules");
    QTest::addColumn<QStringList>("expected");
    // The rules name types 9, 3, 8, 1, 9. The known types come first in list order: 1 with rule 4,
    // then 3 with rule 2; type 2 has no rule and gets no group. Type 9 precedes 8 because rule 1
    // comes before rule 3. Rule 5 joins group 9, which keeps the name from its first rule, so
    // "anders" does not show.
    QTest::newRow("the type list's order, then unknown ids as they first appear")
        << QList<AccrualRuleDto>{rule({.id = 1, .type = 9, .typeName = "Gelöscht"}), rule({.id = 2, .type = 3}),
                                 rule({.id = 3, .type = 8, .typeName = "Fremd"}), rule({.id = 4, .type = 1}),
                                 rule({.id = 5, .type = 9, .typeName = "anders"})}
        << QStringList{u"1:Nachtgutstunden[4]"_s, u"3:Urlaub[2]"_s, u"9:Gelöscht?[1,5]"_s, u"8:Fremd?[3]"_s};
    // Type 2 keeps its place ahead of 3 although it is inactive and its rule comes second. It has
    // no question mark, since inactive is not the same as unknown.
    QTest::newRow("an inactive type with rules in its place")
        << QList<AccrualRuleDto>{rule({.id = 1, .type = 3}), rule({.id = 2, .type = 2})}
        << QStringList{u"2:Alt[2]"_s, u"3:Urlaub[1]"_s};
    // Sort order 0 puts "Zuerst" in front despite its letter. The other three share sort order 1
    // and go by name: alpha, Beta, zeta. A comparison by character code would put the capital B
    // first and give 4,2,3,1.
    QTest::newRow("sort order, then the name regardless of case")
        << QList<AccrualRuleDto>{rule({.id = 1, .name = "zeta", .sortOrder = 1}),
                                 rule({.id = 2, .name = "Beta", .sortOrder = 1}),
                                 rule({.id = 3, .name = "alpha", .sortOrder = 1}),
                                 rule({.id = 4, .name = "Zuerst", .sortOrder = 0})}
        << QStringList{u"1:Nachtgutstunden[4,3,2,1]"_s};
    // The three types are still passed in here, so this also shows that a type alone makes no
    // group.
    QTest::newRow("no rules, no groups") << QList<AccrualRuleDto>{} << QStringList{};
}

void AccrualRulesSectionTest::groups()
{
    QFETCH(QList<AccrualRuleDto>, rules);
    QFETCH(QStringList, expected);
    // Calls the grouping function directly with the same three types that init() serves; no
    // section is opened.
    const QList<AccountTypeDto> types{accountType(1, u"Nachtgutstunden"_s), accountType(2, u"Alt"_s, false),
                                      accountType(3, u"Urlaub"_s)};
    QCOMPARE(describeGroups(accrualRuleGroups(rules, types)), expected);
}

void AccrualRulesSectionTest::cardsShowTheirType()
{
    // One rule each for an active, an inactive and an unknown type. Type 3 stays without a rule on
    // purpose, for the line below the groups.
    serveRules({rule({.id = 1, .type = 1, .name = "Nacht"}), rule({.id = 2, .type = 2, .name = "Altregel"}),
                rule({.id = 3, .type = 7, .name = "Verwaist", .typeName = "Gelöschtes Konto"})});
    QVERIFY(open());
    QVERIFY(waitForWidget(m_env->window(), u"accrual-group-7"_s));
    // The types may arrive after the rules: their plus shows they are in.
    QVERIFY(waitForWidget(m_env->window(), u"accrual-add-1"_s));
    // Type 7 is not in the type list, so the heading can only come from the rule's own type name.
    QCOMPARE(named<QLabel>(u"accrual-group-7-name"_s)->text(), u"Gelöschtes Konto"_s);
    // An active type offers its plus, an inactive one says so and offers none; an unknown one has neither.
    QCOMPARE(toolTipAsRead(named(u"accrual-add-1"_s)->toolTip()), u"Regel für „Nachtgutstunden“ hinzufügen"_s);
    QVERIFY(!named(u"accrual-add-2"_s));
    QVERIFY(!named(u"accrual-add-7"_s));
    const auto tags = [&](qint64 group) {
        QStringList labels;
        // Switched-off rules show a chip of the same object name. The rules here are all active,
        // so what is found are the tags of the group itself.
        for (Pill *chip : named(u"accrual-group-%1"_s.arg(group))->findChildren<Pill *>(u"tag-chip"_s))
            labels << chip->text();
        return labels;
    };
    QCOMPARE(tags(2), (QStringList{u"T2"_s, u"deaktiviert"_s}));
    QCOMPARE(tags(7), QStringList{});
    // Groups follow the type list, the unknown type last.
    QVERIFY(named(u"accrual-group-2"_s)->y() > named(u"accrual-group-1"_s)->y());
    // y() is relative to the parent widget, so these comparisons hold as long as the groups are
    // siblings.
    QVERIFY(named(u"accrual-group-7"_s)->y() > named(u"accrual-group-2"_s)->y());
    // The active type without a rule is named below; the inactive one never.
    QCOMPARE(named<QLabel>(u"accrual-rules-without"_s)->text(), u"Ohne Regel: Urlaub"_s);
    QCOMPARE(named<QLabel>(u"accrual-rule-1-summary"_s)->text(), u"+2:00 h je Nachtdienst"_s);
    // A QLabel left on its default format guesses whether a text is rich text. Plain text shows
    // any markup in a summary as typed.
    QCOMPARE(named<QLabel>(u"accrual-rule-1-summary"_s)->textFormat(), Qt::PlainText);
    // The counterpart to the fade of 0.6 that switched-off rules get.
    QVERIFY(!named(u"accrual-rule-1"_s)->graphicsEffect());
    // Every stop of the keyboard is named, in reading order.
    const QList<QWidget *> stops = tabStops(m_env->window());
    for (QWidget *stop : stops)
        QVERIFY2(!accessibleName(stop).isEmpty(), qPrintable(stop->objectName()));
    QVERIFY(stops.indexOf(named(u"new-accrual-rule"_s)) < stops.indexOf(named(u"accrual-add-1"_s)));
    QVERIFY(stops.indexOf(named(u"accrual-rule-1-active"_s)) < stops.indexOf(named(u"accrual-rule-1-menu"_s)));
    QVERIFY(stops.indexOf(named(u"accrual-rule-1-menu"_s)) < stops.indexOf(named(u"accrual-rule-2-active"_s)));
}

void AccrualRulesSectionTest::onlyInactiveRulesCountNothing()
{
    serveRules({rule({.id = 1, .name = "Aus eins", .active = false}), rule({.id = 2, .name = "Aus zwei", .active = false})});
    QVERIFY(open());
    // The heading counts active rules only: two rules are listed, yet the number is 0.
    QVERIFY(waitForText(m_env->window(), u"Gutschrift-Regeln (0)"_s));
    for (qint64 id : {1, 2}) {
        QWidget *tile = named(u"accrual-rule-%1"_s.arg(id));
        QVERIFY(tile);
        const QList<Pill *> chips = tile->findChildren<Pill *>(u"tag-chip"_s);
        QCOMPARE(chips.size(), 1);
        QCOMPARE(chips.first()->text(), u"aus"_s);
        // The cast gives null both for a tile without an effect and for one with another kind of
        // effect.
        auto *fade = qobject_cast<QGraphicsOpacityEffect *>(tile->graphicsEffect());
        QVERIFY(fade);
        QCOMPARE(fade->opacity(), 0.6);
        QVERIFY(!named<ToggleSwitch>(u"accrual-rule-%1-active"_s.arg(id))->isChecked());
    }
}

void AccrualRulesSectionTest::withoutRightsNoControls()
{
    setSession(OrgRole::Member);
    serveRules({rule({.id = 1, .type = 1}), rule({.id = 2, .type = 3})});
    AccrualRulesSection *section = open();
    QVERIFY(section);
    // Waits for the last row before checking that controls are absent. Earlier, they could be
    // missing simply because the rows were not built yet.
    QVERIFY(waitForWidget(m_env->window(), u"accrual-rule-2"_s));
    QVERIFY(!section->mayChange());
    for (const QString &name : {u"new-accrual-rule"_s, u"accrual-add-1"_s, u"accrual-add-3"_s, u"accrual-rule-1-active"_s,
                                u"accrual-rule-1-menu"_s, u"accrual-rule-2-active"_s, u"accrual-rule-2-menu"_s})
        QVERIFY2(!named(name), qPrintable(name));
    // Only the end of the hint is compared, as other text stands before this sentence.
    QVERIFY(named<NoticeBox>(u"accrual-rules-hint"_s)->message().endsWith(u" Ändern können nur Organisations-Admins."_s));
    // A tap on a row opens no editor.
    QVERIFY(click(named(u"accrual-rule-1"_s)));
    QVERIFY(ModalOverlay::openOverlays(m_env->window()).isEmpty());

    // The controls come with the rights, without a reload.
    setSession(OrgRole::OrgAdmin);
    QVERIFY(waitForWidget(m_env->window(), u"accrual-rule-1-active"_s));
    // The header and the group buttons are built in a step of their own: wait for them too.
    QTRY_VERIFY(named(u"new-accrual-rule"_s) && named(u"accrual-add-1"_s));
    QTRY_VERIFY(!named<NoticeBox>(u"accrual-rules-hint"_s)->message().contains(u"Organisations-Admins"_s));
    // Still the one request from opening the section: the change of role rebuilt the controls from
    // the rules already loaded.
    QCOMPARE(m_env->server().count("GET", kRulesPath), 1);
}

void AccrualRulesSectionTest::theSwitchSendsOnlyActiveChanged()
{
    // The extra fields are filled so that the comparison of the PUT body notices if switching the
    // rule drops or alters one of them.
    AccrualRuleDto stored = rule({.id = 5, .name = "Nacht"});
    stored.validFrom = QDate(2025, 1, 1);
    stored.weekdays = {u"MON"_s, u"TUE"_s};
    stored.minMinutes = 360;
    stored.note = u"Laut KV"_s;
    AccrualRuleDto switched = stored;
    switched.active = false;
    // The first answer comes at once, the reload after the PUT is held back by 300 ms. That gap is
    // what lets the test see the message while the old value is still on screen; without it the
    // check of the stored value would race against the reload.
    m_env->server().onSequence("GET", kRulesPath, {Reply::json(rulesJson({stored})).delayed(0),
                                                   Reply::json(rulesJson({switched})).delayed(300)});
    m_env->server().on("PUT", kRulesPath + u"/5"_s, Reply::json(switched.toJson()));
    QVERIFY(open());
    auto *toggle = waitForWidget<ToggleSwitch>(m_env->window(), u"accrual-rule-5-active"_s);
    QVERIFY(toggle && toggle->isChecked());
    QVERIFY(click(toggle));
    QVERIFY(waitUntil([&] { return m_env->server().count("PUT", kRulesPath + u"/5"_s) == 1; }));
    // The expected body is built from the stored rule with the active flag replaced, so the whole
    // rule is compared and not just the flag.
    QCOMPARE(m_env->server().last("PUT", kRulesPath + u"/5"_s)->json(),
             AccrualRuleUpsert::fromRule(stored).copyWith(false).toJson());
    // The stored value shows until the reloaded list says otherwise.
    QVERIFY(waitUntil([&] { return m_env->snackText() == u"Regel „Nacht“ ausgeschaltet."_s; }));
    QVERIFY(named<ToggleSwitch>(u"accrual-rule-5-active"_s)->isChecked());
    // The reload replaces the rows, so the switch is looked up on each pass and may be missing for
    // a moment.
    QVERIFY(waitUntil([&] {
        auto *now = named<ToggleSwitch>(u"accrual-rule-5-active"_s);
        return now && !now->isChecked();
    }));
}

void AccrualRulesSectionTest::busyDisablesOnlyItsRow()
{
    serveRules({rule({.id = 5, .name = "Nacht"}), rule({.id = 6, .name = "Sonntag"})});
    // The answer to the PUT is held back, which keeps row 5 busy for the rest of the test.
    Reply stalled = Reply::json(Json::object());
    stalled.stall = true;
    m_env->server().on("PUT", kRulesPath + u"/5"_s, stalled);
    AccrualRulesSection *section = open();
    QVERIFY(section);
    QVERIFY(click(waitForWidget(m_env->window(), u"accrual-rule-5-active"_s)));
    // Once the server has seen the request, the command is surely under way and the checks below
    // meet a busy row.
    QVERIFY(waitUntil([&] { return m_env->server().count("PUT", kRulesPath + u"/5"_s) == 1; }));
    const auto enabled = [&](const QString &name) { return named(name) && named(name)->isEnabled(); };
    QVERIFY(!enabled(u"accrual-rule-5-active"_s));
    QVERIFY(!enabled(u"accrual-rule-5-menu"_s));
    QVERIFY(enabled(u"accrual-rule-6-active"_s) && enabled(u"accrual-rule-6-menu"_s));
    // A busy row taps nothing and its entries do not start.
    QVERIFY(click(named(u"accrual-rule-5"_s)));
    QVERIFY(!choose(5, u"delete"_s));

    // A rebuilt list (new types) still finds the row busy.
    const QPointer<QWidget> before = named(u"accrual-rule-5"_s);
    m_env->scope().invalidate(accountTypesProvider(3));
    QVERIFY(waitUntil([&] { return !before || !before->isVisible(); }));
    QVERIFY(waitForWidget(m_env->window(), u"accrual-rule-5-active"_s));
    QVERIFY(!enabled(u"accrual-rule-5-active"_s));
    // The busy state is kept in the section's tracker under a key made from the rule id, not in
    // the tile. That is how a newly built tile for rule 5 knows that its command is still running.
    QVERIFY(section->tracker()->busy(AccrualRuleTile::trackerKey(5)).has_value());
    // Covers both attempts above: neither the tap nor the menu entry opened an editor or a
    // question.
    QVERIFY(ModalOverlay::openOverlays(m_env->window()).isEmpty());
}

void AccrualRulesSectionTest::aFailedSwitchLeavesTheList()
{
    serveRules({rule({.id = 5, .name = "Nacht"})});
    // The text in the answer's message field is what the user should get to read, so the snack is
    // checked for it.
    m_env->server().on("PUT", kRulesPath + u"/5"_s,
                       Reply::json(403, {{"code", "FORBIDDEN"}, {"message", "Nur Organisations-Admins."}}));
    QVERIFY(open());
    QVERIFY(click(waitForWidget(m_env->window(), u"accrual-rule-5-active"_s)));
    QVERIFY(waitUntil([&] { return !m_env->snackText().isEmpty(); }));
    QVERIFY(m_env->snackText().contains(u"Nur Organisations-Admins."_s));
    // The row is released after the failure; a row that stayed disabled could not be tried again.
    QVERIFY(waitUntil([&] { return named(u"accrual-rule-5-active"_s)->isEnabled(); }));
    QVERIFY(named<ToggleSwitch>(u"accrual-rule-5-active"_s)->isChecked());
    // A failed command does not reload the rules, so the count stays at the one request from
    // opening.
    QCOMPARE(m_env->server().count("GET", kRulesPath), 1);
}

void AccrualRulesSectionTest::deletion_data()
{
    // The booked flag decides the wording before the request, that is the menu entry, the question
    // and its button. The server's answer decides the message afterwards.
    QTest::addColumn<bool>("booked");
    QTest::addColumn<Reply>("answer");
    QTest::addColumn<QString>("entry");
    QTest::addColumn<QString>("confirmLabel");
    QTest::addColumn<QString>("message");
    // A reply without a body carries no "deleted" field, and the section takes that as a completed
    // deletion.
    QTest::newRow("an empty reply reads as deleted")
        << false << Reply::empty() << u"Löschen"_s << u"Löschen"_s << u"Regel „Nacht“ gelöscht."_s;
    // "deleted": false is a success too: the rule stays and is switched off, and the message says
    // so.
    QTest::newRow("a booked rule the server keeps switched off")
        << true << Reply::json({{"deleted", false}}) << u"Löschen (schaltet aus)"_s << u"Ausschalten"_s
        << u"Regel „Nacht“ ausgeschaltet (schon gebucht)."_s;
    // The rule is marked as booked, so the dialog announces switching off. The server deletes it
    // all the same, and the message follows the server.
    QTest::newRow("the answer decides, not the flag")
        << true << Reply::json({{"deleted", true}}) << u"Löschen (schaltet aus)"_s << u"Ausschalten"_s
        << u"Regel „Nacht“ gelöscht."_s;
}

void AccrualRulesSectionTest::deletion()
{
    QFETCH(bool, booked);
    QFETCH(Reply, answer);
    QFETCH(QString, entry);
    QFETCH(QString, confirmLabel);
    QFETCH(QString, message);
    serveRules({rule({.id = 5, .name = "Nacht", .booked = booked})});
    m_env->server().on("DELETE", kRulesPath + u"/5"_s, answer);
    QVERIFY(open());
    QVERIFY(waitForWidget(m_env->window(), u"accrual-rule-5-menu"_s));
    QCOMPARE(menuLabel(5, u"delete"_s), entry);
    QVERIFY(choose(5, u"delete"_s));
    QVERIFY(waitForText(m_env->window(), u"Regel „Nacht“ löschen?"_s));
    auto *confirm = waitForWidget<QPushButton>(m_env->window(), u"confirm-dialog-confirm"_s);
    QVERIFY(confirm);
    QCOMPARE(confirm->text(), confirmLabel);
    QVERIFY(waitForText(m_env->window(), booked ? u"Nach dieser Regel wurde schon gebucht – sie wird daher nur "
                                                  u"ausgeschaltet. Gebuchte Gutschriften bleiben."_s
                                                : u"Offene Monate erhalten danach keine Gutschrift mehr aus dieser Regel."_s));
    // Choosing the entry only asks; the request must wait for the confirmation.
    QCOMPARE(m_env->server().count("DELETE", kRulesPath + u"/5"_s), 0);
    QVERIFY(click(confirm));
    QVERIFY(waitUntil([&] { return m_env->snackText() == message; }));
    QCOMPARE(m_env->server().count("DELETE", kRulesPath + u"/5"_s), 1);
    // The commands reload the rules.
    QVERIFY(waitUntil([&] { return m_env->server().count("GET", kRulesPath) == 2; }));
}

void AccrualRulesSectionTest::aCancelledDeletionSendsNothing()
{
    serveRules({rule({.id = 5, .name = "Nacht"})});
    AccrualRulesSection *section = open();
    QVERIFY(section);
    QVERIFY(waitForWidget(m_env->window(), u"accrual-rule-5-menu"_s));
    QVERIFY(choose(5, u"delete"_s));
    QVERIFY(clickNamed(m_env->window(), u"confirm-dialog-cancel"_s));
    // The command ends a moment after the dialog is cancelled. As long as the tracker holds the
    // key, the row counts as busy and its menu stays disabled.
    QVERIFY(waitUntil([&] { return !section->tracker()->isRunning(AccrualRuleTile::trackerKey(5)); }));
    QVERIFY(named(u"accrual-rule-5-menu"_s)->isEnabled());
    QCOMPARE(m_env->server().count("DELETE", kRulesPath + u"/5"_s), 0);
}

// The editor belongs to the section: the types or rules arriving anew
// rebuild the rows and leave the open editor with what was typed.
void AccrualRulesSectionTest::theEditorOutlivesARebuiltList_data()
{
    // Names the provider to reload. The test body uses it to pick both the provider to invalidate
    // and the path whose requests it counts.
    QTest::addColumn<QString>("reload");
    QTest::newRow("account types") << u"types"_s;
    QTest::newRow("rules") << u"rules"_s;
}

void AccrualRulesSectionTest::theEditorOutlivesARebuiltList()
{
    QFETCH(QString, reload);
    serveRules({rule({.id = 5, .name = "Nacht"})});
    QVERIFY(open());
    QVERIFY(choose(5, u"edit"_s));
    QWidget *editor = waitForWidget(m_env->window(), u"accrual-editor"_s);
    QVERIFY(editor);
    auto *name = findWidget<QLineEdit>(editor, u"accrual-name"_s);
    QVERIFY(name);
    // Selecting the old name first makes the typed text replace "Nacht" instead of being added to
    // it.
    name->selectAll();
    QVERIFY(typeInto(name, u"Nachtdienst neu"_s));
    // Kept only to compare addresses later and not to be used, since the reload deletes this row.
    QWidget *row = named(u"accrual-rule-5"_s);
    // Taken as a starting point so that the wait below needs no assumption about how many requests
    // were made before.
    const int before = m_env->server().count("GET", reload == u"types"_s ? kTypesPath : kRulesPath);
    if (reload == u"types"_s)
        m_env->scope().invalidate(accountTypesProvider(3));
    else
        m_env->scope().invalidate(accrualRulesProvider(3));
    QVERIFY(waitUntil([&] { return m_env->server().count("GET", reload == u"types"_s ? kTypesPath : kRulesPath) > before; }));
    // A different address under the same name shows that the row was really rebuilt. The request
    // alone would not prove that, since its answer may still be on the way.
    QVERIFY(waitUntil([&] { return named(u"accrual-rule-5"_s) && named(u"accrual-rule-5"_s) != row; }));
    QVERIFY(settle(m_env->scope()));
    QPointer<QWidget> still = findWidget(m_env->window(), u"accrual-editor"_s);
    QVERIFY(still);
    // The typed text is not saved anywhere yet, so it can survive only if the editor was left
    // alone. An editor rebuilt from the rule would show "Nacht" again.
    QCOMPARE(findWidget<QLineEdit>(still, u"accrual-name"_s)->text(), u"Nachtdienst neu"_s);
}

// The class with Q_OBJECT is defined in a .cpp file, so its generated meta-object code has to be
// included at the end.
VELMORANTHIX_TEST_MAIN(AccrualRulesSectionTest)

} // namespace accrual_rules_section_test
#include "accrual_rules_section_test.moc"
