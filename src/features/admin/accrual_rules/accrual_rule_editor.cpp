#include "features/admin/accrual_rules/accrual_rule_editor.h"

#include "core/api/api_exception.h"
#include "core/api/error_texts.h"
#include "core/format/formatters.h"
#include "core/models/wire_enum.h"
#include "core/repositories/account_repository.h"
#include "core/session/month_cursor.h"
#include "core/session/session_controller.h"
#include "core/state/provider.h"
#include "core/theme/design_tokens.h"
#include "core/widgets/busy_button.h"
#include "core/widgets/choice_chip.h"
#include "core/widgets/clock_time_field.h"
#include "core/widgets/content_button.h"
#include "core/widgets/content_slot.h"
#include "core/widgets/date_form_field.h"
#include "core/widgets/divider.h"
#include "core/widgets/flow_layout.h"
#include "core/widgets/form_errors.h"
#include "core/widgets/form_fields.h"
#include "core/widgets/form_kit.h"
#include "core/widgets/form_pane.h"
#include "core/widgets/icons.h"
#include "core/widgets/layout_aids.h"
#include "core/widgets/limited_text_edit.h"
#include "core/widgets/modal_overlay.h"
#include "core/widgets/notice_box.h"
#include "core/widgets/paint_helpers.h"
#include "core/widgets/plain_controls.h"
#include "core/widgets/segmented_choice.h"
#include "core/widgets/shift_chips.h"
#include "core/widgets/snack_bar.h"
#include "core/widgets/widget_tasks.h"
#include "features/accounts/widgets/account_tiles.h"
#include "features/admin/accrual_rules/accrual_preview_card.h"
#include "features/admin/admin_commands.h"
#include "features/admin/admin_providers.h"
#include "features/admin/staffing/day_filter_editor.h"

#include <QComboBox>
#include <QEvent>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPixmap>
#include <QPointer>
#include <QPushButton>
#include <QScrollArea>
#include <QShortcut>
#include <QStyleOptionComboBox>
#include <QStylePainter>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>
#include <QWindow>

#include <algorithm>
#include <any>

using namespace Qt::StringLiterals;

namespace {

const QString kPreviewIncomplete = u"Vorschau nach vollständiger Eingabe – "_s;
constexpr int kPreviewColumnWidth = 360;
constexpr int kDialogMaxWidth = 1040;
constexpr int kDialogMaxHeight = 820;
constexpr int kDialogMargin = 24;
constexpr int kAccountIconSize = 22;
constexpr int kDateFieldWidth = 220;
constexpr int kRemoveMarkSide = 14;

// Messages on these keys belong to the conditions section.
const QStringList kConditionKeys{u"minMinutes"_s, u"weekdays"_s, u"monthlyCapMinutes"_s};

QLabel *sectionTitle(const QString &text, QWidget *parent)
{
    auto *label = plainLabel(text, parent, DesignTokens::of(parent).textSecondary(), 12, true);
    return label;
}

QString anyYesNoWire(AnyYesNo value)
{
    return enumWire(value);
}

// The segment's wire back to its value.
template<WireEnum E>
E chosenValue(const QString &wire)
{
    for (const auto &row : wireMembers<E>()) {
        if (enumWire(E(row.value)) == wire)
            return E(row.value);
    }
    return E(wireMembers<E>().front().value);
}

// The chosen entry ends in an ellipsis where its name is too long for the box.
class ElidingComboBox final : public QComboBox {
public:
    using QComboBox::QComboBox;

protected:
    void paintEvent(QPaintEvent *) override
    {
        QStylePainter painter(this);
        QStyleOptionComboBox option;
        initStyleOption(&option);
        painter.drawComplexControl(QStyle::CC_ComboBox, option);
        const QRect field = style()->subControlRect(QStyle::CC_ComboBox, &option, QStyle::SC_ComboBoxEditField, this);
        const int iconRoom = option.currentIcon.isNull() ? 0 : option.iconSize.width() + DesignTokens::kSpaceXs;
        option.currentText = fontMetrics().elidedText(option.currentText, Qt::ElideRight, field.width() - iconRoom);
        painter.drawControl(QStyle::CE_ComboBoxLabel, option);
    }
};

// The account type's icon for the choice's entries.
QIcon accountTypeImage(const AccountTypeDto &type, qreal ratio)
{
    QPixmap pixmap(QSize(kAccountIconSize, kAccountIconSize) * ratio);
    pixmap.setDevicePixelRatio(ratio);
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    AccountTypeIcon::paint(painter, QRectF(0, 0, kAccountIconSize, kAccountIconSize), type);
    return QIcon(pixmap);
}

// The fields run no checks of their own: the draft's validation speaks for them.
std::optional<QString> noCheck(const QString &)
{
    return std::nullopt;
}

// The minimum's wording follows the trigger.
DurationFieldOptions minimumOptions(bool timeWindow)
{
    return {.label = timeWindow ? u"Mindestzeit im Zeitfenster"_s : u"Mindest-Arbeitszeit je Dienst"_s,
            .hint = timeWindow ? u"z. B. 6:00 = mind. 6 h zwischen 22 und 6 Uhr"_s : u"Leer = keine"_s,
            .required = false,
            .validator = noCheck};
}

std::optional<qint64> typedMinutes(const QString &text)
{
    if (text.trimmed().isEmpty())
        return std::nullopt;
    const std::optional<int> minutes = parseDurationInput(text.trimmed());
    return minutes ? std::optional<qint64>(*minutes) : std::nullopt;
}

} // namespace

AccrualEditorTimings &accrualEditorTimings()
{
    static AccrualEditorTimings timings;
    return timings;
}

QString accrualConditionText(const AccrualRuleDraft &draft)
{
    QStringList parts;
    if (const std::optional<qint64> min = typedMinutes(draft.min); min && *min > 0)
        parts << u"mind. "_s + formatMinutes(*min, {.withUnit = true});
    if (!(draft.days == StaffingDays::everyDay()))
        parts << staffingDayLabel(draft.days);
    if (draft.nschgEligible == AnyYesNo::Yes)
        parts << u"mit NSchG-Anspruch"_s;
    else if (draft.nschgEligible == AnyYesNo::No)
        parts << u"ohne NSchG-Anspruch"_s;
    QStringList qualifications;
    for (const Qualification q : AccrualRuleDraft::knownQualifications()) {
        if (draft.qualifications.contains(q))
            qualifications << enumLabel(q);
    }
    if (!qualifications.isEmpty())
        parts << (qualifications + draft.unknownQualifications).join(u'/');
    if (draft.additional == AnyYesNo::Yes)
        parts << u"nur Zusatzdienste"_s;
    else if (draft.additional == AnyYesNo::No)
        parts << u"ohne Zusatzdienste"_s;
    if (!draft.includeCustom)
        parts << u"ohne eigene Zeiten"_s;
    if (const std::optional<qint64> cap = typedMinutes(draft.cap))
        parts << u"höchstens "_s + formatMinutes(*cap, {.withUnit = true}) + u" im Monat"_s;
    return parts.isEmpty() ? u"Keine – gilt für alle Personen und Tage"_s : parts.join(u" · "_s);
}

