/*
 * Builds the page for a person's notification settings: a section for this device, driven by the
 * system notification providers, and below it the record held by the server. A click on a server
 * setting runs from the control's toggled signal through SettingsRecord::run to the settings
 * controller, and the resulting record comes back through the watched provider into display(). The
 * record's widgets are kept as long as its structure string stays equal, so a change of values
 * alone only moves switches and chips. Code that shows a provider's state on a control blocks that
 * control's signals first; otherwise showing a value would count as a click and be saved again.
 */
#include "features/notifications/notification_settings_screen.h"

#include "core/models/notification_models.h"
#include "core/notifications/notification_poller.h"
#include "core/notifications/system_notifier.h"
#include "core/router/app_router.h"
#include "core/session/app_resume_tick.h"
#include "core/shell/route_back_button.h"
#include "core/shell/shell_scaffold.h"
#include "core/state/provider.h"
#include "core/theme/design_tokens.h"
#include "core/theme/text_color.h"
#include "core/widgets/content_slot.h"
#include "core/widgets/icons.h"
#include "core/widgets/layout_aids.h"
#include "core/widgets/notice_box.h"
#include "core/widgets/page_frame.h"
#include "core/widgets/paint_helpers.h"
#include "core/widgets/plain_controls.h"
#include "core/widgets/settings_section.h"
#include "core/widgets/state_views.h"
#include "core/widgets/toggle_switch.h"
#include "core/widgets/widget_palette.h"
#include "core/widgets/widget_tasks.h"
#include "features/notifications/notification_providers.h"

#include <QAbstractButton>
#include <QFontMetricsF>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPushButton>
#include <QScrollArea>
#include <QToolButton>
#include <QVBoxLayout>

#include <array>
#include <cmath>

namespace {

// The initializer_list does not own its elements. The array behind it lives as long as the group
// that the braces initialise directly, so groups belong in static storage as below; one assigned
// from a temporary list would be left pointing at nothing.
struct TypeGroup {
    const char16_t *title;
    std::initializer_list<NotificationKind> kinds;
};

// The order here is both the order of the sections on the page and the order in which groupOf
// searches. The size must match the entries: with fewer than six, the rest would be blank groups
// with a null title, and the last of them would become the fallback.
const std::array<TypeGroup, 6> &typeGroups()
{
    static const std::array<TypeGroup, 6> groups{{
        {u"Tausch", {NotificationKind::Swap}},
        {u"Dienstplan", {NotificationKind::Plan}},
        {u"Zeitausgleich (NG)", {NotificationKind::TimeOff}},
        {u"Krankmeldung und Einspringen", {NotificationKind::Sick}},
        {u"Marktplatz", {NotificationKind::Market}},
        {u"Verwaltung und Konto", {NotificationKind::Membership, NotificationKind::Account, NotificationKind::Other}},
    }};
    return groups;
}

// The first group that takes the type's kind; the last one takes the rest.
std::size_t groupOf(const NotificationTypeSettingDto &setting)
{
    const NotificationKind kind = notificationTypeKind(setting.type());
    const auto &groups = typeGroups();
    // For Swap the search ends at index 0, for Account at index 5. A kind listed in two groups
    // would go to the earlier one.
    for (std::size_t i = 0; i < groups.size(); ++i) {
        for (NotificationKind k : groups.at(i).kinds) {
            if (k == kind)
                return i;
        }
    }
    // Reached for a kind that no group lists. Such a type lands at index 5, "Verwaltung und
    // Konto", instead of dropping off the page, and the index stays valid for the caller's vector,
    // which has one entry per group.
    return groups.size() - 1;
}

// The label sent with the setting wins; the label of the enum stands in only when that one is
// empty.
QString typeLabel(const NotificationTypeSettingDto &setting)
{
    return setting.label.isEmpty() ? enumLabel(setting.type()) : setting.label;
}

// A compact selectable chip; the check mark's room stays when it is hidden,
// so the chip keeps its width.
class Toggle final : public QAbstractButton {
public:
    // The chip's text is just "Push" or "E-Mail" and repeats on every row, so the accessible name
    // has to carry the type as well. As a checkable button it flips itself on a click and emits
    // toggled, and it emits the same signal when setChecked changes it from code.
    Toggle(const QString &label, const QString &accessibleName, QWidget *parent) : QAbstractButton(parent)
    {
        setText(label);
        setAccessibleName(accessibleName);
        setCheckable(true);
        setCursor(Qt::PointingHandCursor);
        setFocusPolicy(Qt::StrongFocus);
        // Makes Qt repaint the chip when the pointer enters or leaves; the hover overlay in
        // paintEvent depends on that.
        setAttribute(Qt::WA_Hover);
        // With a fixed policy a layout gives the chip exactly its sizeHint, on which the text box
        // in paintEvent relies.
        setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    }

