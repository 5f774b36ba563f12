/*
 * Shows the form for reporting sick, for oneself or for another member, and sends it. The choices
 * live in m_start, m_startDay, m_until and m_endDay; from() and to() derive the period from them
 * for display, preview and sending alike. Each change runs through refresh(), which updates the
 * texts and follows a new preview key, whose result arrives in showPreview(). Chosen photos wait
 * in m_files. send() takes the lock m_sending, asks if needed and hands over to a coroutine that
 * replaces the screen with the report's page, or closes it with a short notice when the report was
 * for someone else.
 */
#include "features/sick/sick_report_screen.h"

#include "core/api/error_texts.h"
#include "core/auth/session_providers.h"
#include "core/format/formatters.h"
#include "core/models/sick_models.h"
#include "core/repositories/sick_report_repository.h"
#include "core/session/session_controller.h"
#include "core/settings/program_clock.h"
#include "core/theme/design_tokens.h"
#include "core/theme/sick_colors.h"
#include "core/widgets/accessibility.h"
#include "core/widgets/busy_button.h"
#include "core/widgets/choice_chip.h"
#include "core/widgets/date_picker_dialog.h"
#include "core/widgets/detail_page.h"
#include "core/widgets/elided_label.h"
#include "core/widgets/flow_layout.h"
#include "core/widgets/icons.h"
#include "core/widgets/layout_aids.h"
#include "core/widgets/limited_text_edit.h"
#include "core/widgets/plain_controls.h"
#include "core/widgets/segmented_choice.h"
#include "core/widgets/snack_bar.h"
#include "core/widgets/state_views.h"
#include "core/widgets/widget_tasks.h"
#include "features/sick/sick_commands.h"
#include "features/sick/sick_report_detail_screen.h"
#include "features/sick/sick_texts.h"
#include "features/sick/sick_uploads.h"
#include "features/sick/widgets/sick_call.h"
#include "features/sick/widgets/sick_images.h"
#include "features/sick/widgets/sick_markers.h"
#include "features/sick/widgets/sick_text.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPushButton>
#include <QScrollArea>
#include <QToolButton>
#include <QVBoxLayout>

#include <QCoro/QCoroTask>

using namespace Qt::StringLiterals;

namespace report_screen_parts {

constexpr int kReportMaxWidth = 640;
// Compared with the number of chosen files in refreshPhotos(), which leaves out the add button
// once this many are held.
constexpr int kReportMaxFiles = 5;
// Limits the rows drawn, not the days requested: 31 preview rows give 14 drawn ones and a line
// counting the other 17.
constexpr int kShownRows = 14;
// Counts both ends, so previewKey() adds one day less than this to the start.
constexpr int kPreviewDays = 31;
constexpr int kThumbSize = 48;

// The result becomes part of the chips' object names, and refreshChoices() finds the chosen chip
// by that name. Two values sharing a name would both appear checked.
QString untilName(SickUntil until)
{
    switch (until) {
    case SickUntil::Unknown:
        return u"unknown"_s;
    case SickUntil::OneDay:
        return u"oneDay"_s;
    case SickUntil::ThreeDays:
        return u"threeDays"_s;
    case SickUntil::Date:
        break;
    }
    return u"date"_s;
}

QLabel *reportWrapped(QLabel *label)
{
    label->setWordWrap(true);
    return label;
}

// The start segments are keyed by their index; "Datum …" is the last.
QString startWire(SickStart start)
{
    // The number goes back into a SickStart in the segments' callback, so the text must stay a
    // plain integer of the enum.
    return QString::number(int(start));
}

// The 48 × 48 picture of a chosen file, decoded once; an image symbol when it is none.
class PhotoThumb final : public QWidget {
public:
    PhotoThumb(const QByteArray &bytes, QWidget *parent) : QWidget(parent)
    {
        setFixedSize(kThumbSize, kThumbSize);
        // The size is asked for in device pixels: at a ratio of 2 the 48 × 48 box requests 96 ×
        // 96, which keeps the picture sharp. Decoding here leaves paintEvent() with nothing but
        // drawing.
        m_picture = readSickImage(bytes, QSize(kThumbSize, kThumbSize) * devicePixelRatioF());
    }
    [[nodiscard]] bool showsPicture() const { return !m_picture.isNull(); }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        // The half pixel inset turns the 48 × 48 box into 47 × 47. The fallback icon, set in by 12
        // more on each side, is then 23 × 23.
        const QRectF box = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
        painter.setPen(Qt::NoPen);
        painter.setBrush(sickColors().tilePaleFill);
        painter.drawRoundedRect(box, 8, 8);
        if (!m_picture.isNull())
            paintCoverImage(painter, box, m_picture, 8);
        else
            paintIcon(painter, box.adjusted(12, 12, -12, -12), Icon::Image, sickColors().fileIcon);
    }

private:
    QImage m_picture;
};

} // namespace report_screen_parts

using namespace report_screen_parts;

// ---------------------------------------------------------------------------

