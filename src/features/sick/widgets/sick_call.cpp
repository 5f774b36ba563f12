/*
 * Shows the phone contacts a member should call before reporting sick, and the dialog that dials
 * or copies a number. The card turns the loaded stations into a flat list of station and contact
 * pairs and makes one button for each. A click on a button opens the dialog through callNumber(),
 * which returns at once; the dialog's handlers do the rest later. They hold the overlay and the
 * calling widget through QPointers, because either may be gone by then.
 */
#include "features/sick/widgets/sick_call.h"

#include "core/state/provider.h"
#include "core/theme/app_theme.h"
#include "core/theme/design_tokens.h"
#include "core/theme/sick_colors.h"
#include "core/widgets/icons.h"
#include "core/widgets/layout_aids.h"
#include "core/widgets/modal_overlay.h"
#include "core/widgets/paint_helpers.h"
#include "core/widgets/snack_bar.h"
#include "features/sick/sick_platform.h"
#include "features/sick/sick_providers.h"
#include "features/sick/widgets/sick_markers.h"
#include "features/sick/widgets/sick_text.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPointer>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace {


// A lower bound: sizeHint() goes above it when larger fonts need more room.
constexpr int kCallButtonHeight = 56;
constexpr int kIconCircle = 36;
constexpr int kButtonPadding = 12;
constexpr int kCallDialogWidth = 420;

QFont styled(const TextStyle &style, const QFont &base)
{
    return style.font(base);
}

// Not awaited: the launcher's answer decides the message.
QCoro::Task<void> dial(QPointer<ModalOverlay> overlay, QPointer<QWidget> context, std::shared_ptr<PhoneLauncher> phone,
                       QString number)
{
    // The parameters are copies held by the coroutine, so launcher and number last until the
    // answer is there. The dialog is closed whatever the answer, and before the message, which
    // appears on the widget below it. If that widget is gone, the message is left out.
    const bool called = co_await phone->call(std::move(number));
    if (overlay)
        overlay->finish(true);
    if (!called && context)
        showInfoSnackBar(context, u"Keine Telefon-App gefunden – bitte die Nummer selbst wählen."_s);
}

} // namespace

// The number comes in two forms: display is shown and copied, number is what the launcher dials.
// Without a context there is nothing to open the dialog over, so nothing happens.
void callNumber(QWidget *context, ProviderScope &scope, const QString &display, const QString &title,
                const QString &number)
{
    if (!context)
        return;
    const std::shared_ptr<PhoneLauncher> phone = scope.read(phoneLauncherProvider);
    const DesignTokens &tokens = DesignTokens::of(context);

    auto *overlay = new ModalOverlay(context, {.form = ModalOverlay::Form::Dialog, .maxWidth = kCallDialogWidth});
    // Built without a parent and handed to the overlay with setContent() once it is filled.
    auto *content = new QWidget;
    content->setObjectName(u"call-dialog"_s);
    auto *column = new QVBoxLayout(content);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(DesignTokens::kSpaceM);
    auto *heading = new QLabel(title, content);
    heading->setObjectName(u"call-dialog-title"_s);
    // The title comes from the caller's data, such as a contact's label, so markup in it must be
    // shown as text and not interpreted.
    heading->setTextFormat(Qt::PlainText);
    heading->setWordWrap(true);
    setThemeVariant(heading, ThemeVariant::DialogTitle);
    column->addWidget(heading);
    QLabel *numberLabel = sickPlainLabel(display, 24, 700, tokens.textPrimary(), content);
    numberLabel->setObjectName(u"call-dialog-number"_s);
    // Lets the user mark the number by mouse or keyboard, or just a part of it, besides the copy
    // button.
    numberLabel->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
    column->addWidget(numberLabel);
    QLabel *hint = sickPlainLabel(u"Bitte mit dem Telefon wählen – oder kopieren und mit einer Telefon-App am PC anrufen."_s, 13, 400, sickColors().hintText, content);
    hint->setWordWrap(true);
    column->addWidget(hint);

    auto *buttons = new QHBoxLayout;
    buttons->setSpacing(DesignTokens::kSpaceS);
    buttons->addStretch(1);
    auto *copy = new QPushButton(tintedIcon(Icon::ContentCopy, tokens.scheme().primary), u"Kopieren"_s, content);
    copy->setObjectName(u"call-dialog-copy"_s);
    setThemeVariant(copy, ThemeVariant::TextButton);
    auto *call = new QPushButton(tintedIcon(Icon::Call, QColor(Qt::white)), u"Mit Telefon-App"_s, content);
    call->setObjectName(u"call-dialog-call"_s);
    setThemeVariant(call, ThemeVariant::FilledButton);
    call->setDefault(true);
    buttons->addWidget(copy);
    buttons->addWidget(call);
    column->addSpacing(DesignTokens::kSpaceXs);
    column->addLayout(buttons);

    const QPointer<ModalOverlay> guard = overlay;
    const QPointer<QWidget> contextGuard = context;
    // With content as the receiver, the connection ends when the dialog's content is destroyed.
    // The text is captured by value, since the references passed to callNumber() are no longer
    // valid at the click.
    QObject::connect(copy, &QPushButton::clicked, content, [guard, contextGuard, display] {
        QGuiApplication::clipboard()->setText(display);
        // Closed before the message, so that the message is not shown beneath the dialog.
        if (guard)
            guard->finish(true);
        if (contextGuard)
            showInfoSnackBar(contextGuard, u"Nummer kopiert: "_s + display);
    });
    // The launcher is captured as a shared pointer, so it stays alive while the dialog is open.
    QObject::connect(call, &QPushButton::clicked, content, [guard, contextGuard, phone, number] {
        (void)dial(guard, contextGuard, phone, number);
    });
    // The overlay removes itself once finished, which is why the handlers guard their pointer to
    // it. The deferred delete lets the click handler that called finish() return first. Connected
    // before open(), so no early finish is missed.
    QObject::connect(overlay, &ModalOverlay::finished, overlay, &QObject::deleteLater);
    overlay->setContent(content);
    overlay->open();
}