    [[nodiscard]] QSize sizeHint() const override
    {
        // Padding, mark and gap add 40 to the text: a text 29.3 wide gives 69.3, rounded up to 70,
        // by 28 high. Rounding down could cut off the last letter. The mark is counted whether or
        // not the chip is checked.
        const qreal textWidth = QFontMetricsF(chipFont()).horizontalAdvance(text());
        return QSize(int(std::ceil(kPadding + kMark + kMarkGap + textWidth + kPadding)), kHeight);
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        const DesignTokens &t = DesignTokens::of();
        const PanelColors &c = t.panels();
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        // The opacity holds for everything painted after it, so fill, border, mark and text of a
        // locked chip fade together.
        if (!isEnabled())
            painter.setOpacity(0.45);
        // Half a pixel inside the widget, so that the border's pen, which is centred on the
        // outline, is not cut in half at the edge.
        const QRectF pill = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
        const bool on = isChecked();
        painter.setBrush(on ? c.optionSelectedFill : t.canvas());
        painter.setPen(QPen(on ? c.optionSelectedBorder : t.border(), on ? 1.5 : 1));
        painter.drawRoundedRect(pill, DesignTokens::kRadiusSmall * 2, DesignTokens::kRadiusSmall * 2);
        // Only an enabled, unchecked chip reacts to the pointer; a checked one keeps its selected
        // fill unchanged.
        if (underMouse() && isEnabled() && !on) {
            painter.setPen(Qt::NoPen);
            painter.setBrush(t.hoverOverlay());
            painter.drawRoundedRect(pill, DesignTokens::kRadiusSmall * 2, DesignTokens::kRadiusSmall * 2);
        }
        paintFocusRing(painter, *this, DesignTokens::kRadiusSmall * 2);
        // At a height of 28 the mark spans x 10 to 26 and y 6 to 22. The text then starts at 30 in
        // both states, so it does not jump when the chip is toggled.
        const QRectF mark(kPadding, (height() - kMark) / 2.0, kMark, kMark);
        if (on)
            paintIcon(painter, mark, Icon::Check, c.optionCheck);
        painter.setFont(chipFont());
        painter.setPen(on ? c.optionCheck : t.textPrimary());
        const QRectF textBox(mark.right() + kMarkGap, 0, width() - mark.right() - kMarkGap - kPadding, height());
        painter.drawText(textBox, Qt::AlignLeft | Qt::AlignVCenter, text());
    }

private:
    static constexpr int kHeight = 28;
    static constexpr qreal kPadding = 10;
    static constexpr qreal kMark = 16;
    static constexpr qreal kMarkGap = 4;