void openSickReport(QWidget *context, ProviderScope &scope, std::optional<UserRef> person,
                    std::optional<qint64> stationId)
{
    if (!context)
        return;
    // Only both together report for a member; a station alone is one's own report.
    if (!person || !stationId) {
        // From here on the two values are either both set or both empty, so the title may test the
        // person alone.
        person.reset();
        stationId.reset();
    }
    const QString title = person ? u"Krank melden: "_s + person->displayName : u"Krank melden"_s;
    QPointer<ProviderScope> guard(&scope);
    pushDetailPage(
        context, title,
        [guard, person, stationId](DetailPage *) -> QWidget * {
            // The page builder holds only a guarded pointer, and a scope that is gone leads to an
            // empty page.
            if (!guard)
                return new QWidget;
            return new SickReportScreen(*guard, person, stationId);
        },
        DetailPlacement::Window);
}

// The order matters: all sections are built first, then the clock is watched, and the photos are
// filled last. The preview callback writes into widgets created further down, so no key may be
// followed before they exist.
SickReportScreen::SickReportScreen(ProviderScope &scope, std::optional<UserRef> forUser,
                                   std::optional<qint64> stationId, QWidget *parent)
    : QWidget(parent),
      m_scope(&scope),
      m_forUser(std::move(forUser)),
      m_stationId(stationId),
      m_preview(scope, sickPreviewProvider,
                [this](const AsyncValue<QList<SickPreviewDay>> &value) {
                    m_previewValue = value;
                    showPreview();
                })
{
    setObjectName(u"sick-report"_s);
    // The pair rule is applied here too, since the screen can be constructed without
    // openSickReport(). Later code reads m_forUser and m_stationId together once forOther() holds.
    if (!m_forUser || !m_stationId) {
        m_forUser.reset();
        m_stationId.reset();
    }
    const bool other = forOther();
    const SickColors &colors = sickColors();
    m_now = scope.read(clockProvider)();

    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->setSpacing(0);

    auto *body = new QWidget;
    body->setObjectName(u"sick-report-form"_s);
    auto *column = new QVBoxLayout(body);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(DesignTokens::kSpaceL);

    // 1. The station selected in the session, under the title.
    const std::optional<Session> session = scope.read(sessionProvider);
    // No session, no selected station and a station with an empty name all end in an empty string,
    // and the label is left out.
    const QString stationName = session && session->station ? session->station->name : QString();
    if (!stationName.isEmpty()) {
        QLabel *station = sickPlainLabel(stationName, 12, 400, colors.hintText, body);
        station->setObjectName(u"sick-station-name"_s);
        column->addWidget(station);
    }

    // 2. Call first.
    if (!other)
        column->addWidget(new SickCallCard(scope, body));

    column->addWidget(buildSinceSection(body));

    column->addWidget(buildAffectedSection(body));

    column->addWidget(buildMessageBlock(body, other));

    // Only one's own report gets the photo block. For another member m_photoRows is not filled in,
    // and refreshPhotos() tests for that.
    if (!other)
        column->addWidget(buildPhotosBlock(body));
    column->addStretch(1);

    outer->addWidget(verticalScrollArea(new CentredColumn(body, kReportMaxWidth,
                                                          QMargins(0, DesignTokens::kSpaceL, 0,
                                                                   DesignTokens::kSpaceXl))), 1);

    outer->addWidget(buildSendBar());

    // Today and tomorrow follow the clock.
    watchProvider(this, scope, clockProvider, [this](const ProgramClock &clock) {
        // refresh() touches the segments, chips and hints, so this must stay below the sections.
        // With "Heute" or "Ab morgen" chosen, a change of day moves the period and with it the
        // preview.
        m_now = clock ? clock() : QDateTime::currentDateTime();
        refresh();
    });
    // Runs after buildSendBar() because it links the tab order to m_sendButton.
    refreshPhotos();
}

