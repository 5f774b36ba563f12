/*
 * Builds the page that shows one sick report together with the buttons for acting on it.
 * pushSickReportDetail() puts the screen into a detail page, and the constructor subscribes to the
 * clock, the contacts and the report. Each callback stores its value in a member and calls
 * rebuild(), the first two only once there is content. rebuild() retires the old content and
 * composes buildBody() and buildActions() afresh from m_report, m_contacts and m_now. Both
 * builders dereference m_report, so they may run only after rebuild() has checked it. The
 * attachments section is the one widget carried from one build to the next.
 */
#include "features/sick/sick_report_detail_screen.h"

#include "core/format/formatters.h"
#include "core/models/sick_models.h"
#include "core/settings/program_clock.h"
#include "core/theme/app_theme.h"
#include "core/theme/design_tokens.h"
#include "core/theme/sick_colors.h"
#include "core/widgets/accessibility.h"
#include "core/widgets/busy_button.h"
#include "core/widgets/detail_page.h"
#include "core/widgets/icons.h"
#include "core/widgets/layout_aids.h"
#include "core/widgets/plain_controls.h"
#include "core/widgets/state_views.h"
#include "core/widgets/widget_tasks.h"
#include "features/sick/sick_dialogs.h"
#include "features/sick/sick_providers.h"
#include "features/sick/sick_texts.h"
#include "features/sick/widgets/sick_attachments.h"
#include "features/sick/widgets/sick_call.h"
#include "features/sick/widgets/sick_markers.h"
#include "features/sick/widgets/sick_text.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QMap>
#include <QPainter>
#include <QPushButton>
#include <QScrollArea>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace detail_screen_parts {

// Shared by the scrolled body and the action bar, so the buttons stay in line with the text above
// them.
constexpr int kDetailMaxWidth = 640;

// The check mark in its pale red circle.
class SentMark final : public QWidget {
public:
    explicit SentMark(QWidget *parent) : QWidget(parent) { setFixedSize(64, 64); }

protected:
    // The circle fills the fixed 64 × 64 box, and the inset of 16 on each side leaves 64 - 32 = 32
    // pixels square for the check mark. The inset does not scale, so another fixed size needs
    // another inset.
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(Qt::NoPen);
        painter.setBrush(sickColors().red.fill);
        painter.drawEllipse(rect());
        paintIcon(painter, QRectF(rect()).adjusted(16, 16, -16, -16), Icon::Check, sickColors().red.text);
    }
};

// Hands back the label it was given, so that a creation call can be wrapped in place; the label
// must not be null.
QLabel *detailWrapped(QLabel *label)
{
    label->setWordWrap(true);
    return label;
}

// Withdrawn and ended reports have a fixed wording. Only an active one looks at the end date: with
// until set the text is "bis" and that day, with until empty it is "Ende noch offen".
QString stateText(const SickReportDto &report)
{
    switch (report.status) {
    case SickReportStatus::Withdrawn:
        return u"zurückgezogen"_s;
    case SickReportStatus::Ended:
        return u"gesund gemeldet"_s;
    case SickReportStatus::Active:
        break;
    }
    return report.until ? u"bis "_s + formatWeekdayDayMonth(*report.until) : u"Ende noch offen"_s;
}

QString closingText(const SickReportDto &report, const QDate &today)
{
    // The status is checked before the dates, so from and until play no part in the text unless
    // the report is active.
    if (report.status != SickReportStatus::Active)
        return u"Ab dem Tag danach zählen deine Dienste wieder wie geplant."_s;
    // A report for a later day starts on that day.
    const QString start = report.from > today ? u"Gilt ab "_s + formatWeekdayDayMonth(report.from) : u"Gilt ab sofort"_s;
    // An empty until means an open end, which needs the longer text saying that further days keep
    // being marked. The start wording compares strictly: with today the 10th, a report from the
    // 12th names its day, while one from the 10th or earlier reads "Gilt ab sofort".
    if (!report.until)
        return start + u", auch an freien Tagen. Solange kein Ende feststeht, werden auch die nächsten Tage als "
               u"krank markiert. Deine Dienste bleiben im Plan stehen – die Stationsleitung kümmert sich um Ersatz."_s;
    return start + u", auch an freien Tagen. Deine Dienste bleiben im Plan stehen – die Stationsleitung kümmert "
           u"sich um Ersatz."_s;
}

