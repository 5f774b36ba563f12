/*
 * Shows who could cover for a sick colleague on one day and sends a request to the chosen person.
 * CoverSuggestionsBlock lists the first few candidates inline and opens the whole list through
 * showCoverSuggestions; both watch coverSuggestionsProvider under the key from coverKeyOf. Rows
 * are keyed by user id, so a reload updates them through setCandidate instead of replacing them. A
 * tap runs from CoverCandidateRow::ask through the CardActionTracker, which admits one request per
 * candidate, to coverRunAsk and SickCommands. The block and the opened list each own a tracker, so
 * the busy state of one does not reach the other.
 */
#include "features/admin/sick_reports/cover_suggestions.h"

#include "core/api/error_texts.h"
#include "core/format/formatters.h"
#include "core/models/wire_enum.h"
#include "core/theme/app_theme.h"
#include "core/theme/design_tokens.h"
#include "core/theme/sick_colors.h"
#include "core/widgets/adaptive_sheet.h"
#include "core/widgets/avatar_initials.h"
#include "core/widgets/card_action_tracker.h"
#include "core/widgets/content_slot.h"
#include "core/widgets/elided_label.h"
#include "core/widgets/finding_cards.h"
#include "core/widgets/keyed_card_list.h"
#include "core/widgets/layout_aids.h"
#include "core/widgets/pill.h"
#include "core/widgets/sick_marks.h"
#include "core/widgets/skeletons.h"
#include "core/widgets/snack_bar.h"
#include "core/widgets/state_views.h"
#include "core/widgets/widget_tasks.h"
#include "features/sick/sick_commands.h"
#include "features/sick/sick_providers.h"
#include "features/sick/sick_texts.h"
#include "features/sick/widgets/sick_text.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

#include <memory>

using namespace Qt::StringLiterals;

namespace {

constexpr int kSuggestionTitleGap = 1;  // between a suggestion's name and its line below
// The inline block shows this many rows, and its button names the full number only when there are
// more.
constexpr int kCoverInlineCandidates = 3;
constexpr int kCoverListFindings = 2;
constexpr int kCoverAvatar = 32;
// 32 for the avatar plus 10 gives 42, the left margin that sets findings and month line in from
// the avatar's column.
constexpr int kCoverRowTextIndent = kCoverAvatar + 10;

// Watching, reading and retrying all build the key here. A key put together differently would name
// another provider entry, and a retry would then not reload what the block shows.
CoverSuggestionsKey coverKeyOf(const SickReportDto &report, const SickDayDto &day)
{
    return CoverSuggestionsKey{day.date, report.id, day.stationId};
}

// There is no default label, so the compiler can warn when CoverResult gains a value that has no
// colour here.
QColor coverResultText(CoverResult result)
{
    const SickColors &c = sickColors();
    switch (result) {
    case CoverResult::Violation:
        return c.red.text;
    case CoverResult::Warning:
        return c.amber.text;
    case CoverResult::Ok:
        break;
    }
    return c.green.text;
}

QLabel *coverGreyText(const QString &text, const QString &key, QWidget *parent)
{
    QLabel *label = sickPlainLabel(text, 13, 400, sickColors().hintText, parent);
    label->setObjectName(key);
    label->setWordWrap(true);
    return label;
}

// Sends the request and reports the outcome at the row. Report, day and candidate are taken by
// value because the coroutine goes on after its caller has returned, and the shared run lives at
// least as long as the coroutine. The scope is a plain pointer and is used only before the first
// co_await.
QCoro::Task<void> coverRunAsk(QPointer<QWidget> row, ProviderScope *scope, SickReportDto report, SickDayDto day,
                         CoverCandidateDto candidate, std::shared_ptr<CardActionTracker::Run> run)
{
    run->setBusy();
    const std::shared_ptr<SickCommands> commands = scope->read(sickCommandsProvider);
    // The row can be deleted or hidden while the request is under way; the request still
    // completes, but no message is shown then.
    const auto shown = [&row] { return row && !row->isHidden(); };
    try {
        co_await commands->requestCover(report, day, candidate.user.id);
        if (shown())
            showInfoSnackBar(row, candidate.user.displayName + u" wurde angefragt."_s);
    } catch (...) {
        // std::current_exception() gives the caught error only inside the handler, so it is turned
        // into text right here.
        if (shown())
            showErrorMessage(row, describeError(std::current_exception(), sickErrorTexts));
    }
}

// A candidate of the whole list: its row, two findings and the month after.
class CoverCandidateEntry final : public QWidget {
public:
    CoverCandidateEntry(ProviderScope &scope, CardActionTracker *tracker, const SickReportDto &report,
                   const SickDayDto &day, const CoverCandidateDto &candidate, QWidget *parent = nullptr)
        : QWidget(parent)
    {
        auto *column = new QVBoxLayout(this);
        column->setContentsMargins(0, 0, 0, 0);
        column->setSpacing(DesignTokens::kSpaceXs);
        m_row = new CoverCandidateRow(scope, tracker, report, day, candidate, this);
        column->addWidget(m_row);
        // Findings and month line have a container of their own, so that fill can clear them
        // without touching the row with its button.
        m_details = new QWidget(this);
        m_detailsColumn = new QVBoxLayout(m_details);
        m_detailsColumn->setContentsMargins(kCoverRowTextIndent, 0, 0, 0);
        m_detailsColumn->setSpacing(0);
        column->addWidget(m_details);
        fill(candidate);
    }