// Since when, until when.
QWidget *SickReportScreen::buildSinceSection(QWidget *body)
{
    const DesignTokens &tokens = DesignTokens::of(this);
    const SickColors &colors = sickColors();
    auto *since = new SickSection(u"Seit wann?"_s, nullptr, 10, body);
    since->setObjectName(u"sick-since"_s);
    const QList<SegmentedOption> starts = {{startWire(SickStart::Today), u"Heute"_s},
                                           {startWire(SickStart::Tomorrow), u"Ab morgen"_s},
                                           {startWire(SickStart::Date), u"Datum …"_s}};
    m_segments = new SegmentedChoice(
        u"segment"_s, starts, startWire(m_start),
        [this](const QString &wire) {
            // The date segment is left to its own clicked handler below. Handling it here as well
            // could open the picker twice for a single tap.
            if (wire != startWire(SickStart::Date))
                chooseStart(SickStart(wire.toInt()));
        },
        SegmentedChoice::Width::Full, since);
    m_segments->setObjectName(u"sick-start"_s);
    for (const SegmentedOption &start : starts)
        m_segments->segment(start.wire)->setMinimumHeight(DesignTokens::kControlHeightM);
    // A tap on "Datum …" opens the picker, also while a picked day is in force.
    QAbstractButton *dateSegment = m_segments->segment(startWire(SickStart::Date));
    // "Datum …" stands twice on the page: each names the day it picks.
    dateSegment->setAccessibleName(u"Erster Tag: Datum …"_s);
    connect(dateSegment, &QAbstractButton::clicked, this, [this] { chooseStart(SickStart::Date); });
    since->addChild(m_segments);
    m_startText = new QLabel(since);
    m_startText->setObjectName(u"sick-start-text"_s);
    // Rich text is needed for the bold day, so whatever refreshChoices() inserts here has to be
    // escaped.
    m_startText->setTextFormat(Qt::RichText);
    m_startText->setWordWrap(true);
    since->addChild(m_startText);
    since->addChild(sickPlainLabel(u"Voraussichtlich bis"_s, 13, 600, tokens.textSecondary(), since));
    m_chips = new QWidget(since);
    auto *chips = new FlowLayout(8, 8, m_chips);
    chips->setContentsMargins(0, 0, 0, 0);
    const QList<std::pair<SickUntil, QString>> untils = {{SickUntil::Unknown, u"Noch unklar"_s},
                                                        {SickUntil::OneDay, u"1 Tag"_s},
                                                        {SickUntil::ThreeDays, u"3 Tage"_s},
                                                        {SickUntil::Date, u"Datum …"_s}};
    for (const auto &[value, text] : untils) {
        auto *chip = new ChoiceChip(text, m_chips);
        // More than a label for lookups: refreshChoices() compares this name with the current
        // choice to decide which chip is checked, and it recognises the date chip by it.
        chip->setObjectName(u"sick-until-"_s + untilName(value));
        // One of them is always chosen.
        exposeAsSelectable(chip, SelectableRole::Radio);
        const SickUntil chosen = value;
        connect(chip, &QAbstractButton::clicked, this, [this, chosen] { chooseUntil(chosen); });
        chips->addWidget(chip);
    }
    since->addChild(m_chips);
    m_untilHint = reportWrapped(sickPlainLabel(QString(), 12, 400, colors.hintText, since));
    m_untilHint->setObjectName(u"sick-until-hint"_s);
    since->addChild(m_untilHint);
    return since;
}

// The affected days, filled by the preview.
QWidget *SickReportScreen::buildAffectedSection(QWidget *body)
{
    const DesignTokens &tokens = DesignTokens::of(this);
    const SickColors &colors = sickColors();
    auto *affected = new SickSection(std::nullopt, nullptr, 8, body);
    affected->setObjectName(u"sick-affected"_s);
    auto *head = new QWidget(affected);
    auto *headRow = new QHBoxLayout(head);
    headRow->setContentsMargins(0, 0, 0, 0);
    headRow->addWidget(sickPlainLabel(u"Betroffene Tage"_s, 15, 700, tokens.textPrimary(), head), 1);
    m_affectedCount = sickPlainLabel(QString(), 13, 600, colors.hintText, head);
    m_affectedCount->setObjectName(u"sick-affected-count"_s);
    headRow->addWidget(m_affectedCount);
    affected->addChild(head);
    m_affectedHint = reportWrapped(sickPlainLabel(QString(), 12, 400, colors.hintText, affected));
    m_affectedHint->setObjectName(u"sick-affected-hint"_s);
    affected->addChild(m_affectedHint);
    auto *rows = new QWidget(affected);
    // The layout stays for the life of the form; showPreview() swaps the single content widget
    // inside it.
    m_previewRows = new QVBoxLayout(rows);
    m_previewRows->setContentsMargins(0, 0, 0, 0);
    affected->addChild(rows);
    return affected;
}

// The message, with the note that it holds no diagnosis.
QWidget *SickReportScreen::buildMessageBlock(QWidget *body, bool other)
{
    const DesignTokens &tokens = DesignTokens::of(this);
    const SickColors &colors = sickColors();
    auto *messageBlock = new QWidget(body);
    auto *messageColumn = new QVBoxLayout(messageBlock);
    messageColumn->setContentsMargins(0, 0, 0, 0);
    messageColumn->setSpacing(DesignTokens::kSpaceXsS);
    QLabel *messageLabel = sickPlainLabel(other ? u"Notiz (optional)"_s : u"Nachricht an die Stationsleitung (optional)"_s,
                                          13, 600, tokens.textSecondary(), messageBlock);
    messageColumn->addWidget(messageLabel);
    m_message = new LimitedTextEdit(500, 2, 4, messageBlock);
    m_message->setObjectName(u"sick-message"_s);
    m_message->setPlaceholderText(other ? u"z. B. Anruf 06:10"_s : u"z. B. Bestätigung folgt morgen"_s);
    tieLabelToField(messageLabel, m_message);
    messageColumn->addWidget(m_message);
    auto *privacy = new QWidget(messageBlock);
    privacy->setObjectName(u"sick-privacy"_s);
    auto *privacyRow = new QHBoxLayout(privacy);
    privacyRow->setContentsMargins(0, 0, 0, 0);
    privacyRow->setSpacing(DesignTokens::kSpaceXsS);
    privacyRow->addWidget(iconLabel(Icon::Lock, colors.hintText, 14, privacy), 0, Qt::AlignTop);
    privacyRow->addWidget(reportWrapped(sickPlainLabel(u"Bitte keine Diagnose angeben. Die Stationsleitung sieht nur den "
                                                 u"Zeitraum und "_s
                                                     + (other ? u"die Notiz"_s : u"deine Nachricht"_s) + u"."_s,
                                                 12, 400, colors.hintText, privacy)),
                          1);
    messageColumn->addWidget(privacy);
    return messageBlock;
}