// The days a withdrawn report covered, one per date: the server may already
// have handed them back to the plan.
QList<SickDayDto> withdrawnDays(const SickReportDto &report)
{
    // The report's own selection wins whenever it yields something; the raw day list is only the
    // fallback for an empty result.
    QList<SickDayDto> days = report.sickDays();
    if (!days.isEmpty())
        return days;
    // The map does two jobs: it keeps the first entry met for each date, and values() returns the
    // entries in date order. Entries for the 3rd, the 2nd and again the 3rd come out as the 2nd
    // and the first of the two for the 3rd.
    QMap<QDate, SickDayDto> byDate;
    for (const SickDayDto &day : report.days) {
        if (!byDate.contains(day.date))
            byDate.insert(day.date, day);
    }
    return byDate.values();
}

} // namespace detail_screen_parts

using namespace detail_screen_parts;

// Turns one day into a single SickDayRow. The withdrawn flag affects both the wording of a skipped
// day and the note at the end of the row, so it must match the status of the report the day comes
// from.
MarkedDayRow::MarkedDayRow(const SickDayDto &day, bool withdrawn, QWidget *parent) : QWidget(parent)
{
    setObjectName(u"sick-day-"_s + day.date.toString(u"yyyy-MM-dd"_s));
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    const bool skipped = day.state == SickDayState::Skipped;
    QString text;
    // A skipped day was free and has no duty to name. Other days take the original description,
    // then the original label, and end up with an empty text when both are missing.
    if (skipped)
        text = withdrawn ? u"frei"_s : u"frei – krank gemeldet"_s;
    else
        text = day.originalDescription.value_or(day.originalLabel.value_or(QString()));
    QWidget *trailing = nullptr;
    // Withdrawn is tested before coveredBy: a day that had a replacement still reads "wie geplant"
    // once the report is withdrawn. An uncovered day of a standing report gets no note, and
    // trailing stays null.
    if (withdrawn) {
        QLabel *planned = sickPlainLabel(u"wie geplant"_s, 12, 400, sickColors().hintText, nullptr);
        planned->setObjectName(u"sick-day-planned"_s);
        trailing = planned;
    } else if (day.coveredBy) {
        QLabel *covered = sickPlainLabel(u"Ersatz eingetragen"_s, 12, 400, sickColors().hintText, nullptr);
        covered->setObjectName(u"sick-day-covered"_s);
        trailing = covered;
    }
    layout->addWidget(new SickDayRow({.day = day.date, .chip = SickOriginalChipData::day(day), .text = text},
                                     trailing, this));
}

// Returns null without a context and otherwise whatever pushDetailPage() gives back. The report is
// captured by value in the page builder, so the caller's copy need not outlive this call.
DetailPage *pushSickReportDetail(QWidget *context, ProviderScope &scope, qint64 reportId,
                                 std::optional<SickReportDto> report, bool justSent, std::function<void()> onClosed)
{
    if (!context)
        return nullptr;
    // The builder lambda may hold on to the scope longer than this call lasts, so it keeps a
    // guarded pointer and looks at it when it runs.
    QPointer<ProviderScope> guard(&scope);
    return pushDetailPage(
        context, justSent ? u"Krankmeldung"_s : u"Meine Krankmeldung"_s,
        [guard, reportId, report, justSent](DetailPage *) -> QWidget * {
            // The builder has to return a widget in every case; with the scope gone an empty one
            // stands in for the screen.
            if (!guard)
                return new QWidget;
            return new SickReportDetailScreen(*guard, reportId, report, justSent);
        },
        DetailPlacement::Window, [onClosed = std::move(onClosed)](const std::any &) {
            // The callback is optional, and calling an empty std::function would throw.
            if (onClosed)
                onClosed();
        });
}