AccrualRuleEditor::AccrualRuleEditor(ProviderScope &scope, qint64 organizationId, AccrualEditorOptions options,
                                     bool wide, QWidget *parent)
    : QWidget(parent), m_scope(scope), m_organizationId(organizationId), m_options(std::move(options)), m_wide(wide),
      m_draft(m_options.rule ? AccrualRuleDraft::of(*m_options.rule, m_options.copy)
                             : AccrualRuleDraft::create(m_options.accountTypeId, scope.read(planMonthProvider)))
{
    setObjectName(u"accrual-editor"_s);
    m_state.conditionsOpen = m_draft.hasConditions();
    m_debounce = new QTimer(this);
    m_debounce->setSingleShot(true);
    connect(m_debounce, &QTimer::timeout, this, [this] {
        auto task = loadPreview();
        Q_UNUSED(task);
    });

    m_building = true;
    m_card = new AccrualPreviewCard(this);
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    column->addWidget(buildHeader());

    QScrollArea *scroll = verticalScrollArea(buildForm(), this);
    scroll->setObjectName(u"accrual-editor-scroll"_s);
    if (m_wide) {
        auto *body = new QHBoxLayout;
        body->setSpacing(0);
        body->addWidget(scroll, 1);
        auto *side = cardFrame(u"accrual-preview-column"_s, this, DesignTokens::of(this).pageBackground(),
                               DesignTokens::of(this).pageBackground());
        side->setFixedWidth(kPreviewColumnWidth);
        auto *sideColumn = new QVBoxLayout(side);
        sideColumn->setContentsMargins(DesignTokens::kSpaceL, DesignTokens::kSpaceL, DesignTokens::kSpaceL,
                                       DesignTokens::kSpaceL);
        sideColumn->addWidget(m_card);
        sideColumn->addStretch(1);
        body->addWidget(side);
        column->addLayout(body, 1);
        column->addWidget(buildFooter());
    } else {
        column->addWidget(divider(Qt::Horizontal));
        column->addWidget(scroll, 1);
    }
    watchProvider(this, scope, accountTypesProvider(organizationId), [this](const AsyncValue<QList<AccountTypeDto>> &types) {
        if (const QList<AccountTypeDto> *list = types.valueOrNull()) {
            m_accountTypes.clear();
            for (const AccountTypeDto &type : *list) {
                if (type.active || (m_draft.accountTypeId && type.id == *m_draft.accountTypeId))
                    m_accountTypes.append(type);
            }
        }
        const QSignalBlocker blocker(m_account);
        m_account->clear();
        const qreal ratio = devicePixelRatioF();
        for (const AccountTypeDto &type : m_accountTypes) {
            m_account->addItem(accountTypeImage(type, ratio), type.name, type.id);
            m_account->setItemData(m_account->count() - 1, plainToolTip(type.name), Qt::ToolTipRole);
        }
        m_account->setCurrentIndex(m_draft.accountTypeId ? m_account->findData(*m_draft.accountTypeId) : -1);
    });
    const std::optional<Session> session = scope.read(sessionProvider);
    if (session && session->station) {
        watchProvider(this, scope, shiftTypesProvider(session->station->id),
                      [this](const AsyncValue<QList<ShiftTypeDto>> &types) {
                          m_shiftTypes.clear();
                          if (const QList<ShiftTypeDto> *list = types.valueOrNull()) {
                              const QList<ShiftCategory> duty{ShiftCategory::Day, ShiftCategory::Night,
                                                              ShiftCategory::OnCall, ShiftCategory::Training};
                              for (const ShiftTypeDto &type : *list) {
                                  if (type.active && duty.contains(type.category))
                                      m_shiftTypes.append(type);
                              }
                          }
                          if (m_draft.trigger == AccrualTrigger::ShiftTypes)
                              rebuildTrigger();
                      });
    }
    m_building = false;
    showMessages();
    showPreview();
    setTabOrderByLayout(this);
}

AccrualRuleEditor::~AccrualRuleEditor()
{
    m_debounce->stop();
    m_draft.dispose();
}

QString AccrualRuleEditor::title() const
{
    if (!m_options.rule)
        return u"Neue Gutschrift-Regel"_s;
    return m_options.copy ? u"Regel duplizieren"_s : u"Regel bearbeiten"_s;
}

QSize AccrualRuleEditor::sizeHint() const
{
    return m_wide ? QSize(kDialogMaxWidth, kDialogMaxHeight) : QWidget::sizeHint();
}

bool AccrualRuleEditor::hasHeightForWidth() const
{
    return m_wide || QWidget::hasHeightForWidth();
}

int AccrualRuleEditor::heightForWidth(int width) const
{
    return m_wide ? kDialogMaxHeight : QWidget::heightForWidth(width);
}

QWidget *AccrualRuleEditor::buildHeader()
{
    const DesignTokens &tokens = DesignTokens::of(this);
    auto *bar = new QWidget(this);
    auto *row = new QHBoxLayout(bar);
    row->setContentsMargins(DesignTokens::kSpaceL, DesignTokens::kSpaceM, DesignTokens::kSpaceL, DesignTokens::kSpaceM);
    row->setSpacing(DesignTokens::kSpaceM);
    auto *close = new QToolButton(bar);
    close->setObjectName(u"accrual-close"_s);
    close->setIcon(tintedIcon(Icon::Close, tokens.textSecondary()));
    close->setToolTip(u"Schließen"_s);
    close->setAccessibleName(u"Schließen"_s);
    close->setAutoRaise(true);
    connect(close, &QToolButton::clicked, this, &AccrualRuleEditor::requestClose);
    auto *heading = plainLabel(title(), bar, tokens.textPrimary(), 18, true);
    heading->setObjectName(u"accrual-title"_s);
    m_save = new BusyButton(isNew() ? u"Anlegen"_s : u"Speichern"_s, std::nullopt, this);
    m_save->setObjectName(u"accrual-save"_s);
    m_save->setAction([this] { save(); });
    if (m_wide) {
        row->addWidget(heading, 1);
        row->addWidget(close);
    } else {
        row->addWidget(close);
        row->addWidget(heading, 1);
        row->addWidget(m_save);
    }
    return bar;
}

