/*
 * Lists one person's balances as chips, shows the chosen account with its bookings, and starts
 * booking and deletion requests. The balances watch feeds AsyncValueView, which calls
 * showBalances; that settles which account is shown and hands the list to AccountsBody, whose
 * SelectedAccount and EntriesList watch the bookings of the same AccountRef. A chip tap stores the
 * choice and sends the held state down this path once more. book and deleteEntry are coroutines
 * that may outlive the view, so they check a QPointer after waiting. m_deleting is shared between
 * the deletions and the rows, which may be rebuilt while a request runs.
 */
#include "features/admin/station_accounts/person_accounts_view.h"

#include "core/api/error_texts.h"
#include "core/format/formatters.h"
#include "core/models/json_utils.h"
#include "core/models/wire_enum.h"
#include "core/settings/program_clock.h"
#include "core/state/provider.h"
#include "core/theme/app_theme.h"
#include "core/theme/design_tokens.h"
#include "core/widgets/avatar_initials.h"
#include "core/widgets/choice_chip.h"
#include "core/widgets/flow_layout.h"
#include "core/widgets/content_slot.h"
#include "core/widgets/divider.h"
#include "core/widgets/form_kit.h"
#include "core/widgets/icons.h"
#include "core/widgets/layout_aids.h"
#include "core/widgets/notice_box.h"
#include "core/widgets/paint_helpers.h"
#include "core/widgets/panel_titles.h"
#include "core/widgets/plain_controls.h"
#include "core/widgets/skeletons.h"
#include "core/widgets/snack_bar.h"
#include "core/widgets/state_views.h"
#include "core/widgets/widget_tasks.h"
#include "features/accounts/account_insights.h"
#include "features/accounts/widgets/account_colors.h"
#include "features/accounts/widgets/account_tiles.h"
#include "features/admin/admin_commands.h"
#include "features/admin/admin_providers.h"
#include "features/admin/station_accounts/booking_dialog.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>

using namespace Qt::StringLiterals;

namespace {

constexpr int kPersonAvatarSide = 40;
constexpr int kEntriesSkeletonRows = 4;
constexpr int kEntryActionSide = 32;  // the delete button, and the lock in its place

// The texts of the coroutines, made outside them.
QString bookedMessage(const QString &name)
{
    return u"Buchung für "_s + name + u" erstellt."_s;
}

struct DeletionTexts {
    QString title;
    QString question;
    QString confirm;
    QString done;
};

// Defined in the second unnamed namespace further down; both blocks are one namespace within this
// source file, so the declaration and the definition name the same function.
DeletionTexts deletionTexts(const AccountEntryDto &entry);

// The label is also what AccountsBody::show compares to decide whether the chips must be made
// again, so a changed balance has to show up in this text.
QString chipLabel(const AccountBalanceDto &balance)
{
    return balance.accountType.name + u' ' + formatMinutes(balance.balanceMinutes, {.withUnit = true});
}

} // namespace

// With balances for types 3 and 7, a choice of 7 gives 7, a choice of 9 or none gives 3, and an
// empty list gives nothing whatever was chosen.
std::optional<qint64> shownAccountTypeId(const QList<AccountBalanceDto> &balances, std::optional<qint64> chosen)
{
    if (chosen && std::any_of(balances.cbegin(), balances.cend(),
                              [&](const AccountBalanceDto &b) { return b.accountType.id == *chosen; }))
        return chosen;
    // Must come before first(), which may not be called on an empty list.
    if (balances.isEmpty())
        return std::nullopt;
    return balances.first().accountType.id;
}

QString entryDeletionQuestion(const AccountEntryDto &entry)
{
    return enumLabel(entry.kind) + u" vom "_s + formatDate(entry.date) + u" über "_s
           + formatMinutes(entry.minutes, {.signedValue = true, .withUnit = true}) + u" wird entfernt."_s;
}

namespace {

DeletionTexts deletionTexts(const AccountEntryDto &entry)
{
    return {u"Buchung löschen?"_s, entryDeletionQuestion(entry), u"Löschen"_s, u"Buchung gelöscht."_s};
}

} // namespace

// ---------------------------------------------------------------------------