    // Used for measuring in sizeHint and for drawing in paintEvent. If the two used different
    // fonts, the text would no longer fit the width reserved for it.
    [[nodiscard]] static QFont chipFont() { return roleFont(TextRole::LabelLarge, 13, 500); }
};

// One type: its label and the two toggles.
class TypeRow final : public QWidget {
public:
    // Takes only the wire name and the label from the setting. Both chips start unchecked until
    // display() fills in the values, and a changed label needs a new row.
    TypeRow(const NotificationTypeSettingDto &setting, QWidget *parent) : QWidget(parent), typeWire(setting.typeWire)
    {
        setObjectName(QStringLiteral("notification-type-row"));
        const QString label = typeLabel(setting);
        auto *row = new QHBoxLayout(this);
        row->setContentsMargins(0, DesignTokens::kSpaceS, 0, DesignTokens::kSpaceS);
        row->setSpacing(DesignTokens::kSpaceS);
        auto *name = textLabel(label, TextRole::BodyMedium, this, {.color = DesignTokens::of().textPrimary()});
        name->setObjectName(QStringLiteral("notification-type-label"));
        row->addWidget(name, 1);
        push = new Toggle(QStringLiteral("Push"), label + QStringLiteral(": Push"), this);
        push->setObjectName(QStringLiteral("notification-type-push"));
        email = new Toggle(QStringLiteral("E-Mail"), label + QStringLiteral(": E-Mail"), this);
        email->setObjectName(QStringLiteral("notification-type-email"));
        row->addWidget(push, 0, Qt::AlignVCenter);
        row->addWidget(email, 0, Qt::AlignVCenter);
    }

    // Sets the chips without blocking their signals, so the caller has to block them, as
    // SettingsRecord::display does; otherwise each changed value would start a save.
    void display(const NotificationTypeSettingDto &setting, bool emailActive)
    {
        push->setChecked(setting.push);
        email->setChecked(setting.email);
        // Locks the e-mail chip without unchecking it: with setting.email true and e-mail switched
        // off, the check mark stays visible but faded, and the choice is still there when e-mail
        // is switched on again.
        email->setEnabled(emailActive);
    }

    // The key by which SettingsRecord::display finds the setting that belongs to this row.
    QString typeWire;
    Toggle *push;
    Toggle *email;
};

// Shown while the device switch is on; says something only where the system
// reports a refused or undecided permission (not on this platform).
class PermissionHint final : public QWidget {
public:
    PermissionHint(ProviderScope &scope, QWidget *parent) : QWidget(parent), m_scope(scope)
    {
        setObjectName(QStringLiteral("permission-hint"));
        m_layout = new QVBoxLayout(this);
        m_layout->setContentsMargins(0, 0, 0, 0);
        // Back from the system settings: read the state again.
        watchProvider(this, scope, appResumeTickProvider, [this](const int &) {
            m_scope.invalidate(notificationPermissionProvider);
        }, false);
        // Also receives the result of the invalidations above and in allow(), so neither of them
        // has to update the panel itself.
        watchProvider(this, scope, notificationPermissionProvider,
                      [this](const AsyncValue<NotificationPermission> &state) { showState(state); });
    }

private:
    void showState(const AsyncValue<NotificationPermission> &state)
    {
        // Clearing first keeps the hint at one panel at most, however often the state arrives.
        ContentSlot(m_layout).clear();
        // Without data the optional stays empty and equals neither value below, so an unknown
        // permission shows no warning.
        const std::optional<NotificationPermission> permission =
            state.hasData() ? std::optional(state.value()) : std::nullopt;
        if (permission == NotificationPermission::Denied) {
            addPanel(QStringLiteral("Mitteilungen sind in den iOS-Einstellungen für Velmoranthix ausgeschaltet – du bekommst keine."),
                     std::nullopt, QStringLiteral("iOS-Einstellungen öffnen"), [this] { openSettings(); });
        } else if (permission == NotificationPermission::NotDetermined) {
            addPanel(QStringLiteral("Velmoranthix darf dir noch keine Mitteilungen zeigen."),
                     std::nullopt, QStringLiteral("Mitteilungen erlauben"), [this] { allow(); });
        }
        // With no panel the whole hint is hidden rather than left as an empty entry in the device
        // section.
        setVisible(m_layout->count() > 0);
    }

    void addPanel(const QString &text, std::optional<Icon> icon, const QString &buttonLabel, std::function<void()> action)
    {
        auto *panel = new QWidget(this);
        auto *column = new QVBoxLayout(panel);
        column->setContentsMargins(0, DesignTokens::kSpaceXs, 0, DesignTokens::kSpaceS);
        column->setSpacing(DesignTokens::kSpaceS);
        auto *notice = new NoticeBox(text, NoticeTone::Warning, {}, icon, panel);
        notice->setObjectName(QStringLiteral("permission-hint-text"));
        column->addWidget(notice);
        auto *button = new QPushButton(buttonLabel, panel);
        button->setObjectName(QStringLiteral("permission-hint-action"));
        connect(button, &QPushButton::clicked, this, std::move(action));
        column->addWidget(button, 0, Qt::AlignLeft);
        m_layout->addWidget(panel);
    }

