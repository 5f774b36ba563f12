/*
 * Builds the content of one account's page: a main card with figures, chart and warnings, then
 * optional cards for credits that expire soon and for planned items, then the bookings.
 * AccountDetailView watches the providers, stores what they deliver in Watches and calls rebuild,
 * which empties the column and creates the cards anew from that store and the options. The helpers
 * in the unnamed namespace each turn ready data into a widget and hold no state of the page.
 * Because a provider update replaces the cards, nothing that has to survive an update may live in
 * them; it belongs in Watches or in the options.
 */
#include "features/accounts/account_detail_view.h"

#include "core/format/formatters.h"
#include "core/models/time_off_models.h"
#include "core/router/app_router.h"
#include "core/router/app_routes.h"
#include "core/settings/program_clock.h"
#include "core/theme/design_tokens.h"
#include "core/widgets/breakpoint_box.h"
#include "core/widgets/content_slot.h"
#include "core/widgets/icons.h"
#include "core/widgets/layout_aids.h"
#include "core/widgets/pill.h"
#include "core/widgets/skeletons.h"
#include "core/widgets/widget_tasks.h"
#include "features/accounts/accounts_providers.h"
#include "features/accounts/widgets/account_colors.h"
#include "features/accounts/widgets/account_tiles.h"
#include "features/time_off/time_off_providers.h"
#include "features/time_off/time_off_range_form.h"
#include "features/time_off/time_off_texts.h"

#include <QAccessible>
#include <QCoro/QCoroTask>
#include <QFontMetrics>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QPointer>
#include <QPushButton>
#include <QResizeEvent>
#include <QVBoxLayout>

#include <algorithm>
#include <cstdlib>

using namespace Qt::StringLiterals;

namespace {

constexpr int kFiguresSideBySide = 520;  // below it a third figure becomes a line
constexpr int kFigurePixelSize = 28;
constexpr int kFigureMinPixelSize = 12;
// Reach, in days from today, of the list of expiring credits. rebuild hands the same list to the
// expiry card and to the third figure, so a change here alters the "Verfällt bis" sum as well as
// the rows of the card.
constexpr int kSoonDays = 92;
// Compared with <=, so a credit 45 days away is still bold and one 46 days away is not.
constexpr int kBoldExpiryDays = 45;
// Floor for a painted bar: a month with 0 minutes still shows a stub of this height, so that its
// place in the series stays visible.
constexpr int kMinBarHeight = 6;
constexpr int kBarRadius = 6;
// Must stay below kMinBarHeight. With 3 of at least 6 pixels the stripe leaves the bar's own
// colour visible even on the lowest bar.
constexpr int kExpiryLine = 3;
constexpr int kBarGap = 8;
constexpr int kChartSlots = 6;
// Height of the tallest bar, not of the widget; AccountMonthChart::sizeHint adds the value line,
// the month line and the gaps to it.
constexpr int kChartHeightWithHeading = 76;
constexpr int kChartHeight = 60;
constexpr int kBadgeSide = 34;
constexpr int kBookingSkeletonRows = 4;
constexpr int kNamePixelSize = 20;
constexpr int kSectionTitlePixelSize = 14;

// Indexed by month number minus one. The umlauts are stored as bytes, so readers have to go
// through QString::fromUtf8 as paintEvent does; a Latin-1 conversion would garble "Jän" and "Mär".
const char *const kMonthShort[] = {"Jän", "Feb", "Mär", "Apr", "Mai", "Jun",
                                   "Jul", "Aug", "Sep", "Okt", "Nov", "Dez"};

QString withUnit(qint64 minutes)
{
    return formatMinutes(minutes, {.withUnit = true});
}

// Pads with zeros to a fixed width, so March 2025 becomes "2025-03". The key is part of the object
// names of the month bands and of the chart's bar keys, so a change of format changes both.
QString monthKey(const YearMonth &month)
{
    return u"%1-%2"_s.arg(month.year(), 4, 10, QChar(u'0')).arg(month.month(), 2, 10, QChar(u'0'));
}

// Plain text in a role of the theme.
QLabel *textLabel(const QString &text, TextRole role, const QColor &color, QWidget *parent, int weight = 0,
                  std::optional<qreal> pixelSize = std::nullopt)
{
    auto *label = new QLabel(text, parent);
    // Names, warnings and planned titles arrive as data. By default QLabel guesses the format from
    // the text, and a string that looks like markup would be rendered as rich text instead of
    // being shown as written.
    label->setTextFormat(Qt::PlainText);
    TextStyle style = DesignTokens::of(parent).textStyle(role);
    // Weight 0 stands for "keep the weight of the role", just as an unset pixel size keeps the
    // role's size. Both are applied to the style before the font is made from it.
    if (weight > 0)
        style = style.withWeight(weight);
    if (pixelSize)
        style = style.withPixelSize(*pixelSize);
    label->setFont(style.font(label->font()));
    QPalette palette = label->palette();
    palette.setColor(QPalette::WindowText, color);
    label->setPalette(palette);
    return label;
}

// A card in the shared decoration, painted behind its children.
class DetailCard final : public QWidget {
public:
    // An unset fill or border is passed on unset, which leaves the choice to cardDecoration. The
    // main and the planned card set neither, the expiry card sets both.
    DetailCard(std::optional<QColor> fill, std::optional<QColor> border, QWidget *parent = nullptr)
        : QWidget(parent), m_fill(std::move(fill)), m_border(std::move(border))
    {
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        DesignTokens::of(this).cardDecoration(m_fill, m_border).paint(painter, QRectF(rect()));
    }

private:
    std::optional<QColor> m_fill;
    std::optional<QColor> m_border;
};

// Creating the layout with the card as its parent also installs it on the card, so call this once
// per card. The spacing is a starting value: the main card widens it and the bookings card sets it
// to 0.
QVBoxLayout *cardColumn(QWidget *card)
{
    auto *column = new QVBoxLayout(card);
    column->setContentsMargins(DesignTokens::kSpaceL, DesignTokens::kSpaceL, DesignTokens::kSpaceL,
                               DesignTokens::kSpaceL);
    column->setSpacing(DesignTokens::kSpaceS);
    return column;
}

// A large figure that shrinks to its width instead of wrapping; measured on resize.
class FitNumberLabel final : public QLabel {
public:
    FitNumberLabel(const QString &text, const QColor &color, QWidget *parent) : QLabel(text, parent)
    {
        setTextFormat(Qt::PlainText);
        setWordWrap(false);
        // The font at full size is kept apart from the label's current font. Each fit starts from
        // it, which lets the figure grow back when the label becomes wider again.
        m_font = DesignTokens::numeric(DesignTokens::of(parent).textStyle(TextRole::HeadlineMedium))
                     .withPixelSize(kFigurePixelSize)
                     .withWeight(QFont::Bold)
                     .font(font());
        setFont(m_font);
        QPalette palette = this->palette();
        palette.setColor(QPalette::WindowText, color);
        setPalette(palette);
        // Ignored lets the layout make the label narrower than its text. If the text's width
        // counted as a minimum, a long figure would push its neighbours aside and the fitting in
        // resizeEvent would never be needed.
        setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Fixed);
        // The height is that of the full-size font and stays so when the figure shrinks. The
        // blocks in a row therefore keep their lines level, and a new font size cannot start
        // another change of height.
        setFixedHeight(QFontMetrics(m_font).height());
    }