// The photos of the confirmation, for oneself only.
QWidget *SickReportScreen::buildPhotosBlock(QWidget *body)
{
    const DesignTokens &tokens = DesignTokens::of(this);
    const SickColors &colors = sickColors();
    auto *photos = new QWidget(body);
    photos->setObjectName(u"sick-photos"_s);
    auto *photoColumn = new QVBoxLayout(photos);
    photoColumn->setContentsMargins(0, 0, 0, 0);
    photoColumn->setSpacing(DesignTokens::kSpaceS);
    photoColumn->addWidget(sickPlainLabel(u"Foto der Bestätigung (optional)"_s, 13, 600, tokens.textSecondary(), photos));
    auto *photoRows = new QWidget(photos);
    m_photoRows = new QVBoxLayout(photoRows);
    m_photoRows->setContentsMargins(0, 0, 0, 0);
    photoColumn->addWidget(photoRows);
    photoColumn->addWidget(reportWrapped(sickPlainLabel(
        u"Auch später in der Krankmeldung möglich. Nur für dich und die Stationsleitung sichtbar."_s, 12, 400,
        colors.hintText, photos)));
    return photos;
}

// The bar at the bottom.
QFrame *SickReportScreen::buildSendBar()
{
    const DesignTokens &tokens = DesignTokens::of(this);
    auto *bar = new QFrame(this);
    bar->setObjectName(u"sick-send-bar"_s);
    // The selector names the bar by its object name, so the border and background do not spread to
    // the child widgets. Renaming the bar means changing the selector too.
    bar->setStyleSheet(u"QFrame#sick-send-bar { background: %1; border-top: 1px solid %2; }"_s.arg(
        tokens.canvas().name(), tokens.divider().name()));
    auto *barRow = new QVBoxLayout(bar);
    barRow->setContentsMargins(0, 0, 0, 0);
    auto *sendHolder = new QWidget;
    auto *sendRow = new QVBoxLayout(sendHolder);
    sendRow->setContentsMargins(0, 0, 0, 0);
    m_sendButton = new BusyButton(u"Krankmeldung senden"_s, std::nullopt, sendHolder);
    m_sendButton->setObjectName(u"sick-send"_s);
    m_sendButton->setMinimumHeight(DesignTokens::kControlHeightL);
    // The action returns at once while the work goes on in a coroutine, so the busy state is
    // switched by hand through setBusy().
    m_sendButton->setAction([this] { send(); });
    sendRow->addWidget(m_sendButton);
    barRow->addWidget(new CentredColumn(sendHolder, kReportMaxWidth,
                                        QMargins(0, DesignTokens::kSpaceSM, 0, DesignTokens::kSpaceM)));
    return bar;
}

SickReportScreen::~SickReportScreen() = default;

// Based on the stored clock value, not on a fresh reading, so everything worked out in one pass
// agrees on the same day.
QDate SickReportScreen::today() const
{
    return m_now.date();
}

// "Heute" and "Ab morgen" are worked out on each call and move along with the clock: on 31 January
// the latter gives 1 February. A picked day stays fixed, and today stands in if none has been
// stored.
QDate SickReportScreen::from() const
{
    switch (m_start) {
    case SickStart::Today:
        return today();
    case SickStart::Tomorrow:
        return today().addDays(1);
    case SickStart::Date:
        break;
    }
    return m_startDay.value_or(today());
}

// Gives the last sick day, counted inclusively, or nothing for an open end. From the 10th, "1 Tag"
// ends on the 10th and "3 Tage" on the 12th.
std::optional<QDate> SickReportScreen::to() const
{
    const QDate first = from();
    switch (m_until) {
    case SickUntil::Unknown:
        return std::nullopt;
    case SickUntil::OneDay:
        return first;
    case SickUntil::ThreeDays:
        return first.addDays(2);
    case SickUntil::Date:
        break;
    }
    // An end day that lies before the start is replaced by the start, so the period never runs
    // backwards. m_endDay itself is left alone and counts again if the start is moved back.
    return m_endDay && *m_endDay >= first ? *m_endDay : first;
}

QDate SickReportScreen::previewEnd() const
{
    if (const std::optional<QDate> last = to())
        return *last;
    // An open end previews up to two days past today or past the start, whichever is later. With
    // today the 10th, a start on the 5th shows the 5th to the 12th, and a start on the 12th shows
    // the 12th to the 14th.
    return std::max(from(), today()).addDays(2);
}

SickPreviewKey SickReportScreen::previewKey() const
{
    const QDate first = from();
    // Caps a long period for the preview only; the report itself is sent with the full end from
    // to(). A period from 1 May to 30 June is previewed until 31 May, which is 31 days.
    const QDate end = std::min(previewEnd(), first.addDays(kPreviewDays - 1));
    // For another member the key also carries station and user, so that person's preview never
    // shares a key with one's own.
    if (forOther())
        return SickPreviewKey{first, end, m_stationId, m_forUser->id};
    return SickPreviewKey{first, end};
}

