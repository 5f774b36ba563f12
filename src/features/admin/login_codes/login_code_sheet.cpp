/*
 * Shows freshly created login codes in a sheet and hands them on by print, PDF file or e-mail.
 * showLoginCodeSheet() moves the codes into a LoginCodeResultView, which builds a QR card with a
 * mail form for one code and a plain list for several. User actions change the view's state fields
 * and then call refresh(), which brings the widgets in line with them. Requests run as coroutines
 * that may outlast the view, so they hold it through a QPointer and test it after waiting. Once
 * forget() has emptied the codes, nothing more can be handed on from the view.
 */
#include "features/admin/login_codes/login_code_sheet.h"

#include "core/api/api_exception.h"
#include "core/api/server_address.h"
#include "core/format/formatters.h"
#include "core/join/login_code.h"
#include "core/printing/pdf_output.h"
#include "core/theme/app_theme.h"
#include "core/theme/design_tokens.h"
#include "core/widgets/adaptive_sheet.h"
#include "core/widgets/avatar_initials.h"
#include "core/widgets/busy_button.h"
#include "core/widgets/divider.h"
#include "core/widgets/elided_label.h"
#include "core/widgets/flow_layout.h"
#include "core/widgets/form_errors.h"
#include "core/widgets/form_kit.h"
#include "core/widgets/icons.h"
#include "core/widgets/layout_aids.h"
#include "core/widgets/notice_box.h"
#include "core/widgets/plain_controls.h"
#include "core/widgets/snack_bar.h"
#include "core/widgets/widget_tasks.h"
#include "features/admin/login_codes/login_code_actions.h"
#include "features/admin/login_codes/member_login_code_actions.h"
#include "features/admin/login_codes/qr_code_view.h"
#include "features/admin/widgets/qr_server_note.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QVBoxLayout>

#include <utility>

using namespace Qt::StringLiterals;

namespace {

constexpr int kSheetMaxWidth = 560;
constexpr int kSheetMaxHeight = 760;
// The side is picked once from the wide flag while the card is built; a later resize of the screen
// does not change it.
constexpr int kQrSideWide = 196;
constexpr int kQrSideNarrow = 168;
constexpr int kQrMargin = 12;
constexpr int kSheetAvatarSize = 30;
constexpr qreal kCodeLetterSpacing = 2;
constexpr qreal kCodePixelSize = 26;

// The document name goes with a print job, the file name with a shared PDF.
const QString kDocumentName = u"Velmoranthix-Login-Codes"_s;
const QString kFileName = u"Velmoranthix-Login-Codes.pdf"_s;

QPushButton *sheetIconButton(const QString &text, Icon icon, ThemeVariant variant, QWidget *parent)
{
    const DesignTokens &tokens = DesignTokens::of(parent);
    auto *button = new QPushButton(text, parent);
    setThemeVariant(button, variant);
    button->setMinimumHeight(DesignTokens::kControlHeight);
    button->setCursor(Qt::PointingHandCursor);
    // The tint is fixed when the button is made, so it has to be chosen here to suit the variant's
    // background.
    const QColor color = variant == ThemeVariant::FilledButton ? tokens.textOnAccent() : tokens.scheme().primary;
    button->setIcon(tintedIcon(icon, color, tokens.textDisabled()));
    button->setIconSize(QSize(DesignTokens::kIconM, DesignTokens::kIconM));
    return button;
}

// Converts to local time first because the calendar day depends on the zone: 22:30 UTC on 31 May
// is already 1 June at UTC+2.
QDate localDay(const QDateTime &instant)
{
    return instant.toLocalTime().date();
}

} // namespace

// Used by both the single card and the list rows, so a screen reader announces what the characters
// are before reading them.
QString loginCodeAccessibleName(const QString &displayCode)
{
    return u"Login-Code "_s + displayCode;
}