    [[nodiscard]] QSize minimumSizeHint() const override { return {0, height()}; }

protected:
    void resizeEvent(QResizeEvent *event) override
    {
        QFont fitted = m_font;
        int size = kFigurePixelSize;
        // Goes down one pixel at a time until the text fits. If the text takes 140 pixels at size
        // 28 and the label has 100, the loop ends near size 20, as the width shrinks about in
        // proportion. A text exactly as wide as the label counts as fitting. At
        // kFigureMinPixelSize the loop stops even if the text is still too wide, and the rest is
        // cut off.
        while (size > kFigureMinPixelSize && QFontMetrics(fitted).horizontalAdvance(text()) > event->size().width()) {
            --size;
            fitted.setPixelSize(size);
        }
        if (fitted != font())
            setFont(fitted);
        QLabel::resizeEvent(event);
    }

private:
    QFont m_font;
};

// The key is the stem of the object names: "account-detail-balance" yields
// "account-detail-balance-label", "-value" and, if there is a note, "-note". Without a note no
// label is created for it. The accessible name joins label and value but leaves the note out.
QWidget *figureBlock(const QString &key, const QString &label, const QString &value, const QColor &color,
                     const std::optional<QString> &note, QWidget *parent)
{
    const DesignTokens &tokens = DesignTokens::of(parent);
    auto *block = new QWidget(parent);
    block->setObjectName(key);
    auto *column = new QVBoxLayout(block);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(DesignTokens::kSpaceXxs);
    auto *caption = textLabel(label, TextRole::BodySmall, tokens.textSecondary(), block);
    caption->setObjectName(key + u"-label"_s);
    column->addWidget(caption);
    auto *number = new FitNumberLabel(value, color, block);
    number->setObjectName(key + u"-value"_s);
    column->addWidget(number);
    if (note) {
        auto *line = textLabel(*note, TextRole::BodySmall, tokens.textSecondary(), block);
        line->setObjectName(key + u"-note"_s);
        column->addWidget(line);
    }
    // Labels and values on common lines, whichever block carries a note.
    column->addStretch(1);
    block->setAccessibleName(label + u": "_s + value);
    return block;
}

// Holds values and no references, because figures() copies it into a builder that can run after
// mainCard has returned. The projection has no colour of its own here, since figuresRow takes a
// fixed one for it.
struct FiguresData {
    AccountFigure balance;
    QColor balanceColor;
    AccountFigure projection;
    std::optional<QString> note;
    std::optional<AccountFigure> third;
};

QWidget *figuresRow(const FiguresData &data, bool wide, QWidget *parent)
{
    const DesignTokens &tokens = DesignTokens::of(parent);
    auto *box = new QWidget(parent);
    auto *column = new QVBoxLayout(box);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(DesignTokens::kSpaceS);
    auto *row = new QHBoxLayout;
    row->setSpacing(DesignTokens::kSpaceL);
    row->addWidget(figureBlock(u"account-detail-balance"_s, data.balance.label, data.balance.value,
                               data.balanceColor, std::nullopt, box), 1);
    row->addWidget(figureBlock(u"account-detail-projection"_s, data.projection.label, data.projection.value,
                               accountColors().figureProjection, data.note, box), 1);
    column->addLayout(row);
    // The row already sits in the column but still accepts widgets, so the wide case simply
    // appends a third block of equal stretch. Without a third figure the width makes no
    // difference.
    if (data.third && wide) {
        row->addWidget(figureBlock(u"account-detail-third"_s, data.third->label, data.third->value,
                                   tokens.textPrimary(), std::nullopt, box), 1);
    } else if (data.third) {
        // Narrow: the third figure as one line beneath, its value in semibold.
        auto *line = new QWidget(box);
        // Uses the same object names as figureBlock would with this key, so a lookup of the third
        // figure works in both layouts.
        line->setObjectName(u"account-detail-third"_s);
        auto *lineRow = new QHBoxLayout(line);
        lineRow->setContentsMargins(0, 0, 0, 0);
        lineRow->setSpacing(0);
        auto *label = textLabel(data.third->label + u": "_s, TextRole::BodyMedium, tokens.textSecondary(), line);
        label->setObjectName(u"account-detail-third-label"_s);
        auto *value = textLabel(data.third->value, TextRole::BodyMedium, tokens.textPrimary(), line, QFont::DemiBold);
        value->setObjectName(u"account-detail-third-value"_s);
        lineRow->addWidget(label);
        lineRow->addWidget(value);
        lineRow->addStretch(1);
        line->setAccessibleName(data.third->label + u": "_s + data.third->value);
        column->addWidget(line);
    }
    return box;
}