QWidget *AccrualRuleEditor::buildFooter()
{
    auto *bar = new QWidget(this);
    auto *row = new QHBoxLayout(bar);
    row->setContentsMargins(DesignTokens::kSpaceL, DesignTokens::kSpaceM, DesignTokens::kSpaceL, DesignTokens::kSpaceM);
    row->addStretch(1);
    auto *cancel = linkButton(u"Abbrechen"_s, bar);
    cancel->setObjectName(u"accrual-cancel"_s);
    connect(cancel, &QPushButton::clicked, this, &AccrualRuleEditor::requestClose);
    row->addWidget(cancel);
    row->addWidget(m_save);
    return bar;
}

QWidget *AccrualRuleEditor::buildForm()
{
    auto *form = new QWidget;
    auto *column = new QVBoxLayout(form);
    column->setContentsMargins(DesignTokens::kSpaceL, DesignTokens::kSpaceL, DesignTokens::kSpaceL, DesignTokens::kSpaceL);
    column->setSpacing(DesignTokens::kSpaceM);

    m_banner = new NoticeBox(QString(), NoticeTone::Violation, {}, std::nullopt, form);
    m_banner->setObjectName(u"accrual-error"_s);
    m_banner->hide();
    column->addWidget(m_banner);

    addNameAndAccount(form, column);
    addTrigger(form, column);
    addAmount(form, column);
    if (!m_wide)
        column->addWidget(m_card);

    column->addWidget(buildConditions());
    addValidity(form, column);
    addNoteAndActive(form, column);
    column->addStretch(1);
    return form;
}

// The rule's name and the account it credits, side by side where wide.
void AccrualRuleEditor::addNameAndAccount(QWidget *form, QVBoxLayout *column)
{
    auto *nameAndAccount = m_wide ? static_cast<QBoxLayout *>(new QHBoxLayout) : new QVBoxLayout;
    nameAndAccount->setSpacing(DesignTokens::kSpaceM);
    m_name = new QLineEdit(m_draft.name, form);
    m_name->setObjectName(u"accrual-name"_s);
    m_name->setAccessibleName(u"Name"_s);
    m_name->setPlaceholderText(u"z. B. Nachtdienst-Gutstunden"_s);
    m_name->setMaxLength(100);
    connect(m_name, &QLineEdit::textEdited, this, [this](const QString &text) {
        m_draft.name = text;
        changed(u"name"_s);
    });
    auto *nameBox = new QVBoxLayout;
    nameBox->addWidget(new FieldFrame(u"Name"_s, m_name, {}, nullptr, form));
    m_nameError = new ErrorLine(ErrorLine::Look::Field, form);
    nameBox->addWidget(m_nameError);
    nameAndAccount->addLayout(nameBox, 1);
    m_account = new ElidingComboBox(form);
    m_account->setObjectName(u"accrual-account"_s);
    m_account->setAccessibleName(u"Konto"_s);
    m_account->setIconSize(QSize(kAccountIconSize, kAccountIconSize));
    // Long names end in an ellipsis instead of widening the form.
    m_account->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
    m_account->setMinimumContentsLength(12);
    connect(m_account, &QComboBox::activated, this, [this](int index) {
        m_draft.accountTypeId = m_account->itemData(index).toLongLong();
        changed(u"accountTypeId"_s);
    });
    auto *accountBox = new QVBoxLayout;
    accountBox->addWidget(new FieldFrame(u"Konto"_s, m_account, {}, nullptr, form));
    m_accountError = new ErrorLine(ErrorLine::Look::Field, form);
    accountBox->addWidget(m_accountError);
    nameAndAccount->addLayout(accountBox, 1);
    column->addLayout(nameAndAccount);
}

// "Auslöser": category, shift types or time window, and the chosen trigger's fields.
void AccrualRuleEditor::addTrigger(QWidget *form, QVBoxLayout *column)
{
    column->addWidget(sectionTitle(u"Auslöser"_s, form));
    QList<SegmentedOption> triggers{{enumWire(AccrualTrigger::ShiftCategory), enumLabel(AccrualTrigger::ShiftCategory)},
                                    {enumWire(AccrualTrigger::ShiftTypes), enumLabel(AccrualTrigger::ShiftTypes)},
                                    {enumWire(AccrualTrigger::TimeWindow), enumLabel(AccrualTrigger::TimeWindow)}};
    if (m_wide) {
        triggers[0].icon = Icon::Tune;
        triggers[1].icon = Icon::Badge;
        triggers[2].icon = Icon::Schedule;
    }
    auto *triggerChoice = new SegmentedChoice(u"accrual-trigger"_s, triggers, enumWire(m_draft.trigger),
                                              [this](const QString &wire) {
                                                  m_draft.trigger = chosenValue<AccrualTrigger>(wire);
                                                  rebuildTrigger();
                                                  changed();
                                              },
                                              SegmentedChoice::Width::Full, form);
    triggerChoice->setIconSize(18);
    column->addWidget(triggerChoice);
    m_triggerBody = new QVBoxLayout;
    m_triggerBody->setSpacing(DesignTokens::kSpaceS);
    column->addLayout(m_triggerBody);
    rebuildTrigger();
}