// The overview card of the shown account and the balance's warnings. Only a
// holiday account reads its bookings here, for the quota.
class PersonAccountsView::SelectedAccount final : public QWidget {
public:
    // The balance is fixed for the widget's lifetime; AccountsBody makes a new widget when it
    // changes. For a holiday account build runs on each state the watch delivers, and a state
    // without a value yields the card without quota figures.
    SelectedAccount(ProviderScope &scope, const AccountRef &ref, AccountBalanceDto balance, QWidget *parent)
        : QWidget(parent), m_scope(scope), m_balance(std::move(balance))
    {
        setObjectName(u"person-selected-account"_s);
        m_column = new QVBoxLayout(this);
        m_column->setContentsMargins(0, 0, 0, 0);
        m_column->setSpacing(DesignTokens::kSpaceS);
        if (isVacation(m_balance.accountType)) {
            watchProvider(this, scope, accountEntriesProvider(ref), [this](const AsyncValue<QList<AccountEntryDto>> &entries) {
                build(entries.hasValue() ? std::optional(entries.value()) : std::nullopt);
            });
        } else {
            build(std::nullopt);
        }
    }

private:
    // Can run many times for a holiday account, so it empties the column first; otherwise each new
    // state would add another card and another set of warnings.
    void build(const std::optional<QList<AccountEntryDto>> &entries)
    {
        // Read once per build, so that the card and the quota figures are reckoned for the same
        // day even around midnight.
        const QDate today = programNow(m_scope).date();
        ContentSlot(m_column).clear();
        AccountOverviewCardOptions options;
        options.balance = m_balance;
        options.today = today;
        options.quota = entries ? quotaFigures(m_balance, *entries, today) : std::nullopt;
        m_column->addWidget(new AccountOverviewCard(std::move(options), this));
        const DesignTokens &t = DesignTokens::of(this);
        // std::as_const keeps the loop from detaching the implicitly shared list of the non-const
        // member.
        for (const QString &warning : std::as_const(m_balance.warnings)) {
            auto *row = new QHBoxLayout;
            row->setSpacing(DesignTokens::kSpaceS);
            row->addWidget(iconLabel(Icon::Info, accountColors().chartExpiry, DesignTokens::kIconM, this), 0, Qt::AlignTop);
            row->addWidget(
                textLabel(
                    warning, TextRole::BodySmall, this,
                    {.color = t.textPrimary(), .weight = QFont::Normal, .objectName = u"person-account-warning"_s}),
                1);
            m_column->addLayout(row);
        }
    }

    // Held by reference and read again in each build, so the scope must outlive this widget.
    ProviderScope &m_scope;
    AccountBalanceDto m_balance;
    QVBoxLayout *m_column;
};

// The bookings of the shown account: placeholders while loading (a reload
// keeps the list), the violation notice on failure, else the heading with the
// count and one row per booking.
class PersonAccountsView::EntriesList final : public QWidget {
public:
    EntriesList(ProviderScope &scope, const AccountRef &ref, PersonAccountsView *view, QWidget *parent)
        : QWidget(parent), m_view(view)
    {
        setObjectName(u"person-entries"_s);
        m_column = new QVBoxLayout(this);
        m_column->setContentsMargins(0, 0, 0, 0);
        m_column->setSpacing(0);
        watchProvider(this, scope, accountEntriesProvider(ref),
                      [this](const AsyncValue<QList<AccountEntryDto>> &entries) { show(entries); });
    }

private:
    // Each state replaces the whole content: the old list, placeholders or notice go first, then
    // exactly one of the three handlers fills the empty column.
    void show(const AsyncValue<QList<AccountEntryDto>> &entries)
    {
        ContentSlot(m_column).clear();
        entries.when([this](const QList<AccountEntryDto> &list) { showEntries(list); },
                     [this] {
                         auto *rows = new SkeletonRows(kEntriesSkeletonRows, false, 0, this);
                         rows->setObjectName(u"person-entries-loading"_s);
                         m_column->addWidget(rows);
                     },
                     [this](std::exception_ptr error) {
                         auto *notice = new NoticeBox(describeError(error, summaryAndFieldErrorTexts),
                                                      NoticeTone::Violation, {}, std::nullopt, this);
                         notice->setObjectName(u"person-entries-error"_s);
                         m_column->addWidget(notice);
                     });
    }