    void openSettings()
    {
        // Guarded, because the task may outlive the scope. The task captures no pointer to the
        // hint, since nothing here is updated afterwards.
        QPointer<ProviderScope> scope(&m_scope);
        runReported(this, [scope]() -> QCoro::Task<void> {
            if (!scope)
                co_return;
            // The local shared pointer keeps the notifier alive while the coroutine is suspended
            // in the call below.
            const std::shared_ptr<SystemNotifier> notifier = scope->read(systemNotifierProvider);
            (void)co_await notifier->openSystemSettings();
        });
    }

    void allow()
    {
        QPointer<ProviderScope> scope(&m_scope);
        // The hint can be deleted while the request is pending, for example when the device switch
        // is turned off. Both pointers are therefore checked again after the wait, before the
        // permission is read anew.
        QPointer<PermissionHint> self = this;
        runReported(this, [scope, self]() -> QCoro::Task<void> {
            if (!scope)
                co_return;
            const std::shared_ptr<SystemNotifier> notifier = scope->read(systemNotifierProvider);
            (void)co_await notifier->requestPermission();
            // No push service to synchronise on this platform.
            if (self && scope)
                scope->invalidate(notificationPermissionProvider);
        });
    }

    ProviderScope &m_scope;
    QVBoxLayout *m_layout;
};

// What the server holds: the e-mail section, the header block and the
// groups. Built for one structure (which types, whether there is an
// address); a change of values alone is shown in place.
class SettingsRecord final : public QWidget {
public:
    // Builds the widgets but sets no values: switch and chips are all off until display() is
    // called, which settingsBody does right after construction. The structure is kept from the
    // same record, so that later records can be compared with it.
    SettingsRecord(ProviderScope &scope, const NotificationSettingsDto &record)
        : m_scope(scope), m_structure(structureOf(record))
    {
        m_layout = new QVBoxLayout(this);
        m_layout->setContentsMargins(0, 0, 0, 0);
        m_layout->setSpacing(0);
        build(record);
    }

    // Everything that decides which widgets there are.
    static QString structureOf(const NotificationSettingsDto &record)
    {
        // An account with an address and the single type SWAP_REQUESTED without a label gives "1",
        // a line break and "SWAP_REQUESTED|". Switching push or e-mail leaves this string alone;
        // another label, another order of types or a lost address changes it and leads to new
        // widgets. Anything new that build() takes from the record belongs in here too.
        QStringList parts{record.hasEmail ? QStringLiteral("1") : QStringLiteral("0")};
        for (const auto &t : record.types)
            parts << t.typeWire + QLatin1Char('|') + t.label;
        return parts.join(QLatin1Char('\n'));
    }
    [[nodiscard]] const QString &structure() const { return m_structure; }

    void display(const NotificationSettingsDto &record)
    {
        // The e-mail chips need both the main switch and an address. The switch itself depends on
        // the address alone, or it could not be turned on again.
        const bool emailActive = record.emailEnabled && record.hasEmail;
        {
            // setChecked would otherwise emit toggled, and the value that was just received would
            // go out again through run().
            const QSignalBlocker block(m_emailSwitch->toggle());
            m_emailSwitch->setChecked(record.emailEnabled);
        }
        m_emailSwitch->setEnabled(record.hasEmail);
        // There is nothing to reset while the record already matches the recommendation.
        m_reset->setEnabled(!record.isRecommended());
        for (TypeRow *row : m_rows) {
            // Matched by wire name rather than by position, because the rows are ordered by group
            // while the record's types may mix the groups.
            for (const auto &setting : record.types) {
                if (setting.typeWire == row->typeWire) {
                    const QSignalBlocker blockPush(row->push);
                    const QSignalBlocker blockEmail(row->email);
                    row->display(setting, emailActive);
                    break;
                }
            }
        }
    }

private:
    // The common path of all saves from this widget. The new values are not shown from here: they
    // come back through the provider into display(), and so does the undoing of a refused change.
    void run(std::function<QCoro::Task<void>(NotificationSettingsController &)> operation)
    {
        // Reported on the view that holds the record, which stays when the record is built anew.
        QWidget *context = parentWidget() ? parentWidget() : this;
        // The controller is looked up only when the task runs, behind this guard, so no reference
        // to it is held from the click onwards.
        QPointer<ProviderScope> scope(&m_scope);
        runReported(context, [scope, operation]() -> QCoro::Task<void> {
            if (!scope)
                co_return;
            co_await operation(scope->controller(notificationSettingsProvider));
        });
    }

