/*
 * Builds and paints the step indicators, the list of next steps, the header bar and the round
 * account button of the onboarding. The order of the step values decides each look: a lower value
 * than the current step is done, an equal one is current, a higher one is open. Widgets that open
 * the account switcher or sign out hold the provider scope through a QPointer and test it when the
 * action runs. Colours of labels, lines and bars are chosen once in the constructors, while the
 * painted circles look up their tokens on each paint.
 */
#include "features/onboarding/onboarding_controls_p.h"

#include "core/auth/auth_controller.h"
#include "core/shell/shell_services.h"
#include "core/state/provider.h"
#include "core/theme/app_theme.h"
#include "core/theme/design_tokens.h"
#include "core/theme/text_color.h"
#include "core/theme/focus_ring.h"
#include "core/widgets/app_logo.h"
#include "core/widgets/avatar_initials.h"
#include "core/widgets/content_button.h"
#include "core/widgets/elided_label.h"
#include "core/widgets/icons.h"
#include "core/widgets/paint_helpers.h"
#include "core/widgets/panel_titles.h"
#include "core/widgets/plain_controls.h"
#include "core/widgets/widget_tasks.h"

#include <QHBoxLayout>
#include <QPainter>
#include <QPointer>
#include <QToolButton>
#include <QVBoxLayout>

#include <QCoro/QCoroTask>

#include <array>

namespace {

constexpr int kOnboardingEmailSize = 12;  // the signed-in address under the name

// Both indicators loop over this array, so its order is the order on screen. It has to match the
// ascending enum values, because done and open are told apart by comparing those values.
constexpr std::array kSteps{OnboardingStep::Account, OnboardingStep::Join, OnboardingStep::Confirm};

// The enum counts from 0 and the user from 1: Confirm has the value 2 and is shown as 3. Object
// names and accessible texts use the same number.
int stepNumber(OnboardingStep step)
{
    return int(step) + 1;
}

// A small circle: done (check on green), current (number on blue) or open (number in a grey ring).
class StepCircle final : public QWidget {
public:
    StepCircle(OnboardingStep step, OnboardingStep current, int diameter, QWidget *parent)
        : QWidget(parent), m_step(step), m_current(current)
    {
        setFixedSize(diameter, diameter);
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        const DesignTokens &tokens = DesignTokens::of(this);
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        // The inset of 1 px leaves room for the ring, whose 1.5 px pen reaches 0.75 px beyond the
        // path; without it the widget's edge would clip the stroke. A diameter of 22 leaves a box
        // of 20.
        const QRectF box = QRectF(rect()).adjusted(1, 1, -1, -1);
        // A done step returns early and shows the check in place of its number. With the box of 20
        // px the icon gets 12 px, 4 px less on each side.
        if (m_step < m_current) {
            painter.setPen(Qt::NoPen);
            painter.setBrush(tokens.markGreen());
            painter.drawEllipse(box);
            paintIcon(painter, box.adjusted(4, 4, -4, -4), Icon::Check, tokens.textOnAccent());
            return;
        }
        // From here the step is either current or open. The two differ in fill, ring and number
        // colour but share the ellipse and the text below.
        const bool current = m_step == m_current;
        if (current) {
            painter.setPen(Qt::NoPen);
            painter.setBrush(tokens.scheme().primary);
        } else {
            painter.setPen(QPen(tokens.textDisabled(), 1.5));
            painter.setBrush(Qt::NoBrush);
        }
        painter.drawEllipse(box);
        QFont font = painter.font();
        // The number scales with the circle: a box of 20 px gives a font of 10 px.
        font.setPixelSize(int(box.height() * 0.5));
        font.setBold(true);
        painter.setFont(font);
        // The pen that drew the ring is replaced here, as drawText uses the current pen for its
        // colour.
        painter.setPen(current ? tokens.textOnAccent() : tokens.textSecondary());
        painter.drawText(box, Qt::AlignCenter, QString::number(stepNumber(m_step)));
    }

private:
    OnboardingStep m_step;
    OnboardingStep m_current;
};

// A filled round-ended bar of the phone indicator.
class ProgressBarPiece final : public QWidget {
public:
    ProgressBarPiece(QColor color, QWidget *parent) : QWidget(parent), m_color(std::move(color))
    {
        // The fixed height of 4 px goes with the corner radius of 2 used in painting: half the
        // height makes the ends fully round. The width is left to the layout, which shares the row
        // among the expanding bars.
        setFixedHeight(4);
        setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(Qt::NoPen);
        painter.setBrush(m_color);
        painter.drawRoundedRect(QRectF(rect()), 2, 2);
    }

private:
    QColor m_color;
};

// A numbered circle of the list of next steps.
class NumberCircle final : public QWidget {
public:
    NumberCircle(int number, bool highlighted, QWidget *parent) : QWidget(parent), m_number(number), m_highlighted(highlighted)
    {
        setFixedSize(24, 24);
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        const DesignTokens &tokens = DesignTokens::of(this);
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(Qt::NoPen);
        // No pen is set for the disc, so it can fill the whole 24 px square without an inset,
        // unlike the ringed step circle.
        painter.setBrush(m_highlighted ? tokens.scheme().primary : tokens.divider());
        painter.drawEllipse(QRectF(rect()));
        QFont font = painter.font();
        font.setPixelSize(12);
        font.setBold(true);
        painter.setFont(font);
        painter.setPen(m_highlighted ? tokens.textOnAccent() : tokens.textSecondary());
        painter.drawText(rect(), Qt::AlignCenter, QString::number(m_number));
    }

private:
    int m_number;
    bool m_highlighted;
};

} // namespace