// Needs at least one code, since buildHeader() reads the first one without a test;
// showLoginCodeSheet() turns an empty list away beforehand. Only codes and title are moved out of
// input here, so presetEmail can still be read further down.
LoginCodeResultView::LoginCodeResultView(ProviderScope &scope, Input input, bool wide, QWidget *parent)
    : QWidget(parent), m_scope(scope), m_organizationId(input.organizationId), m_codes(std::move(input.codes)),
      m_title(std::move(input.title))
{
    setObjectName(u"login-code-result"_s);
    const DesignTokens &tokens = DesignTokens::of(this);

    auto *content = new QWidget;
    m_column = content;
    auto *column = new QVBoxLayout(content);
    column->setContentsMargins(0, 0, 0, DesignTokens::kSpaceM);
    column->setSpacing(DesignTokens::kSpaceM);
    column->addWidget(buildHeader());
    // Exactly one code decides more than the layout: the mail button and mail section are created
    // only then, and refresh() and forget() test their pointers for that reason.
    const bool single = m_codes.size() == 1;
    auto *notice = new NoticeBox(single ? u"Der Code wird nur jetzt angezeigt – danach kannst du nur einen neuen erstellen."_s
                                        : u"Die Codes werden nur jetzt angezeigt – drucke oder teile das PDF, bevor du "
                                          u"schließt. Danach kannst du nur neue erstellen."_s,
                                 NoticeTone::Warning, {}, Icon::Visibility, content);
    notice->setObjectName(u"login-code-once-notice"_s);
    column->addWidget(notice);
    column->addWidget(single ? buildSingleCard(wide) : buildListCard());

    column->addWidget(textLabel(u"Weitergeben"_s, TextRole::TitleSmall, content,
                                {.color = tokens.textPrimary(), .weight = QFont::DemiBold}));
    auto *share = new QWidget(content);
    auto *buttons = new FlowLayout(DesignTokens::kSpaceS, DesignTokens::kSpaceS, share);
    buttons->setContentsMargins(0, 0, 0, 0);
    m_print = new BusyButton(u"PDF drucken"_s, Icon::Print, share);
    m_print->setObjectName(u"login-code-print"_s);
    // Print and share both go through handOnPdf() and its one busy flag, so only one of them runs
    // at a time.
    m_print->setAction([this] { handOnPdf(false); });
    buttons->addWidget(m_print);
    m_share = sheetIconButton(u"PDF öffnen / speichern"_s, Icon::PictureAsPdf, ThemeVariant::None, share);
    m_share->setObjectName(u"login-code-share"_s);
    connect(m_share, &QPushButton::clicked, this, [this] { handOnPdf(true); });
    buttons->addWidget(m_share);
    if (single) {
        m_openMail = sheetIconButton(u"Per E-Mail senden"_s, Icon::ForwardToInbox, ThemeVariant::None, share);
        m_openMail->setObjectName(u"login-code-open-mail"_s);
        connect(m_openMail, &QPushButton::clicked, this, [this] { openMailForm(); });
        buttons->addWidget(m_openMail);
    }
    column->addWidget(share);
    if (single) {
        column->addWidget(buildMailSection());
        // Has to follow buildMailSection(), which creates the field. The address is only filled
        // in; sending still takes the user's own step.
        if (input.presetEmail)
            m_mailEdit->setText(*input.presetEmail);
    }
    column->addStretch(1);

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    // The stretch gives spare height to the scrolling part, while divider and footer stay outside
    // it. "Fertig" therefore remains in reach however many codes are listed.
    layout->addWidget(verticalScrollArea(content, this), 1);
    layout->addWidget(divider(Qt::Horizontal));
    auto *footer = new QHBoxLayout;
    footer->setContentsMargins(0, DesignTokens::kSpaceM, 0, 0);
    footer->addStretch(1);
    auto *done = new QPushButton(u"Fertig"_s, this);
    done->setObjectName(u"login-code-done"_s);
    setThemeVariant(done, ThemeVariant::FilledButton);
    done->setMinimumHeight(DesignTokens::kControlHeight);
    // The view does not close anything itself: showLoginCodeSheet() connects this signal to
    // forgetting the codes and closing the sheet.
    connect(done, &QPushButton::clicked, this, &LoginCodeResultView::doneRequested);
    footer->addWidget(done);
    layout->addLayout(footer);
    m_footer = footer;
    // Comes last because it touches the widgets created above; it sets which mail parts are
    // visible at the start.
    refresh();
}