// "Gutschrift": per shift, per hour or a percentage, with the one field of the chosen mode.
void AccrualRuleEditor::addAmount(QWidget *form, QVBoxLayout *column)
{
    column->addWidget(sectionTitle(u"Gutschrift"_s, form));
    column->addWidget(new SegmentedChoice(
        u"accrual-mode"_s,
        {{enumWire(AccrualAmountMode::PerShift), enumLabel(AccrualAmountMode::PerShift)},
         {enumWire(AccrualAmountMode::PerHour), enumLabel(AccrualAmountMode::PerHour)},
         {enumWire(AccrualAmountMode::Percent), enumLabel(AccrualAmountMode::Percent)}},
        enumWire(m_draft.mode),
        [this](const QString &wire) {
            m_draft.mode = chosenValue<AccrualAmountMode>(wire);
            rebuildAmount();
            changed(u"amountValue"_s);
        },
        SegmentedChoice::Width::Full, form));
    m_amountBody = new QVBoxLayout;
    column->addLayout(m_amountBody);
    m_perShift = new DurationFormField({.label = u"Gutschrift je Dienst"_s, .hint = u"h:mm, z. B. 2:00"_s,
                                        .validator = noCheck,
                                        .onChanged = [this](const QString &text) {
                                            m_draft.perShift = text;
                                            changed(u"amountValue"_s);
                                        }},
                                       form);
    m_perShift->lineEdit()->setObjectName(u"accrual-amount-shift"_s);
    m_perShift->setText(m_draft.perShift);
    m_perHour = new DurationFormField(
        {.label = u"Gutschrift je Stunde"_s, .hint = u"h:mm je Arbeitsstunde, minutengenau anteilig – z. B. 0:10"_s,
         .validator = noCheck,
         .onChanged = [this](const QString &text) {
             m_draft.perHour = text;
             changed(u"amountValue"_s);
         }},
        form);
    m_perHour->lineEdit()->setObjectName(u"accrual-amount-hour"_s);
    m_perHour->setText(m_draft.perHour);
    m_percent = new IntegerFormField({.label = u"Prozent der Arbeitszeit"_s, .suffix = u"%"_s,
                                      .hint = u"1–100, je Dienst auf Minuten gerundet"_s, .validator = noCheck,
                                      .onChanged = [this](const QString &text) {
                                          m_draft.percent = text;
                                          changed(u"amountValue"_s);
                                      }},
                                     form);
    m_percent->lineEdit()->setObjectName(u"accrual-amount-percent"_s);
    m_percent->setText(m_draft.percent);
    for (QWidget *field : {static_cast<QWidget *>(m_perShift), static_cast<QWidget *>(m_perHour),
                           static_cast<QWidget *>(m_percent)}) {
        field->setMaximumWidth(kPreviewColumnWidth);
        m_amountBody->addWidget(field);  // left, up to its maximum
    }
    rebuildAmount();
}

// "Gültigkeit": from and until, both optional.
void AccrualRuleEditor::addValidity(QWidget *form, QVBoxLayout *column)
{
    column->addWidget(sectionTitle(u"Gültigkeit"_s, form));
    auto *dates = m_wide ? static_cast<QBoxLayout *>(new QHBoxLayout) : new QVBoxLayout;
    m_validFrom = new DateFormField(m_scope, {.label = u"Gültig von"_s, .initial = m_draft.validFrom,
                                              .key = u"accrual-valid-from"_s, .clearable = true,
                                              .helperText = u"Leer = schon immer"_s,
                                              .onChanged = [this](std::optional<QDate> date) {
                                                  m_draft.validFrom = date;
                                                  changed(u"validFrom"_s);
                                              }},
                                    form);
    m_validUntil = new DateFormField(m_scope, {.label = u"Gültig bis"_s, .initial = m_draft.validUntil,
                                               .key = u"accrual-valid-until"_s, .clearable = true,
                                               .helperText = u"Leer = unbegrenzt"_s,
                                               .onChanged = [this](std::optional<QDate> date) {
                                                   m_draft.validUntil = date;
                                                   changed(u"validUntil"_s);
                                               }},
                                     form);
    for (DateFormField *field : {m_validFrom, m_validUntil}) {
        if (m_wide)
            field->setFixedWidth(kDateFieldWidth);
        dates->addWidget(field);
    }
    if (m_wide)
        dates->addStretch(1);
    column->addLayout(dates);
}

// The note, the switch and the notice about closed months.
void AccrualRuleEditor::addNoteAndActive(QWidget *form, QVBoxLayout *column)
{
    m_note = new LimitedTextEdit(500, 1, 3, form);
    m_note->setObjectName(u"accrual-note"_s);
    m_note->setAccessibleName(u"Notiz (optional)"_s);
    m_note->setText(m_draft.note);
    connect(m_note, &QPlainTextEdit::textChanged, this, [this] {
        if (m_note->text() == m_draft.note)
            return;
        m_draft.note = m_note->text();
        changed(u"note"_s);
    });
    m_noteFrame = new FieldFrame(u"Notiz (optional)"_s, m_note, {}, nullptr, form);
    column->addWidget(m_noteFrame);
    column->addWidget(m_note->createCounter(form), 0, Qt::AlignRight);

    auto *active = new SwitchRow(u"Aktiv"_s, u"Ausgeschaltete Regeln schreiben nichts gut."_s, m_draft.active, form);
    active->setObjectName(u"accrual-active"_s);
    connect(active, &SwitchRow::toggled, this, [this](bool on) {
        m_draft.active = on;
        changed();
    });
    column->addWidget(active);

    auto *closedMonths = new NoticeBox(
        u"Änderungen gelten sofort für offene Monate (Prognose). Abgeschlossene Monate behalten ihre Buchungen – "
        u"erst nach Rücknahme des Monatsabschlusses wird mit den neuen Regeln gerechnet."_s,
        NoticeTone::Info, {}, std::nullopt, form);
    closedMonths->setObjectName(u"accrual-closed-months"_s);
    column->addWidget(closedMonths);
}

void AccrualRuleEditor::rebuildTrigger()
{
    if (!m_triggerBody)
        return;
    QWidget *form = m_name->parentWidget();
    ContentSlot(m_triggerBody).clear();
    m_windowStart = nullptr;
    m_windowEnd = nullptr;
    m_windowText = nullptr;
    m_triggerError = nullptr;
    const DesignTokens &tokens = DesignTokens::of(this);
    QString hint;
    if (m_draft.trigger == AccrualTrigger::TimeWindow) {
        hint = addWindowFields(form);
    } else {
        auto *chips = new FlowLayout(DesignTokens::kSpaceS, DesignTokens::kSpaceS);
        hint = m_draft.trigger == AccrualTrigger::ShiftCategory ? addCategoryChips(chips, form) : addCodeChips(chips, form);
        m_triggerBody->addLayout(chips);
        m_triggerError = new ErrorLine(ErrorLine::Look::Field, form);
        m_triggerBody->addWidget(m_triggerError);
    }
    m_triggerBody->addWidget(plainLabel(hint, form, tokens.textSecondary(), 12));
    if (m_min) {
        // The minimum reads as time in the window for that trigger.
        const bool window = m_draft.trigger == AccrualTrigger::TimeWindow;
        m_min->setOptions(minimumOptions(window));
    }
    showMessages();
    if (!m_building)
        setTabOrderByLayout(this);  // the new chips or fields where they stand
}