    void setCandidate(const CoverCandidateDto &candidate)
    {
        m_row->setCandidate(candidate);
        fill(candidate);
    }

private:
    // Runs at construction and after each reload, so it empties the column first; otherwise the
    // old lines would stay above the new ones.
    void fill(const CoverCandidateDto &candidate)
    {
        ContentSlot(m_detailsColumn).clear();
        // The smaller of 2 and the number of findings: five findings show two tiles, one shows
        // one, none skips the loop.
        for (qsizetype i = 0; i < std::min<qsizetype>(kCoverListFindings, candidate.findings.size()); ++i) {
            auto *tile = new FindingTile(candidate.findings[i], std::nullopt, false, {}, m_details);
            m_detailsColumn->addWidget(tile);
            // A child created under a parent that is already on screen starts hidden, as happens
            // when a reload fills an open list.
            tile->show();
        }
        // The difference comes with the candidate and is not worked out from the two other values
        // here; it is the only one of the three formatted with a sign.
        const QString month = u"Monat danach: "_s + formatMinutes(candidate.plannedMinutes, {.withUnit = true})
            + u" von "_s + formatMinutes(candidate.targetMinutes, {.withUnit = true}) + u" ("_s
            + formatMinutes(candidate.differenceMinutes, {.signedValue = true, .withUnit = true}) + u')';
        QLabel *line = sickPlainLabel(month, 12, 400, sickColors().hintText, m_details);
        line->setObjectName(u"cover-candidate-month-%1"_s.arg(candidate.user.id));
        m_detailsColumn->addSpacing(DesignTokens::kSpaceXs);
        m_detailsColumn->addWidget(line);
        line->show();
    }

    CoverCandidateRow *m_row;
    QWidget *m_details;
    QVBoxLayout *m_detailsColumn;
};

// The content of the dialog or sheet, kept through reloads.
class CoverSuggestionsListContent final : public QWidget {
public:
    CoverSuggestionsListContent(ProviderScope &scope, SickReportDto report, SickDayDto day, QWidget *parent = nullptr)
        : QWidget(parent), m_scope(&scope), m_report(std::move(report)), m_day(std::move(day))
    {
        // Belongs to the content, which is kept through reloads, so a request in progress keeps
        // its row busy when new data arrives.
        m_tracker = new CardActionTracker(this);
        auto *column = new QVBoxLayout(this);
        // Room for the scroll bar beside the buttons.
        column->setContentsMargins(0, 0, DesignTokens::kSpaceM, 0);
        column->setSpacing(DesignTokens::kSpaceXsS);
        // Title and subtitle start empty; setData fills them and must run before the content has
        // anything to say.
        m_title = sickPlainLabel(QString(), 16, 700, DesignTokens::of(this).textPrimary(), this);
        m_title->setObjectName(u"cover-suggestions-title"_s);
        m_title->setWordWrap(true);
        column->addWidget(m_title);
        m_subtitle = sickPlainLabel(QString(), 12, 400, sickColors().hintText, this);
        m_subtitle->setObjectName(u"cover-suggestions-subtitle"_s);
        m_subtitle->setWordWrap(true);
        column->addWidget(m_subtitle);
        column->addSpacing(DesignTokens::kSpaceS);
        m_empty = coverGreyText(u"Niemand ist an diesem Tag frei."_s, u"cover-suggestions-empty"_s, this);
        column->addWidget(m_empty);
        m_rows = new KeyedCardList(14, this);
        column->addWidget(m_rows);
    }