// Adds up the scrolled column, the divider and the footer, so the sheet can ask for the full
// height at a given width. A column of 500, a line of 1 and a footer of 56 give 557.
int LoginCodeResultView::heightForWidth(int width) const
{
    // Wrapping labels make the column's height depend on the width. The layout answers -1 when it
    // has no such dependency, and then the size hint serves instead.
    const int column = m_column->layout()->totalHeightForWidth(width);
    return (column >= 0 ? column : m_column->sizeHint().height()) + DesignTokens::kLineWidth
        + m_footer->sizeHint().height();
}

// Covers a view that is destroyed without "Fertig" or the sheet's finished signal. The mail field
// still exists here, because QWidget deletes its children only after this body.
LoginCodeResultView::~LoginCodeResultView()
{
    forget();
}

// May run several times for one view: on "Fertig", on the sheet's end and in the destructor.
// Afterwards handOnPdf() and send() return at once because they test the number of codes.
void LoginCodeResultView::forget()
{
    m_codes.clear();
    if (m_mailEdit)
        m_mailEdit->clear();
}

QWidget *LoginCodeResultView::buildHeader()
{
    const DesignTokens &tokens = DesignTokens::of(this);
    auto *header = new QWidget;
    auto *column = new QVBoxLayout(header);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(DesignTokens::kSpaceXxs);
    QLabel *title = textLabel(m_title, TextRole::TitleMedium, header,
                              {.color = tokens.textPrimary(), .weight = QFont::Bold});
    title->setObjectName(u"login-code-title"_s);
    column->addWidget(title);
    // The first code's station stands for the whole sheet; if it is absent or empty, the line is
    // left out.
    if (const std::optional<QString> &station = m_codes.first().code.stationName; station && !station->isEmpty()) {
        QLabel *line = textLabel(*station, TextRole::BodySmall, header, {.color = tokens.textSecondary()});
        line->setObjectName(u"login-code-station"_s);
        column->addWidget(line);
    }
    return header;
}

QWidget *LoginCodeResultView::buildSingleCard(bool wide)
{
    const DesignTokens &tokens = DesignTokens::of(this);
    const LoginCodeCreatedDto &created = m_codes.first();
    // Created without a parent; the constructor adopts the card when it adds it to the column.
    QFrame *card = cardFrame(u"login-code-card"_s, nullptr);
    auto *column = new QVBoxLayout(card);
    column->setContentsMargins(DesignTokens::kSpaceL, DesignTokens::kSpaceL, DesignTokens::kSpaceL, DesignTokens::kSpaceL);
    column->setSpacing(DesignTokens::kSpaceS);
    auto *qr = new QrCodeView(created.qrPayload, {.side = wide ? kQrSideWide : kQrSideNarrow, .margin = kQrMargin}, card);
    column->addWidget(qr, 0, Qt::AlignHCenter);

    // The server is read back from the payload itself, so the label names the one the QR code
    // really carries. A payload that does not parse, or that names no server, gets neither label
    // nor warning.
    const std::optional<LoginCodeLink> link = parseLoginCodePayload(created.qrPayload);
    const std::optional<QString> server = link ? link->server : std::nullopt;
    if (server)
        column->addWidget(new QrServerLabel(*server, card));

    QLabel *code = plainLabel(created.displayCode, card, tokens.textPrimary());
    code->setObjectName(u"login-code-display"_s);
    // Kept on one line so that the code is not broken apart when someone reads it out or types it.
    code->setWordWrap(false);
    code->setAlignment(Qt::AlignHCenter);
    code->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
    code->setAccessibleName(loginCodeAccessibleName(created.displayCode));
    TextStyle codeStyle = DesignTokens::numeric(tokens.textStyle(TextRole::HeadlineSmall));
    codeStyle.pixelSize = kCodePixelSize;
    codeStyle.weight = QFont::Bold;
    codeStyle.letterSpacing = kCodeLetterSpacing;
    code->setFont(codeStyle.font(code->font()));
    column->addWidget(code);

    QLabel *valid = textLabel(u"Gültig bis "_s + formatDateWithWeekday(localDay(created.expiresAt))
                                  + u" · nur einmal verwendbar"_s,
                              TextRole::BodyMedium, card, {.color = tokens.textPrimary()});
    valid->setObjectName(u"login-code-valid-until"_s);
    valid->setAlignment(Qt::AlignHCenter);
    column->addWidget(valid);
    QLabel *hint = textLabel(u"Mit der Velmoranthix-App scannen: „Anmelden“ › „Mit Code“ › „Login-Code scannen“."_s,
                             TextRole::BodySmall, card, {.color = tokens.textSecondary()});
    hint->setAlignment(Qt::AlignHCenter);
    column->addWidget(hint);
    // The server is tested first because the payload may not name one, and an empty optional must
    // not be dereferenced.
    if (server && isLocalOnlyServer(*server))
        column->addWidget(new LocalQrServerWarning(*server, card));
    return card;
}