// One filter chip per category; returns the trigger's hint.
QString AccrualRuleEditor::addCategoryChips(FlowLayout *chips, QWidget *form)
{
    for (const ShiftCategory category :
         {ShiftCategory::Day, ShiftCategory::Night, ShiftCategory::OnCall, ShiftCategory::Training}) {
        auto *chip = new ChoiceChip(enumLabel(category), form, ChoiceChip::Form::Filter);
        chip->setObjectName(u"accrual-category-"_s + enumWire(category));
        chip->setChecked(m_draft.categories.contains(category));
        connect(chip, &QAbstractButton::clicked, this, [this, category](bool on) {
            QSet<ShiftCategory> next = m_draft.categories;
            on ? (void)next.insert(category) : (void)next.remove(category);
            m_draft.categories = next;
            changed(u"categories"_s);
        });
        chips->addWidget(chip);
    }
    return u"Zählt jeden eingetragenen Dienst dieser Kategorie – auch eigene Zeiten (z. B. 19:00–07:30 als "
           u"Nachtdienst). Abwesenheiten wie Krankenstand zählen nie."_s;
}

// One chip per shift type of the station, then the chosen codes no type has; returns the trigger's hint.
QString AccrualRuleEditor::addCodeChips(FlowLayout *chips, QWidget *form)
{
    const DesignTokens &tokens = DesignTokens::of(this);
    QSet<QString> offered;
    for (const ShiftTypeDto &type : m_shiftTypes) {
        offered.insert(type.code);
        // The type's own code chip before its name; selected without a check mark.
        auto *chip = new ChoiceChip(type.name, form, ChoiceChip::Form::Choice);
        chip->setObjectName(u"accrual-code-"_s + type.code);
        chip->setAccessibleName(type.code + u" – "_s + type.name);
        const ShiftChipData code = ShiftChipData::forType(type, {.size = ShiftChipSize::Small});
        chip->setLeadingMark(code.measure().width(),
                             [code](QPainter &painter, const QRectF &square) { code.paint(painter, square); });
        chip->setChecked(m_draft.codes.contains(type.code));
        const QString wire = type.code;
        connect(chip, &QAbstractButton::clicked, this, [this, wire](bool on) {
            QSet<QString> next = m_draft.codes;
            on ? (void)next.insert(wire) : (void)next.remove(wire);
            m_draft.codes = next;
            changed(u"shiftTypeCodes"_s);
        });
        chips->addWidget(chip);
    }
    QStringList missing;
    for (const QString &code : m_draft.codes) {
        if (!offered.contains(code))
            missing << code;
    }
    std::sort(missing.begin(), missing.end());
    for (const QString &code : missing) {
        // A code no type of this station has: shown chosen, only to be removed.
        auto *chip = new ChoiceChip(code, form, ChoiceChip::Form::Choice);
        chip->setObjectName(u"accrual-code-"_s + code);
        chip->setAccessibleName(code + u" entfernen"_s);
        chip->setToolTip(u"Kürzel entfernen"_s);
        chip->setChecked(true);
        const QColor ink = tokens.panels().optionCheck;
        chip->setLeadingMark(kRemoveMarkSide, [ink](QPainter &painter, const QRectF &square) {
            paintIcon(painter, square, Icon::Close, ink);
        });
        connect(chip, &QAbstractButton::clicked, this, [this, code] {
            QSet<QString> next = m_draft.codes;
            next.remove(code);
            m_draft.codes = next;
            changed(u"shiftTypeCodes"_s);
            rebuildTrigger();
        });
        chips->addWidget(chip);
    }
    return u"Kürzel gelten organisationsweit – auf allen Stationen mit diesem Kürzel."_s;
}

// Start and end of the window and the text of its length; returns the trigger's hint.
QString AccrualRuleEditor::addWindowFields(QWidget *form)
{
    const DesignTokens &tokens = DesignTokens::of(this);
    auto *times = new QHBoxLayout;
    times->setSpacing(DesignTokens::kSpaceM);
    m_windowStart = new ClockTimeField(u"accrual-window-start"_s, u"Beginn"_s, [this] {
        m_draft.windowStart = m_windowStart->text();
        changed(u"windowStart"_s);
    }, form);
    m_windowStart->setText(m_draft.windowStart);
    m_windowEnd = new ClockTimeField(u"accrual-window-end"_s, u"Ende"_s, [this] {
        m_draft.windowEnd = m_windowEnd->text();
        changed(u"windowEnd"_s);
    }, form);
    m_windowEnd->setText(m_draft.windowEnd);
    times->addWidget(m_windowStart, 1);
    times->addWidget(m_windowEnd, 1);
    if (m_wide)
        times->addStretch(1);
    m_triggerBody->addLayout(times);
    m_windowText = plainLabel(QString(), form, tokens.textPrimary());
    m_windowText->setObjectName(u"accrual-window-text"_s);
    m_windowText->setFont(styleFont(DesignTokens::numeric(), 13, 500));
    m_triggerBody->addWidget(m_windowText);
    showWindowText();
    return u"Zählt die Arbeitszeit im Fenster (Pause anteilig abgezogen), auch den Nachtdienst vom Vortag. Ende "
           u"vor Beginn = über Mitternacht · gleiche Zeit = 24 h."_s;
}

void AccrualRuleEditor::showWindowText()
{
    if (!m_windowText)
        return;
    const std::optional<LocalTime> start = m_draft.start();
    const std::optional<LocalTime> end = m_draft.end();
    m_windowText->setVisible(start && end);
    if (start && end)
        m_windowText->setText(staffingWindowText(*start, *end));
}

void AccrualRuleEditor::rebuildAmount()
{
    m_perShift->setVisible(m_draft.mode == AccrualAmountMode::PerShift);
    m_perHour->setVisible(m_draft.mode == AccrualAmountMode::PerHour);
    m_percent->setVisible(m_draft.mode == AccrualAmountMode::Percent);
}

