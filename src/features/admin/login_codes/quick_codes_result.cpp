/*
 * Shows freshly created login codes as a scrolling list of cards between a fixed header and
 * footer, and lets the viewer copy, print or share them. The constructor takes over the codes and
 * builds all parts from them once; afterwards the buttons reach a code through its index, so they
 * can cope with a list that forget has emptied. Every PDF request goes through handOnPdf, which
 * admits one at a time by a busy flag, and then through the coroutine runPdf, which works on its
 * own copy of the codes. The free functions at the top produce the texts used on the cards and on
 * the clipboard.
 */
#include "features/admin/login_codes/quick_codes_result.h"

#include "core/shell/shell_destinations.h"
#include "core/state/provider.h"
#include "core/theme/app_theme.h"
#include "core/theme/design_tokens.h"
#include "core/widgets/busy_button.h"
#include "core/widgets/divider.h"
#include "core/widgets/elided_label.h"
#include "core/widgets/flow_layout.h"
#include "core/widgets/icons.h"
#include "core/widgets/layout_aids.h"
#include "core/widgets/notice_box.h"
#include "core/widgets/plain_controls.h"
#include "core/widgets/snack_bar.h"
#include "core/widgets/widget_tasks.h"
#include "features/admin/login_codes/login_code_actions.h"
#include "features/admin/login_codes/login_code_sheet.h"
#include "features/admin/login_codes/qr_code_view.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QScrollArea>
#include <QToolButton>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace {

// The side includes the margin on both edges: on the page 64 - 2 * 4 leaves 56 pixels for the
// symbol. A symbol of 25 modules is then painted at 2 pixels a module, 50 in all, with 7 pixels of
// white on each edge.
constexpr int kResultQrSidePage = 64;
constexpr int kResultQrSideDialog = 76;
constexpr int kResultQrMargin = 4;
constexpr int kResultCheckSize = 48;
constexpr qreal kResultCodeLetterSpacing = 1.5;
constexpr qreal kResultCodeSizePage = 19;
constexpr qreal kResultCodeSizeDialog = 22;

QString quickResultTitle(qsizetype codes)
{
    return codes == 1 ? u"1 Login-Code erstellt"_s : QString::number(codes) + u" Login-Codes erstellt"_s;
}

// The print button announces one page for each code.
QString quickResultPages(qsizetype codes)
{
    return codes == 1 ? u"1 Seite"_s : QString::number(codes) + u" Seiten"_s;
}

} // namespace

// Goes through the prefill so that the name is composed by its displayName; a draft without one
// gets a placeholder, so neither a card nor a copied line starts blank.
QString quickCodeName(const QuickCodeDraft &draft)
{
    return draft.prefill().displayName().value_or(u"ohne Namen"_s);
}

// Joins only the parts that exist, so no separator is left over for a missing one. Hours of zero
// are a value and appear as "0 h"; only unset hours are left out.
QString quickCodeDetails(const QuickCodeDraft &draft, const QString &stationName)
{
    QStringList parts;
    if (draft.qualification)
        parts.append(enumLabel(*draft.qualification));
    if (draft.weeklyMinutes)
        parts.append(quickCodeHoursText(draft.weeklyMinutes) + u" h"_s);
    // Without a station nothing trails the last separator.
    if (const QString station = shortStationName(stationName); !station.isEmpty())
        parts.append(station);
    return parts.join(u" · "_s);
}

// Converts to local time before taking the date, since an instant close to midnight can fall on
// another day in UTC. Day and month have no leading zeros, the year is filled up to four digits.
QString quickCodeShortDate(const QDateTime &instant)
{
    const QDate day = instant.toLocalTime().date();
    return QString::number(day.day()) + u'.' + QString::number(day.month()) + u'.'
        + QString::number(day.year()).rightJustified(4, u'0');
}