QString onboardingStepLabel(OnboardingStep step)
{
    // There is no default branch, so a compiler that checks enum switches can report a step added
    // later without a label. The return after the switch serves values outside the enum and gives
    // an empty text.
    switch (step) {
    case OnboardingStep::Account:
        return QStringLiteral("Konto");
    case OnboardingStep::Join:
        return QStringLiteral("Station beitreten");
    case OnboardingStep::Confirm:
        return QStringLiteral("Bestätigung");
    }
    return {};
}

QString onboardingStepName(OnboardingStep step)
{
    switch (step) {
    case OnboardingStep::Account:
        return QStringLiteral("OnboardingStep.account");
    case OnboardingStep::Join:
        return QStringLiteral("OnboardingStep.join");
    case OnboardingStep::Confirm:
        return QStringLiteral("OnboardingStep.confirm");
    }
    return {};
}

// Open steps get no suffix. With Join as the current step the three texts are "1. Konto,
// erledigt", "2. Station beitreten, aktueller Schritt" and "3. Bestätigung".
QString onboardingStepAccessibleText(OnboardingStep step, OnboardingStep current)
{
    QString text = QString::number(stepNumber(step)) + QStringLiteral(". ") + onboardingStepLabel(step);
    if (step < current)
        text += QStringLiteral(", erledigt");
    else if (step == current)
        text += QStringLiteral(", aktueller Schritt");
    return text;
}

QToolButton *onboardingBackButton(std::function<void()> back, QWidget *parent)
{
    return pageBackButton(QStringLiteral("onboarding-back"), QStringLiteral("Zurück"), std::move(back), parent);
}

void openAccountSwitcher(QWidget *context, ProviderScope &scope)
{
    const ShellServices services = scope.read(shellServicesProvider);
    // The service is a callable that may be unset; the click then has no effect, since calling an
    // empty function would throw.
    if (services.showAccountSwitcher)
        services.showAccountSwitcher(context, scope);
}