// The two relative choices take effect at once. The date choice changes nothing until a day has
// been picked, so cancelling the picker leaves the previous start in force.
void SickReportScreen::chooseStart(SickStart start)
{
    if (start != SickStart::Date) {
        m_start = start;
        refresh();
        return;
    }
    const QDate now = today();
    // One's own report can start up to 14 days back, a report for a member up to 62; both reach 62
    // days ahead. On 20 May that allows one's own start from 6 May to 21 July.
    pickChoiceDay({.helpText = u"Krank seit"_s,
                   .first = now.addDays(forOther() ? -62 : -14),
                   .last = now.addDays(62),
                   .initial = m_startDay.value_or(now),
                   .name = u"sick-start-date"_s},
                  [](SickReportScreen &screen, QDate day) {
                      // Both fields are set together: m_start selects the picked day, and without
                      // m_startDay from() would fall back to today. The screen comes in as an
                      // argument because it is checked for existence just before this runs.
                      screen.m_start = SickStart::Date;
                      screen.m_startDay = day;
                  });
}

// Works like chooseStart(): fixed lengths apply immediately, a date only after the picker has
// returned one.
void SickReportScreen::chooseUntil(SickUntil until)
{
    if (until != SickUntil::Date) {
        m_until = until;
        refresh();
        return;
    }
    const QDate first = from();
    // The range opens on the start day, so no earlier end can be picked here. The picker starts at
    // the stored end if that still fits, otherwise two days after the start: for the 10th it
    // proposes the 12th.
    pickChoiceDay({.helpText = u"Voraussichtlich bis"_s,
                   .first = first,
                   .last = first.addDays(366),
                   .initial = m_endDay && *m_endDay >= first ? *m_endDay : first.addDays(2),
                   .name = u"sick-until-date"_s},
                  [](SickReportScreen &screen, QDate day) {
                      screen.m_until = SickUntil::Date;
                      screen.m_endDay = day;
                  });
}

void SickReportScreen::pickChoiceDay(DatePickerOptions options, TakeDay take)
{
    // The choices show the one in force while the picker is open.
    refreshChoices();
    // The lambda captures nothing on purpose. Its closure is a temporary that is gone while the
    // coroutine still waits, whereas parameters are copied into the coroutine's frame and remain
    // valid after co_await.
    runReported(this, [](QPointer<SickReportScreen> self, DatePickerOptions options, TakeDay take) -> QCoro::Task<void> {
        const std::optional<QDate> picked = co_await pickDate(self.data(), std::move(options));
        // Covers two cases: the picker was cancelled, or the screen was closed while it was open.
        // Neither may touch the stored choice.
        if (!picked || !self)
            co_return;
        // The choice has to be stored before refresh() runs, since the texts and the preview key
        // are derived from it.
        take(*self, *picked);
        self->refresh();
    }(QPointer<SickReportScreen>(this), std::move(options), take));
}

// The common path after a changed choice or clock. It can be called freely, because
// followPreview() ignores a key that has not changed.
void SickReportScreen::refresh()
{
    refreshChoices();
    followPreview();
}

// Writes the current choice into the widgets and changes neither the choice nor the preview. That
// is why pickChoiceDay() can use it to undo the look of a tap before any day is picked.
void SickReportScreen::refreshChoices()
{
    m_segments->setSelected(startWire(m_start));
    const QDate first = from();
    QString lead;
    if (m_start == SickStart::Today)
        lead = u"heute, "_s;
    else if (m_start == SickStart::Tomorrow)
        lead = u"morgen, "_s;
    // The day text is escaped before it goes between the bold tags, since the label reads its
    // content as HTML.
    m_startText->setText(u"Ab <b>%1</b>"_s.arg((lead + formatWeekdayDayMonth(first)).toHtmlEscaped()));
    // The accessible name repeats the sentence without markup, so no tags are read out.
    m_startText->setAccessibleName(u"Ab "_s + lead + formatWeekdayDayMonth(first));
    // A report for a later day starts on that day.
    m_affectedHint->setText((first > today() ? u"Gilt ab "_s + formatWeekdayDayMonth(first) : u"Gilt ab sofort"_s)
                            + u", auch an freien Tagen. Deine Dienste bleiben im Plan stehen und werden als „krank“ "
                              u"markiert."_s);
    for (ChoiceChip *chip : m_chips->findChildren<ChoiceChip *>()) {
        // All chips are visited, so the previously chosen one is unchecked in the same pass.
        chip->setChecked(chip->objectName() == u"sick-until-"_s + untilName(m_until));
        if (chip->objectName() == u"sick-until-date"_s) {
            // to() has a value whenever m_until is Date, which is what allows the dereference
            // here. It also shows the corrected end: if the start has moved past the stored day,
            // the chip names the start.
            chip->setText(m_until == SickUntil::Date ? u"bis "_s + formatWeekdayDayMonth(*to()) : u"Datum …"_s);
            chip->setAccessibleName(m_until == SickUntil::Date ? u"Voraussichtlich "_s + chip->text()
                                                               : u"Voraussichtlich bis: Datum …"_s);
        }
    }
    // The "3 Tage" in this text mirror the two days added in previewEnd(); the two must be changed
    // together.
    m_untilHint->setText(m_until == SickUntil::Unknown
                             ? u"Ohne Enddatum gilt die Meldung, bis du dich gesund meldest. Angezeigt werden die "
                               u"nächsten 3 Tage."_s
                             : u"Du kannst die Meldung später verlängern oder dich früher gesund melden."_s);
}