    // Brings texts and rows up to date with an answer, the first one as well as each reload.
    // Either the rows or the "nobody" line is visible, never both.
    void setData(const CoverSuggestionsDto &data)
    {
        m_title->setText(u"Ersatz für "_s + formatWeekdayDayMonth(m_day.date) + u" · "_s + data.shift.description);
        QStringList parts;
        if (data.staffing)
            parts.append(data.staffing->text);
        if (data.requiredQualification)
            parts.append(u"gesucht: "_s + enumLabel(*data.requiredQualification));
        // Added without a condition, so the subtitle is not empty even when staffing and
        // qualification are both missing.
        parts.append(u"geprüft wie im Dienstplan"_s);
        m_subtitle->setText(parts.join(u" · "_s));
        m_empty->setVisible(data.candidates.isEmpty());
        // Local copies let the factory below capture plain values instead of this.
        ProviderScope *scope = m_scope;
        CardActionTracker *tracker = m_tracker;
        const SickReportDto report = m_report;
        const SickDayDto day = m_day;
        // Takes a key function, a factory for new keys and an update for known ones. The cast in
        // the update holds because the factory creates nothing but CoverCandidateEntry widgets.
        m_rows->setItems<CoverCandidateDto>(
            data.candidates, [](const CoverCandidateDto &c) { return QString::number(c.user.id); },
            [scope, tracker, report, day](const CoverCandidateDto &c) -> QWidget * {
                return new CoverCandidateEntry(*scope, tracker, report, day, c);
            },
            [](QWidget *entry, const CoverCandidateDto &c) { static_cast<CoverCandidateEntry *>(entry)->setCandidate(c); });
        m_rows->setVisible(!data.candidates.isEmpty());
    }

private:
    QPointer<ProviderScope> m_scope;
    SickReportDto m_report;
    SickDayDto m_day;
    CardActionTracker *m_tracker;
    QLabel *m_title;
    QLabel *m_subtitle;
    QLabel *m_empty;
    KeyedCardList *m_rows;
};

} // namespace

// Sets small, bold and spaced type but does not change the case: callers pass the text in
// capitals. The spacing is a fixed 0.6 pixels, whatever the font size.
QLabel *sickCapsHeading(const QString &text, QWidget *parent)
{
    QLabel *label = sickPlainLabel(text, 11, 700, sickColors().hintText, parent);
    QFont font = label->font();
    font.setLetterSpacing(QFont::AbsoluteSpacing, 0.6);
    label->setFont(font);
    return label;
}

// --- the whole list ---------------------------------------------------------

void showCoverSuggestions(QWidget *context, ProviderScope &scope, const SickReportDto &report, const SickDayDto &day,
                          std::function<void()> onClosed)
{
    // Without a context nothing opens, and onClosed is not called either.
    if (!context)
        return;
    QPointer<ProviderScope> guard(&scope);
    showAdaptiveSheet(
        context,
        [guard, report, day](ModalOverlay *, std::function<void()>) -> QWidget * {
            auto *content = new QWidget;
            content->setObjectName(u"cover-suggestions"_s);
            auto *column = new QVBoxLayout(content);
            column->setContentsMargins(0, 0, 0, 0);
            // The scope may be gone by the time the sheet builds its content; the sheet then gets
            // the empty container.
            if (!guard)
                return content;
            auto *view = AsyncValueView<CoverSuggestionsDto>::watching(
                *guard, coverSuggestionsProvider(coverKeyOf(report, day)),
                [guard, report, day](const CoverSuggestionsDto &data, QWidget *current) -> QWidget * {
                    // The current widget may be null or belong to another state, such as loading,
                    // and the cast then gives null and a list is created. Later answers reuse the
                    // list, which keeps its rows and tracker. It has to be dynamic_cast, since
                    // qobject_cast needs a class with Q_OBJECT.
                    auto *list = dynamic_cast<CoverSuggestionsListContent *>(current);
                    if (!list)
                        list = new CoverSuggestionsListContent(*guard, report, day);
                    list->setData(data);
                    return list;
                },
                content, u"Vorschläge werden geprüft …"_s);
            column->addWidget(view);
            return content;
        },
        {.maxWidth = 560, .maxHeight = 640, .sheetHeightShare = 0.85},
        [onClosed = std::move(onClosed)](const std::any &) {
            // Calling an empty std::function throws, so a caller that passed none is skipped.
            if (onClosed)
                onClosed();
        });
}