QWidget *AccrualRuleEditor::buildConditions()
{
    const DesignTokens &tokens = DesignTokens::of(this);
    auto *section = cardFrame(u"accrual-conditions"_s, nullptr, tokens.canvas(), tokens.border());
    auto *column = new QVBoxLayout(section);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);

    // The header: title, the conditions in one line and the arrow; a click folds the panel.
    m_conditionsHeader = new ContentButton(section);
    m_conditionsHeader->setObjectName(u"accrual-conditions-toggle"_s);
    m_conditionsHeader->setCheckable(true);
    m_conditionsHeader->setFlat(true);
    m_conditionsHeader->setCursor(Qt::PointingHandCursor);
    m_conditionsHeader->setAccessibleName(u"Bedingungen"_s);
    m_conditionsHeader->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    auto *headerRow = new QHBoxLayout(m_conditionsHeader);
    headerRow->setContentsMargins(DesignTokens::kSpaceM, DesignTokens::kSpaceS, DesignTokens::kSpaceM,
                                  DesignTokens::kSpaceS);
    headerRow->setSpacing(DesignTokens::kSpaceM);
    auto *headerTexts = new QVBoxLayout;
    headerTexts->setSpacing(2);
    headerTexts->addWidget(plainLabel(u"Bedingungen"_s, m_conditionsHeader, tokens.textPrimary(), 14, true));
    m_conditionsSummary = plainLabel(QString(), m_conditionsHeader, tokens.textSecondary(), 12);
    m_conditionsSummary->setObjectName(u"accrual-conditions-summary"_s);
    headerTexts->addWidget(m_conditionsSummary);
    headerRow->addLayout(headerTexts, 1);
    m_conditionsChevron = new QLabel(m_conditionsHeader);
    m_conditionsChevron->setFixedSize(22, 22);
    headerRow->addWidget(m_conditionsChevron, 0, Qt::AlignVCenter);
    for (QLabel *label : m_conditionsHeader->findChildren<QLabel *>())
        label->setAttribute(Qt::WA_TransparentForMouseEvents);
    connect(m_conditionsHeader, &QPushButton::toggled, this, [this](bool open) { setConditionsOpen(open); });
    column->addWidget(m_conditionsHeader);

    // Collapsed, the content stays alive and keeps what was typed.
    m_conditionsBody = new QWidget(section);
    auto *body = new QVBoxLayout(m_conditionsBody);
    body->setContentsMargins(DesignTokens::kSpaceM, DesignTokens::kSpaceM, DesignTokens::kSpaceM, DesignTokens::kSpaceM);
    body->setSpacing(DesignTokens::kSpaceM);
    body->addWidget(divider(Qt::Horizontal));
    auto *limits = m_wide ? static_cast<QBoxLayout *>(new QHBoxLayout) : new QVBoxLayout;
    limits->setSpacing(DesignTokens::kSpaceM);
    DurationFieldOptions minimum = minimumOptions(m_draft.trigger == AccrualTrigger::TimeWindow);
    minimum.onChanged = [this](const QString &text) {
        m_draft.min = text;
        changed(u"minMinutes"_s);
    };
    m_min = new DurationFormField(std::move(minimum), m_conditionsBody);
    m_min->lineEdit()->setObjectName(u"accrual-min"_s);
    m_min->setText(m_draft.min);
    m_cap = new DurationFormField({.label = u"Monatsobergrenze je Person"_s, .hint = u"Leer = keine"_s, .required = false,
                                   .validator = noCheck,
                                   .onChanged = [this](const QString &text) {
                                       m_draft.cap = text;
                                       changed(u"monthlyCapMinutes"_s);
                                   }},
                                  m_conditionsBody);
    m_cap->lineEdit()->setObjectName(u"accrual-cap"_s);
    m_cap->setText(m_draft.cap);
    limits->addWidget(m_min, 1);
    limits->addWidget(m_cap, 1);
    body->addLayout(limits);

    m_days = new DayFilterEditor(u"accrual"_s, m_draft.days, std::nullopt, m_conditionsBody);
    connect(m_days, &DayFilterEditor::daysChanged, this, [this](const StaffingDays &days) {
        m_draft.days = days;
        changed(u"weekdays"_s);
    });
    QWidget *choices = buildConditionChoices(m_conditionsBody);
    if (m_wide) {
        // Two columns: the days, and the other choices beside them.
        auto *columns = new QHBoxLayout;
        columns->setSpacing(DesignTokens::kSpaceL);
        columns->addWidget(m_days, 1, Qt::AlignTop);
        columns->addWidget(choices, 1, Qt::AlignTop);
        body->addLayout(columns);
    } else {
        body->addWidget(m_days);
        body->addWidget(choices);
    }
    column->addWidget(m_conditionsBody);

    {
        const QSignalBlocker blocker(m_conditionsHeader);
        m_conditionsHeader->setChecked(m_state.conditionsOpen);
    }
    setConditionsOpen(m_state.conditionsOpen);
    return section;
}

QWidget *AccrualRuleEditor::buildConditionChoices(QWidget *parent)
{
    auto *box = new QWidget(parent);
    auto *column = new QVBoxLayout(box);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(DesignTokens::kSpaceS);
    const auto anyYesNo = [this, box, column](const QString &prefix, const QString &title, AnyYesNo selected,
                                              const QStringList &labels, AnyYesNo AccrualRuleDraft::*field) {
        column->addWidget(sectionTitle(title, box));
        column->addWidget(new SegmentedChoice(prefix,
                                              {{anyYesNoWire(AnyYesNo::Any), labels[0]},
                                               {anyYesNoWire(AnyYesNo::Yes), labels[1]},
                                               {anyYesNoWire(AnyYesNo::No), labels[2]}},
                                              anyYesNoWire(selected),
                                              [this, field](const QString &wire) {
                                                  m_draft.*field = chosenValue<AnyYesNo>(wire);
                                                  changed();
                                              },
                                              SegmentedChoice::Width::Full, box));
    };
    anyYesNo(u"accrual-nschg"_s, u"NSchG-Anspruch"_s, m_draft.nschgEligible, {u"egal"_s, u"mit"_s, u"ohne"_s},
             &AccrualRuleDraft::nschgEligible);

    column->addWidget(sectionTitle(u"Qualifikationen (keine Auswahl = alle)"_s, box));
    auto *quals = new FlowLayout(DesignTokens::kSpaceS, DesignTokens::kSpaceS);
    for (const Qualification q : AccrualRuleDraft::knownQualifications()) {
        auto *chip = new ChoiceChip(enumLabel(q), box, ChoiceChip::Form::Filter);
        chip->setObjectName(u"accrual-qualification-"_s + enumWire(q));
        chip->setChecked(m_draft.qualifications.contains(q));
        connect(chip, &QAbstractButton::clicked, this, [this, q](bool on) {
            QSet<Qualification> next = m_draft.qualifications;
            on ? (void)next.insert(q) : (void)next.remove(q);
            m_draft.qualifications = next;
            changed();
        });
        quals->addWidget(chip);
    }
    column->addLayout(quals);
    anyYesNo(u"accrual-additional"_s, u"Zusatzdienste"_s, m_draft.additional,
             {u"egal"_s, u"nur Zusatzdienste"_s, u"keine"_s}, &AccrualRuleDraft::additional);
    auto *custom = new SwitchRow(u"Eigene Zeiten zählen mit"_s, u"Einträge ohne Dienstart, z. B. 19:00–07:30."_s,
                                 m_draft.includeCustom, box);
    custom->setObjectName(u"accrual-custom"_s);
    connect(custom, &SwitchRow::toggled, this, [this](bool on) {
        m_draft.includeCustom = on;
        changed();
    });
    column->addWidget(custom);
    return box;
}