QWidget *LoginCodeResultView::buildListCard()
{
    const DesignTokens &tokens = DesignTokens::of(this);
    QFrame *card = cardFrame(u"login-code-list"_s, nullptr);
    auto *column = new QVBoxLayout(card);
    column->setContentsMargins(DesignTokens::kSpaceL, DesignTokens::kSpaceXs, DesignTokens::kSpaceL, DesignTokens::kSpaceXs);
    column->setSpacing(0);
    // A divider goes before each row except the first, so three codes get two dividers and none at
    // the edges.
    for (qsizetype index = 0; index < m_codes.size(); ++index) {
        const LoginCodeCreatedDto &created = m_codes.at(index);
        if (index > 0)
            column->addWidget(divider(Qt::Horizontal));
        auto *row = new QWidget(card);
        // The code's id makes the name unique within the list: id 42 gives "login-code-row-42".
        row->setObjectName(u"login-code-row-"_s + QString::number(created.code.id));
        auto *line = new QHBoxLayout(row);
        line->setContentsMargins(0, DesignTokens::kSpaceS, 0, DesignTokens::kSpaceS);
        line->setSpacing(DesignTokens::kSpaceM);
        const QString name = loginCodeName(created.code);
        line->addWidget(new AvatarInitials(name, kSheetAvatarSize, std::nullopt, false, row));
        auto *nameLabel = new ElidedTextLabel({}, row);
        nameLabel->setFont(tokens.textStyle(TextRole::BodyMedium).withWeight(QFont::DemiBold).font(nameLabel->font()));
        nameLabel->setFullText(name);
        // The name takes the leftover width and is elided when that is too little, so the code on
        // the right stays complete.
        line->addWidget(nameLabel, 1);
        auto *right = new QVBoxLayout;
        right->setSpacing(0);
        QLabel *code = textLabel(created.displayCode, TextRole::BodyMedium, row,
                                 {.color = tokens.textPrimary(), .weight = QFont::Bold, .wrap = false, .tabular = true});
        code->setAccessibleName(loginCodeAccessibleName(created.displayCode));
        code->setAlignment(Qt::AlignRight);
        code->setTextInteractionFlags(Qt::TextSelectableByMouse);
        right->addWidget(code);
        QLabel *until = textLabel(u"bis "_s + formatDayMonth(localDay(created.expiresAt)), TextRole::BodySmall, row,
                                  {.color = tokens.textSecondary()});
        until->setWordWrap(false);
        until->setAlignment(Qt::AlignRight);
        right->addWidget(until);
        line->addLayout(right);
        column->addWidget(row);
    }
    return card;
}