void openSickReportDetail(QWidget *context, ProviderScope &scope, qint64 reportId,
                          const std::optional<SickReportDto> &report, std::function<void()> onClosed)
{
    pushSickReportDetail(context, scope, reportId, report, false, std::move(onClosed));
}

SickReportDetailScreen::SickReportDetailScreen(ProviderScope &scope, qint64 reportId,
                                               std::optional<SickReportDto> report, bool justSent, QWidget *parent)
    : QWidget(parent), m_scope(&scope), m_reportId(reportId), m_report(std::move(report)), m_justSent(justSent)
{
    setObjectName(u"sick-report-detail-screen"_s);
    m_column = new QVBoxLayout(this);
    m_column->setContentsMargins(0, 0, 0, 0);
    m_column->setSpacing(0);
    // Read before the watchers are set up: a report callback rebuilds at once, and closingText()
    // and canExtend() both need a valid time by then.
    m_now = scope.read(clockProvider)();
    watchProvider(this, scope, clockProvider, [this](const ProgramClock &clock) {
        // The provider may hold an empty clock function; the system time then takes its place.
        m_now = clock ? clock() : QDateTime::currentDateTime();
        // Before the first build the new time is only stored. Later changes must rebuild, because
        // the closing text and the extend button depend on the current time.
        if (m_content)
            rebuild();
    });
    watchProvider(this, scope, mySickContactsProvider, [this](const AsyncValue<QList<StationContactsDto>> &value) {
        // Unlike the report, contacts are dropped as soon as the provider has no value, and the
        // call button disappears with them on the next build.
        if (value.hasValue())
            m_contacts = value.value();
        else
            m_contacts.reset();
        if (m_content)
            rebuild();
    });
    watchProvider(this, scope, sickReportProvider(reportId), [this](const AsyncValue<SickReportDto> &value) {
        // A failed refetch keeps the last report.
        if (value.hasValue())
            m_report = value.value();
        // Reset to null on success, so an old error cannot outlast a later good load. The error is
        // shown only while there is no report at all.
        m_error = value.hasError() ? value.error() : nullptr;
        m_loadFailed = value.hasError();
        rebuild();
    });
    // Makes sure that the page has content, either a handed-in report or the loading view, when
    // the report watcher has not already built it.
    if (!m_content)
        rebuild();
}

// Takes the first contact of the first station that has one, skipping stations with an empty list.
// Contacts that are not loaded and lists without any entry give the same empty result.
std::optional<StationContactDto> SickReportDetailScreen::firstContact() const
{
    if (!m_contacts)
        return std::nullopt;
    for (const StationContactsDto &station : *m_contacts) {
        if (!station.contacts.isEmpty())
            return station.contacts.first();
    }
    return std::nullopt;
}