// --- one candidate -----------------------------------------------------------

CoverCandidateRow::CoverCandidateRow(ProviderScope &scope, CardActionTracker *tracker, SickReportDto report,
                                     SickDayDto day, CoverCandidateDto candidate, QWidget *parent)
    : QWidget(parent), m_scope(&scope), m_tracker(tracker), m_report(std::move(report)), m_day(std::move(day)),
      m_candidate(std::move(candidate))
{
    setObjectName(u"cover-candidate-%1"_s.arg(m_candidate.user.id));
    m_outer = new QVBoxLayout(this);
    m_outer->setContentsMargins(0, 0, 0, 0);
    // The tracker is optional. Without one the row still shows its candidate, but isBusy stays
    // false and ask does nothing.
    if (m_tracker)
        connect(m_tracker, &CardActionTracker::changed, this, [this](const QString &key) {
            // The tracker reports the key of any candidate it serves, so each row reacts only to
            // its own user id.
            if (key == QString::number(m_candidate.user.id))
                applyBusy();
        });
    rebuild();
}

// Rebuilds the whole row, since a new answer can change colours, subtitle and whether a button or
// the "angefragt" pill stands at the end.
void CoverCandidateRow::setCandidate(const CoverCandidateDto &candidate)
{
    m_candidate = candidate;
    rebuild();
}

// Stricter than the avatar's colour, which looks at the result alone: a candidate with result Ok
// but without the qualification has a green avatar and a neutral button.
bool CoverCandidateRow::isCleanMatch() const
{
    return m_candidate.qualificationOk && m_candidate.result == CoverResult::Ok;
}

bool CoverCandidateRow::isBusy() const
{
    return m_tracker && m_tracker->busy(QString::number(m_candidate.user.id)).has_value();
}

// Replaces the content widget as a whole inside m_outer, so no label or button of the former
// candidate state is left in the layout. The row itself, and with it the tracker connection,
// stays.
void CoverCandidateRow::rebuild()
{
    const SickColors &colors = sickColors();
    // Null on the first call, from the constructor.
    if (m_content) {
        m_outer->removeWidget(m_content);
        retireContent(m_content);
    }
    m_content = new QWidget(this);
    m_outer->addWidget(m_content);
    auto *row = new QHBoxLayout(m_content);
    row->setContentsMargins(0, DesignTokens::kSpaceXs, 0, DesignTokens::kSpaceXs);
    row->setSpacing(DesignTokens::kSpaceSM);
    const bool ok = m_candidate.result == CoverResult::Ok;
    row->addWidget(new AvatarInitials(m_candidate.user.displayName, kCoverAvatar,
                                      ok ? colors.green.text : colors.avatarDefault, false, m_content),
                   0, Qt::AlignVCenter);

    auto *texts = new QVBoxLayout;
    texts->setSpacing(kSuggestionTitleGap);
    auto *name = new ElidedTextLabel(QString(), m_content);
    name->setObjectName(u"cover-candidate-name"_s);
    name->setFont(sickTextStyle(14, 700).font(name->font()));
    QPalette palette = name->palette();
    palette.setColor(QPalette::WindowText, DesignTokens::of(this).textPrimary());
    name->setPalette(palette);
    name->setFullText(m_candidate.user.displayName);
    texts->addWidget(name);
    QString subtitle;
    QColor subtitleColor = coverResultText(m_candidate.result);
    // A refusal replaces summary and qualification and takes its own colour, whatever the check's
    // result was.
    if (m_candidate.declined) {
        subtitle = u"hat abgelehnt"_s;
        subtitleColor = colors.declinedText;
    } else {
        QStringList parts;
        if (!m_candidate.summary.isEmpty())
            parts.append(m_candidate.summary);
        // Names the candidate's qualification only where it falls short and is known. With a
        // summary the line reads "summary · nur X", without one just "nur X".
        if (!m_candidate.qualificationOk && m_candidate.qualification
            && *m_candidate.qualification != Qualification::Unknown)
            parts.append(u"nur "_s + enumLabel(*m_candidate.qualification));
        subtitle = parts.join(u" · "_s);
    }
    if (!subtitle.isEmpty()) {
        QLabel *sub = sickPlainLabel(subtitle, 12, 400, subtitleColor, m_content);
        sub->setObjectName(u"cover-candidate-subtitle"_s);
        sub->setWordWrap(true);
        // Room for two lines and 2 pixels to spare: a line spacing of 15 gives 32. Longer text is
        // cut off, so that one candidate cannot stretch the list.
        sub->setMaximumHeight(sub->fontMetrics().lineSpacing() * 2 + 2);
        texts->addWidget(sub);
    }
    row->addLayout(texts, 1);

    if (m_candidate.pendingRequestId) {
        // The former button belongs to the retired content; clearing the pointer keeps applyBusy
        // from touching it.
        m_ask = nullptr;
        auto *pill = sickPill(u"angefragt"_s, colors.pendingFill, colors.pendingText, m_content);
        pill->setObjectName(u"cover-pending-%1"_s.arg(m_candidate.user.id));
        row->addWidget(pill, 0, Qt::AlignVCenter);
    } else {
        m_ask = new QPushButton(u"Anfragen"_s, m_content);
        m_ask->setObjectName(u"cover-ask-%1"_s.arg(m_candidate.user.id));
        const bool clean = isCleanMatch();
        m_ask->setProperty("cleanMatch", clean);
        const QColor border = clean ? colors.askClean : colors.askNeutralBorder;
        const QColor text = clean ? colors.askClean : colors.askNeutralText;
        // Own sheet: the ask button in the suggestion's colours (green when the candidate is clean).
        m_ask->setStyleSheet(u"QPushButton { color: %1; border: 1px solid %2; border-radius: 6px; padding: 4px 12px; }"
                             u"QPushButton:disabled { color: %3; border-color: %4; }"_s.arg(
                                 text.name(), border.name(), colors.declinedText.name(), colors.askNeutralBorder.name()));
        connect(m_ask, &QPushButton::clicked, this, &CoverCandidateRow::ask);
        row->addWidget(m_ask, 0, Qt::AlignVCenter);
    }
    m_content->show();
    // A new button starts enabled. Without this call a reload during a request would offer the
    // same candidate again.
    applyBusy();
}