// Builds the confirmation row and the form together; refresh() decides which of them shows. They
// are independent: after a first mail the confirmation stays visible while the form is open for
// another address.
QWidget *LoginCodeResultView::buildMailSection()
{
    const DesignTokens &tokens = DesignTokens::of(this);
    auto *section = new QWidget;
    auto *column = new QVBoxLayout(section);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(DesignTokens::kSpaceS);

    m_sentRow = new QWidget(section);
    m_sentRow->setObjectName(u"login-code-sent"_s);
    auto *sent = new QHBoxLayout(m_sentRow);
    sent->setContentsMargins(0, 0, 0, 0);
    sent->setSpacing(DesignTokens::kSpaceS);
    const QColor green = tokens.panels().successIcon;
    sent->addWidget(iconLabel(Icon::CheckCircle, green, DesignTokens::kIconM, m_sentRow));
    m_sentLabel = plainLabel({}, m_sentRow, green);
    sent->addWidget(m_sentLabel, 1);
    column->addWidget(m_sentRow);

    m_mailForm = new QWidget(section);
    m_mailForm->setObjectName(u"login-code-mail-form"_s);
    auto *form = new QVBoxLayout(m_mailForm);
    form->setContentsMargins(0, 0, 0, 0);
    form->setSpacing(DesignTokens::kSpaceS);
    m_mailEdit = new QLineEdit;
    m_mailEdit->setObjectName(u"login-code-mail"_s);
    m_mailEdit->setMinimumHeight(DesignTokens::kControlHeight);
    // An e-mail address: no correction, no capitals, no prediction.
    m_mailEdit->setInputMethodHints(Qt::ImhEmailCharactersOnly | Qt::ImhNoAutoUppercase | Qt::ImhNoPredictiveText);
    // Return and the "Senden" button take the same path, and the m_sending test in send() stops a
    // second request from either.
    connect(m_mailEdit, &QLineEdit::returnPressed, this, [this] { send(); });
    m_mailField = new FieldFrame(u"E-Mail-Adresse"_s, m_mailEdit,
                                 u"Auch eine private Adresse – sie wird nicht am Konto gespeichert."_s);
    form->addWidget(m_mailField);
    auto *actions = new QHBoxLayout;
    actions->setSpacing(DesignTokens::kSpaceS);
    actions->addStretch(1);
    m_cancelMail = new QPushButton(u"Abbrechen"_s, m_mailForm);
    m_cancelMail->setObjectName(u"login-code-mail-cancel"_s);
    setThemeVariant(m_cancelMail, ThemeVariant::TextButton);
    m_cancelMail->setMinimumHeight(DesignTokens::kControlHeight);
    connect(m_cancelMail, &QPushButton::clicked, this, [this] { closeMailForm(); });
    actions->addWidget(m_cancelMail);
    m_sendMail = new BusyButton(u"Senden"_s, Icon::Send, m_mailForm);
    m_sendMail->setObjectName(u"login-code-mail-send"_s);
    m_sendMail->setAction([this] { send(); });
    actions->addWidget(m_sendMail);
    form->addLayout(actions);
    column->addWidget(m_mailForm);
    return section;
}

void LoginCodeResultView::openMailForm()
{
    if (m_mailOpen)
        return;
    // The flag is set before refresh(), which makes the form visible; only then can the field take
    // the focus.
    m_mailOpen = true;
    refresh();
    // The button that opened the form is gone: the focus goes on to the new
    // field, which opens below the fold on a short sheet, with its "Senden".
    m_mailEdit->setFocus(Qt::OtherFocusReason);
    // Queued because the form has only just been shown: its final geometry is known once the
    // pending layout has run. By then the form may have been closed again, hence the second look
    // at m_mailOpen. With the view as context, the call is dropped if the view is destroyed first.
    QMetaObject::invokeMethod(
        this,
        [this] {
            if (auto *area = findChild<QScrollArea *>(); area && m_mailOpen)
                area->ensureWidgetVisible(m_mailForm, 0, DesignTokens::kSpaceM);
        },
        Qt::QueuedConnection);
}

void LoginCodeResultView::closeMailForm()
{
    // While a mail is on its way the form stays open, so that a failure has a place to be shown.
    if (m_sending)
        return;
    m_mailOpen = false;
    refresh();
}

// The one place that turns the state fields into widget states. Callers change the fields first
// and then call this; repeating it without a change does no harm.
void LoginCodeResultView::refresh()
{
    m_print->setBusy(m_pdfBusy);
    m_share->setEnabled(!m_pdfBusy);
    // With several codes the mail section was never built, so none of the pointers below may be
    // used.
    if (!m_openMail)
        return;
    m_openMail->setVisible(!m_mailOpen);
    m_openMail->setText(m_sentTo ? u"An weitere Adresse senden"_s : u"Per E-Mail senden"_s);
    m_sentRow->setVisible(m_sentTo.has_value());
    if (m_sentTo)
        m_sentLabel->setText(u"Gesendet an "_s + *m_sentTo);
    m_mailForm->setVisible(m_mailOpen);
    m_mailField->setError(m_mailError);
    m_cancelMail->setEnabled(!m_sending);
    m_sendMail->setBusy(m_sending);
    m_mailEdit->setReadOnly(m_sending);
}