void SickReportScreen::followPreview()
{
    const SickPreviewKey key = previewKey();
    // A clock update within the same day leads to the same key, so the shown rows stay and nothing
    // is requested again.
    if (m_previewKey == key)
        return;
    m_previewKey = key;
    // Following the new key lets the old key's member go.
    m_preview.follow(key);
}

// Draws whatever m_previewValue holds as a new content widget. Existing rows take precedence, so
// an error that comes with rows still shows the rows.
void SickReportScreen::showPreview()
{
    if (m_previewContent)
        retireContent(m_previewContent);
    auto *content = new QWidget;
    auto *column = new QVBoxLayout(content);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    const SickColors &colors = sickColors();
    const QList<SickPreviewDay> rows = m_previewValue.hasValue() ? m_previewValue.value() : QList<SickPreviewDay>{};
    // A failed preview is reported as a line in the section and does not block sending, because
    // send() does not look at the preview.
    if (rows.isEmpty() && m_previewValue.hasError()) {
        m_affectedCount->clear();
        QLabel *line = reportWrapped(sickPlainLabel(u"Deine Dienste konnten nicht geladen werden – die Meldung geht trotzdem."_s,
                                              13, 400, colors.hintText, content));
        line->setObjectName(u"sick-affected-error"_s);
        column->addWidget(line);
    } else if (rows.isEmpty()) {
        m_affectedCount->clear();
        auto *loading = new LoadingView(u"Dienste werden geladen …"_s, SkeletonVariant::Cards, 2, content);
        loading->setObjectName(u"sick-affected-loading"_s);
        column->addWidget(loading);
    } else {
        qint64 duties = 0;
        // Counts over the whole list, including rows beyond the drawn ones. With 20 rows of which
        // 12 have a duty, the head says 12 although only 14 rows are visible.
        for (const SickPreviewDay &row : rows)
            duties += row.duty ? 1 : 0;
        m_affectedCount->setText(sickShifts(duties));
        // The template argument is needed because size() returns qsizetype while the limit is an
        // int, and std::min() wants one common type.
        for (int i = 0; i < std::min<qsizetype>(rows.size(), kShownRows); ++i) {
            const SickPreviewDay &row = rows.at(i);
            SickDayRowData data{.day = row.day,
                                .chip = SickOriginalChipData{row.code, row.label, row.color, !row.duty},
                                .text = row.duty ? row.text.value_or(QString()) : u"frei – krank gemeldet"_s};
            auto *dayRow = new SickDayRow(std::move(data), nullptr, content);
            dayRow->setObjectName(u"sick-preview-row-%1"_s.arg(i));
            column->addWidget(dayRow);
        }
        // Exactly 14 rows get no extra line; with 15 the line speaks of one more.
        if (rows.size() > kShownRows) {
            QLabel *more = sickPlainLabel(u"… und %1 weitere Tage"_s.arg(rows.size() - kShownRows), 13, 400,
                                          colors.hintText, content);
            more->setObjectName(u"sick-affected-more"_s);
            more->setContentsMargins(0, DesignTokens::kSpaceS, 0, 0);
            column->addWidget(more);
        }
    }
    m_previewContent = content;
    m_previewRows->addWidget(content);
}

// Rebuilds the file rows and the add button from m_files and m_sending, so it has to be called
// after either of them changes.
void SickReportScreen::refreshPhotos()
{
    if (!m_photoRows)
        return;
    // This can run from the clicked signal of a remove button inside the old content. Replacing
    // the call with a plain delete would destroy the sender during its own signal.
    if (m_photoContent)
        retireContent(m_photoContent);
    auto *content = new QWidget;
    auto *column = new QVBoxLayout(content);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(DesignTokens::kSpaceS);
    const DesignTokens &tokens = DesignTokens::of(this);
    // Remembers the last button created, which is the add button or, with the list full, the
    // remove button of the last row. The tab order continues from there to the send button.
    QWidget *last = nullptr;
    for (int i = 0; i < m_files.size(); ++i) {
        auto *row = new QWidget(content);
        row->setObjectName(u"sick-photo-row-%1"_s.arg(i));
        auto *line = new QHBoxLayout(row);
        line->setContentsMargins(0, 0, 0, 0);
        line->setSpacing(DesignTokens::kSpaceSM);
        auto *thumb = new PhotoThumb(m_files.at(i).bytes, row);
        thumb->setObjectName(u"sick-photo-thumb-%1"_s.arg(i));
        line->addWidget(thumb);
        auto *name = new ElidedTextLabel(m_files.at(i).name, row);
        // Ignores the label's own width wish, so a long file name is shortened in the space that
        // is left instead of widening the form.
        name->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
        line->addWidget(name, 1);
        auto *remove = new QToolButton(row);
        remove->setObjectName(u"sick-photo-remove-%1"_s.arg(i));
        remove->setToolTip(u"Foto entfernen"_s);
        remove->setAccessibleName(u"Foto entfernen"_s);
        remove->setIcon(tintedIcon(Icon::Close, tokens.textSecondary()));
        remove->setAutoRaise(true);
        remove->setCursor(Qt::PointingHandCursor);
        remove->setEnabled(!m_sending);
        // The row captures its index, which is right only as long as the list is unchanged. For
        // that reason a removal is followed by a rebuild: after removing row 0, the former row 1
        // is built again with index 0.
        connect(remove, &QToolButton::clicked, this, [this, i] {
            // The index is checked at the time of the click, since the list may have become
            // shorter since this row was built.
            if (i < m_files.size() && !m_sending) {
                m_files.removeAt(i);
                refreshPhotos();
            }
        });
        line->addWidget(remove);
        column->addWidget(row);
        last = remove;
    }
    // With 4 files the button is offered, with 5 it is left out, and removing one brings it back
    // on the rebuild.
    if (m_files.size() < kReportMaxFiles) {
        for (const SickFileSource source : {SickFileSource::File}) {
            QPushButton *button = outlinedButton(sickFileSourceLabel(source), 40, content);
            button->setObjectName(u"sick-photo-"_s + sickFileSourceName(source));
            button->setIcon(tintedIcon(sickFileSourceIcon(source), tokens.scheme().primary));
            button->setEnabled(!m_sending);
            connect(button, &QPushButton::clicked, this, [this, source] { pickPhoto(source); });
            column->addWidget(button, 0, Qt::AlignLeft);
            last = button;
        }
    }
    m_photoContent = content;
    m_photoRows->addWidget(content);
    // Rebuilt after the send bar: Tab would reach the bar before the photos drawn above it.
    if (last && m_sendButton)
        QWidget::setTabOrder(last, m_sendButton);
}