    // Runs once, from the constructor. It must set m_emailSwitch, m_reset and m_rows, which
    // display() uses without checking them.
    void build(const NotificationSettingsDto &record)
    {
        const DesignTokens &t = DesignTokens::of();
        auto *emailSection = new SettingsSection(QStringLiteral("E-Mail"), {}, this);
        emailSection->setObjectName(QStringLiteral("section-email"));
        // The note exists only for an account without an address, which is why structureOf
        // includes hasEmail. The switch below it is built in either case and locked by display().
        if (!record.hasEmail) {
            auto *note = textLabel(
                QStringLiteral(
                    "Für dein Konto ist keine E-Mail-Adresse hinterlegt – Benachrichtigungen gibt es nur in der App."),
                TextRole::BodySmall, emailSection, {.color = widgetColors().slate});
            note->setObjectName(QStringLiteral("no-email-note"));
            note->setContentsMargins(0, DesignTokens::kSpaceS, 0, DesignTokens::kSpaceS);
            emailSection->addEntry(note);
        }
        m_emailSwitch = new SwitchRow(QStringLiteral("Benachrichtigungen per E-Mail"),
                                      QStringLiteral("Zusätzlich zur App – pro Art unten einstellbar."), false, emailSection);
        m_emailSwitch->setObjectName(QStringLiteral("email-enabled"));
        connect(m_emailSwitch, &SwitchRow::toggled, this, [this](bool on) {
            run([on](NotificationSettingsController &c) { return c.setEmailEnabled(on); });
        });
        emailSection->addEntry(m_emailSwitch);
        m_layout->addWidget(emailSection);

        auto *header = new QWidget(this);
        header->setObjectName(QStringLiteral("per-type-header"));
        auto *headerLayout = new QVBoxLayout(header);
        headerLayout->setContentsMargins(0, 0, 0, DesignTokens::kSpaceM);
        headerLayout->setSpacing(DesignTokens::kSpaceXs);
        headerLayout->addWidget(
            textLabel(QStringLiteral("Je Art"), TextRole::TitleMedium, header, {.color = t.textPrimary()}));
        headerLayout->addWidget(textLabel(
            QStringLiteral("Push = Mitteilung auf deinem Gerät. Empfohlen: Push für alles, E-Mail nur für Wichtiges."),
            TextRole::BodySmall, header, {.color = widgetColors().slate}));
        m_reset = new QPushButton(QStringLiteral("Auf Empfehlung zurücksetzen"), header);
        m_reset->setObjectName(QStringLiteral("reset-recommended"));
        connect(m_reset, &QPushButton::clicked, this, [this] {
            run([](NotificationSettingsController &c) { return c.resetToRecommended(); });
        });
        headerLayout->addSpacing(DesignTokens::kSpaceXs);
        headerLayout->addWidget(m_reset, 0, Qt::AlignLeft);
        m_layout->addWidget(header);

        const auto &groups = typeGroups();
        // One list per group, filled in the record's order. Types of the kinds Plan, Swap, Plan
        // give a "Tausch" section with one row, then "Dienstplan" with two rows in the order they
        // were sent.
        std::vector<QList<NotificationTypeSettingDto>> byGroup(groups.size());
        for (const auto &setting : record.types)
            byGroup.at(groupOf(setting)).append(setting);
        for (std::size_t i = 0; i < groups.size(); ++i) {
            // A group without types gets no section, so no bare heading appears.
            if (byGroup.at(i).isEmpty())
                continue;
            auto *section = new SettingsSection(QString::fromUtf16(groups.at(i).title), {}, this);
            section->setObjectName(QStringLiteral("section-types"));
            for (const auto &setting : byGroup.at(i)) {
                auto *row = new TypeRow(setting, section);
                // Copied so that the handlers own the name; the loop's reference would dangle by
                // the time of a click.
                const QString wire = setting.typeWire;
                connect(row->push, &QAbstractButton::toggled, this, [this, wire](bool on) {
                    run([wire, on](NotificationSettingsController &c) { return c.setTypePush(wire, on); });
                });
                connect(row->email, &QAbstractButton::toggled, this, [this, wire](bool on) {
                    run([wire, on](NotificationSettingsController &c) { return c.setTypeEmail(wire, on); });
                });
                section->addEntry(row);
                // The list only refers to the rows. They belong to their section through the Qt
                // parent and go away together with this widget.
                m_rows.append(row);
            }
            m_layout->addWidget(section);
        }
    }