    void showEntries(const QList<AccountEntryDto> &list)
    {
        const DesignTokens &t = DesignTokens::of(this);
        QLabel *heading = textLabel(
            u"Buchungen (%1)"_s.arg(list.size()), TextRole::TitleSmall, this,
            {.color = t.textPrimary(), .weight = QFont::DemiBold, .objectName = u"person-entries-heading"_s});
        heading->setContentsMargins(0, DesignTokens::kSpaceM, 0, DesignTokens::kSpaceS);
        m_column->addWidget(heading);
        // The heading is already in place at this point, so an account without bookings reads
        // "Buchungen (0)" with the hint beneath it.
        if (list.isEmpty()) {
            m_column->addWidget(textLabel(
                u"Noch keine Buchungen auf diesem Konto."_s, TextRole::BodyMedium, this,
                {.color = t.textSecondary(), .weight = QFont::Normal, .objectName = u"person-entries-empty"_s}));
            return;
        }
        // Dividers go between rows and not around them: three bookings get two dividers, a single
        // one gets none.
        for (int i = 0; i < list.size(); ++i) {
            if (i > 0)
                m_column->addWidget(divider(Qt::Horizontal));
            m_column->addWidget(entryRow(list.at(i)));
        }
    }

    // Builds the tile and, at its right, either the delete button or the lock. The row and its
    // parts hang on this widget and are replaced together with the list on the next state.
    QWidget *entryRow(const AccountEntryDto &entry)
    {
        const DesignTokens &t = DesignTokens::of(this);
        auto *row = new QWidget(this);
        row->setObjectName(u"person-entry-%1"_s.arg(entry.id));
        auto *layout = new QHBoxLayout(row);
        layout->setContentsMargins(0, 0, 0, 0);
        layout->setSpacing(DesignTokens::kSpaceXs);
        layout->addWidget(new AccountEntryTile(entry, false, row), 1);
        if (accountEntryKindIsManual(entry.kind)) {
            auto *remove = new QToolButton(row);
            // setDeleting looks the button up by this name, so the pattern has to be the same in
            // both places.
            remove->setObjectName(u"delete-entry-%1"_s.arg(entry.id));
            remove->setIcon(tintedIcon(Icon::Delete, t.textSecondary(), t.textDisabled()));
            remove->setIconSize(QSize(DesignTokens::kIconL, DesignTokens::kIconL));
            remove->setToolTip(u"Buchung löschen"_s);
            remove->setAccessibleName(u"Buchung löschen"_s);
            remove->setAutoRaise(true);
            remove->setFixedSize(kEntryActionSide, kEntryActionSide);
            remove->setCursor(Qt::PointingHandCursor);
            // A reload can rebuild the rows while a deletion still runs; reading the set here
            // keeps the new button off until that request has ended.
            remove->setEnabled(!m_view->m_deleting.contains(entry.id));
            // The click works on a guarded pointer and its own copy of the booking, so it depends
            // neither on the list passed to showEntries nor on the view still being there.
            QPointer<PersonAccountsView> view(m_view);
            connect(remove, &QToolButton::clicked, this, [view, entry] {
                if (view)
                    runReported(view, [view, entry] { return view->deleteEntry(entry); });
            });
            layout->addWidget(remove, 0, Qt::AlignVCenter);
        } else {
            const QString why = u"Automatische Buchung – wird über den Monatsabschluss korrigiert."_s;
            QLabel *lock = iconLabel(Icon::Lock, t.textDisabled(), DesignTokens::kIconM, row);
            lock->setObjectName(u"locked-entry-%1"_s.arg(entry.id));
            setPlainToolTip(lock, why);
            lock->setAccessibleName(why);
            // Centred in the delete button's room, so both kinds line up.
            lock->setFixedWidth(kEntryActionSide);
            lock->setAlignment(Qt::AlignCenter);
            layout->addWidget(lock, 0, Qt::AlignVCenter);
        }
        return row;
    }