QWidget *figures(const FiguresData &data, QWidget *parent)
{
    // Two figures stand side by side at any width, so the breakpoint is needed just for three. The
    // builder captures data by copy; a reference would point to mainCard's local variable.
    if (!data.third)
        return figuresRow(data, true, parent);
    return new BreakpointBox(kFiguresSideBySide, [data, parent](bool wide) { return figuresRow(data, wide, parent); },
                             parent);
}

// "Buchungen" with its count: the title fills the width, the count stands at the end, both on one baseline.
QWidget *sectionTitle(const QString &title, std::optional<QColor> color, const std::optional<QString> &trailing,
                      QWidget *parent)
{
    const DesignTokens &tokens = DesignTokens::of(parent);
    auto *row = new QWidget(parent);
    auto *layout = new QHBoxLayout(row);
    layout->setContentsMargins(0, 0, 0, 0);
    auto *label = textLabel(title, TextRole::TitleSmall, color.value_or(tokens.textPrimary()), row, QFont::Bold,
                            kSectionTitlePixelSize);
    // A QLabel has no heading role, so the description tells assistive technology that this text
    // is a heading.
    label->setAccessibleDescription(u"Überschrift"_s);
    layout->addWidget(label, 1, Qt::AlignBaseline);
    if (trailing) {
        auto *end = textLabel(*trailing, TextRole::BodySmall, tokens.textSecondary(), row);
        end->setObjectName(u"section-trailing"_s);
        layout->addWidget(end, 0, Qt::AlignBaseline);
    }
    row->setAccessibleName(title);
    return row;
}

// Expects at least one credit, as the title is added in any case; rebuild leaves the card out for
// an empty list. Rows keep the order of the list.
QWidget *expirySection(const AccountTypeDto &type, const QList<ExpiringCreditDto> &credits, const QDate &today,
                       QWidget *parent)
{
    const AccountColors &colors = accountColors();
    const DesignTokens &tokens = DesignTokens::of(parent);
    auto *card = new DetailCard(colors.expiryCardFill, colors.expiryCardBorder, parent);
    card->setObjectName(u"account-expiring"_s);
    QVBoxLayout *column = cardColumn(card);
    column->addWidget(sectionTitle(u"Läuft bald ab"_s, colors.expiryTitle, std::nullopt, card));
    for (const ExpiringCreditDto &credit : credits) {
        auto *line = new QWidget(card);
        line->setObjectName(u"account-expiring-"_s + credit.expiresOn.toString(u"yyyy-MM-dd"_s));
        auto *row = new QHBoxLayout(line);
        row->setContentsMargins(0, 0, 0, 0);
        QString start = withUnit(credit.minutes);
        // The month a credit stems from is not stored but worked back from its expiry. With 12
        // expiry months, a credit that expires on 28 February 2026 is shown as "aus" February
        // 2025. Types without expiry months show the minutes alone.
        if (type.expiryMonths) {
            const YearMonth from = YearMonth::fromDate(credit.expiresOn).addMonths(-int(*type.expiryMonths));
            start += u" aus "_s + formatYearMonth(from);
        }
        row->addWidget(textLabel(start, TextRole::BodyMedium, tokens.textPrimary(), line), 1);
        // Bold within 45 calendar days.
        const bool close = wholeDaysBetween(today, credit.expiresOn) <= kBoldExpiryDays;
        auto *end = textLabel(u"verfällt "_s + formatDayMonth(credit.expiresOn), TextRole::BodyMedium,
                              colors.expiryTitle, line, close ? QFont::Bold : QFont::Normal);
        end->setObjectName(u"account-expiring-date"_s);
        row->addWidget(end);
        column->addWidget(line);
    }
    return card;
}

// The planned badge: dashed with "?" while requested, dark for night duties, light otherwise.
Pill *plannedBadge(const PlannedItem &item, QWidget *parent)
{
    const AccountColors &colors = accountColors();
    const DesignTokens &tokens = DesignTokens::of(parent);
    const bool requested = item.status == PlannedStatus::Requested;
    const bool dark = item.badge == u"ND"_s;
    PillMetrics metrics = pillMetrics(PillStyle::Badge);
    metrics.weight = QFont::Bold;
    metrics.padX = DesignTokens::kSpaceXs;
    metrics.height = kBadgeSide;
    metrics.radius = kBarRadius;
    // Requested is tested before the code, so a night duty that is still requested appears as
    // "ND?" with a dashed outline and turns dark only when it is no longer requested.
    PillData data{.text = requested ? item.badge + u"?"_s : item.badge,
                  .tone = requested ? PillTone::outlined(colors.info.text)
                          : dark    ? PillTone{.fill = colors.badgeDark, .text = Qt::white}
                                    : PillTone{.fill = colors.badgeLight, .text = tokens.textPrimary()},
                  .style = PillStyle::Badge,
                  .outline = requested ? PillOutline::Dashed : PillOutline::Solid,
                  .metrics = metrics,
                  .dash = PillDash{.dash = 4, .gap = 3}};
    auto *badge = new Pill(std::move(data), parent);
    badge->setObjectName(u"account-planned-badge"_s);
    // Square for a code, wider for a name such as "Urlaub?"; the section evens the widths out.
    badge->setFixedSize(std::max(kBadgeSide, badge->sizeHint().width()), kBadgeSide);
    badge->setAccessibleName(badge->text());
    return badge;
}