OnboardingProgress::OnboardingProgress(OnboardingStep current, QWidget *parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("onboarding-progress"));
    setAccessibleName(QStringLiteral("Fortschritt der Einrichtung"));
    const DesignTokens &tokens = DesignTokens::of(this);
    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(DesignTokens::kSpaceS);
    for (const OnboardingStep step : kSteps) {
        // The line goes in front of each step but the first, so three steps are joined by two
        // lines and none hangs at either end.
        if (step != OnboardingStep::Account) {
            auto *line = new QFrame(this);
            line->setFixedSize(24, 2);
            setFillLook(line, tokens.divider(), 0);
            row->addWidget(line);
        }
        auto *item = new QWidget(this);
        item->setObjectName(QStringLiteral("onboarding-step-%1").arg(stepNumber(step)));
        item->setAccessibleName(onboardingStepAccessibleText(step, current));
        auto *itemRow = new QHBoxLayout(item);
        itemRow->setContentsMargins(0, 0, 0, 0);
        itemRow->setSpacing(DesignTokens::kSpaceXsS);
        itemRow->addWidget(new StepCircle(step, current, 22, item));
        // The same comparison as in the circle, so label and circle agree. An open step is grey
        // here, not in the divider colour the phone bars use, as it has to stay readable as text.
        const QColor color = step < current    ? tokens.markGreen()
                             : step == current ? tokens.scheme().primary
                                               : tokens.textSecondary();
        auto *label = plainLabel(onboardingStepLabel(step), item, color, 13, step == current);
        // Without wrapping the label keeps to one line, and its full text width counts towards the
        // minimum width of the row. The header bar overrides that minimum for its own indicator.
        label->setWordWrap(false);
        itemRow->addWidget(label);
        row->addWidget(item);
    }
}

PhoneProgress::PhoneProgress(OnboardingStep current, QWidget *parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("phone-progress"));
    const DesignTokens &tokens = DesignTokens::of(this);
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(DesignTokens::kSpaceXsS);
    // The total of 3 is part of the text and must be changed together with the array of steps. For
    // Join the line reads "Schritt 2 von 3 · Station beitreten".
    column->addWidget(plainLabel(QStringLiteral("Schritt %1 von 3 · %2").arg(stepNumber(current)).arg(onboardingStepLabel(current)),
                                      this, tokens.textSecondary(), 12, true));
    auto *bars = new QHBoxLayout();
    bars->setSpacing(DesignTokens::kSpaceXsS);
    for (const OnboardingStep step : kSteps) {
        // For Join as the current step the bars are green, primary and divider coloured, from left
        // to right.
        const QColor color = step < current    ? tokens.markGreen()
                             : step == current ? tokens.scheme().primary
                                               : tokens.divider();
        bars->addWidget(new ProgressBarPiece(color, this));
    }
    column->addLayout(bars);
}

// The highlighted index counts from 0 while the circles count from 1: a value of 0 marks the
// circle showing 1. An index outside the list, such as -1, marks none, and an empty list leaves
// the column empty.
NextStepsList::NextStepsList(const QList<NextStepItem> &items, int highlighted, QWidget *parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("next-steps"));
    const DesignTokens &tokens = DesignTokens::of(this);
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(DesignTokens::kSpaceM);
    for (int i = 0; i < items.size(); ++i) {
        auto *row = new QHBoxLayout();
        row->setSpacing(DesignTokens::kSpaceM);
        // Aligned to the top, the circle stays beside the title when the texts next to it take
        // several lines.
        row->addWidget(new NumberCircle(i + 1, i == highlighted, this), 0, Qt::AlignTop);
        auto *texts = new QVBoxLayout();
        texts->setSpacing(DesignTokens::kSpaceXxs);
        texts->addWidget(plainLabel(items[i].title, this, tokens.textPrimary(), 14, true));
        // Only a missing detail drops the second label; a detail that is present but empty still
        // adds one.
        if (items[i].detail)
            texts->addWidget(plainLabel(*items[i].detail, this, tokens.textSecondary(), 13));
        row->addLayout(texts, 1);
        column->addLayout(row);
    }
}

