/*
 * Shows the note of a cell that a sick report covers and leads to that report for viewers who may
 * open it. followSession works out from the session whether the viewer may, and the answer
 * switches the report watch, chevron, cursor, focus and accessible name. refresh then picks the
 * title, and it also runs when the report or the program clock changes. Clicks and keys end in
 * open, which checks the same m_canOpen before handing over to openSickReportOf.
 */
#include "features/sick/widgets/sick_cell_note.h"

#include "core/format/formatters.h"
#include "core/session/session_controller.h"
#include "core/models/sick_models.h"
#include "core/router/app_router.h"
#include "core/router/app_routes.h"
#include "core/settings/program_clock.h"
#include "core/theme/design_tokens.h"
#include "core/theme/sick_colors.h"
#include "core/widgets/icons.h"
#include "features/sick/sick_providers.h"
#include "features/sick/sick_report_detail_screen.h"
#include "features/sick/sick_texts.h"
#include "features/sick/widgets/sick_text.h"

#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace {

constexpr int kNoteRadius = 8;

const QString kNotePlainTitle = u"Krank gemeldet"_s;

} // namespace

// An ended report gets its closed range, or just its start when it has no last sick day. Otherwise
// the start is compared with the day of now: a start on 3 February reads "ab" on the 2nd and
// "seit" from the 3rd on, because the comparison is strict. The brackets hold the end date, or
// "Ende offen" without one.
QString sickSinceText(const SickReportDto &report, const QDateTime &now)
{
    const QString day = formatWeekdayDayMonth(report.from);
    if (report.status == SickReportStatus::Ended) {
        if (!report.lastSickDay)
            return u"Krank gemeldet ab "_s + day;
        return u"Krank gemeldet "_s + sickRange(report.from, *report.lastSickDay);
    }
    const QString since = report.from > now.date() ? u"ab"_s : u"seit"_s;
    const QString end = report.until ? u"bis "_s + formatWeekdayDayMonth(*report.until) : u"Ende offen"_s;
    return u"Krank gemeldet "_s + since + u' ' + day + u" ("_s + end + u')';
}

void openSickReportOf(QWidget *context, ProviderScope &scope, qint64 reportId, bool own)
{
    if (own) {
        openSickReportDetail(context, scope, reportId);
        return;
    }
    // The focus is set before navigating, so the id is already in place when the section opens.
    // context plays no part on this path.
    scope.controller(sickReportFocusProvider).set(reportId);
    if (const std::shared_ptr<AppRouter> router = scope.read(appRouterProvider))
        router->go(AppRoutes::adminSection(u"sick-reports"_s));
}

SickCellNote::SickCellNote(ProviderScope &scope, qint64 reportId, qint64 userId, bool work, QWidget *parent)
    : QFrame(parent), m_scope(scope), m_reportId(reportId), m_userId(userId),
      m_report(scope, sickReportProvider, [this](const AsyncValue<SickReportDto> &) { refresh(); })
{
    setObjectName(u"sick-cell-note"_s);
    const SickColors &colors = sickColors();
    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(DesignTokens::kSpaceSM, DesignTokens::kSpaceS, DesignTokens::kSpaceS,
                            DesignTokens::kSpaceS);
    row->setSpacing(DesignTokens::kSpaceS);
    row->addWidget(iconLabel(Icon::Sick, colors.pillDefault.text, 18, this), 0, Qt::AlignTop);
    auto *texts = new QVBoxLayout;
    texts->setSpacing(DesignTokens::kSpaceXxs);
    m_title = sickPlainLabel(kNotePlainTitle, 13, 700, colors.pillDefault.text, this);
    m_title->setObjectName(u"sick-cell-note-title"_s);
    m_title->setWordWrap(true);
    texts->addWidget(m_title);
    if (!work) {
        QLabel *free = sickPlainLabel(u"Freier Tag – die Krankmeldung gilt trotzdem ab sofort."_s, 12, 400,
                                      DesignTokens::of(this).textPrimary(), this);
        free->setObjectName(u"sick-cell-note-free"_s);
        free->setWordWrap(true);
        texts->addWidget(free);
    }
    row->addLayout(texts, 1);
    m_chevron = iconLabel(Icon::ChevronRight, colors.pillDefault.text, 20, this);
    m_chevron->setObjectName(u"sick-cell-note-chevron"_s);
    row->addWidget(m_chevron, 0, Qt::AlignVCenter);

    // The watches come after the labels because followSession and refresh use m_title and
    // m_chevron without a null check. m_report is constructed earlier, but gets its id only in
    // followSession.
    watchProvider(this, scope, sessionProvider, [this](const std::optional<Session> &) { followSession(); });
    // A new program day can turn "ab" into "seit" although neither the report nor the session
    // changed.
    watchProvider(this, scope, clockProvider, [this](const ProgramClock &) { refresh(); }, false);
}