// Works in two passes: the first builds the rows and collects their badges, the second gives the
// badges a common width, which is known only once the last row exists. rebuild calls it with a
// non-empty list.
QWidget *plannedSection(const QList<PlannedItem> &items, QWidget *parent)
{
    const AccountColors &colors = accountColors();
    const DesignTokens &tokens = DesignTokens::of(parent);
    auto *card = new DetailCard(std::nullopt, std::nullopt, parent);
    card->setObjectName(u"account-planned"_s);
    QVBoxLayout *column = cardColumn(card);
    column->addWidget(sectionTitle(u"Geplant und beantragt"_s, std::nullopt, std::nullopt, card));
    QList<Pill *> badges;
    for (qsizetype i = 0; i < items.size(); ++i) {
        const PlannedItem &item = items.at(i);
        if (i > 0) {
            auto *line = new QFrame(card);
            line->setFrameShape(QFrame::HLine);
            line->setFixedHeight(1);
            // A plain QFrame line is drawn in the WindowText colour, so the divider colour has to
            // go into that role.
            QPalette palette = line->palette();
            palette.setColor(QPalette::WindowText, tokens.divider());
            line->setPalette(palette);
            column->addWidget(line);
        }
        auto *rowWidget = new QWidget(card);
        rowWidget->setObjectName(u"account-planned-"_s + item.key);
        auto *row = new QHBoxLayout(rowWidget);
        row->setContentsMargins(0, DesignTokens::kSpaceXs, 0, DesignTokens::kSpaceXs);
        row->setSpacing(DesignTokens::kSpaceM);
        badges.append(plannedBadge(item, rowWidget));
        row->addWidget(badges.last());
        auto *texts = new QVBoxLayout;
        texts->setSpacing(DesignTokens::kSpaceXxs);
        auto *title = textLabel(item.title, TextRole::BodyMedium, tokens.textPrimary(), rowWidget, QFont::DemiBold, 14);
        title->setWordWrap(true);
        texts->addWidget(title);
        auto *subtitle = textLabel(item.subtitle, TextRole::BodySmall,
                                   item.status == PlannedStatus::Approved ? colors.done.text : tokens.textSecondary(),
                                   rowWidget);
        subtitle->setObjectName(u"account-planned-subtitle"_s);
        subtitle->setWordWrap(true);
        texts->addWidget(subtitle);
        row->addLayout(texts, 1);
        auto *end = new QVBoxLayout;
        end->setSpacing(DesignTokens::kSpaceXs);
        auto *minutes = new MinutesText(
            item.minutes, {.signedValue = true,
                           .style = DesignTokens::numeric(tokens.textStyle(TextRole::BodyMedium)).withWeight(QFont::Bold)},
            rowWidget);
        QPalette palette = minutes->palette();
        // Gains from one minute up take the "done" colour. Zero and deductions keep the ordinary
        // text colour, so that time off which uses up the account does not look like an error.
        palette.setColor(QPalette::WindowText, item.minutes >= 1 ? colors.done.text : tokens.textPrimary());
        minutes->setPalette(palette);
        end->addWidget(minutes, 0, Qt::AlignRight);
        end->addWidget(plannedStatusChip(item.status, rowWidget), 0, Qt::AlignRight);
        row->addLayout(end);
        column->addWidget(rowWidget);
    }
    // One width for all, so that the titles stand in one column.
    int widest = kBadgeSide;
    // The widths can be read here, before a layout has run, because plannedBadge fixed the size of
    // each badge and that resizes it at once. If "ND" is 34 wide and "Urlaub?" 70, both end up at
    // 70; the height stays kBadgeSide.
    for (const Pill *badge : badges)
        widest = std::max(widest, badge->width());
    for (Pill *badge : badges)
        badge->setFixedWidth(widest);
    return card;
}

} // namespace

// The bookings card; it keeps the last list through reloads and failed reloads.
class BookingsSection final : public QWidget {
public:
    // The retry function is called without a check when the button is clicked, so it must not be
    // empty.
    BookingsSection(std::function<void()> retry, QWidget *parent)
        : QWidget(parent), m_retry(std::move(retry))
    {
        setObjectName(u"account-bookings"_s);
        m_column = cardColumn(this);
        m_column->setSpacing(0);
    }