void SickReportDetailScreen::rebuild()
{
    // The attachments keep their decoded pictures across rebuilds.
    if (m_attachments)
        m_attachments->setParent(nullptr);
    // The attachments section must be detached before this point, since a child left inside the
    // old content would share its fate.
    if (m_content)
        retireContent(m_content);
    // Reached only before the first report arrives, because m_report is never cleared once set. A
    // later failed load therefore leaves the report on screen instead of switching to the error
    // view.
    if (!m_report) {
        // This view serves only loading and error, so its value builder is a mere placeholder. The
        // retry action invalidates the provider, and the new result comes back through the watcher
        // in the constructor.
        auto *view = new AsyncValueView<SickReportDto>(
            [](const SickReportDto &, QWidget *) { return new QWidget; },
            [guard = QPointer<ProviderScope>(m_scope), id = m_reportId] {
                if (guard)
                    guard->invalidate(sickReportProvider(id));
            },
            this);
        view->setLoadingLabel(u"Krankmeldung wird geladen …"_s);
        view->setValue(m_loadFailed ? AsyncValue<SickReportDto>::error(m_error) : AsyncValue<SickReportDto>::loading());
        m_content = view;
        m_column->addWidget(view, 1);
        return;
    }
    auto *content = new QWidget(this);
    auto *column = new QVBoxLayout(content);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    QScrollArea *scroll = verticalScrollArea(new CentredColumn(buildBody(), kDetailMaxWidth,
                                                               QMargins(0, DesignTokens::kSpaceL, 0,
                                                                        DesignTokens::kSpaceXl)),
                                             content);
    column->addWidget(scroll, 1);
    // buildActions() returns null when the report allows nothing, and the page then ends with the
    // scroll area instead of an empty bar.
    if (QWidget *actions = buildActions())
        column->addWidget(actions);
    m_content = content;
    m_column->addWidget(content, 1);
}

