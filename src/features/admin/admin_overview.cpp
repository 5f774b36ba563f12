/*
 * Builds the administration's overview page in a wide and a compact form. The constructor of
 * either form calls follow(), which subscribes to the session; for each session reported, the old
 * content is retired and the form's build() makes a new one. What build() shows depends on
 * overviewStationOf(): with a station to administer there are cards for duty, plans and staffing,
 * without one the wide form puts a notice in their place. Cards read through the provider scope
 * handed to them, and lead to other sections by calling the page's callback with a section name.
 */
#include "features/admin/admin_overview.h"

#include "core/format/formatters.h"
#include "core/models/organization_enums.h"
#include "core/session/session_controller.h"
#include "core/settings/program_clock.h"
#include "core/theme/app_theme.h"
#include "core/theme/design_tokens.h"
#include "core/widgets/breakpoint_box.h"
#include "core/widgets/icons.h"
#include "core/widgets/layout_aids.h"
#include "core/widgets/plain_controls.h"
#include "features/admin/overview/admin_todo_card.h"
#include "features/admin/overview/overview_cards.h"
#include "features/admin/overview/overview_data.h"

#include <QDateTime>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QScrollArea>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace {

const OverviewColors &pageTones()
{
    return DesignTokens::of().overview();
}

// The margins are zero because these columns nest inside each other; a widget that needs an inset
// sets its own margins on the returned layout.
QVBoxLayout *pageColumn(QWidget *widget, int spacing = 0)
{
    auto *column = new QVBoxLayout(widget);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(spacing);
    return column;
}

QString stationNameOf(const Session &session)
{
    return session.station ? session.station->name : QString();
}

// Empty without an organization, and both forms then leave out the card for new colleagues.
std::optional<qint64> organizationOf(const Session &session)
{
    return session.organization ? std::optional<qint64>(session.organization->organizationId) : std::nullopt;
}

} // namespace

// Empty in three cases that the pages treat alike: no session, no station chosen, or a station the
// user may not administer. A result therefore also proves that the session and its station are
// there, which the build() methods rely on when they dereference the session.
std::optional<qint64> overviewStationOf(const std::optional<Session> &session)
{
    if (!session || !session->station || !session->canAdministerStation())
        return std::nullopt;
    return session->station->id;
}

// --- Greeting ----------------------------------------------------------------

OverviewGreeting::OverviewGreeting(const Session &session, const QDateTime &now, bool compact, QWidget *parent)
    : QWidget(parent)
{
    setObjectName(u"overview-greeting"_s);
    QVBoxLayout *column = pageColumn(this, 2);
    auto *title = textLabel(greetingText(session, now), TextRole::BodyMedium, this,
                            {.color = pageTones().ink, .weight = 700, .pixelSize = compact ? 18.0 : 24.0});
    title->setObjectName(u"overview-greeting-title"_s);
    column->addWidget(title);
    auto *date = textLabel(dateText(now), TextRole::BodyMedium, this,
                           {.color = pageTones().quietText, .weight = 400, .pixelSize = compact ? 13.0 : 14.0});
    date->setObjectName(u"overview-greeting-date"_s);
    column->addWidget(date);
}

// A first name of blanks only counts as missing, and the display name takes its place. " Anna " is
// greeted as "Anna".
QString OverviewGreeting::greetingText(const Session &session, const QDateTime &now)
{
    const QString first = session.user.firstName.trimmed();
    return overviewGreeting(now) + u", "_s + (first.isEmpty() ? session.user.displayName : first);
}

// Weekday, day and month without the year; the day has no leading zero, so the fifth reads "5.".
QString OverviewGreeting::dateText(const QDateTime &now)
{
    const QDate day = now.date();
    return formatWeekdayLong(day) + u", "_s + QString::number(day.day()) + u". "_s + monthName(day.month());
}

// --- Split row ---------------------------------------------------------------