// share chooses between the file (true) and the printer (false). A click during a running request,
// or after the codes were forgotten, does nothing.
void LoginCodeResultView::handOnPdf(bool share)
{
    if (m_pdfBusy || m_codes.isEmpty())
        return;
    // Set before the task starts, so that both PDF buttons are already blocked when the request
    // goes out.
    m_pdfBusy = true;
    refresh();
    runReported(this, [self = QPointer<LoginCodeResultView>(this), share] { return runPdf(self, share); });
}

// Reads self without a test at the start, so it has to begin while the view is alive. Failures do
// not arrive here from the request: handOnLoginCodesPdf() shows them itself.
QCoro::Task<void> LoginCodeResultView::runPdf(QPointer<LoginCodeResultView> self, bool share)
{
    QPointer<QPushButton> button = self->m_share;
    // Evaluated only when the PDF is ready, so it gives the button's place at that moment and not
    // at the click. A button that is gone or hidden yields no anchor.
    const auto anchor = [button]() -> std::optional<QRect> {
        if (!button || !button->isVisible())
            return std::nullopt;
        return QRect(button->mapToGlobal(QPoint(0, 0)), button->size());
    };
    // Named, not a temporary of the co_await (GCC destroys those twice).
    // The sheet is free again once the PDF is made: the platform's dialog (a
    // cancelled file dialog among them) may answer late, and is modal itself.
    const auto made = [self] {
        // self needs no test here: handOnLoginCodesPdf() calls this only while its context lives,
        // and that context is this view.
        self->m_pdfBusy = false;
        self->refresh();
    };
    // The list is passed by value, so the request keeps its codes even if forget() empties the
    // view's list meanwhile.
    QCoro::Task<void> handing = handOnLoginCodesPdf(self->m_scope, self->m_codes,
                                                    share ? LoginCodePdfUse::Share : LoginCodePdfUse::Print,
                                                    self.data(), anchor, made);
    co_await std::move(handing);
}

// Asks for exactly one code because runSend() mails the first and the form exists only for a
// single one.
void LoginCodeResultView::send()
{
    if (m_sending || m_codes.size() != 1)
        return;
    const std::optional<QString> invalid = validateEmail(m_mailEdit->text());
    // A rejected address ends here without a request; the form stays open with the error at the
    // field.
    if (invalid) {
        m_mailError = invalid;
        refresh();
        return;
    }
    // Flag and cleared error are set before refresh(), so the button turns busy, the field becomes
    // read-only and the old message goes before the request starts.
    m_sending = true;
    m_mailError.reset();
    refresh();
    // The address is copied now, so what is reported as sent does not depend on the field's later
    // content.
    runReported(this, runSend(QPointer<LoginCodeResultView>(this), m_mailEdit->text().trimmed()));
}

QCoro::Task<void> LoginCodeResultView::runSend(QPointer<LoginCodeResultView> self, QString address)
{
    const auto actions = self->m_scope.read(loginCodeActionsProvider);
    // A copy, because forget() may empty the view's list while the request is running.
    const LoginCodeCreatedDto created = self->m_codes.first();
    try {
        const LoginCodeDto answered = co_await actions->sendEmail(self->m_organizationId, created, address);
        // The view may have been destroyed or its codes forgotten during the wait. self is tested
        // first, since the second test already reads through it.
        if (!self || self->m_codes.isEmpty())
            co_return;
        // The answer is merged into the held entry instead of replacing it: the secret came only
        // with the creation, and the PDF or another mail still needs it.
        self->m_codes.first() = self->m_codes.first().withCode(answered);
        // The address the server reports is shown in preference; if it is missing or empty, the
        // typed one stands in.
        self->m_sentTo = answered.sentToEmail && !answered.sentToEmail->isEmpty() ? *answered.sentToEmail : address;
        // Closes only after success. After a failure the form stays open with the typed address,
        // ready for another try.
        self->m_mailOpen = false;
    } catch (...) {
        if (!self)
            co_return;
        self->m_mailError = describeLoginCodeAdminError(std::current_exception());
    }
    // Reached after success and after a shown failure alike; both ways have tested self since the
    // wait.
    self->m_sending = false;
    self->refresh();
}