// Builds the scrolled part from top to bottom and returns it without a parent; the caller places
// it. Three of the blocks depend on the status: the greeting, the call reminder and the
// attachments.
QWidget *SickReportDetailScreen::buildBody()
{
    const SickReportDto &report = *m_report;
    const DesignTokens &tokens = DesignTokens::of(this);
    const SickColors &colors = sickColors();
    auto *body = new QWidget;
    body->setObjectName(u"sick-report-detail"_s);
    auto *column = new QVBoxLayout(body);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(DesignTokens::kSpaceL);

    // The greeting belongs to a report that stands; once withdrawn the page says only that.
    if (m_justSent && report.status != SickReportStatus::Withdrawn) {
        auto *sent = new QWidget(body);
        sent->setObjectName(u"sick-sent"_s);
        auto *block = new QVBoxLayout(sent);
        block->setContentsMargins(0, DesignTokens::kSpaceS, 0, 0);
        block->setSpacing(DesignTokens::kSpaceSM);
        block->addWidget(new SentMark(sent), 0, Qt::AlignHCenter);
        QLabel *title = detailWrapped(sickPlainLabel(u"Krankmeldung gesendet"_s, 24, 700, tokens.textPrimary(), sent));
        title->setObjectName(u"sick-sent-title"_s);
        title->setAlignment(Qt::AlignHCenter);
        block->addWidget(title);
        QLabel *line = detailWrapped(sickPlainLabel(u"Die Stationsleitung wurde benachrichtigt. Gute Besserung!"_s, 14, 400,
                                              colors.hintText, sent));
        line->setAlignment(Qt::AlignHCenter);
        block->addWidget(line);
        column->addWidget(sent);
        // The greeting is drawn again on every rebuild, but it is announced just once. Without the
        // flag, each change of clock or contacts would make assistive technology repeat it.
        if (!m_announced) {
            m_announced = true;
            announceAlert(title, u"Krankmeldung gesendet"_s);
        }
    }

    auto *summary = new SickSection(std::nullopt, nullptr, 0, body);
    summary->setObjectName(u"sick-summary"_s);
    auto *head = new QWidget(summary);
    auto *headRow = new QHBoxLayout(head);
    headRow->setContentsMargins(0, 0, 0, DesignTokens::kSpaceS);
    headRow->setSpacing(DesignTokens::kSpaceS);
    // While the report is active the end stands in the state label beside it, so this label gives
    // only the start. Otherwise the state label holds a status word, and the full period has to be
    // shown here.
    QLabel *period = detailWrapped(sickPlainLabel(report.status == SickReportStatus::Active ? u"Krank ab "_s + formatWeekdayDayMonth(report.from)
                                                                                      : sickPeriod(report),
                                            15, 700, tokens.textPrimary(), head));
    period->setObjectName(u"sick-summary-period"_s);
    headRow->addWidget(period, 1, Qt::AlignBaseline);
    QLabel *state = sickPlainLabel(stateText(report), 13, 400, colors.hintText, head);
    state->setObjectName(u"sick-summary-state"_s);
    headRow->addWidget(state, 0, Qt::AlignBaseline);
    summary->addChild(head);
    const bool withdrawn = report.status == SickReportStatus::Withdrawn;
    const QList<SickDayDto> days = withdrawn ? withdrawnDays(report) : report.sickDays();
    // Having no days is a normal case, for which the section shows a sentence instead of rows.
    if (days.isEmpty()) {
        QLabel *none = detailWrapped(
            sickPlainLabel(u"Für diese Tage gibt es noch keinen Dienstplan."_s, 13, 400, colors.hintText, summary));
        none->setObjectName(u"sick-no-plan"_s);
        summary->addChild(none);
    }
    for (const SickDayDto &day : days)
        summary->addChild(new MarkedDayRow(day, withdrawn, summary));
    QLabel *closing = detailWrapped(sickPlainLabel(closingText(report, m_now.date()), 13, 400, colors.hintText, summary));
    closing->setObjectName(u"sick-summary-closing"_s);
    closing->setContentsMargins(0, DesignTokens::kSpaceSM, 0, 0);
    summary->addChild(closing);
    column->addWidget(summary);

    // Narrower than the greeting's condition: a report that has ended keeps the greeting but loses
    // the reminder to call.
    if (m_justSent && report.status == SickReportStatus::Active) {
        QFrame *reminder = cardFrame(u"sick-call-reminder"_s, body, colors.amber.fill, colors.amber.fill);
        auto *row = new QHBoxLayout(reminder);
        row->setContentsMargins(DesignTokens::kSpaceML, DesignTokens::kSpaceM, DesignTokens::kSpaceML,
                                DesignTokens::kSpaceM);
        row->setSpacing(DesignTokens::kSpaceSM);
        row->addWidget(iconLabel(Icon::Info, colors.amber.text, 20, reminder), 0, Qt::AlignTop);
        row->addWidget(detailWrapped(sickPlainLabel(u"Noch nicht telefonisch gemeldet? Bitte trotzdem kurz anrufen."_s, 14,
                                              400, colors.amber.text, reminder)),
                       1);
        column->addWidget(reminder);
    }

    if (report.status != SickReportStatus::Withdrawn) {
        // The section is reused only for the same report id and then just receives the newer data.
        // Another id gets a new section, so no pictures carry over from a different report.
        if (m_attachments && m_attachments->report().id == report.id) {
            m_attachments->setReport(report);
        } else {
            delete m_attachments;
            m_attachments = new SickAttachmentsSection(*m_scope, report, false);
        }
        // rebuild() left the section without a parent. Giving it to the new body makes that body
        // its owner again, so it is destroyed along with the page.
        m_attachments->setParent(body);
        column->addWidget(m_attachments);
    } else if (m_attachments) {
        // A withdrawn report shows no attachments. The section was detached in rebuild() and has
        // no owner left to delete it, so it must be disposed of here; the QPointer becomes null
        // when that happens.
        m_attachments->deleteLater();
    }

    // A missing message and an empty one are treated alike, which avoids a section holding nothing
    // but quotation marks.
    if (report.message && !report.message->isEmpty()) {
        auto *message = new SickSection(u"Deine Nachricht"_s, nullptr, 0, body);
        message->setObjectName(u"sick-message-section"_s);
        QLabel *text = detailWrapped(
            sickPlainLabel(u"„"_s + *report.message + u"“"_s, 14, 400, tokens.textPrimary(), message));
        text->setObjectName(u"sick-message-text"_s);
        message->addChild(text);
        column->addWidget(message);
    }
    column->addStretch(1);
    return body;
}