void SickReportScreen::pickPhoto(SickFileSource source)
{
    if (m_sending)
        return;
    QPointer<SickReportScreen> self(this);
    // The coroutine receives its own shared pointer, which keeps the picker alive for as long as
    // the dialog is open, even if the screen goes away.
    const std::shared_ptr<SickFilePicker> picker = m_scope->read(sickFilePickerProvider);
    runReported(this, [](QPointer<SickReportScreen> self, std::shared_ptr<SickFilePicker> picker,
                         SickFileSource source) -> QCoro::Task<void> {
        std::optional<SickPickedFile> file;
        // Picking errors carry a message of their own, while other exceptions are put into words
        // by describeError(). Both handlers end the coroutine, and neither shows anything once the
        // screen is gone.
        try {
            file = co_await picker->pick(self.data(), source);
        } catch (const SickPickError &error) {
            if (self)
                showErrorMessage(self, u"Foto konnte nicht geöffnet werden: "_s + error.message());
            co_return;
        } catch (...) {
            if (self)
                showErrorMessage(self,
                                 u"Foto konnte nicht geöffnet werden: "_s + describeError(std::current_exception(), sickErrorTexts));
            co_return;
        }
        // An empty result means that no file was chosen, which is not an error.
        if (!file || !self)
            co_return;
        self->m_files.append(*file);
        self->refreshPhotos();
    }(self, picker, source));
}

void SickReportScreen::setSending(bool sending)
{
    // The flag is set first because refreshPhotos() reads it to enable or disable the buttons of
    // the rows it builds.
    m_sending = sending;
    m_sendButton->setBusy(sending);
    refreshPhotos();
}