// The scope is kept by reference for the view, so it has to outlive the sheet. The returned task
// finishes when the sheet is closed.
QCoro::Task<void> showLoginCodeSheet(QWidget *screen, ProviderScope &scope, QList<LoginCodeCreatedDto> codes,
                                     qint64 organizationId, QString title, std::optional<QString> presetEmail)
{
    // An empty list must not get further, because the view reads the first code while it is being
    // built.
    if (!screen || codes.isEmpty())
        co_return;
    const bool wide = isWide(screen);
    LoginCodeResultView::Input input{.organizationId = organizationId,
                                     .codes = std::move(codes),
                                     .title = std::move(title),
                                     .presetEmail = std::move(presetEmail)};
    // Closing forgets the codes: only "Fertig" closes.
    const AdaptiveSheetOptions options{
        .maxWidth = kSheetMaxWidth, .scrollable = false, .maxHeight = kSheetMaxHeight, .dismissible = false};
    // Named, not a temporary of the co_await: the builder holds the codes.
    SheetBuilder builder = [&scope, input = std::move(input), wide](ModalOverlay *sheet,
                                                                     std::function<void()> close) mutable {
        // Moves the codes out of the builder, which therefore serves one call only: a second would
        // start with an empty list.
        auto *view = new LoginCodeResultView(scope, std::move(input), wide);
        // Forgets before closing, so the codes are gone at once and not only when the sheet has
        // finished.
        QObject::connect(view, &LoginCodeResultView::doneRequested, sheet, [view, close] {
            view->forget();
            close();
        });
        // However the sheet goes, the codes go with it.
        QObject::connect(sheet, &ModalOverlay::finished, view, [view] { view->forget(); });
        return view;
    };
    QCoro::Task<std::any> closing = awaitAdaptiveSheet(screen, std::move(builder), options);
    (void)co_await std::move(closing);
}

// Fetches the PDF, reports it through made and then opens the share or print dialog, waiting until
// that is done. The scope is read only before the first wait. A context that disappears ends the
// work without a message.
QCoro::Task<void> handOnLoginCodesPdf(ProviderScope &scope, QList<LoginCodeCreatedDto> codes, LoginCodePdfUse use,
                                      QPointer<QWidget> context, std::function<std::optional<QRect>()> anchor,
                                      std::function<void()> made)
{
    const auto actions = scope.read(loginCodeActionsProvider);
    const auto output = scope.read(pdfOutputProvider);
    // Emptying the callback before calling it makes it run at most once. That matters when the
    // dialog fails: the try branch has already called it, and the catch branch calls it again
    // without effect.
    const auto madeNow = [&made, &context] {
        if (made && context)
            std::exchange(made, {})();
    };
    try {
        QCoro::Task<QByteArray> fetching = actions->pdf(std::move(codes));
        QByteArray pdf = co_await std::move(fetching);
        // Without its widget there is nothing to attach a dialog to, so the finished PDF is
        // dropped and made is not called.
        if (!context)
            co_return;
        madeNow();
        // No wait lies between the test above and the use of this pointer in the calls below.
        QWidget *const on = context.data();
        if (use == LoginCodePdfUse::Share) {
            // Asked for after the fetch, when the position is current; a caller may also pass no
            // function at all.
            const std::optional<QRect> at = anchor ? anchor() : std::nullopt;
            // The codes sign in as they are: for the owner's eyes only.
            QCoro::Task<void> sharing = output->share(std::move(pdf), kFileName, at, KeptFileAccess::OwnerOnly, on);
            co_await std::move(sharing);
        } else {
            QCoro::Task<void> printing = output->print(std::move(pdf), kDocumentName, KeptFileAccess::OwnerOnly, on);
            co_await std::move(printing);
        }
    } catch (...) {
        // When the fetch itself failed this is the first call, and it frees the caller's buttons;
        // otherwise they would stay busy.
        madeNow();
        if (context)
            showLoginCodeError(context, std::current_exception());
    }
}

void showLoginCodeError(QWidget *context, std::exception_ptr failure)
{
    // A failure caused by a changed account gets no message here. isAccountChanged() receives a
    // copy, so the pointer is still filled when it is moved into the description below.
    if (!context || isAccountChanged(failure))
        return;
    showErrorMessage(context, describeLoginCodeAdminError(std::move(failure)));
}