OverviewSplitRow::OverviewSplitRow(Make first, Make second, QWidget *parent) : QWidget(parent)
{
    setObjectName(u"overview-split-row"_s);
    QVBoxLayout *column = pageColumn(this);
    // Without a second builder the first card gets the full width. No box is made then, and
    // sideBySide() answers false for such a row.
    if (!second) {
        column->addWidget(first());
        return;
    }
    // The box keeps copies of both builders, since it calls them after this constructor has
    // returned. Each call has to return a new widget, because the ones from the previous
    // arrangement belong to the content that is replaced.
    m_box = new BreakpointBox(kBreakpoint, [first, second](bool wide) -> QWidget * {
        auto *content = new QWidget;
        // The cast gives both branches a common type; the two layout classes do not convert to
        // each other.
        QBoxLayout *layout = wide ? static_cast<QBoxLayout *>(new QHBoxLayout(content)) : new QVBoxLayout(content);
        layout->setContentsMargins(0, 0, 0, 0);
        layout->setSpacing(DesignTokens::kSpaceL);
        QWidget *a = first();
        QWidget *b = second();
        if (wide) {
            // Equal policies, so that the stretch alone divides the width.
            for (QWidget *w : {a, b})
                w->setSizePolicy(QSizePolicy::Ignored, w->sizePolicy().verticalPolicy());
            // Stretch 2 to 1: of 900 pixels left beside the gap, the first card gets 600 and the
            // second 300, unless a minimum width prevents it. The top alignment keeps the shorter
            // card at its own height.
            layout->addWidget(a, 2, Qt::AlignTop);
            layout->addWidget(b, 1, Qt::AlignTop);
        } else {
            layout->addWidget(a);
            layout->addWidget(b);
        }
        return content;
    });
    column->addWidget(m_box);
}

std::optional<bool> OverviewSplitRow::sideBySide() const
{
    return m_box ? m_box->wide() : std::optional<bool>(false);
}

// --- Station notice ----------------------------------------------------------

OverviewStationNotice::OverviewStationNotice(ProviderScope &scope, const Session &session, QWidget *parent)
    : QWidget(parent)
{
    setObjectName(u"overview-station-notice"_s);
    // A subclass of QWidget does not paint a style sheet background without this attribute.
    setAttribute(Qt::WA_StyledBackground, true);
    setBoxLook(this, DesignTokens::of().cardDecoration(pageTones().noPlanFill, pageTones().noPlanBorder, 8));
    QVBoxLayout *column = pageColumn(this, DesignTokens::kSpaceS);
    column->setContentsMargins(DesignTokens::kSpaceL, DesignTokens::kSpaceML, DesignTokens::kSpaceL,
                               DesignTokens::kSpaceML);
    auto *text = textLabel(noticeText(session), TextRole::BodyMedium, this,
                           {.color = pageTones().ink, .weight = 400, .pixelSize = 14});
    text->setObjectName(u"overview-station-notice-text"_s);
    column->addWidget(text);
    if (!session.organization)
        return;
    // -1 stands for no station chosen, so that the loop below leaves out no station as the current
    // one.
    const qint64 selected = session.station ? session.station->id : -1;
    // A click can come after the scope is gone; the guarded pointer is null by then and the click
    // does nothing.
    const QPointer<ProviderScope> held(&scope);
    for (const StationRoleRef &station : session.organization->stations) {
        // Offers only stations the user administers, without the current one. With station 4
        // chosen and admin roles at 4 and 7, there is one button, for 7.
        if (station.role != StationRole::StationAdmin || station.stationId == selected)
            continue;
        auto *button = new QPushButton(u"Zu "_s + station.stationName + u" wechseln"_s, this);
        button->setObjectName(u"overview-switch-station-%1"_s.arg(station.stationId));
        setThemeVariant(button, ThemeVariant::TextButton);
        button->setIcon(tintedIcon(Icon::SwapHoriz, pageTones().link));
        // Copied, because the loop's reference points into the session, which need not exist any
        // more when the button is clicked.
        const qint64 id = station.stationId;
        connect(button, &QPushButton::clicked, this, [held, id] {
            if (held)
                held->controller(sessionControllerProvider).selectStation(id);
        });
        column->addWidget(button, 0, Qt::AlignLeft);
    }
}