BrandTitle::BrandTitle(QWidget *parent) : QWidget(parent)
{
    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(DesignTokens::kSpaceS);
    row->addWidget(new AppLogo(28, std::nullopt, appLogoPicturePath(), this));
    auto *name = plainLabel(QStringLiteral("Velmoranthix"), this, DesignTokens::of(this).textPrimary(), 17, true);
    name->setWordWrap(false);
    row->addWidget(name);
}

// Three parts are optional and independent of each other: the back button needs a non-empty
// function, the progress a step, and the account group with its sign-out button a user.
OnboardingHeaderBar::OnboardingHeaderBar(ProviderScope &scope, const std::optional<UserDto> &user,
                                         std::optional<OnboardingStep> step, std::function<void()> back, QWidget *parent)
    : QFrame(parent)
{
    setObjectName(QStringLiteral("onboarding-header"));
    const DesignTokens &tokens = DesignTokens::of(this);
    setThemeVariant(this, ThemeVariant::TopBar);
    setFixedHeight(64);
    auto *row = new QHBoxLayout(this);
    // The content is centred above the hairline.
    row->setContentsMargins(DesignTokens::kSpaceL, DesignTokens::kSpaceS, DesignTokens::kSpaceL,
                            DesignTokens::kSpaceS + DesignTokens::kLineWidth);
    row->setSpacing(DesignTokens::kSpaceM);
    if (back)
        row->addWidget(onboardingBackButton(std::move(back), this));
    row->addWidget(new BrandTitle(this));
    // With a step, this stretch and the one after the progress share the free width, which centres
    // the progress between the brand and the account group rather than in the whole bar. Without a
    // step, this one alone pushes the account group to the right edge.
    row->addStretch(1);
    if (step) {
        // The minimum width set below has to be above 0: a Qt layout treats 0 as unset and falls
        // back to the size hint, which would keep the labels at full width. The pointer is kept
        // because resizeEvent limits the maximum as well.
        m_progress = new OnboardingProgress(*step, this);
        // Narrower than its labels it is cut, never the account group.
        m_progress->setMinimumWidth(1);
        row->addWidget(m_progress);
        row->addStretch(1);
    }
    if (user) {
        // The handlers below capture this guard and not the reference, since a click may come
        // after the scope has been destroyed. They then do nothing.
        QPointer<ProviderScope> guard(&scope);
        auto *account = new ContentButton(this);
        account->setObjectName(QStringLiteral("onboarding-account"));
        account->setFlat(true);
        account->setCursor(Qt::PointingHandCursor);
        account->setAccessibleName(QStringLiteral("Konto ") + user->displayName);
        // Own sheet: a flat account button that shows the pointer by a fill.
        account->setStyleSheet(QStringLiteral("QPushButton#onboarding-account { border: none; background: transparent;"
                                              " border-radius: %1px; padding: 2px 6px; }"
                                              " QPushButton#onboarding-account:hover { background: %2; }")
                                   .arg(DesignTokens::kRadius)
                                   .arg(tokens.hoverOverlay().name(QColor::HexArgb)));
        auto *accountRow = new QHBoxLayout(account);
        accountRow->setContentsMargins(DesignTokens::kSpaceXsS, DesignTokens::kSpaceXxs, DesignTokens::kSpaceXsS,
                                       DesignTokens::kSpaceXxs);
        accountRow->setSpacing(DesignTokens::kSpaceS);
        auto *avatar = new AvatarInitials(user->displayName, 32, std::nullopt, false, account);
        // Mouse events pass through the avatar, and through the two labels further down, to the
        // button beneath, so the whole surface acts as one button for clicks and hover.
        avatar->setAttribute(Qt::WA_TransparentForMouseEvents);
        accountRow->addWidget(avatar);
        auto *texts = new QVBoxLayout();
        texts->setSpacing(0);
        auto *name = new ElidedTextLabel(user->displayName, account);
        setTextColor(name, tokens.textPrimary());
        setTextWeight(name, QFont::DemiBold);
        // A user without an address still gets this second label, with no text in it.
        auto *email = new ElidedTextLabel(user->email.value_or(QString()), account);
        setTextColor(email, tokens.textSecondary());
        setTextPixelSize(email, kOnboardingEmailSize);
        for (QWidget *label : {static_cast<QWidget *>(name), static_cast<QWidget *>(email)}) {
            label->setAttribute(Qt::WA_TransparentForMouseEvents);
            // The cap keeps a long name or address from widening the account group without limit.
            label->setMaximumWidth(220);
            texts->addWidget(label);
        }
        accountRow->addLayout(texts);
        connect(account, &QPushButton::clicked, this, [this, guard] {
            if (guard)
                openAccountSwitcher(this, *guard);
        });
        row->addWidget(account);
        auto *logout = outlinedButton(QStringLiteral("Abmelden"), 40, this);
        logout->setObjectName(QStringLiteral("onboarding-logout"));
        connect(logout, &QPushButton::clicked, this, [this, guard] {
            // A failed sign-out is told; the page stays.
            runReported(this, [guard]() -> QCoro::Task<void> {
                // Tested when the task runs; with the scope gone it ends without signing out.
                if (guard)
                    co_await guard->controller(authControllerProvider).logout();
            });
        });
        row->addWidget(logout);
    }
}