    ProviderScope &m_scope;
    // Fixed at construction: it describes the widgets that were built, not the record shown last.
    QString m_structure;
    QVBoxLayout *m_layout;
    SwitchRow *m_emailSwitch = nullptr;
    QPushButton *m_reset = nullptr;
    QList<TypeRow *> m_rows;
};

// A failed reload shows the error too: without a loaded record nothing can be saved.
AsyncValueView<NotificationSettingsDto> *settingsBody(ProviderScope &scope, QWidget *parent)
{
    auto *body = AsyncValueView<NotificationSettingsDto>::watching(
        scope, notificationSettingsProvider,
        [&scope](const NotificationSettingsDto &record, QWidget *current) -> QWidget * {
            // Null when there is no current widget or it is of another type; both cases lead to a
            // new record widget.
            auto *shown = dynamic_cast<SettingsRecord *>(current);
            // Keeping the widget for an equal structure preserves the keyboard focus on the chip
            // that was just clicked, as each save brings a new record through here.
            if (!shown || shown->structure() != SettingsRecord::structureOf(record))
                shown = new SettingsRecord(scope, record);
            // Needed on both paths: a new widget has no values yet, and a kept one still shows the
            // old ones.
            shown->display(record);
            return shown;
        },
        parent, QStringLiteral("Einstellungen werden geladen"));
    body->setSkeleton(SkeletonVariant::Form);
    return body;
}

} // namespace