// nullopt means there are no codes. The header and the copied text both take their date from here,
// so they agree.
std::optional<QDateTime> quickCodesValidUntil(const QList<QuickCodeCreated> &codes)
{
    std::optional<QDateTime> earliest;
    for (const QuickCodeCreated &code : codes) {
        if (!earliest || code.created.expiresAt < *earliest)
            earliest = code.created.expiresAt;
    }
    return earliest;
}

// One heading line, one line for each code and a closing line with the expiry. For an empty list
// the closing line is left out, as there is no date to name.
QString quickCodesCopyText(const QList<QuickCodeCreated> &codes, const QString &stationName)
{
    QStringList lines{u"Velmoranthix – Login-Codes · "_s + shortStationName(stationName)};
    for (const QuickCodeCreated &code : codes)
        lines.append(quickCodeName(code.draft) + u" ("_s + quickCodeDetails(code.draft, stationName) + u"): "_s
                     + code.created.displayCode);
    // Runs may differ in validity: only the earliest expiry holds for every code.
    if (const std::optional<QDateTime> until = quickCodesValidUntil(codes))
        lines.append(u"Gültig bis "_s + quickCodeShortDate(*until) + u" – jeder Code nur für eine Person."_s);
    return lines.join(u'\n');
}

// The codes have to be in m_codes before anything is built, because the header, the cards and the
// footer read their number or contents from it. None of these texts is renewed later; refresh
// touches only the busy state.
QuickCodesResultView::QuickCodesResultView(ProviderScope &scope, QList<QuickCodeCreated> codes, QString stationName,
                                           bool page, QWidget *parent)
    : QWidget(parent), m_scope(scope), m_codes(std::move(codes)), m_stationName(std::move(stationName)), m_page(page)
{
    setObjectName(u"quick-codes-result"_s);
    setFocusPolicy(Qt::NoFocus);

    m_header = buildHeader();

    // Created without a parent, since it is handed to the scroll area further down. m_column keeps
    // hold of it so that heightForWidth can measure the whole list and not just the visible part.
    auto *content = new QWidget;
    m_column = content;
    auto *column = new QVBoxLayout(content);
    column->setContentsMargins(0, 0, 0, DesignTokens::kSpaceM);
    column->setSpacing(DesignTokens::kSpaceS);
    for (qsizetype index = 0; index < m_codes.size(); ++index)
        column->addWidget(buildCard(index));
    column->addSpacing(DesignTokens::kSpaceXs);
    auto *notice = new NoticeBox(u"Codes nach dem Schließen nur noch unter „Login-Codes“ einsehbar. Bitte persönlich "
                                 u"übergeben – nicht in Gruppenchats posten."_s,
                                 NoticeTone::Warning, {}, Icon::Visibility, content);
    notice->setObjectName(u"quick-codes-result-notice"_s);
    column->addWidget(notice);
    // Takes up spare height, so a short list stays at the top instead of spreading out.
    column->addStretch(1);

    m_footer = buildFooter();

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(m_header);
    layout->addWidget(verticalScrollArea(content, this), 1);
    layout->addWidget(divider(Qt::Horizontal));
    layout->addWidget(m_footer);
    // Needs m_print and m_cardPdfs, so it can run only after the cards and the footer are built.
    refresh();
}

QuickCodesResultView::~QuickCodesResultView()
{
    forget();
}

// Drops this view's list of codes and may be called more than once, as the destructor calls it
// again. Afterwards the copy button of a card finds its index out of range and handOnPdf returns
// at once. A PDF already under way is not affected, because it holds its own copy.
void QuickCodesResultView::forget()
{
    m_codes.clear();
}