    // Replaces the whole content, so it can be called again with a new state. A value is preferred
    // to everything else: if a reload fails or is still running while an older list is present,
    // that list is shown. The error with its retry button appears only without a value, and the
    // skeleton when there is neither value nor error.
    void setState(const AsyncValue<QList<AccountEntryDto>> &state)
    {
        const DesignTokens &tokens = DesignTokens::of(this);
        ContentSlot(m_column).clear();
        // The count is shown for a list with entries only. While loading, after a failure and for
        // an empty list the title stands alone, so no "0" appears beside it.
        const bool listed = state.hasValue() && !state.value().isEmpty();
        m_column->addWidget(sectionTitle(u"Buchungen"_s, std::nullopt,
                                         listed ? std::optional(QString::number(state.value().size())) : std::nullopt,
                                         this));
        m_column->addSpacing(DesignTokens::kSpaceS);
        if (!state.hasValue() && state.hasError()) {
            auto *message = textLabel(u"Buchungen konnten nicht geladen werden."_s, TextRole::BodyMedium,
                                      tokens.scheme().error, this);
            message->setObjectName(u"account-bookings-error"_s);
            m_column->addWidget(message);
            auto *retry = new QPushButton(u"Erneut versuchen"_s, this);
            retry->setObjectName(u"account-bookings-retry"_s);
            retry->setFlat(true);
            connect(retry, &QPushButton::clicked, this, [this] { m_retry(); });
            m_column->addWidget(retry, 0, Qt::AlignLeft);
            return;
        }
        if (!state.hasValue()) {
            m_column->addWidget(new SkeletonRows(kBookingSkeletonRows, false, 0, this));
            return;
        }
        if (state.value().isEmpty()) {
            auto *empty = textLabel(
                u"Noch keine Buchungen – Kontingente, Gutschriften und Abbuchungen erscheinen hier."_s,
                TextRole::BodyMedium, tokens.textSecondary(), this);
            empty->setObjectName(u"account-bookings-empty"_s);
            empty->setWordWrap(true);
            m_column->addWidget(empty);
            return;
        }
        for (const AccountEntryGroup &group : groupEntriesByMonth(state.value())) {
            auto *band = textLabel(formatMonthYear(group.month.year(), group.month.month()), TextRole::LabelMedium,
                                   tokens.textSecondary(), this, QFont::DemiBold);
            band->setObjectName(u"account-bookings-"_s + monthKey(group.month));
            // A label does not paint its background by default; without this the Window colour set
            // below would have no effect.
            band->setAutoFillBackground(true);
            QPalette palette = band->palette();
            palette.setColor(QPalette::Window, accountColors().monthBand);
            band->setPalette(palette);
            band->setContentsMargins(DesignTokens::kSpaceS, DesignTokens::kSpaceXs, DesignTokens::kSpaceS,
                                     DesignTokens::kSpaceXs);
            m_column->addWidget(band);
            // The flag is true for every tile but the last of its month: three entries get true,
            // true, false. It starts afresh with each month, since a band follows in between.
            for (qsizetype i = 0; i < group.entries.size(); ++i)
                m_column->addWidget(new AccountEntryTile(group.entries.at(i), i + 1 < group.entries.size(), this));
        }
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        DesignTokens::of(this).cardDecoration().paint(painter, QRectF(rect()));
    }

private:
    std::function<void()> m_retry;
    QVBoxLayout *m_column;
};

// The first case that applies wins: yearly quota, cap, sum of the credits expiring up to the end
// of the projection, next expiry, and otherwise nothing. With a projection until 30 June and
// credits of 120 minutes on 15 June, 60 on 30 June and 90 on 10 July, the sum is 180, as the last
// day counts. It covers just the credits in soon, which the caller has already limited.
std::optional<AccountFigure> accountThirdFigure(const AccountBalanceDto &balance,
                                                const std::optional<QuotaFigures> &quota,
                                                const QList<ExpiringCreditDto> &soon,
                                                const std::optional<ExpiringCreditDto> &next)
{
    if (quota)
        return AccountFigure{u"Jahreskontingent"_s, withUnit(quota->allotmentMinutes)};
    if (balance.accountType.capMinutes)
        return AccountFigure{u"Obergrenze"_s, withUnit(*balance.accountType.capMinutes)};
    if (balance.projectedUntil) {
        qint64 sum = 0;
        // Records that a credit was found, apart from the sum, so the decision does not depend on
        // the sum being other than zero.
        bool any = false;
        for (const ExpiringCreditDto &credit : soon) {
            if (credit.expiresOn <= *balance.projectedUntil) {
                sum += credit.minutes;
                any = true;
            }
        }
        if (any)
            return AccountFigure{u"Verfällt bis "_s + formatDayMonth(*balance.projectedUntil), withUnit(sum)};
    }
    if (next)
        return AccountFigure{u"Nächster Verfall"_s, formatMonthNumeric(next->expiresOn)};
    return std::nullopt;
}

// ---------------------------------------------------------------------------
// AccountMonthChart

AccountMonthChart::AccountMonthChart(QList<AccountMonthValue> months, int maxBarHeight, QWidget *parent)
    : QWidget(parent), m_months(std::move(months)), m_heights(barHeights(m_months, maxBarHeight)),
      m_maxBarHeight(maxBarHeight)
{
    // The heights were computed in the initializer list from the member m_months, because the
    // parameter has been moved from by then. This relies on m_months being declared before
    // m_heights.
    setObjectName(u"account-chart"_s);
    // m_values, m_heights and m_months run in parallel, and paintEvent reads them with one index.
    // Whoever changes the months has to renew the other two.
    for (const AccountMonthValue &month : m_months)
        m_values.append(formatMinutes(month.minutes));
    const DesignTokens &tokens = DesignTokens::of(parent);
    const QFont valueFont =
        DesignTokens::numeric(tokens.textStyle(TextRole::LabelSmall)).withWeight(QFont::DemiBold).font(font());
    const QFont monthFont = tokens.textStyle(TextRole::LabelSmall).font(font());
    // Measured with the same two fonts that paintEvent builds again for drawing. If one place
    // changes, the other has to follow, or the labels no longer fit the space kept for them.
    m_valueHeight = QFontMetrics(valueFont).height();
    m_monthHeight = QFontMetrics(monthFont).height();
    // One element for assistive technology: the bars are painted, the description says it all.
    setAccessibleName(accountChartSemantics(m_months));
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
}