void AccrualRuleEditor::setConditionsOpen(bool open)
{
    m_state.conditionsOpen = open;
    if (m_conditionsHeader->isChecked() != open) {
        const QSignalBlocker blocker(m_conditionsHeader);
        m_conditionsHeader->setChecked(open);
    }
    m_conditionsChevron->setPixmap(
        iconPixmap(open ? Icon::KeyboardArrowUp : Icon::KeyboardArrowDown, DesignTokens::of(this).textSecondary(), 22,
                   devicePixelRatioF()));
    m_conditionsSummary->setText(accrualConditionText(m_draft));
    m_conditionsHeader->setAccessibleDescription(m_conditionsSummary->text());
    m_conditionsBody->setVisible(open);
}

void AccrualRuleEditor::openConditionsFor(const QStringList &keys)
{
    if (std::any_of(keys.cbegin(), keys.cend(), [](const QString &key) { return kConditionKeys.contains(key); }))
        setConditionsOpen(true);
}

void AccrualRuleEditor::changed(const std::optional<QString> &key)
{
    if (m_building)
        return;  // the fields filling themselves
    m_state.dirty = true;
    if (key)
        m_state.serverErrors.remove(*key);
    if (m_state.submitted)
        m_state.errors = m_draft.validate();
    if (m_conditionsHeader)
        setConditionsOpen(m_state.conditionsOpen);
    showWindowText();
    showMessages();
    // An answer still under way is for the input before this change.
    ++m_state.previewSeq;
    m_debounce->start(accrualEditorTimings().previewDebounceMs);
}

std::optional<QString> AccrualRuleEditor::errorFor(const QString &key) const
{
    if (const auto found = m_state.serverErrors.constFind(key); found != m_state.serverErrors.cend())
        return *found;
    if (m_state.submitted) {
        for (const auto &[field, message] : m_state.errors) {
            if (field == key)
                return message;
        }
    }
    return std::nullopt;
}

void AccrualRuleEditor::showMessages()
{
    if (!m_banner)
        return;
    m_banner->setVisible(m_state.error.has_value());
    if (m_state.error)
        m_banner->setMessage(*m_state.error);
    if (m_nameError)
        m_nameError->setMessage(errorFor(u"name"_s));
    if (m_accountError)
        m_accountError->setMessage(errorFor(u"accountTypeId"_s));
    if (m_triggerError) {
        const QString key = m_draft.trigger == AccrualTrigger::ShiftTypes ? u"shiftTypeCodes"_s : u"categories"_s;
        m_triggerError->setMessage(m_draft.trigger == AccrualTrigger::TimeWindow ? std::nullopt : errorFor(key));
    }
    if (m_windowStart)
        m_windowStart->setError(errorFor(u"windowStart"_s));
    if (m_windowEnd)
        m_windowEnd->setError(errorFor(u"windowEnd"_s));
    for (NumericFormField *field : {static_cast<NumericFormField *>(m_perShift), static_cast<NumericFormField *>(m_perHour),
                                    static_cast<NumericFormField *>(m_percent)}) {
        if (field)
            field->setErrorText(errorFor(u"amountValue"_s));
    }
    if (m_min)
        m_min->setErrorText(errorFor(u"minMinutes"_s));
    if (m_cap)
        m_cap->setErrorText(errorFor(u"monthlyCapMinutes"_s));
    if (m_days)
        m_days->setErrorText(errorFor(u"weekdays"_s));
    if (m_validFrom)
        m_validFrom->setErrorText(errorFor(u"validFrom"_s));
    if (m_validUntil)
        m_validUntil->setErrorText(errorFor(u"validUntil"_s));
    if (m_noteFrame)
        m_noteFrame->setOutsideError(errorFor(u"note"_s));
    if (m_save)
        m_save->setBusy(m_state.saving);
}

void AccrualRuleEditor::showPreview()
{
    m_card->setPreview(m_state.preview, m_state.previewLoading, m_state.previewMessage);
}

void AccrualRuleEditor::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    if (m_previewStarted)
        return;
    m_previewStarted = true;
    // After the first frame, without the debounce.
    QTimer::singleShot(0, this, [this] {
        auto task = loadPreview();
        Q_UNUSED(task);
    });
}

QCoro::Task<void> AccrualRuleEditor::loadPreview()
{
    const AccrualFieldErrors problems = m_draft.validate(/*preview=*/true);
    if (!problems.isEmpty()) {
        ++m_state.previewSeq; // no answer before this one speaks for the input now
        m_state.previewLoading = false;
        m_state.previewMessage = kPreviewIncomplete + problems.first().second;
        showPreview();
        co_return;
    }
    std::optional<qint64> stationId;
    const std::optional<Session> session = m_scope.read(sessionProvider);
    if (session && session->station && session->canAdministerStation())
        stationId = session->station->id;
    const int seq = ++m_state.previewSeq;
    m_state.previewLoading = true;
    showPreview();

    AccrualPreviewRequest request;
    request.rule = m_draft.toUpsert();
    if (m_options.rule && !m_options.copy)
        request.ruleId = m_options.rule->id;
    request.month = m_scope.read(planMonthProvider);
    request.stationId = stationId;
    const std::shared_ptr<AccountRepository> repository = m_scope.read(accountRepositoryProvider);
    const qint64 organizationId = m_organizationId;
    QPointer<AccrualRuleEditor> self(this);
    std::optional<AccrualPreviewDto> answer;
    std::exception_ptr failure;
    try {
        answer = co_await repository->previewAccrualRule(organizationId, std::move(request));
    } catch (...) {
        failure = std::current_exception();
    }
    if (!self || seq != m_state.previewSeq)
        co_return;
    m_state.previewLoading = false;
    if (answer) {
        m_state.preview = std::move(answer);
        m_state.previewMessage.reset();
    } else {
        const std::exception_ptr inner = unwrapError(failure);
        const std::optional<ApiException> api = asApiException(inner);
        if (api && !api->fieldErrors().isEmpty())
            m_state.previewMessage = kPreviewIncomplete + api->fieldErrors().first().second;
        else
            m_state.previewMessage = u"Vorschau nicht verfügbar: "_s + describeError(inner);
    }
    showPreview();
}