// Gives the height at which the list needs no scrolling: header, full column, divider line and
// footer. The outer layout has neither margins nor spacing, so the four add up without a
// remainder.
int QuickCodesResultView::heightForWidth(int width) const
{
    const auto heightOf = [width](const QWidget *widget) {
        const QLayout *layout = widget->layout();
        // Wrapping texts and buttons need more height when narrow, so the layout is asked for this
        // very width. A widget without such a layout is marked by -1 and counted with its size
        // hint.
        const int height = layout && layout->hasHeightForWidth() ? layout->totalHeightForWidth(width) : -1;
        return height >= 0 ? height : widget->sizeHint().height();
    };
    return heightOf(m_header) + heightOf(m_column) + DesignTokens::kLineWidth + heightOf(m_footer);
}

QWidget *QuickCodesResultView::buildHeader()
{
    const DesignTokens &tokens = DesignTokens::of(this);
    auto *header = new QWidget(this);
    auto *row = new QHBoxLayout(header);
    row->setContentsMargins(0, 0, 0, DesignTokens::kSpaceM);
    row->setSpacing(DesignTokens::kSpaceM);
    QLabel *check = iconLabel(Icon::CheckCircle, tokens.panels().successIcon, kResultCheckSize, header);
    row->addWidget(check, 0, Qt::AlignTop);
    auto *texts = new QVBoxLayout;
    texts->setSpacing(DesignTokens::kSpaceXxs);
    QLabel *title = textLabel(quickResultTitle(m_codes.size()),
                              tokens.textStyle(TextRole::TitleLarge).withWeight(QFont::Bold), header,
                              {.color = tokens.textPrimary()});
    title->setObjectName(u"quick-codes-result-title"_s);
    texts->addWidget(title);
    // Codes may expire at different times, and the line speaks for them all, so it names the
    // earliest expiry.
    const std::optional<QDateTime> until = quickCodesValidUntil(m_codes);
    QLabel *valid = textLabel(
        u"Gültig bis "_s + (until ? quickCodeShortDate(*until) : QString()) + u" · jeder Code nur für eine Person"_s,
        DesignTokens::numeric(tokens.textStyle(TextRole::BodyMedium)), header, {.color = tokens.textSecondary()});
    valid->setObjectName(u"quick-codes-result-valid"_s);
    texts->addWidget(valid);
    row->addLayout(texts, 1);
    return header;
}