QList<int> AccountMonthChart::barHeights(const QList<AccountMonthValue> &months, int maxBarHeight)
{
    // Starting at 1 avoids a division by zero when there are no minutes in any month; the bars
    // then all get the minimum height.
    qint64 scale = 1;
    for (const AccountMonthValue &month : months)
        scale = std::max(scale, std::abs(month.minutes));
    QList<int> heights;
    for (const AccountMonthValue &month : months) {
        const double share = double(std::abs(month.minutes)) / double(scale);
        // With months of 600, -300 and 0 minutes and a maximum of 76, the heights are 76, 38 and
        // 6: the sign is dropped, the largest amount fills the height and zero is raised to the
        // minimum. maxBarHeight must not be below kMinBarHeight, because std::clamp requires
        // ordered bounds.
        heights.append(std::clamp(int(std::lround(share * maxBarHeight)), kMinBarHeight, maxBarHeight));
    }
    return heights;
}

// The bars are painted and are not child widgets, so they have no object names. These keys stand
// in for them, in the order of the months, for example "account-chart-2025-03".
QStringList AccountMonthChart::barKeys() const
{
    QStringList keys;
    for (const AccountMonthValue &month : m_months)
        keys.append(u"account-chart-"_s + monthKey(month.month));
    return keys;
}

QSize AccountMonthChart::sizeHint() const
{
    // The parts from top to bottom: value text, gap, tallest bar, gap, month name. paintEvent
    // places its baseline by the same sum, so both have to change together.
    const int height = m_valueHeight + DesignTokens::kSpaceXxs + m_maxBarHeight + DesignTokens::kSpaceXs + m_monthHeight;
    return {int(m_months.size()) * 48, height};
}

QSize AccountMonthChart::minimumSizeHint() const
{
    return {int(m_months.size()) * 28, sizeHint().height()};
}

void AccountMonthChart::paintEvent(QPaintEvent *)
{
    if (m_months.isEmpty())
        return;
    const AccountColors &colors = accountColors();
    const DesignTokens &tokens = DesignTokens::of(this);
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QFont valueFont =
        DesignTokens::numeric(tokens.textStyle(TextRole::LabelSmall)).withWeight(QFont::DemiBold).font(font());
    const QFont monthFont = tokens.textStyle(TextRole::LabelSmall).font(font());
    // Slots for six months at least, so that a short series keeps slim bars; the group is centred.
    const qsizetype slotCount = std::max<qsizetype>(m_months.size(), kChartSlots);
    // In a width of 600, three months get six slots of 100. The offset is 150, the bars are 92
    // wide and start at 154, 254 and 354. From six months on the offset is 0 and the series fills
    // the width.
    const qreal slot = qreal(width()) / qreal(slotCount);
    const qreal offset = slot * qreal(slotCount - m_months.size()) / 2;
    const qreal barWidth = std::max<qreal>(4, slot - kBarGap);
    const int baseline = m_valueHeight + DesignTokens::kSpaceXxs + m_maxBarHeight;
    for (qsizetype i = 0; i < m_months.size(); ++i) {
        const AccountMonthValue &month = m_months.at(i);
        const int h = m_heights.at(i);
        const qreal x = offset + slot * qreal(i) + (slot - barWidth) / 2;
        const QRectF bar(x, baseline - h, barWidth, h);
        QColor fill;
        // Negative months also rise from the baseline, since the heights come from absolute
        // amounts. Only the colour and the printed value tell them from positive ones.
        if (month.minutes < 0)
            fill = month.isForecast ? colors.chartNegativeForecast : tokens.scheme().error;
        else
            fill = month.isForecast ? colors.chartForecast : colors.chartBooked;
        // Rounded top corners only.
        QPainterPath path;
        // Limited to half the bar's width and height, so the two corners cannot overlap. A bar of
        // the minimum height 6 gets a radius of 3 instead of 6.
        const qreal r = std::min<qreal>(kBarRadius, std::min(barWidth, qreal(h)) / 2);
        path.moveTo(bar.bottomLeft());
        path.lineTo(bar.left(), bar.top() + r);
        path.quadTo(bar.topLeft(), QPointF(bar.left() + r, bar.top()));
        path.lineTo(bar.right() - r, bar.top());
        path.quadTo(bar.topRight(), QPointF(bar.right(), bar.top() + r));
        path.lineTo(bar.bottomRight());
        path.closeSubpath();
        painter.setPen(Qt::NoPen);
        painter.setBrush(fill);
        painter.drawPath(path);
        if (month.expiringMinutes >= 1) {
            // The clip makes the stripe follow the rounded corners. Restoring the painter removes
            // the clip again; otherwise the labels and the following bars would be cut off at this
            // bar's outline.
            painter.save();
            painter.setClipPath(path);
            painter.fillRect(QRectF(bar.left(), bar.top(), bar.width(), kExpiryLine), colors.chartExpiry);
            painter.restore();
        }
        painter.setPen(tokens.textPrimary());
        painter.setFont(valueFont);
        // The value is tied to the top of its own bar and moves down with a low one. It may use
        // the full slot, which is wider than the bar, while the month names below share one line.
        painter.drawText(QRectF(offset + slot * qreal(i), bar.top() - DesignTokens::kSpaceXxs - m_valueHeight, slot, m_valueHeight),
                         Qt::AlignHCenter | Qt::AlignBottom | Qt::TextSingleLine, m_values.at(i));
        painter.setPen(tokens.textSecondary());
        painter.setFont(monthFont);
        painter.drawText(QRectF(offset + slot * qreal(i), baseline + DesignTokens::kSpaceXs, slot, m_monthHeight),
                         Qt::AlignHCenter | Qt::AlignTop,
                         QString::fromUtf8(kMonthShort[std::clamp(month.month.month(), 1, 12) - 1]));
    }
}