SickCallButton::SickCallButton(ProviderScope &scope, StationContactDto contact, bool primary, QWidget *parent)
    : QPushButton(parent), m_scope(&scope), m_contact(std::move(contact)), m_primary(primary)
{
    setObjectName(u"sick-call-"_s + QString::number(m_contact.id));
    setCursor(Qt::PointingHandCursor);
    setAccessibleName(m_contact.label + u", "_s + m_contact.subtitle());
    setPlainToolTip(this, m_contact.label + u'\n' + m_contact.subtitle());
    // Takes the width the layout offers but keeps the height from sizeHint().
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    connect(this, &QPushButton::clicked, this, [this] {
        // The dialog shows the readable form of the number and dials the other one; the order of
        // these arguments matters, as they are all strings.
        callNumber(this, *m_scope, m_contact.phoneDisplay, m_contact.label, m_contact.phone);
    });
}

QSize SickCallButton::sizeHint() const
{
    const QFontMetrics title(styled(sickTextStyle(15, 700), font()));
    const QFontMetrics sub(styled(sickTextStyle(13), font()));
    // Two text lines, 2 pixels between them and the padding. With line heights of 20 and 17 this
    // is 24 + 37 + 2 = 63 and wins over the minimum of 56; with 15 and 13 it would be 54, so 56 is
    // used.
    const int height = std::max(kCallButtonHeight, 2 * kButtonPadding + title.height() + sub.height() + 2);
    const int width = 2 * kButtonPadding + kIconCircle + 12
        + std::max(title.horizontalAdvance(m_contact.label), sub.horizontalAdvance(m_contact.subtitle()));
    return {width, height};
}

// Leaves 48 pixels for the text, 120 in all. A narrow layout can shrink the button this far
// because paintEvent() shortens both lines with an ellipsis.
QSize SickCallButton::minimumSizeHint() const
{
    return {2 * kButtonPadding + kIconCircle + 12 + 48, sizeHint().height()};
}

void SickCallButton::paintEvent(QPaintEvent *)
{
    const SickColors &colors = sickColors();
    const DesignTokens &tokens = DesignTokens::of(this);
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF box = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    QColor fill = m_primary ? colors.callPrimaryFill : colors.cardFill;
    // Pressed is tested first, since the mouse is normally over the button then too and the hover
    // colour would win.
    if (isDown())
        fill = fill.darker(110);
    else if (underMouse())
        fill = m_primary ? fill.lighter(108) : QColor(0xFFF5F8FB);
    painter.setPen(m_primary ? QPen(Qt::NoPen) : QPen(colors.callBorder, 1));
    painter.setBrush(fill);
    painter.drawRoundedRect(box, 10, 10);
    paintFocusRing(painter, *this, 10);

    const QRectF circle(kButtonPadding, (height() - kIconCircle) / 2.0, kIconCircle, kIconCircle);
    painter.setPen(Qt::NoPen);
    painter.setBrush(m_primary ? QColor(255, 255, 255, 48) : QColor(0xFFE6F0FC));
    painter.drawEllipse(circle);
    paintIcon(painter, circle.adjusted(8, 8, -8, -8), Icon::Call, m_primary ? colors.callPrimaryText : colors.callIcon);

    const QColor text = m_primary ? colors.callPrimaryText : tokens.textPrimary();
    const QColor subText = m_primary ? QColor(255, 255, 255, 220) : colors.hintText;
    // Text starts after padding, circle and gap: 12 + 36 + 12 = 60. In a button 300 wide this
    // leaves 300 - 60 - 12 = 228 for each line.
    const qreal left = circle.right() + 12;
    const qreal width = this->width() - left - kButtonPadding;
    // These two fonts must stay the same as in sizeHint(), or the height reserved there no longer
    // fits the lines drawn here.
    const QFont titleFont = styled(sickTextStyle(15, 700), font());
    const QFont subFont = styled(sickTextStyle(13), font());
    const QFontMetricsF titleMetrics(titleFont);
    const QFontMetricsF subMetrics(subFont);
    // Centres both lines and their gap as one block: at a height of 56 with lines of 20 and 17 it
    // starts at 8.5.
    const qreal top = (height() - titleMetrics.height() - subMetrics.height() - 2) / 2.0;
    painter.setFont(titleFont);
    painter.setPen(text);
    painter.drawText(QRectF(left, top, width, titleMetrics.height()), Qt::AlignLeft | Qt::AlignVCenter,
                     titleMetrics.elidedText(m_contact.label, Qt::ElideRight, width));
    painter.setFont(subFont);
    painter.setPen(subText);
    painter.drawText(QRectF(left, top + titleMetrics.height() + 2, width, subMetrics.height()),
                     Qt::AlignLeft | Qt::AlignVCenter,
                     subMetrics.elidedText(m_contact.subtitle(), Qt::ElideRight, width));
}