NotificationSettingsScreen::NotificationSettingsScreen(ProviderScope &scope, QWidget *parent)
    : QWidget(parent), m_scope(scope)
{
    setObjectName(QStringLiteral("notification-settings-screen"));

    // The column stays at most 760 wide with its margins inside, centred.
    auto *page = new PageFrame(PageFrame::Options{.margins = QMargins()});
    QWidget *column = page->column();
    column->setObjectName(QStringLiteral("notification-settings-column"));
    QVBoxLayout *content = page->columnLayout();
    content->setContentsMargins(DesignTokens::kSpaceL, DesignTokens::kSpaceL, DesignTokens::kSpaceL, DesignTokens::kSpaceXl);

    auto *intro = textLabel(
        QStringLiteral("In der App siehst du immer alle Benachrichtigungen (Glocke). Hier legst du je "
                       "Art fest, was zusätzlich als Push-Mitteilung und per E-Mail kommt."),
        TextRole::BodyMedium, column, {.color = widgetColors().slate});
    intro->setObjectName(QStringLiteral("notification-settings-intro"));
    intro->setContentsMargins(0, 0, 0, DesignTokens::kSpaceL);
    content->addWidget(intro);

    auto *device = new SettingsSection(QStringLiteral("Dieses Gerät"), {}, column);
    device->setObjectName(QStringLiteral("section-device"));
    // The stored setting is passed in at construction, before toggled is connected further down,
    // so the starting value is not written back.
    auto *deviceSwitch = new SwitchRow(
        QStringLiteral("Systembenachrichtigungen auf diesem Gerät"),
        QStringLiteral("Neue Benachrichtigungen erscheinen als Mitteilung auf diesem Computer, solange Velmoranthix läuft."),
        scope.read(systemNotificationsEnabledProvider), device);
    deviceSwitch->setObjectName(QStringLiteral("system-notifications-enabled"));
    device->addEntry(deviceSwitch);
    // Without the desktop's notification service the switch could promise nothing: off, locked, and why.
    auto *missing = textLabel(QStringLiteral("Kein Benachrichtigungsdienst auf diesem Computer."), TextRole::BodySmall,
                              device, {.color = widgetColors().slate});
    missing->setObjectName(QStringLiteral("system-notifications-unavailable"));
    missing->hide();
    device->addEntry(missing);
    // Only a known "no" counts as unavailable. While the answer is still loading the switch stays
    // usable, which avoids locking it briefly on each visit. The watchers below capture this by
    // value because they outlive the constructor.
    const auto unavailable = [this] {
        const AsyncValue<bool> available = m_scope.read(systemNotificationsAvailableProvider);
        return available.hasValue() && !available.value();
    };
    watchProvider(this, scope, systemNotificationsAvailableProvider,
                  [this, deviceSwitch, missing, unavailable](const AsyncValue<bool> &) {
                      const bool locked = unavailable();
                      const QSignalBlocker block(deviceSwitch->toggle());
                      // With the setting on and the service missing, the switch shows off and
                      // locked, yet the stored setting stays on because the signals are blocked.
                      // Should the service become available, the same line shows it as on again.
                      deviceSwitch->setChecked(!locked && m_scope.read(systemNotificationsEnabledProvider));
                      deviceSwitch->setEnabled(!locked);
                      missing->setVisible(locked);
                  });
    // The hint follows the switch while it is on.
    QPointer<SettingsSection> deviceGuard = device;
    // Shared, so that the watcher's callback can change the pointer although its captures are
    // const, and any copy of the callback sees the same hint. The inner QPointer turns null by
    // itself when the hint is destroyed.
    auto hint = std::make_shared<QPointer<PermissionHint>>();
    watchProvider(this, scope, systemNotificationsEnabledProvider,
                  [this, deviceSwitch, deviceGuard, hint, unavailable](const bool &on) {
        const QSignalBlocker block(deviceSwitch->toggle());
        // The availability is checked here as well, so a change of the stored setting cannot make
        // a locked switch look on.
        deviceSwitch->setChecked(on && !unavailable());
        // A hint that already exists is kept, so a repeated "on" does not add a second one.
        if (on && !*hint && deviceGuard) {
            *hint = new PermissionHint(m_scope, deviceGuard);
            deviceGuard->addEntry(*hint);
        } else if (!on && *hint) {
            // Deleting the hint empties the QPointer, so the next "on" builds a new hint without
            // any reset here.
            delete hint->data();
        }
    });
    // Reached by the person's clicks only, since the watchers above block the signals. The stored
    // value then returns through the watcher, which also adds or removes the hint.
    connect(deviceSwitch, &SwitchRow::toggled, this, [this](bool on) {
        QPointer<ProviderScope> guard(&m_scope);
        runReported(this, [guard, on]() -> QCoro::Task<void> {
            if (guard)
                (void)co_await guard->controller(systemNotificationsEnabledProvider).set(on);
        });
    });
    content->addWidget(device);
    content->addWidget(settingsBody(scope, column));
    // Takes up the spare height, so the sections stay together at the top of a tall window.
    content->addStretch(1);


    ShellScaffoldOptions options;
    options.title = QStringLiteral("Einstellungen · Benachrichtigungen");
    options.narrowTitle = QStringLiteral("Benachrichtigungen");
    options.leading = routeBackButton(scope, QStringLiteral("/settings/app"), QStringLiteral("notification-settings-back"));
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    // The page frame was created without a parent and is handed over here, once its content is
    // complete.
    layout->addWidget(new ShellScaffold(scope, options, page));
}