// ---------------------------------------------------------------------------
// AccountTimeOffActions

AccountTimeOffActions::AccountTimeOffActions(ProviderScope &scope, const AccountBalanceDto &balance, bool fillWidth,
                                             QWidget *parent)
    : QWidget(parent), m_scope(scope), m_requests(new QPushButton(u"Meine Anträge"_s, this)),
      m_plan(new QPushButton(timeOffLabelOf(balance) + u" planen"_s, this))
{
    setObjectName(u"account-time-off-actions"_s);
    m_requests->setObjectName(u"account-time-off-requests"_s);
    m_requests->setProperty("outlined", true);
    m_plan->setObjectName(u"account-time-off-plan"_s);
    m_plan->setDefault(true);
    m_plan->setProperty("filled", true);
    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(DesignTokens::kSpaceS);
    // Filling the width gives both buttons the same stretch and a larger minimum height.
    // Otherwise, as in the heading row of the main card, they keep their natural size.
    if (fillWidth) {
        m_requests->setMinimumHeight(DesignTokens::kControlHeightL);
        m_plan->setMinimumHeight(DesignTokens::kControlHeightL);
        row->addWidget(m_requests, 1);
        row->addWidget(m_plan, 1);
    } else {
        row->addWidget(m_requests);
        row->addWidget(m_plan);
    }
    // Both lead to this account: its requests, its sheet.
    const qint64 typeId = balance.accountType.id;
    // The id is copied into both handlers. Capturing balance instead would keep a reference to the
    // caller's object, which may be gone by the time of a click.
    connect(m_requests, &QPushButton::clicked, this,
            [this, typeId] { m_scope.read(appRouterProvider)->push(AppRoutes::myTimeOffOfAccount(typeId)); });
    connect(m_plan, &QPushButton::clicked, this, [this, typeId] {
        // The QPointer becomes null if this widget is destroyed, for instance by a rebuild of the
        // view around it, and then no sheet is opened. Nothing after the await touches the widget,
        // so one check at the start is enough.
        runReported(this, [self = QPointer<AccountTimeOffActions>(this), typeId]() -> QCoro::Task<void> {
            if (self)
                co_await openTimeOffRange(self, self->m_scope, typeId);
        });
    });
}

// ---------------------------------------------------------------------------
// AccountDetailView

struct AccountDetailView::Watches {
    // Kept as a full state, with loading and error, because the bookings card shows these too. The
    // two fields below hold plain values, since their failures stay invisible.
    AsyncValue<QList<AccountEntryDto>> entries;
    QList<TimeOffRequestDto> requests;
    std::optional<qint64> dailyTarget;
    BookingsSection *bookings = nullptr;
};

AccountDetailView::AccountDetailView(ProviderScope &scope, AccountDetailViewOptions options, QWidget *parent)
    : QWidget(parent), m_scope(scope), m_options(std::move(options)), m_column(new QVBoxLayout(this)),
      m_watches(std::make_unique<Watches>())
{
    setObjectName(u"account-detail-view"_s);
    m_column->setContentsMargins(0, 0, 0, 0);
    m_column->setSpacing(DesignTokens::kSpaceL);
    const AccountTypeDto &type = m_options.balance.accountType;
    const AccountRef ref{m_options.owner, type.id};
    watchProvider(this, scope, accountEntriesProvider(ref),
                  [this](const AsyncValue<QList<AccountEntryDto>> &entries) {
                      m_watches->entries = entries;
                      rebuild();
                  },
                  false);
    // The watcher reports later changes; the state of this moment is read by hand. The same
    // pattern follows for the other providers, so that the single rebuild at the end of the
    // constructor finds the store filled with whatever is already loaded.
    m_watches->entries = scope.read(accountEntriesProvider(ref));
    // Only the member's own account reads the requests and the daily target; their failures are not shown.
    if (m_options.own && type.timeOffUsable) {
        watchProvider(this, scope, myTimeOffRequestsProvider,
                      [this](const AsyncValue<QList<TimeOffRequestDto>> &requests) {
                          // A failed reload keeps the requests loaded before it.
                          if (requests.hasValue())
                              m_watches->requests = requests.value();
                          rebuild();
                      },
                      false);
        const auto requests = scope.read(myTimeOffRequestsProvider);
        if (requests.hasValue())
            m_watches->requests = requests.value();
    }
    if (m_options.own && isVacation(type)) {
        watchProvider(this, scope, myDailyTargetMinutesProvider,
                      [this](const AsyncValue<std::optional<qint64>> &target) {
                          // Unlike the requests, the daily target is dropped when the new state
                          // has no value. The vacation note is then formatted without a target
                          // until one arrives.
                          m_watches->dailyTarget = target.hasValue() ? target.value() : std::nullopt;
                          rebuild();
                      },
                      false);
        const auto target = scope.read(myDailyTargetMinutesProvider);
        if (target.hasValue())
            m_watches->dailyTarget = target.value();
    }
    rebuild();
}

// Defined here because Watches is complete only in this file, and the unique_ptr needs the
// complete type to delete it.
AccountDetailView::~AccountDetailView() = default;