// The last text is for a chosen station without admin rights. It does not check the rights itself
// but relies on the page showing the notice only when overviewStationOf() is empty.
QString OverviewStationNotice::noticeText(const Session &session)
{
    if (!session.station) {
        return session.isOrgAdmin()
            ? u"Noch keine Station – lege unter „Stationen“ die erste an. Dienstpläne, Besetzung und Team erscheinen "
              u"hier, sobald eine Station gewählt ist."_s
            : u"Dir ist noch keine Station zugeordnet."_s;
    }
    return u"Für „"_s + session.station->name
        + u"“ hast du keine Admin-Rechte – Dienstpläne, Besetzung und Team zeigt die Übersicht für Stationen, die du "
          u"verwaltest."_s;
}

// --- Compact writing month ---------------------------------------------------

CompactWritingMonth::CompactWritingMonth(ProviderScope &scope, qint64 stationId, QWidget *parent)
    : QWidget(parent), m_scope(scope), m_stationId(stationId)
{
    setObjectName(u"overview-writing-month"_s);
    m_layout = pageColumn(this);
    watchProvider(this, scope, overviewPlansProvider(stationId), [this](const AsyncValue<QList<OverviewPlanMonth>> &value) {
        // A value that comes with an error is not shown, and neither is an empty list; in both
        // cases the card goes and the column stays empty.
        const bool shown = value.hasValue() && !value.value().isEmpty() && !value.hasError();
        std::optional<OverviewPlanMonth> pick;
        if (shown) {
            const QList<OverviewPlanMonth> &months = value.value();
            // The first month being written wins, otherwise the first of the list. If only the
            // second and third are being written, the second is shown. The list is not empty here,
            // as first() demands.
            const auto writing = std::find_if(months.cbegin(), months.cend(), [](const OverviewPlanMonth &m) {
                return m.status() == PlanStatus::Writing;
            });
            pick = writing != months.cend() ? *writing : months.first();
        }
        if (m_content) {
            const auto *card = qobject_cast<PlanMonthCard *>(m_content.data());
            // An update that leaves the picked month equal keeps the card instead of building it
            // again.
            if (pick && card && card->month() == *pick)
                return;
            retireContent(m_content);
        }
        // Without a pick this resets the member, so the next update does not retire the same card
        // twice.
        m_content = pick ? new PlanMonthCard(m_scope, m_stationId, *pick, true, this) : nullptr;
        if (m_content)
            m_layout->addWidget(m_content);
    });
}

// --- The two forms -----------------------------------------------------------

AdminOverviewBase::AdminOverviewBase(ProviderScope &scope, OpenAdminSection openSection, QWidget *parent)
    : QWidget(parent), m_scope(scope), m_open(std::move(openSection))
{
    m_layout = pageColumn(this);
}

// Has to be called from the constructor of the concrete form: during the base constructor a call
// to build() could not reach the form's own version yet. Sessions are not compared, so each report
// replaces the whole content.
void AdminOverviewBase::follow()
{
    watchProvider(this, m_scope, sessionProvider, [this](const std::optional<Session> &session) {
        if (m_content)
            retireContent(m_content);
        m_content = build(session);
        m_layout->addWidget(m_content);
    });
}

AdminOverview::AdminOverview(ProviderScope &scope, OpenAdminSection openSection, QWidget *parent)
    : AdminOverviewBase(scope, std::move(openSection), parent)
{
    setObjectName(u"admin-overview"_s);
    follow();
}