QString SickCellNote::title() const
{
    return m_title->text();
}

void SickCellNote::followSession()
{
    const std::optional<Session> session = m_scope.read(sessionProvider);
    m_own = session && session->user.id == m_userId;
    const bool canOpen = session && (m_own || session->canAdministerStation());
    m_canOpen = canOpen;
    // m_canOpen must be set before this call, since the watch's callback runs refresh, which reads
    // it. With nullopt no report is followed for a viewer who may not open it.
    m_report.follow(canOpen ? std::optional<qint64>(m_reportId) : std::nullopt);
    m_chevron->setVisible(m_canOpen);
    setCursor(m_canOpen ? Qt::PointingHandCursor : Qt::ArrowCursor);
    setFocusPolicy(m_canOpen ? Qt::TabFocus : Qt::NoFocus);
    setAccessibleName(m_canOpen ? (m_own ? u"Meine Krankmeldung öffnen"_s : u"Zur Krankmeldung"_s) : QString());
    // Puts the plain title back when access is lost, for example when the session ends.
    refresh();
}

// The report's own wording needs access and a loaded value without an error. While loading, after
// a failure or without access the plain title stands, so the note is never blank.
void SickCellNote::refresh()
{
    QString text = kNotePlainTitle;
    if (m_canOpen) {
        const AsyncValue<SickReportDto> report = m_scope.read(sickReportProvider(m_reportId));
        if (report.hasValue() && !report.hasError())
            text = sickSinceText(report.value(), programNow(m_scope));
    }
    m_title->setText(text);
    // Without access the title doubles as the accessible name. With access followSession has set
    // the name to the action, and it must not be overwritten here.
    if (!m_canOpen)
        setAccessibleName(text);
}

void SickCellNote::open()
{
    if (m_canOpen)
        openSickReportOf(this, m_scope, m_reportId, m_own);
}

void SickCellNote::mouseReleaseEvent(QMouseEvent *event)
{
    // Acting on release inside the note lets the user call off a press by dragging out before
    // letting go.
    if (m_canOpen && event->button() == Qt::LeftButton && rect().contains(event->position().toPoint())) {
        event->accept();
        open();
        return;
    }
    QFrame::mouseReleaseEvent(event);
}

void SickCellNote::keyPressEvent(QKeyEvent *event)
{
    // Key_Return is the main key and Key_Enter the one on the keypad. Other keys go to the base
    // class, so parents can still handle them.
    if (m_canOpen && (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter || event->key() == Qt::Key_Space)) {
        open();
        return;
    }
    QFrame::keyPressEvent(event);
}

void SickCellNote::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(QPen(sickColors().cellNoteBorder, 1));
    painter.setBrush(sickColors().pillDefault.fill);
    // The 1 px pen is centred on the path, so half a pixel of inset keeps the border inside: at
    // width 100 the path runs from 0.5 to 99.5 and the stroke covers 0 to 100.
    painter.drawRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), kNoteRadius, kNoteRadius);
}