SickCallCard::SickCallCard(ProviderScope &scope, QWidget *parent) : QWidget(parent), m_scope(&scope)
{
    setObjectName(u"sick-call-card"_s);
    m_layout = new QVBoxLayout(this);
    m_layout->setContentsMargins(0, 0, 0, 0);
    // The callback ignores the value it gets, because rebuild() reads the provider itself.
    watchProvider(this, scope, mySickContactsProvider,
                  [this](const AsyncValue<QList<StationContactsDto>> &) { rebuild(); });
}

void SickCallCard::rebuild()
{
    const AsyncValue<QList<StationContactsDto>> value = m_scope->read(mySickContactsProvider);
    const bool loaded = value.hasValue();
    const QList<StationContactsDto> stations = loaded ? value.value() : QList<StationContactsDto>{};

    // The pointers lead into the local list of stations, which is const and lives to the end of
    // this method. They must not be kept beyond it.
    QList<std::pair<const StationContactsDto *, const StationContactDto *>> pairs;
    int stationsWithContacts = 0;
    for (const StationContactsDto &station : stations) {
        // Stations without contacts add no pair and do not count. Three stations with 2, 0 and 1
        // contacts give three pairs and a count of 2.
        stationsWithContacts += station.contacts.isEmpty() ? 0 : 1;
        for (const StationContactDto &contact : station.contacts)
            pairs.append({&station, &contact});
    }

    if (m_section) {
        m_layout->removeWidget(m_section);
        retireContent(m_section);
    }
    m_section = new SickSection(u"Bitte zuerst anrufen"_s, nullptr, 0, this);
    QLabel *hint = sickPlainLabel(u"Melde dich so früh wie möglich telefonisch – die Krankmeldung hier ergänzt den Anruf."_s, 13, 400, sickColors().hintText, m_section);
    hint->setObjectName(u"sick-call-hint"_s);
    hint->setWordWrap(true);
    m_section->addChild(hint);
    // Said only once a list has loaded. While there is no value the card shows just the hint, as
    // it cannot know yet whether a number exists.
    if (loaded && pairs.isEmpty()) {
        QLabel *none = sickPlainLabel(u"Deine Stationsleitung hat noch keine Telefonnummer hinterlegt."_s, 13, 400, sickColors().emptyText, m_section);
        none->setObjectName(u"sick-call-none"_s);
        none->setWordWrap(true);
        m_section->addChild(none);
    }
    for (int i = 0; i < pairs.size(); ++i) {
        const auto &[station, contact] = pairs[i];
        auto *block = new QWidget(m_section);
        auto *column = new QVBoxLayout(block);
        // The first block alone gets space above it, to set it off from the hint.
        column->setContentsMargins(0, i == 0 ? DesignTokens::kSpaceM : 0, 0, DesignTokens::kSpaceS);
        column->setSpacing(DesignTokens::kSpaceXsS);
        // A station's name is needed only when contacts of several stations are listed, and then
        // stands above its first contact. With 2 contacts of one station and 1 of another, pairs 0
        // and 2 get a heading. Pairs of one station lie next to each other, so comparing with the
        // previous pointer is enough.
        if (stationsWithContacts >= 2 && (i == 0 || pairs[i - 1].first != station)) {
            QLabel *heading = sickPlainLabel(station->stationName, 12, 600, sickColors().hintText, block);
            heading->setObjectName(u"sick-call-station-"_s + QString::number(station->stationId));
            column->addWidget(heading);
        }
        // The first contact of the whole list is the highlighted one, not the first of each
        // station. The button stores its own copy of the contact, so it does not depend on the
        // list after this method.
        column->addWidget(new SickCallButton(*m_scope, *contact, i == 0, block));
        m_section->addChild(block);
    }
    m_layout->addWidget(m_section);
}