void AccrualRuleEditor::save()
{
    if (m_state.saving)
        return;
    auto task = runSave();
    Q_UNUSED(task);
}

QCoro::Task<void> AccrualRuleEditor::runSave()
{
    m_state.submitted = true;
    m_state.errors = m_draft.validate();
    m_state.serverErrors.clear();
    m_state.error = m_state.errors.isEmpty() ? std::nullopt : std::optional<QString>(u"Bitte die markierten Eingaben prüfen."_s);
    if (!m_state.errors.isEmpty()) {
        QStringList keys;
        for (const auto &[key, message] : m_state.errors)
            keys << key;
        openConditionsFor(keys);
        showMessages();
        co_return;
    }
    m_state.saving = true;
    showMessages();
    const std::shared_ptr<AdminCommands> commands = m_scope.read(adminCommandsProvider);
    const std::optional<qint64> ruleId = isNew() ? std::nullopt : std::optional<qint64>(m_options.rule->id);
    AccrualRuleUpsert upsert = m_draft.toUpsert();
    QPointer<AccrualRuleEditor> self(this);
    std::optional<AccrualRuleDto> savedRule;
    std::exception_ptr failure;
    try {
        savedRule = co_await commands->saveAccrualRule(m_organizationId, ruleId, std::move(upsert));
    } catch (...) {
        failure = std::current_exception();
    }
    if (!self)
        co_return;
    m_state.saving = false;
    if (savedRule) {
        showMessages();
        showInfoSnackBar(this, u"Regel „"_s + savedRule->name + u"“ gespeichert."_s);
        Q_EMIT saved(*savedRule);
        co_return;
    }
    const std::exception_ptr inner = unwrapError(failure);
    m_state.error = describeError(inner);
    m_state.serverErrors.clear();
    if (const std::optional<ApiException> api = asApiException(inner)) {
        QStringList keys;
        for (const auto &[key, message] : api->fieldErrors()) {
            m_state.serverErrors.insert(key, message);
            keys << key;
        }
        openConditionsFor(keys);
    }
    showMessages();
}

void AccrualRuleEditor::requestClose()
{
    auto task = runClose(false);
    Q_UNUSED(task);
}

void AccrualRuleEditor::requestWindowClose()
{
    auto task = runClose(true);
    Q_UNUSED(task);
}

QCoro::Task<void> AccrualRuleEditor::runClose(bool thenWindow)
{
    if (m_state.dirty && !m_discarded) {
        if (m_asking)
            co_return;  // the question is already open
        m_asking = true;
        QPointer<AccrualRuleEditor> self(this);
        const QString title = u"Änderungen verwerfen?"_s;
        const QString message = u"Die Regel ist noch nicht gespeichert."_s;
        const QString confirm = u"Verwerfen"_s;
        const bool discard = co_await awaitConfirmDialog(this, title, message, confirm, {.destructive = true});
        if (!self)
            co_return;
        m_asking = false;
        if (!discard)
            co_return;
        m_discarded = true;
    }
    QPointer<QWidget> window = thenWindow ? this->window() : nullptr;
    Q_EMIT closed();
    if (window)
        QTimer::singleShot(0, window, [window] { window->close(); });
}

namespace {

// The window's own close goes through the editor's close while it is open.
class WindowCloseGuard final : public QObject {
public:
    WindowCloseGuard(AccrualRuleEditor *editor, QWidget *window) : QObject(editor), m_editor(editor)
    {
        window->installEventFilter(this);
    }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() != QEvent::Close || !m_editor || m_editor->mayCloseWindow())
            return QObject::eventFilter(watched, event);
        event->ignore();
        m_editor->requestWindowClose();
        return true;
    }

private:
    QPointer<AccrualRuleEditor> m_editor;
};

} // namespace


// ---------------------------------------------------------------------------

ModalOverlay *openAccrualRuleEditor(QWidget *context, ProviderScope &scope, qint64 organizationId,
                                    AccrualEditorOptions options)
{
    if (!context)
        return nullptr;
    const QWidget *window = context->window();
    const bool wide = window->width() >= kAccrualEditorWideFrom;
    auto *editor = new AccrualRuleEditor(scope, organizationId, std::move(options), wide);
    ModalOverlay::Options look;
    look.form = wide ? ModalOverlay::Form::Dialog : ModalOverlay::Form::Page;
    look.dismissible = false;  // a tap outside does nothing; Escape goes through the editor
    look.padding = {0, 0, 0, 0};
    if (wide) {
        look.maxWidth = std::min(kDialogMaxWidth, window->width() - 2 * kDialogMargin);
        look.maxHeight = std::min(kDialogMaxHeight, window->height() - 2 * kDialogMargin);
        look.maxHeightFraction = 1.0;
    }
    auto *overlay = new ModalOverlay(context, look);
    overlay->setContent(editor);
    new WindowCloseGuard(editor, context->window());
    QObject::connect(editor, &AccrualRuleEditor::saved, overlay,
                     [overlay](const AccrualRuleDto &rule) { overlay->finish(rule); });
    QObject::connect(editor, &AccrualRuleEditor::closed, overlay, [overlay] { overlay->dismiss(); });
    // The overlay owns Escape; not dismissible, it leaves it to the editor's own close.
    for (QShortcut *shortcut : overlay->findChildren<QShortcut *>()) {
        if (shortcut->key() == QKeySequence(Qt::Key_Escape))
            QObject::connect(shortcut, &QShortcut::activated, editor, &AccrualRuleEditor::requestClose);
    }
    overlay->open();
    return overlay;
}

QCoro::Task<std::optional<AccrualRuleDto>> showAccrualRuleEditor(QWidget *context, ProviderScope &scope,
                                                                 qint64 organizationId, AccrualEditorOptions options)
{
    ModalOverlay *overlay = openAccrualRuleEditor(context, scope, organizationId, std::move(options));
    if (!overlay)
        co_return std::nullopt;
    const std::any result = co_await awaitModalOverlay(overlay);
    if (const auto *rule = std::any_cast<AccrualRuleDto>(&result))
        co_return *rule;
    co_return std::nullopt;
}