// Builds the card for one code. The card starts without a parent and gets one when the constructor
// adds it to the column. The index serves both as suffix of the object names and as the handlers'
// way back to the code.
QWidget *QuickCodesResultView::buildCard(qsizetype index)
{
    const DesignTokens &tokens = DesignTokens::of(this);
    // Valid only while the card is being built: forget empties the list, so the handlers below
    // capture the index and not this reference.
    const QuickCodeCreated &code = m_codes.at(index);
    const QString suffix = QString::number(index);
    QFrame *card = cardFrame(u"quick-codes-result-card-"_s + suffix, nullptr);
    auto *line = new QHBoxLayout(card);
    line->setContentsMargins(DesignTokens::kSpaceM, DesignTokens::kSpaceM, DesignTokens::kSpaceS, DesignTokens::kSpaceM);
    line->setSpacing(DesignTokens::kSpaceM);

    const int side = m_page ? kResultQrSidePage : kResultQrSideDialog;
    // The picture encodes the payload, while the text beside it shows the display code, which is
    // also what the copy button takes.
    auto *qr = new QrCodeView(code.created.qrPayload, {.side = side, .margin = kResultQrMargin}, card);
    line->addWidget(qr, 0, Qt::AlignVCenter);

    auto *texts = new QVBoxLayout;
    texts->setSpacing(DesignTokens::kSpaceXxs);
    auto *name = new ElidedTextLabel({}, card);
    name->setObjectName(u"quick-codes-result-name-"_s + suffix);
    name->setFont(tokens.textStyle(TextRole::BodyLarge).withWeight(QFont::Bold).font(name->font()));
    name->setFullText(quickCodeName(code.draft));
    texts->addWidget(name);
    QLabel *details = textLabel(quickCodeDetails(code.draft, m_stationName),
                                DesignTokens::numeric(tokens.textStyle(TextRole::BodySmall)), card,
                                {.color = tokens.textSecondary()});
    details->setObjectName(u"quick-codes-result-details-"_s + suffix);
    texts->addWidget(details);
    TextStyle codeStyle = DesignTokens::numeric(tokens.textStyle(TextRole::TitleLarge));
    codeStyle.pixelSize = m_page ? kResultCodeSizePage : kResultCodeSizeDialog;
    codeStyle.weight = QFont::Bold;
    codeStyle.letterSpacing = kResultCodeLetterSpacing;
    QLabel *display = textLabel(code.created.displayCode, codeStyle, card, {.color = tokens.textPrimary()});
    display->setObjectName(u"quick-codes-result-code-"_s + suffix);
    // Keeps the code on one line, so that it is not read as two.
    display->setWordWrap(false);
    // Allows a code to be marked and copied by hand, with the mouse or the keyboard.
    display->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
    display->setAccessibleName(loginCodeAccessibleName(code.created.displayCode));
    texts->addWidget(display);
    line->addLayout(texts, 1);

    auto *actions = new QVBoxLayout;
    actions->setSpacing(DesignTokens::kSpaceXxs);
    auto *copyCode = new QToolButton(card);
    copyCode->setObjectName(u"quick-codes-result-copy-"_s + suffix);
    copyCode->setIcon(tintedIcon(Icon::ContentCopy, tokens.textSecondary(), tokens.textDisabled()));
    copyCode->setIconSize(QSize(DesignTokens::kIconL, DesignTokens::kIconL));
    copyCode->setAutoRaise(true);
    copyCode->setCursor(Qt::PointingHandCursor);
    copyCode->setToolTip(u"Code kopieren"_s);
    copyCode->setAccessibleName(u"Code kopieren"_s);
    // Looks the code up at the time of the click. The check covers a list emptied since the card
    // was built.
    connect(copyCode, &QToolButton::clicked, this, [this, index] {
        if (index < m_codes.size())
            copy(m_codes.at(index).created.displayCode, u"Code kopiert."_s);
    });
    actions->addWidget(copyCode, 0, Qt::AlignHCenter);
    auto *pdf = new QPushButton(u"PDF"_s, card);
    pdf->setObjectName(u"quick-codes-result-pdf-"_s + suffix);
    setThemeVariant(pdf, ThemeVariant::TextButton);
    pdf->setCursor(Qt::PointingHandCursor);
    connect(pdf, &QPushButton::clicked, this, [this, index] { handOnPdf(index); });
    actions->addWidget(pdf, 0, Qt::AlignHCenter);
    // Collected so that refresh can lock the buttons of all cards together.
    m_cardPdfs.append(pdf);
    line->addLayout(actions);
    return card;
}

// Builds the row of actions that apply to all codes. The buttons sit in a host of their own,
// because the flow layout wraps them while the outer row pushes the host to the right.
QWidget *QuickCodesResultView::buildFooter()
{
    const DesignTokens &tokens = DesignTokens::of(this);
    auto *footer = new QWidget(this);
    auto *row = new QHBoxLayout(footer);
    row->setContentsMargins(0, DesignTokens::kSpaceM, 0, 0);
    row->addStretch(1);
    auto *host = new QWidget(footer);
    auto *buttons = new FlowLayout(DesignTokens::kSpaceS, DesignTokens::kSpaceS, host);
    buttons->setContentsMargins(0, 0, 0, 0);
    auto *copyAll = new QPushButton(u"Alle kopieren"_s, host);
    copyAll->setCursor(Qt::PointingHandCursor);
    copyAll->setObjectName(u"quick-codes-copy-all"_s);
    copyAll->setIcon(tintedIcon(Icon::ContentCopy, tokens.scheme().primary, tokens.textDisabled()));
    // The text is put together on each click from the current list, not prepared in advance.
    connect(copyAll, &QPushButton::clicked, this,
            [this] { copy(quickCodesCopyText(m_codes, m_stationName), u"Alle Codes kopiert."_s); });
    buttons->addWidget(copyAll);
    auto *done = new QPushButton(u"Fertig"_s, host);
    done->setCursor(Qt::PointingHandCursor);
    done->setObjectName(u"quick-codes-done"_s);
    // The view does not close itself; it only signals that the viewer has finished.
    connect(done, &QPushButton::clicked, this, &QuickCodesResultView::doneRequested);
    buttons->addWidget(done);
    m_print = new BusyButton(u"Alle als PDF drucken ("_s + quickResultPages(m_codes.size()) + u')', Icon::Print, host);
    m_print->setObjectName(u"quick-codes-print"_s);
    // No index means all codes, which runPdf sends to print; the button of a card passes its
    // index, and that code is shared.
    m_print->setAction([this] { handOnPdf(std::nullopt); });
    buttons->addWidget(m_print);
    // Right-aligned while the buttons fit on one line; narrower they wrap.
    row->addWidget(host);
    return footer;
}