    PersonAccountsView *m_view;
    QVBoxLayout *m_column;
};

// The chips of the balances and, beneath, the shown account. A chip tap or a
// reload updates the chips in place; the account part is made again only
// when the shown balance changes.
class PersonAccountsView::AccountsBody final : public QWidget {
public:
    // Made without a parent because showBalances returns it to the AsyncValueView as the content
    // to show.
    explicit AccountsBody(PersonAccountsView *view) : QWidget(nullptr), m_view(view)
    {
        setObjectName(u"person-accounts"_s);
        auto *column = new QVBoxLayout(this);
        column->setContentsMargins(0, 0, 0, 0);
        column->setSpacing(DesignTokens::kSpaceM);
        // The chips wrap onto more lines: every account's name and balance stays whole.
        auto *chips = new QWidget(this);
        chips->setObjectName(u"person-account-chips"_s);
        m_chips = new FlowLayout(DesignTokens::kSpaceS, DesignTokens::kSpaceS, chips);
        m_chips->setContentsMargins(0, 0, 0, 0);
        column->addWidget(chips);
        // A layout of its own for the account part, so that show can empty it without touching the
        // chips above.
        m_account = new QVBoxLayout;
        m_account->setSpacing(DesignTokens::kSpaceS);
        column->addLayout(m_account);
    }

    // Brings chips and account part in line with new balances or a new choice. shownId must belong
    // to one of the balances, since the search result is used without a check for the end;
    // showBalances ensures this by taking the id from shownAccountTypeId and not calling here when
    // there is none.
    void show(ProviderScope &scope, const AccountOwner &owner, const QList<AccountBalanceDto> &balances, qint64 shownId)
    {
        QStringList labels;
        QList<qint64> ids;
        for (const AccountBalanceDto &b : balances) {
            labels << chipLabel(b);
            ids << b.accountType.id;
        }
        // A tap changes neither labels nor ids, so the chip that sent the click stays in place
        // while its signal is handled. Only a changed name, balance, order or set of accounts
        // makes the chips again.
        if (labels != m_labels || ids != m_ids) {
            m_labels = labels;
            m_ids = ids;
            ContentSlot(m_chips).clear();
            for (int i = 0; i < ids.size(); ++i) {
                auto *chip = new ChoiceChip(labels.at(i));
                chip->setObjectName(u"person-account-%1"_s.arg(ids.at(i)));
                const qint64 id = ids.at(i);
                connect(chip, &QAbstractButton::clicked, this, [this, id] { m_view->choose(id); });
                m_chips->addWidget(chip);
            }
        }
        // Runs on every call, since the choice can change while the chips stay. Position i in the
        // layout matches m_ids, because the chips were added to an emptied layout in that order.
        for (int i = 0; i < m_ids.size(); ++i) {
            if (auto *chip = qobject_cast<ChoiceChip *>(m_chips->itemAt(i)->widget()))
                chip->setChecked(m_ids.at(i) == shownId);
        }

        const auto shown = std::find_if(balances.cbegin(), balances.cend(),
                                        [shownId](const AccountBalanceDto &b) { return b.accountType.id == shownId; });
        // The balance is compared through its JSON form, so a difference in any field that toJson
        // writes counts, not just one in the minutes shown on the chip.
        const Json shownJson = shown->toJson();
        // Leaving here keeps the card and the booking list with their running watches. Without it
        // each reload of the balances would throw the list away and start again with placeholders.
        if (m_shownId == shownId && m_shownJson == shownJson)
            return;
        m_shownId = shownId;
        m_shownJson = shownJson;
        ContentSlot(m_account).clear();
        // Both widgets below get the same reference. It is fixed for their lifetime, which is why
        // a change of account needs new ones.
        const AccountRef ref{owner, shownId};
        m_account->addWidget(new SelectedAccount(scope, ref, *shown, this));
        m_account->addWidget(new EntriesList(scope, ref, m_view, this));
    }

private:
    PersonAccountsView *m_view;
    FlowLayout *m_chips;
    QVBoxLayout *m_account;
    QStringList m_labels;
    QList<qint64> m_ids;
    std::optional<qint64> m_shownId;
    Json m_shownJson;
};