// A candidate who declined stays disabled even when no request runs. With a pending request there
// is no button and nothing to do.
void CoverCandidateRow::applyBusy()
{
    if (m_ask)
        m_ask->setEnabled(!isBusy() && !m_candidate.declined);
}

// Starts a request for this candidate. The conditions are checked here again and not left to the
// button's state alone.
void CoverCandidateRow::ask()
{
    if (!m_tracker || !m_scope || m_candidate.declined || m_candidate.pendingRequestId)
        return;
    // Returns null while a run with the same user id is active, which stops a second tap before
    // the first request is done.
    std::unique_ptr<CardActionTracker::Run> run = m_tracker->tryStart(QString::number(m_candidate.user.id));
    if (!run)
        return; // this row asks already
    // Everything is captured by value, because a reload may replace m_candidate in the meantime.
    // The lambda is no coroutine itself: it passes its captures as arguments, so coverRunAsk holds
    // its own copies and does not depend on the lambda. The shared_ptr lets both hold the run.
    runReported(this, [row = QPointer<QWidget>(this), scope = m_scope, report = m_report, day = m_day,
                       candidate = m_candidate, shared = std::shared_ptr<CardActionTracker::Run>(std::move(run))] {
        return coverRunAsk(row, scope, report, day, candidate, shared);
    });
}

// --- the inline block ----------------------------------------------------------