// The system clipboard is the common target of the single and the collective copy; the caller
// supplies the matching confirmation.
void QuickCodesResultView::copy(const QString &text, const QString &confirmation)
{
    QGuiApplication::clipboard()->setText(text);
    showInfoSnackBar(this, confirmation);
}

// Carries m_pdfBusy over to the buttons, so it has to follow each change of the flag. The print
// button shows itself as busy, while the card buttons are merely disabled.
void QuickCodesResultView::refresh()
{
    m_print->setBusy(m_pdfBusy);
    for (QPushButton *pdf : std::as_const(m_cardPdfs))
        pdf->setEnabled(!m_pdfBusy);
}

// Starts the PDF for one code or, without an index, for all of them.
void QuickCodesResultView::handOnPdf(std::optional<qsizetype> index)
{
    // Refuses a second request while one is running, and any request once the codes are gone. The
    // index is compared only if there is one.
    if (m_pdfBusy || m_codes.isEmpty() || (index && *index >= m_codes.size()))
        return;
    QList<LoginCodeCreatedDto> codes;
    // Copies the created codes out of the list, so the task does not depend on m_codes while it is
    // suspended. The drafts are not passed on.
    if (index) {
        codes.append(m_codes.at(*index).created);
    } else {
        for (const QuickCodeCreated &code : std::as_const(m_codes))
            codes.append(code.created);
    }
    // Set before the task starts, so that a click arriving while it is suspended already meets the
    // lock.
    m_pdfBusy = true;
    refresh();
    // Whether an index was given decides the use: one code is shared, the full list is printed,
    // even if it holds just a single code.
    runReported(this, runPdf(QPointer<QuickCodesResultView>(this), std::move(codes), index.has_value()));
}

// Takes its arguments by value, because a coroutine keeps such parameters in its own frame across
// suspensions, while references could outlive what they refer to. The QPointer becomes null when
// the view is destroyed and does not keep it alive.
QCoro::Task<void> QuickCodesResultView::runPdf(QPointer<QuickCodesResultView> self, QList<LoginCodeCreatedDto> codes,
                                               bool share)
{
    // Named, not a temporary of the co_await (GCC destroys those twice).
    // Free again once the PDF is made: the platform's dialog may answer late.
    const auto made = [self] {
        // Undoes the lock from handOnPdf; refresh then enables the print button and the card
        // buttons again.
        self->m_pdfBusy = false;
        self->refresh();
    };
    // made is passed on as a callback, so the buttons come free when it is called and need not
    // wait for the whole task to end.
    QCoro::Task<void> handing = handOnLoginCodesPdf(self->m_scope, std::move(codes),
                                                    share ? LoginCodePdfUse::Share : LoginCodePdfUse::Print,
                                                    self.data(), {}, made);
    // The task is moved into the await, and this coroutine ends only when the handing on has
    // finished.
    co_await std::move(handing);
}