void AccountDetailView::rebuild()
{
    // The date is taken once and passed to all sections, so that they agree even if midnight falls
    // into the rebuild.
    const QDate today = programNow(m_scope).date();
    const AccountBalanceDto &b = m_options.balance;
    const AccountTypeDto &t = b.accountType;
    // Unset means that no bookings are loaded, an empty list that the account has none. The month
    // series and the quota receive this difference, so do not replace the unset case by an empty
    // list.
    const std::optional<QList<AccountEntryDto>> entries =
        m_watches->entries.hasValue() ? std::optional(m_watches->entries.value()) : std::nullopt;
    const QList<AccountMonthValue> months = accountMonthSeries(b, entries, today);
    const QList<ExpiringCreditDto> soon = expiriesWithin(b, today, kSoonDays);
    const QList<PlannedItem> planned = plannedItems(b, m_watches->requests, today);

    ContentSlot(m_column).clear();
    m_column->addWidget(mainCard(today, entries, months, soon));
    if (!soon.isEmpty())
        m_column->addWidget(expirySection(t, soon, today, this));
    if (!planned.isEmpty())
        m_column->addWidget(plannedSection(planned, this));
    const AccountRef ref{m_options.owner, t.id};
    // Retrying invalidates the provider that the constructor watches, with the same owner and
    // type. The new state comes back through that watcher and leads to a rebuild; nothing is
    // reloaded in the card itself. The ref is captured by copy because it is local to this method.
    auto *bookings = new BookingsSection(
        [this, ref] { m_scope.invalidate(accountEntriesProvider(ref)); }, this);
    bookings->setState(m_watches->entries);
    m_column->addWidget(bookings);
    m_watches->bookings = bookings;
}

QWidget *AccountDetailView::mainCard(const QDate &today, const std::optional<QList<AccountEntryDto>> &entries,
                                     const QList<AccountMonthValue> &months, const QList<ExpiringCreditDto> &soon)
{
    const DesignTokens &tokens = DesignTokens::of(this);
    const AccountBalanceDto &b = m_options.balance;
    const AccountTypeDto &t = b.accountType;
    const bool showsTimeOff = m_options.own && t.timeOffUsable;
    auto *card = new DetailCard(std::nullopt, std::nullopt, this);
    card->setObjectName(u"account-detail-card"_s);
    QVBoxLayout *column = cardColumn(card);
    column->setSpacing(DesignTokens::kSpaceM);

    // The time-off buttons belong to the heading row. Without a heading they are not created here,
    // even for an account that could use them.
    if (m_options.heading) {
        auto *row = new QHBoxLayout;
        auto *name = textLabel(t.name, TextRole::TitleLarge, tokens.textPrimary(), card, QFont::Bold, kNamePixelSize);
        name->setObjectName(u"account-detail-name"_s);
        name->setWordWrap(true);
        row->addWidget(name, 1);
        if (showsTimeOff)
            row->addWidget(new AccountTimeOffActions(m_scope, b, false, card));
        column->addLayout(row);
    }

    // Needs a vacation account and loaded bookings. Until these arrive, accountThirdFigure falls
    // through to the cap or an expiry, so the third figure can change once the bookings are there.
    const std::optional<QuotaFigures> quota =
        isVacation(t) && entries ? quotaFigures(b, *entries, today) : std::nullopt;
    FiguresData data;
    // Usability for time off decides first: such accounts read "Verfügbar heute" with or without a
    // heading. For the others the heading chooses between "Saldo (gebucht)" and "Saldo".
    data.balance.label = t.timeOffUsable ? u"Verfügbar heute"_s : m_options.heading ? u"Saldo (gebucht)"_s : u"Saldo"_s;
    data.balance.value = withUnit(b.balanceMinutes);
    data.balanceColor = b.balanceMinutes < 0 ? tokens.scheme().error : tokens.textPrimary();
    data.projection.label =
        b.projectedUntil ? u"Prognose "_s + formatDayMonth(*b.projectedUntil) : u"Prognose"_s;
    data.projection.value = withUnit(b.projectedMinutes);
    if (isVacation(t))
        data.note = formatWorkdays(b.projectedMinutes, m_watches->dailyTarget);
    data.third = accountThirdFigure(b, quota, soon, nextExpiry(b, today));
    column->addWidget(figures(data, card));

    if (!months.isEmpty()) {
        column->addWidget(new AccountMonthChart(months, m_options.heading ? kChartHeightWithHeading : kChartHeight, card));
        // Matches the condition for the stripe in paintEvent, so the legend explains the orange
        // line just when a bar carries one.
        const bool expiring = std::any_of(months.cbegin(), months.cend(),
                                          [](const AccountMonthValue &m) { return m.expiringMinutes > 0; });
        QString legend = u"Dunkel = gebucht, hell = Prognose aus offenen Plänen."_s;
        if (expiring)
            legend += u" Orange Linie = Verfall im Monat."_s;
        auto *line = textLabel(legend, TextRole::BodySmall, tokens.textSecondary(), card);
        line->setObjectName(u"account-chart-legend"_s);
        line->setWordWrap(true);
        column->addWidget(line);
    }
    for (const QString &warning : b.warnings) {
        auto *row = new QHBoxLayout;
        row->setSpacing(DesignTokens::kSpaceS);
        // Aligned to the top, so that the icon stays beside the first line when a long warning
        // wraps.
        row->addWidget(iconLabel(Icon::Info, accountColors().chartExpiry, DesignTokens::kIconM, card), 0, Qt::AlignTop);
        auto *text = textLabel(warning, TextRole::BodySmall, tokens.textPrimary(), card);
        text->setObjectName(u"account-detail-warning"_s);
        text->setWordWrap(true);
        row->addWidget(text, 1);
        column->addLayout(row);
    }
    return card;
}