// ---------------------------------------------------------------------------

PersonAccountsView::PersonAccountsView(ProviderScope &scope, PersonAccountsInputs inputs, QWidget *parent)
    : QWidget(parent), m_scope(scope), m_inputs(std::move(inputs)),
      m_balances(scope, userAccountsProvider, [this](const AsyncValue<QList<AccountBalanceDto>> &state) {
          m_view->setValue(state);
      })
{
    setObjectName(u"person-accounts-view"_s);
    const DesignTokens &t = DesignTokens::of(parent);
    auto *content = new QWidget;
    auto *column = new QVBoxLayout(content);
    column->setContentsMargins(DesignTokens::kSpaceL, DesignTokens::kSpaceL, DesignTokens::kSpaceL, DesignTokens::kSpaceL);
    column->setSpacing(DesignTokens::kSpaceL);

    auto *header = new QHBoxLayout;
    header->setSpacing(DesignTokens::kSpaceM);
    header->addWidget(new AvatarInitials(m_inputs.displayName, kPersonAvatarSide, std::nullopt, false, content));
    header->addWidget(textLabel(m_inputs.displayName, TextRole::TitleMedium, content,
                                {.color = t.textPrimary(), .weight = QFont::Bold, .objectName = u"person-name"_s}),
                      1);
    m_book = new QPushButton(u"Buchung"_s, content);
    m_book->setObjectName(u"add-booking"_s);
    setThemeVariant(m_book, ThemeVariant::FilledButton);
    m_book->setIcon(tintedIcon(Icon::Add, t.scheme().onPrimary, t.textDisabled()));
    m_book->setCursor(Qt::PointingHandCursor);
    // runReported takes a callable that returns the task, so the coroutine is started by it and
    // not by the signal itself.
    connect(m_book, &QPushButton::clicked, this, [this] { runReported(this, [this] { return book(); }); });
    header->addWidget(m_book);
    if (m_inputs.onClose)
        header->addWidget(panelCloseButton(u"person-accounts-close"_s, m_inputs.onClose, content));
    column->addLayout(header);

    // The first callback turns balances into the widget to show and may give back the current one
    // to keep it; the second invalidates the balances so that they are loaded anew.
    m_view = new AsyncValueView<QList<AccountBalanceDto>>(
        [this](const QList<AccountBalanceDto> &balances, QWidget *current) { return showBalances(balances, current); },
        [this] { m_balances.invalidate(); }, content);
    m_view->setLoadingLabel(u"Konten werden geladen …"_s);
    m_view->setSkeleton(SkeletonVariant::Cards, 2);
    column->addWidget(m_view);
    column->addStretch(1);

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(verticalScrollArea(content, this));

    // The organisation's types: "Buchung" needs an active one; the dialog offers them.
    watchProvider(this, scope, accountTypesProvider(m_inputs.organizationId),
                  [this](const AsyncValue<QList<AccountTypeDto>> &types) {
                      // A state without a value empties the list, which turns the booking button
                      // off until the types are there.
                      m_types = types.hasValue() ? types.value() : QList<AccountTypeDto>{};
                      refreshBookButton();
                  });
    // Comes last because the callback given to m_balances in the initialiser list writes to
    // m_view, which must have been created by the time the first state arrives.
    m_balances.follow(AccountOwner{m_inputs.organizationId, m_inputs.userId});
}

PersonAccountsView::~PersonAccountsView() = default;

// Settles the shown account and returns the widget for it. An AccountsBody already on display is
// updated and returned again, so its chips and booking list survive a reload; coming from the
// empty state, a new one is made.
QWidget *PersonAccountsView::showBalances(const QList<AccountBalanceDto> &balances, QWidget *current)
{
    // The leading :: is needed: inside the class the member of the same name, which takes no
    // arguments, hides the free function.
    m_shownTypeId = ::shownAccountTypeId(balances, m_state.chosenAccountTypeId);
    if (!m_shownTypeId) {
        auto *empty = new EmptyState(Icon::AccountBalanceWallet, u"Keine Konten"_s);
        empty->setObjectName(u"person-accounts-empty"_s);
        return empty;
    }
    // AccountsBody declares no Q_OBJECT, so qobject_cast is not available for it. The result is
    // null both for no current widget and for the EmptyState.
    auto *body = dynamic_cast<AccountsBody *>(current);
    if (!body)
        body = new AccountsBody(this);
    body->show(m_scope, AccountOwner{m_inputs.organizationId, m_inputs.userId}, balances, *m_shownTypeId);
    return body;
}