// Named: coroutine frames with external linkage may not hold file-local types.
namespace sick_report_detail {

// The page that holds the screen, or none when it is placed elsewhere.
DetailPage *pageOf(QWidget *screen)
{
    // The search begins with the widget itself and climbs through its parents, so it works at
    // whatever depth the screen sits.
    for (QWidget *w = screen; w; w = w->parentWidget()) {
        if (auto *page = qobject_cast<DetailPage *>(w))
            return page;
    }
    return nullptr;
}

// Opens the report's page in the screen's placement, then closes the screen.
DetailPage *replaceWithDetail(QWidget *screen, ProviderScope &scope, qint64 reportId,
                              std::optional<SickReportDto> report, bool justSent)
{
    // Page and host are looked up before anything is closed, because dismissing the page may take
    // the screen with it. The new page is opened on the old one's host, not on the page that is
    // about to go.
    DetailPage *own = pageOf(screen);
    QWidget *context = own ? own->host() : screen->window();
    DetailPage *detail = pushSickReportDetail(context, scope, reportId, std::move(report), justSent);
    if (own)
        own->dismiss();
    return detail;
}

// Reports, then handles the outcome. The arguments are taken by value or as guarded pointers,
// since screen and scope can vanish at each co_await; both are tested again after every wait
// before they are used.
QCoro::Task<void> send(QPointer<SickReportScreen> screen, QPointer<ProviderScope> scope, SickReportCreate body,
                       std::optional<UserRef> forUser, std::optional<qint64> stationId, QList<SickPickedFile> files)
{
    const bool other = forUser && stationId;
    SickReportResultDto answer;
    // The exception is kept for later because C++ does not allow co_await inside a catch handler,
    // and the failure path has to wait for a dialog.
    std::exception_ptr failure;
    try {
        // Inside: a failure here must also free the send button.
        const std::shared_ptr<SickCommands> commands = scope->read(sickCommandsProvider);
        // GCC 12 evaluates a conditional of two co_await arms wrongly: one statement each.
        if (other)
            answer = co_await commands->reportFor(*stationId, body);
        else
            answer = co_await commands->report(body);
    } catch (...) {
        failure = std::current_exception();
    }
    if (failure) {
        if (!screen || !scope)
            co_return;
        // The form is freed before any dialog or message appears, so it can be used again whatever
        // the answer is.
        screen->setSending(false);
        const std::optional<qint64> existing = existingSickReportId(failure);
        // An existing report leads to an offer to open it, but only for one's own report. For
        // another member the same failure falls through to the plain error message.
        if (existing && !other) {
            const bool open = co_await awaitConfirmDialog(
                screen.data(), u"Du bist bereits krank gemeldet"_s,
                u"Bitte verlängere die bestehende Krankmeldung, statt eine neue zu senden."_s, u"Zur Krankmeldung"_s);
            // Opened without a report in hand and with justSent off: the page loads the report
            // itself and shows no greeting.
            if (open && screen && scope)
                replaceWithDetail(screen, *scope, *existing, std::nullopt, false);
            co_return;
        }
        showErrorMessage(screen, describeError(failure, sickErrorTexts));
        co_return;
    }
    if (!scope)
        co_return;

    if (other) {
        // The report has already been stored at this point; a closed screen only means that there
        // is no place left for the notice.
        if (!screen)
            co_return;
        const QString text = forUser->displayName + u" ist krank gemeldet – "_s + sickShifts(answer.affected.size())
            + u" krank markiert."_s;
        // The host is fetched before the page is dismissed, and the notice is shown on the host,
        // since the page itself is going away.
        DetailPage *own = pageOf(screen);
        QWidget *context = own ? own->host() : screen->window();
        if (own)
            own->dismiss();
        showInfoSnackBar(context, text);
        co_return;
    }

    // The files go to the new report's queue whether or not the screen is
    // still shown: the queue sends them one after the other and keeps a
    // failed one with its error, also after the screen has closed.
    std::optional<QCoro::Task<bool>> uploads;
    // Started before the screen is checked. A QCoro task begins to run when it is created, so the
    // co_await further down only waits for the result and does not trigger the uploads.
    if (!files.isEmpty()) {
        SickUploadsController &queue = scope->controller(sickUploadsProvider(activeSickUploadsKey(*scope, answer.report.id)));
        uploads.emplace(queue.uploadAll(std::move(files)));
    }
    if (!screen)
        co_return;
    // One co_await per statement: GCC 12 runs the wrong arm of a conditional holding one.
    bool stored = true;
    // Without files stored keeps its initial true, so a report without photos never leads to the
    // upload message.
    if (uploads)
        stored = co_await std::move(*uploads);
    if (!screen || !scope)
        co_return;
    // The new page opens only after the uploads have finished; until then the form remains in
    // place with its busy button.
    DetailPage *detail = replaceWithDetail(screen, *scope, answer.report.id, answer.report, true);
    // The old screen has been dismissed by now, so the message goes to the new page. The report
    // itself stands even when a photo failed.
    if (!stored && detail)
        showErrorMessage(detail, u"Das Foto konnte nicht hochgeladen werden – bitte in der Krankmeldung erneut anhängen."_s);
}

} // namespace sick_report_detail

// Locks the form and asks for confirmation where needed before the request is put together. Each
// way out that leaves the screen open must release the lock through setSending(false), or the
// button would stay dead.
void SickReportScreen::send()
{
    if (m_sending)
        return;
    m_sending = true; // a second press while the question is open does nothing
    m_sendButton->setBusy(true);
    QPointer<SickReportScreen> self(this);
    QPointer<ProviderScope> scope(m_scope);
    // Only one's own report without photos is confirmed first. A report for a member, or one with
    // at least one photo, goes out straight away.
    const bool ask = !forOther() && m_files.isEmpty();
    runReported(this, [](QPointer<SickReportScreen> self, QPointer<ProviderScope> scope, bool ask) -> QCoro::Task<void> {
        if (ask) {
            // The question comes before the busy state.
            self->m_sendButton->setBusy(false);
            const bool confirmed = co_await awaitConfirmDialog(self.data(), u"Willst du dich wirklich krank melden?"_s,
                                                               u"Die Krankmeldung geht sofort an die Stationsleitung."_s,
                                                               u"Krank melden"_s);
            if (!self)
                co_return;
            if (!confirmed) {
                self->setSending(false);
                co_return;
            }
        }
        if (!scope)
            co_return;
        // Unlike the plain flag set at the start, this also rebuilds the photo rows with their
        // buttons disabled. The screen needs no further check: without the question nothing has
        // been waited for, and after it the check has been made.
        self->setSending(true);
        try {
            SickReportCreate body;
            // The dates are read after the confirmation, so a change of day while the question was
            // open is reflected in the period sent.
            body.from = self->from();
            // Stays empty for "Noch unklar", which leaves the end of the report open.
            body.until = self->to();
            body.message = self->m_message->text();
            const std::optional<Session> session = scope->read(sessionProvider);
            if (session && session->organization)
                body.organizationId = session->organization->organizationId;
            if (self->forOther())
                body.userId = self->m_forUser->id;
            // The files are passed as a copy, so m_files keeps them and a failed attempt can be
            // repeated without choosing the photos again.
            co_await sick_report_detail::send(self, scope, body, self->m_forUser, self->m_stationId, self->m_files);
        } catch (...) {
            // The reporting road shows the failure; the form stays as it was, ready to send again.
            if (self)
                self->setSending(false);
            throw;
        }
    }(self, scope, ask));
}