// The limit is taken from the window, not from this bar, and is renewed on each resize of the bar.
// A window 1000 px wide allows 400 px. The floor of 1 keeps the maximum from falling below the
// minimum width set in the constructor. Without a step there is no progress to limit.
void OnboardingHeaderBar::resizeEvent(QResizeEvent *event)
{
    QFrame::resizeEvent(event);
    // At most 40 % of the window.
    if (m_progress && window())
        m_progress->setMaximumWidth(std::max(1, int(window()->width() * 0.4)));
}

OnboardingWideHeader::OnboardingWideHeader(ProviderScope &scope, const std::optional<UserDto> &user, QWidget *parent)
    : QWidget(parent)
{
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->addWidget(new OnboardingHeaderBar(scope, user, OnboardingStep::Confirm, {}, this));
}

OnboardingAvatarButton::OnboardingAvatarButton(ProviderScope &scope, const QString &displayName, QWidget *parent)
    : QPushButton(parent), m_name(displayName)
{
    setObjectName(QStringLiteral("onboarding-account-button"));
    setAccessibleName(QStringLiteral("Konto ") + displayName);
    // The tooltip reads the accessible name back, so it has to come after the line that sets that
    // name.
    setPlainToolTip(this, accessibleName());
    setCursor(Qt::PointingHandCursor);
    setFixedSize(DesignTokens::kTouchTarget, DesignTokens::kTouchTarget);
    QPointer<ProviderScope> guard(&scope);
    connect(this, &QPushButton::clicked, this, [this, guard] {
        if (guard)
            openAccountSwitcher(this, *guard);
    });
}

// The base class is not called, so no standard button frame or text appears and everything visible
// is drawn here. The order matters: the hover disc lies at the bottom, the initials over it and
// the focus ring on top.
void OnboardingAvatarButton::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    if (underMouse()) {
        painter.setPen(Qt::NoPen);
        painter.setBrush(DesignTokens::of(this).hoverOverlay());
        painter.drawEllipse(QRectF(rect()));
    }
    // The inset of 6 px makes the avatar 12 px smaller than the button, so the hover disc shows as
    // a rim around it while the full square still takes clicks.
    AvatarInitials::paint(painter, QRectF(rect()).adjusted(6, 6, -6, -6), m_name);
    // Half the shorter side as corner radius turns the ring into a circle on this square button.
    paintFocusRing(painter, *this, std::min(width(), height()) / 2.0);
}

OnboardingAccountButton::OnboardingAccountButton(ProviderScope &scope, const QString &displayName, QWidget *parent)
    : QWidget(parent)
{
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    // The inner button handles the click itself. Its size is fixed and the column has no margins,
    // so the layout asks for exactly the button's size.
    column->addWidget(new OnboardingAvatarButton(scope, displayName, this));
}