// Feeds the state already held into the view again, which leads to showBalances with the new
// choice. The choice is kept even if its account later disappears: the first account is shown
// meanwhile, and the chosen one again once it is back.
void PersonAccountsView::choose(qint64 accountTypeId)
{
    m_state.chosenAccountTypeId = accountTypeId;
    m_view->setValue(m_balances.state());
}

// Without types any_of is false, so the button is also off while the list is empty.
void PersonAccountsView::refreshBookButton()
{
    m_book->setEnabled(std::any_of(m_types.cbegin(), m_types.cend(), [](const AccountTypeDto &type) { return type.active; }));
}

// Waits for the dialog and then reports success. It does not reload anything itself; new balances
// and bookings reach the view through its watches.
QCoro::Task<void> PersonAccountsView::book()
{
    QPointer<PersonAccountsView> self(this);
    // Made before the wait, because m_inputs may be gone with the view by the time the dialog
    // answers.
    const QString done = bookedMessage(m_inputs.displayName);
    BookingPeople people;
    people.label = m_inputs.displayName;
    people.userIds.append(m_inputs.userId);
    QList<AccountTypeDto> types = m_types;
    // Passes the tapped type and not the shown one, so the dialog gets no preset until a chip has
    // been tapped.
    const int made = co_await showBookingDialog(this, m_scope, std::move(types), m_inputs.organizationId,
                                                std::move(people), m_state.chosenAccountTypeId);
    if (made > 0 && self)
        showInfoSnackBar(self, done);
}

// Asks first, then marks the booking as being deleted, sends the request and reports the outcome.
// The booking is taken by value so that the coroutine owns it across both waits, whatever happens
// to the row it came from.
QCoro::Task<void> PersonAccountsView::deleteEntry(AccountEntryDto entry)
{
    // Ends a further call for a booking whose request is still running; deletions of different
    // bookings may run side by side.
    if (m_deleting.contains(entry.id))
        co_return;
    QPointer<PersonAccountsView> self(this);
    const DeletionTexts texts = deletionTexts(entry);
    ConfirmDialogOptions options;
    options.destructive = true;
    const bool confirmed = co_await awaitConfirmDialog(this, texts.title, texts.question, texts.confirm, options);
    // The view can disappear while the question is open; in that case nothing is sent, even if the
    // answer was yes.
    if (!confirmed || !self)
        co_return;
    // Busy while it runs: the row's button is off, a second press does nothing.
    setDeleting(entry.id, true);
    // The shared pointer lives in the coroutine, which keeps the commands alive until the request
    // has returned even when the view goes away.
    const std::shared_ptr<AdminCommands> commands = m_scope.read(adminCommandsProvider);
    std::exception_ptr failure;
    try {
        co_await commands->deleteAccountEntry(entry.id);
    } catch (...) {
        // Kept for later instead of being handled here, so that success and failure share the
        // check for the view and the release of the button.
        failure = std::current_exception();
    }
    // From here on members are used again, which is valid only if the view outlived the request.
    // Otherwise the outcome is dropped without a message.
    if (!self)
        co_return;
    setDeleting(entry.id, false);
    if (failure)
        showErrorSnackBar(this, failure);
    else
        showInfoSnackBar(this, texts.done);
}

// Keeps two things in step: the set, which rows built later read, and the button of the row that
// exists now.
void PersonAccountsView::setDeleting(qint64 entryId, bool deleting)
{
    if (deleting)
        m_deleting.insert(entryId);
    else
        m_deleting.remove(entryId);
    // Finds nothing when the row is not on display, for example after a switch to another account
    // or once the reload has removed the booking; the set alone is then enough.
    if (auto *button = findChild<QToolButton *>(u"delete-entry-%1"_s.arg(entryId)))
        button->setEnabled(!deleting);
}