CoverSuggestionsBlock::CoverSuggestionsBlock(ProviderScope &scope, SickReportDto report, SickDayDto day,
                                             QWidget *parent)
    : QWidget(parent), m_scope(scope), m_report(std::move(report)), m_day(std::move(day))
{
    setObjectName(u"sick-lead-suggestions-%1"_s.arg(m_day.id));
    m_tracker = new CardActionTracker(this);
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, DesignTokens::kSpaceXsS, 0, 0);
    column->setSpacing(DesignTokens::kSpaceXsS);
    column->addWidget(sickCapsHeading(u"KÖNNTE EINSPRINGEN"_s, this));

    // Skeleton, failure line, rows and "nobody" line are all created once; refresh decides which
    // of them are visible.
    m_loading = new SkeletonRows(2, true, 0, this);
    m_loading->setObjectName(u"sick-lead-loading-%1"_s.arg(m_day.id));
    column->addWidget(m_loading);

    m_failed = new QWidget(this);
    auto *failed = new QHBoxLayout(m_failed);
    failed->setContentsMargins(0, 0, 0, 0);
    failed->addWidget(coverGreyText(u"Vorschläge nicht verfügbar."_s, u"sick-lead-failed-%1"_s.arg(m_day.id), m_failed));
    auto *retry = new QPushButton(u"Erneut versuchen"_s, m_failed);
    retry->setObjectName(u"sick-lead-retry-%1"_s.arg(m_day.id));
    setThemeVariant(retry, ThemeVariant::TextButton);
    connect(retry, &QPushButton::clicked, this, [this] {
        // Invalidates the very entry the block watches, so the new attempt comes back through
        // refresh.
        m_scope.invalidate(coverSuggestionsProvider(coverKeyOf(m_report, m_day)));
    });
    failed->addWidget(retry);
    failed->addStretch(1);
    column->addWidget(m_failed);

    m_rows = new KeyedCardList(4, this);
    column->addWidget(m_rows);
    m_empty = coverGreyText(u"Niemand ist an diesem Tag frei."_s, u"sick-lead-empty-%1"_s.arg(m_day.id), this);
    column->addWidget(m_empty);

    // These names come from the day handed to the constructor, not from the suggestions, so
    // refresh leaves the line as it is.
    if (const QList<CoverRequestBriefDto> pending = m_day.pendingRequests(); !pending.isEmpty()) {
        QStringList names;
        for (const CoverRequestBriefDto &request : pending)
            names.append(request.user.displayName);
        QLabel *line = sickPlainLabel(u"angefragt: "_s + names.join(u", "_s), 12, 400, sickColors().pendingText, this);
        line->setObjectName(u"sick-lead-pending-%1"_s.arg(m_day.id));
        line->setWordWrap(true);
        column->addWidget(line);
    }

    m_open = new QPushButton(u"Ersatz anfragen …"_s, this);
    m_open->setObjectName(u"sick-lead-request-%1"_s.arg(m_day.id));
    setThemeVariant(m_open, ThemeVariant::TextButton);
    connect(m_open, &QPushButton::clicked, this, [this] {
        showCoverSuggestions(this, m_scope, m_report, m_day);
    });
    column->addWidget(m_open, 0, Qt::AlignLeft);

    // Stands last, because refresh uses the widgets created above.
    watchProvider(this, scope, coverSuggestionsProvider(coverKeyOf(m_report, m_day)),
                  [this](const AsyncValue<CoverSuggestionsDto> &) { refresh(); });
}

// Maps the provider's state to the block's parts. Candidates already at hand win: while a reload
// runs or after it fails, their rows stay and neither skeleton nor failure line appears.
void CoverSuggestionsBlock::refresh()
{
    const AsyncValue<CoverSuggestionsDto> value = m_scope.read(coverSuggestionsProvider(coverKeyOf(m_report, m_day)));
    const QList<CoverCandidateDto> candidates = value.hasValue() ? value.value().candidates : QList<CoverCandidateDto>();
    // A reload after an empty answer does show the skeleton again, since there are no rows to
    // keep.
    const bool loading = value.isLoading() && candidates.isEmpty();
    const bool failed = !loading && value.hasError() && candidates.isEmpty();
    // "Nobody" only once an answer says so.
    const bool empty = !loading && !failed && candidates.isEmpty() && value.hasValue();
    m_loading->setVisible(loading);
    m_failed->setVisible(failed);
    m_empty->setVisible(empty);

    ProviderScope *scope = &m_scope;
    CardActionTracker *tracker = m_tracker;
    const SickReportDto report = m_report;
    const SickDayDto day = m_day;
    // mid(0, 3) returns what there is when fewer than three candidates exist, and an empty list
    // clears the rows.
    m_rows->setItems<CoverCandidateDto>(
        candidates.mid(0, kCoverInlineCandidates), [](const CoverCandidateDto &c) { return QString::number(c.user.id); },
        [scope, tracker, report, day](const CoverCandidateDto &c) -> QWidget * {
            return new CoverCandidateRow(*scope, tracker, report, day, c);
        },
        [](QWidget *row, const CoverCandidateDto &c) { static_cast<CoverCandidateRow *>(row)->setCandidate(c); });
    m_rows->setVisible(!candidates.isEmpty());
    // Five candidates give three rows and "Alle 5 Vorschläge"; with exactly three all are visible
    // already, so the general text stays.
    m_open->setText(candidates.size() > kCoverInlineCandidates ? u"Alle %1 Vorschläge"_s.arg(candidates.size())
                                                          : u"Ersatz anfragen …"_s);
}