// Creates the bottom bar from what the report permits right now, or returns null when no button
// would be in it. The early check must name every condition used for a button below; a new button
// left out of it could go missing.
QWidget *SickReportDetailScreen::buildActions()
{
    const SickReportDto &report = *m_report;
    const std::optional<StationContactDto> contact = firstContact();
    // Depends on the time as well as on the report, which is one reason why a clock change
    // rebuilds the page.
    const bool extendable = report.canExtend(m_now);
    const bool active = report.status == SickReportStatus::Active;
    // Calling needs both a contact and an active report; an ended report offers no call even when
    // contacts are loaded.
    const bool callable = contact && active;
    if (!callable && !extendable && !report.permissions.end && !report.permissions.withdraw)
        return nullptr;

    auto *bar = new QFrame;
    bar->setObjectName(u"sick-actions"_s);
    setThemeVariant(bar, ThemeVariant::BottomBar);
    auto *column = new QVBoxLayout;
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(DesignTokens::kSpaceS);
    auto *inner = new QWidget;
    inner->setLayout(column);

    if (callable) {
        auto *call = new BusyButton(contact->label + u" anrufen"_s, Icon::Call, inner);
        call->setObjectName(u"sick-call-first"_s);
        call->setMinimumHeight(52);
        QPointer<ProviderScope> guard(m_scope);
        // A copy for the action, because contact is a local of this method and the button is
        // pressed after it has returned.
        const StationContactDto chosen = *contact;
        call->setAction([this, guard, chosen] {
            if (guard)
                callNumber(this, *guard, chosen.phoneDisplay, chosen.label, chosen.phone);
        });
        column->addWidget(call);
    }
    if (extendable || report.permissions.end) {
        auto *row = new QHBoxLayout;
        row->setSpacing(DesignTokens::kSpaceS);
        if (extendable) {
            QPushButton *extend = outlinedButton(u"Verlängern"_s, 44, inner);
            extend->setObjectName(u"sick-extend"_s);
            // The capture copies the report although the name is a reference to m_report. The
            // action thus works with the report this button was built for, even if the provider
            // replaces m_report in the meantime.
            connect(extend, &QPushButton::clicked, this, [this, report] {
                ProviderScope *scope = m_scope;
                runReported(this, [this, scope, report] { return extendSickReport(this, *scope, report); });
            });
            row->addWidget(extend, 1);
        }
        if (report.permissions.end) {
            QPushButton *end = outlinedButton(u"Gesund melden"_s, 44, inner);
            end->setObjectName(u"sick-end"_s);
            // The colour is written into the style sheet as text, and the single arg() call fills
            // both places marked %1. It is read again on each rebuild.
            const QColor green = sickColors().green.text;
            // Adds the green to the outlined button's own sheet, which wins over the theme's tones.
            end->setStyleSheet(end->styleSheet() + u" QPushButton:enabled { color: %1; border-color: %1; }"_s.arg(green.name()));
            connect(end, &QPushButton::clicked, this, [this, report] {
                ProviderScope *scope = m_scope;
                runReported(this, [this, scope, report] { return endSickReport(this, *scope, report); });
            });
            row->addWidget(end, 1);
        }
        column->addLayout(row);
    }
    if (report.permissions.withdraw) {
        QPushButton *withdraw = linkButton(u"Krankmeldung zurückziehen"_s, inner);
        withdraw->setObjectName(u"sick-withdraw"_s);
        connect(withdraw, &QPushButton::clicked, this, [this, report] {
            ProviderScope *scope = m_scope;
            runReported(this, [this, scope, report] { return withdrawSickReport(this, *scope, report); });
        });
        column->addWidget(withdraw, 0, Qt::AlignHCenter);
    }

    auto *outer = new QVBoxLayout(bar);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->addWidget(new CentredColumn(inner, kDetailMaxWidth,
                                       QMargins(0, DesignTokens::kSpaceSM, 0, DesignTokens::kSpaceM)));
    return bar;
}