QWidget *AdminOverview::build(const std::optional<Session> &session)
{
    auto *content = new QWidget;
    QVBoxLayout *column = pageColumn(content);
    // Beside the menu: the screen's row gives the left and top margins.
    column->setContentsMargins(0, 0, DesignTokens::kSpaceXl, DesignTokens::kSpaceXl);
    // The builders run again whenever a split row crosses its breakpoint.
    ProviderScope *held = &m_scope;
    ProviderScope &scope = *held;
    const std::optional<qint64> station = overviewStationOf(session);
    if (session)
        column->addWidget(new OverviewGreeting(*session, programNow(scope), false, content));
    column->addSpacing(DesignTokens::kSpaceL);
    // Stays empty without a station, and the split row then gives the to-do card the full width.
    OverviewSplitRow::Make today;
    // The builders hold the plain scope pointer and copies of the values, nothing local to
    // build(), since they run again later. The scope has to outlive the page.
    if (station)
        today = [held, id = *station] { return new TodayOnDutyCard(*held, id, false); };
    column->addWidget(new OverviewSplitRow([held] { return new AdminTodoCard(*held); }, today, content));
    if (!station) {
        // The station is also missing when there is no session at all; the notice needs one for
        // its text and buttons.
        if (session) {
            column->addSpacing(DesignTokens::kSpaceL);
            column->addWidget(new OverviewStationNotice(scope, *session, content));
        }
    } else {
        column->addSpacing(DesignTokens::kSpaceXl);
        auto *heading = textLabel(u"Dienstpläne"_s, TextRole::BodyMedium, content,
                                  {.color = pageTones().ink, .weight = 700, .pixelSize = 17});
        heading->setObjectName(u"overview-plans-heading"_s);
        column->addWidget(heading);
        column->addSpacing(DesignTokens::kSpaceM);
        column->addWidget(new OverviewPlansRow(scope, *station, content));
        column->addSpacing(DesignTokens::kSpaceXl);
        // A copy for the builders and click callbacks, so that they do not depend on this object.
        // It may be empty, which is why each use tests it first.
        const OpenAdminSection open = m_open;
        OverviewSplitRow::Make colleagues;
        if (const std::optional<qint64> organization = organizationOf(*session)) {
            colleagues = [held, org = *organization, id = *station, name = stationNameOf(*session), open] {
                return new NewColleaguesCard(*held, org, id, name, [open] { if (open) open(u"team"_s); }, false);
            };
        }
        column->addWidget(new OverviewSplitRow(
            [held, id = *station, open] {
                return new StaffingDaysCard(*held, id, [open] { if (open) open(u"staffing"_s); });
            },
            colleagues, content));
    }
    // Takes up the spare height, so that the cards stay at the top of a tall window.
    column->addStretch(1);
    // The scroll area is what follow() places and later retires. The compact form returns its
    // column without one.
    QScrollArea *scroll = verticalScrollArea(content);
    scroll->setObjectName(u"admin-overview-scroll"_s);
    return scroll;
}

AdminOverviewCompact::AdminOverviewCompact(ProviderScope &scope, OpenAdminSection openSection, QWidget *parent)
    : AdminOverviewBase(scope, std::move(openSection), parent)
{
    setObjectName(u"admin-overview-compact"_s);
    follow();
}

// Uses no split rows, so each card is built once per session and takes its values directly.
// Without a station it ends after the to-dos and, unlike the wide form, shows no notice.
QWidget *AdminOverviewCompact::build(const std::optional<Session> &session)
{
    auto *content = new QWidget;
    QVBoxLayout *column = pageColumn(content);
    ProviderScope &scope = m_scope;
    const std::optional<qint64> station = overviewStationOf(session);
    if (session)
        column->addWidget(new OverviewGreeting(*session, programNow(scope), true, content));
    column->addSpacing(DesignTokens::kSpaceM);
    column->addWidget(new AdminTodoCompact(scope, content));
    if (!station)
        return content;
    const OpenAdminSection open = m_open;
    column->addSpacing(DesignTokens::kSpaceSM);
    auto *pair = new QWidget(content);
    pair->setObjectName(u"overview-compact-pair"_s);
    auto *row = new QHBoxLayout(pair);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(DesignTokens::kSpaceSM);
    auto *today = new TodayOnDutyCard(scope, *station, true, pair);
    auto *month = new CompactWritingMonth(scope, *station, pair);
    // With the width hints ignored and equal stretches, both halves get the same width whatever
    // they contain: 400 pixels beside the gap become 200 each. The month's half stays reserved
    // even while it has no card. The casts are needed because a braced list must have a single
    // element type.
    for (QWidget *w : {static_cast<QWidget *>(today), static_cast<QWidget *>(month)})
        w->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    row->addWidget(today, 1);
    row->addWidget(month, 1);
    column->addWidget(pair);
    column->addSpacing(DesignTokens::kSpaceSM);
    column->addWidget(new StaffingStripCompact(scope, *station, [open] { if (open) open(u"staffing"_s); }, content));
    if (const std::optional<qint64> organization = organizationOf(*session)) {
        column->addSpacing(DesignTokens::kSpaceSM);
        column->addWidget(new NewColleaguesCard(scope, *organization, *station, stationNameOf(*session),
                                                [open] { if (open) open(u"team"_s); }, true, content));
    }
    return content;
}
