/*
 * Runs two modal dialogs of the rotation: one sorts qualifications into numbered writing groups,
 * the other picks the month from which a new order applies. For each, an open function builds the
 * dialog widget, puts it into an overlay and ties the widget's signals to the overlay's finish()
 * and dismiss(); the matching ask function opens it and awaits the answer through rotationAwait.
 * The widgets keep their state in m_choice and m_selected and redraw from it after a change. The
 * type handed to finish() must be the one rotationAwait is asked for, else the answer reads as a
 * dismissal.
 */
#include "features/admin/rotation/rotation_section.h"

#include "features/admin/rotation/rotation_parts.h"

#include "features/admin/admin_commands.h"
#include "features/admin/admin_providers.h"
#include "features/admin/rotation/rotation_logic.h"
#include "features/admin/widgets/section_header.h"
#include "features/admin/widgets/split_layout.h"

#include "core/api/error_texts.h"
#include "core/format/formatters.h"
#include "core/models/wire_enum.h"
#include "core/session/session_controller.h"
#include "core/settings/program_clock.h"
#include "core/state/family_watch.h"
#include "core/state/provider.h"
#include "core/theme/design_tokens.h"
#include "core/theme/text_color.h"
#include "core/theme/app_theme.h"
#include "core/widgets/accessibility.h"
#include "core/widgets/admin_save_bar.h"
#include "core/widgets/avatar_initials.h"
#include "core/widgets/content_button.h"
#include "core/widgets/content_slot.h"
#include "core/widgets/divider.h"
#include "core/widgets/elided_label.h"
#include "core/widgets/flow_layout.h"
#include "core/widgets/form_kit.h"
#include "core/widgets/icons.h"
#include "core/widgets/layout_aids.h"
#include "core/widgets/modal_overlay.h"
#include "core/widgets/month_switcher.h"
#include "core/widgets/notice_box.h"
#include "core/widgets/pill.h"
#include "core/widgets/pill_tabs.h"
#include "core/widgets/plain_controls.h"
#include "core/widgets/segmented_choice.h"
#include "core/widgets/snack_bar.h"
#include "core/widgets/state_views.h"
#include "core/widgets/toggle_switch.h"
#include "core/widgets/choice_chip.h"
#include "core/widgets/widget_tasks.h"
#include "core/widgets/writing_order_view.h"

#include <QAction>
#include <QApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QMenu>
#include <QMouseEvent>
#include <QPainter>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QStackedWidget>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>
#include <utility>

using namespace Qt::StringLiterals;

namespace {

QPushButton *rotationDialogButton(const QString &text, const QString &name, bool filled, QWidget *parent)
{
    QPushButton *button = filled ? new QPushButton(text, parent) : outlinedButton(text, DesignTokens::kControlHeight, parent);
    button->setObjectName(name);
    // Only the filled button needs its variant set here; the other one comes from outlinedButton,
    // which also gets the control height.
    if (filled)
        setThemeVariant(button, ThemeVariant::FilledButton);
    return button;
}

// "Abbrechen" and the dialog's main action at the end of its column.
std::pair<QPushButton *, QPushButton *> rotationDialogButtons(QVBoxLayout *column, const QString &prefix,
                                                              const QString &confirmLabel, const QString &confirmKey,
                                                              QWidget *parent)
{
    auto *buttons = new QHBoxLayout;
    buttons->setSpacing(DesignTokens::kSpaceS);
    buttons->addStretch(1);
    // Object names are the prefix plus a key: "rotation-groups" with "apply" gives
    // "rotation-groups-cancel" and "rotation-groups-apply". Neither button is connected here; that
    // is left to the dialog.
    QPushButton *cancel = rotationDialogButton(u"Abbrechen"_s, prefix + u"-cancel"_s, false, parent);
    QPushButton *confirm = rotationDialogButton(confirmLabel, prefix + u'-' + confirmKey, true, parent);
    buttons->addWidget(cancel);
    buttons->addWidget(confirm);
    column->addLayout(buttons);
    // Cancel first, confirm second. Both have the same type and the callers unpack the pair by
    // position, so a swapped order would still compile and exchange the two actions.
    return {cancel, confirm};
}

// The dialog in an overlay of the context's window: finish(value) and dismiss() end it.
ModalOverlay *rotationOpenDialog(QWidget *context, QWidget *dialog, int width)
{
    ModalOverlay::Options options;
    options.maxWidth = width;
    options.scrollable = true;
    auto *overlay = new ModalOverlay(context, options);
    overlay->setContent(dialog);
    // The content is in place before the overlay opens. The caller still has to connect the
    // dialog's signals to the returned overlay; without that neither button ends the dialog.
    overlay->open();
    return overlay;
}

// The value the overlay finished with, none when it was dismissed.
template<typename T>
QCoro::Task<std::optional<T>> rotationAwait(ModalOverlay *overlay)
{
    // The open functions return null when they get no context widget. That ends here as none,
    // which the awaiting caller cannot tell from a cancelled dialog.
    if (!overlay)
        co_return std::nullopt;
    QCoro::Task<std::any> closing = awaitModalOverlay(overlay);
    const std::any result = co_await std::move(closing);
    // The pointer form of any_cast gives null instead of throwing, both for an empty result and
    // for a value of another type. It matches the type exactly: a plain YearMonth would not be
    // found when T is std::optional<YearMonth>.
    if (const auto *value = std::any_cast<T>(&result))
        co_return *value;
    co_return std::nullopt;
}

QLabel *rotationDialogTitle(const QString &text, const QString &name, QWidget *parent)
{
    const DesignTokens &t = DesignTokens::of(parent);
    QLabel *title =
        textLabel(text, t.textStyle(TextRole::TitleLarge), parent, {.color = t.textPrimary(), .objectName = name});
    setThemeVariant(title, ThemeVariant::DialogTitle);
    return title;
}

// Student and Other get their own wording in this dialog; other qualifications, including one
// added to the enum later, fall through to the general enumLabel text.
QString rotationQualificationLabel(Qualification qualification)
{
    switch (qualification) {
    case Qualification::Student:
        return u"Auszubildende"_s;
    case Qualification::Other:
        return u"Sonstige"_s;
    default:
        return enumLabel(qualification);
    }
}

} // namespace

// ---------------------------------------------------------------- group editor

RotationGroupEditor::RotationGroupEditor(const QualificationGroups &groups, QWidget *parent)
    : QWidget(parent), m_choice(choiceOf(groups)), m_highest(highestOffered(groups.size()))
{
    setObjectName(u"rotation-groups-dialog"_s);
    const DesignTokens &t = DesignTokens::of(parent);
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(DesignTokens::kSpaceL);
    column->addWidget(rotationDialogTitle(u"Gruppen bearbeiten"_s, u"rotation-groups-title"_s, this));
    QLabel *intro = textLabel(u"Jede Gruppe hat ihr eigenes Rad; alle Gruppen schreiben gleichzeitig."_s,
                              t.textStyle(TextRole::BodyMedium), this,
                              {.color = t.textSecondary(), .objectName = u"rotation-groups-intro"_s});
    column->addWidget(intro);

    auto *presets = new QHBoxLayout;
    presets->setSpacing(DesignTokens::kSpaceS);
    // A preset is a complete set of groups, not a change to the current one: a click replaces the
    // whole choice. The three-group preset names only PA in its label but puts Student and Other
    // into that third group as well.
    const struct {
        QString key;
        QString label;
        QualificationGroups groups;
    } presetList[] = {
        {u"rotation-groups-preset-two"_s, u"DGKP · PFA + PA"_s, WritingGroups::defaults()},
        {u"rotation-groups-preset-three"_s, u"DGKP · PFA · PA"_s,
         QualificationGroups{{Qualification::Dgkp}, {Qualification::Pfa},
                             {Qualification::Pa, Qualification::Student, Qualification::Other}}},
    };
    for (const auto &preset : presetList) {
        auto *chip = new ChoiceChip(preset.label, this);
        chip->setObjectName(preset.key);
        // The groups are captured by value because presetList is a local of the constructor and is
        // gone by the time a chip is clicked.
        connect(chip, &QAbstractButton::clicked, this, [this, groups = preset.groups] { setChoice(choiceOf(groups)); });
        presets->addWidget(chip);
    }
    presets->addStretch(1);
    column->addLayout(presets);

    QList<SegmentedOption> numbers;
    // The same numbers serve each qualification's line. They run from 1 to m_highest, which is set
    // once from the groups the dialog opened with and does not grow while editing.
    for (int n = 1; n <= m_highest; ++n)
        numbers.append({QString::number(n), QString::number(n)});
    auto *lines = new QVBoxLayout;
    lines->setSpacing(DesignTokens::kSpaceS);
    for (const Qualification qualification : WritingGroups::groupable()) {
        auto *line = new QHBoxLayout;
        line->setSpacing(DesignTokens::kSpaceM);
        QLabel *label = textLabel(rotationQualificationLabel(qualification), t.textStyle(TextRole::BodyMedium), this,
                                  {.color = t.textPrimary(),
                                   .objectName = u"rotation-groups-label-"_s + enumWire(qualification).toLower()});
        line->addWidget(label, 1);
        // Each control starts on "1" as a placeholder; the refresh() at the end of the constructor
        // moves it to the real group. The callback changes a copy of the map for its own
        // qualification and passes it through setChoice, so the result line follows each click.
        auto *segments = new SegmentedChoice(
            u"rotation-groups-"_s + enumWire(qualification).toLower(), numbers, QString::number(1),
            [this, qualification](const QString &wire) {
                QMap<Qualification, int> choice = m_choice;
                choice[qualification] = wire.toInt();
                setChoice(std::move(choice));
            },
            SegmentedChoice::Width::Compact, this);
        segments->setAccessibleName(u"Gruppe für "_s + rotationQualificationLabel(qualification));
        line->addWidget(segments);
        m_segments.append({qualification, segments});
        lines->addLayout(line);
    }
    column->addLayout(lines);

    m_result = new QLabel(this);
    m_result->setObjectName(u"rotation-groups-result"_s);
    // Rich text lets refresh() emphasise each group with a span; in return, names put into this
    // label must be HTML-escaped.
    m_result->setTextFormat(Qt::RichText);
    m_result->setWordWrap(true);
    m_result->setFont(t.textStyle(TextRole::BodySmall).font());
    setTextColor(m_result, t.textSecondary());
    column->addWidget(m_result);

    const auto [cancel, apply] = rotationDialogButtons(column, u"rotation-groups"_s, u"Übernehmen"_s, u"apply"_s, this);
    connect(cancel, &QPushButton::clicked, this, &RotationGroupEditor::cancelled);
    // The groups are computed at the moment of the click, from the same result() that fills the
    // result line, so what is applied is what that line showed.
    connect(apply, &QPushButton::clicked, this, [this] { emit applied(result()); });
    // Must stay last: refresh() writes to the controls in m_segments and to m_result, which all
    // have to exist by now.
    refresh();
}

// Turns the list of groups round into a map from qualification to group number, with an entry for
// each groupable qualification, even one that the given groups leave out. result() goes the
// opposite way.
QMap<Qualification, int> RotationGroupEditor::choiceOf(const QualificationGroups &groups)
{
    QMap<Qualification, int> choice;
    for (const Qualification qualification : WritingGroups::groupable())
        choice.insert(qualification, WritingGroups::groupOf(groups, qualification));
    return choice;
}

// Keeps the offered numbers between 3 and 5: two groups still offer 1 to 3, so a third can be
// opened, four offer 1 to 4, and seven offer 1 to 5.
int RotationGroupEditor::highestOffered(qsizetype groupCount)
{
    return int(std::clamp<qsizetype>(groupCount, 3, 5));
}

QualificationGroups RotationGroupEditor::result() const
{
    return WritingGroups::fromChoice(m_choice);
}

// After construction m_choice changes only through here, from presets and single controls alike,
// which keeps controls and result line in step with it.
void RotationGroupEditor::setChoice(QMap<Qualification, int> choice)
{
    m_choice = std::move(choice);
    refresh();
}

void RotationGroupEditor::refresh()
{
    // The number is held within 1 to m_highest because the controls have options for just those; a
    // qualification without an entry shows 1.
    for (const auto &[qualification, segments] : m_segments)
        segments->setSelected(QString::number(std::clamp(m_choice.value(qualification, 1), 1, m_highest)));
    const DesignTokens &t = DesignTokens::of(this);
    QStringList parts;
    const QualificationGroups groups = result();
    for (qsizetype i = 0; i < groups.size(); ++i) {
        // The number shown is the group's place in the result, i + 1, not the number pressed on a
        // control. The arg() call with several strings fills all places in one pass, so a percent
        // sign in a name is not taken for a placeholder.
        parts.append(u"<span style=\"color:%1; font-weight:600\">%2 · %3</span>"_s.arg(
            t.textPrimary().name(), QString::number(i + 1), WritingGroups::nameOf(groups.at(i)).toHtmlEscaped()));
    }
    m_result->setText(u"Ergebnis: "_s + parts.join(u"&nbsp;&nbsp;&nbsp;"_s));
    // The accessible name repeats the same groups without markup or escaping, as a screen reader
    // would otherwise be given the span tags.
    QStringList plain;
    for (qsizetype i = 0; i < groups.size(); ++i)
        plain.append(QString::number(i + 1) + u" · "_s + WritingGroups::nameOf(groups.at(i)));
    m_result->setAccessibleName(u"Ergebnis: "_s + plain.join(u"   "_s));
}

ModalOverlay *openRotationGroupEditor(QWidget *context, const QualificationGroups &groups)
{
    if (!context)
        return nullptr;
    auto *editor = new RotationGroupEditor(groups);
    ModalOverlay *overlay = rotationOpenDialog(context, editor, RotationGroupEditor::kWidth);
    // The overlay is the context object of both connections, so they end with it and the lambdas
    // cannot run on a deleted overlay.
    QObject::connect(editor, &RotationGroupEditor::applied, overlay,
                     [overlay](const QualificationGroups &result) { overlay->finish(result); });
    QObject::connect(editor, &RotationGroupEditor::cancelled, overlay, [overlay] { overlay->dismiss(); });
    return overlay;
}

QCoro::Task<std::optional<QualificationGroups>> askRotationGroups(QWidget *context, QualificationGroups groups)
{
    // Not a coroutine itself: the dialog is already opened during this call, and the returned task
    // only waits for its end.
    return rotationAwait<QualificationGroups>(openRotationGroupEditor(context, groups));
}

// ---------------------------------------------------------------- apply-from dialog

RotationApplyFromDialog::RotationApplyFromDialog(QList<YearMonth> fixedMonths, QWidget *parent)
    : QWidget(parent), m_months(std::move(fixedMonths)), m_selected(int(m_months.size()))
{
    setObjectName(u"rotation-apply-from-dialog"_s);
    const DesignTokens &t = DesignTokens::of(parent);
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(DesignTokens::kSpaceM);
    column->addWidget(rotationDialogTitle(u"Ab wann gilt die neue Reihenfolge?"_s, u"rotation-apply-from-title"_s, this));
    column->addWidget(textLabel(u"In diesen Monaten wird schon geschrieben. Wer dort fertig ist, bleibt fertig; "
                                u"Einträge bleiben."_s,
                                t.textStyle(TextRole::BodyMedium), this,
                                {.color = t.dialogContentText(), .objectName = u"rotation-apply-from-text"_s}));
    auto *options = new QVBoxLayout;
    options->setSpacing(DesignTokens::kSpaceXs);
    const auto addOption = [&](const YearMonth &month, const QString &hint, const QString &key) {
        // Read before the append below, so it is the place the option will take in m_options. As
        // the fixed months are added first and in order, the same index also finds the month in
        // m_months.
        const int index = int(m_options.size());
        ContentButton *option = rotationChoiceButton(key, false, this);
        auto *row = new QHBoxLayout(option);
        row->setContentsMargins(DesignTokens::kSpaceS, DesignTokens::kSpaceS, DesignTokens::kSpaceS, DesignTokens::kSpaceS);
        row->setSpacing(DesignTokens::kSpaceM);
        QLabel *mark = iconLabel(Icon::RadioButtonUnchecked, t.textSecondary(), DesignTokens::kIconXl, option);
        // The marks of all options share this name. That works because select() searches inside
        // one option's button at a time.
        mark->setObjectName(u"rotation-apply-from-mark"_s);
        row->addWidget(mark, 0, Qt::AlignVCenter);
        auto *texts = new QVBoxLayout;
        texts->setSpacing(0);
        const QString title = u"Ab "_s + rotationMonthText(month);
        texts->addWidget(textLabel(title, t.textStyle(TextRole::BodyLarge).withWeight(600), option,
                                   {.color = t.textPrimary(), .objectName = key + u"-title"_s}));
        texts->addWidget(textLabel(hint, t.textStyle(TextRole::BodySmall), option,
                                   {.color = t.textSecondary(), .objectName = key + u"-hint"_s}));
        row->addLayout(texts, 1);
        rotationLetClicksThrough(option);
        option->setAccessibleName(title + u", "_s + hint);
        // The inner lambda takes the index by value, as it outlives the constructor, while
        // addOption may capture its locals by reference because it is used only here.
        connect(option, &QPushButton::clicked, this, [this, index] { select(index); });
        options->addWidget(option);
        m_options.append(option);
    };
    for (const YearMonth &month : std::as_const(m_months)) {
        addOption(month, u"Schreibphase läuft – bekommt die neue Reihenfolge"_s,
                  u"rotation-apply-from-"_s + month.toString());
    }
    // The extra option starts after the last fixed month, so the list is expected in ascending
    // order: with March and April it reads from May. The fallback is there because last() needs a
    // non-empty list. This month serves the title only; from() never returns it.
    const YearMonth after = m_months.isEmpty() ? YearMonth(1970, 1) : m_months.last().next();
    addOption(after, u"Laufende Schreibphasen behalten ihre Reihenfolge"_s, u"rotation-apply-from-later"_s);
    column->addLayout(options);

    const auto [cancel, save] = rotationDialogButtons(column, u"rotation-apply-from"_s, u"Speichern"_s, u"save"_s, this);
    connect(cancel, &QPushButton::clicked, this, &RotationApplyFromDialog::cancelled);
    connect(save, &QPushButton::clicked, this, &RotationApplyFromDialog::confirmed);
    // m_selected starts at the number of months, which is the index of the extra option: with two
    // months the options are 0, 1 and 2, and 2 is chosen. It is taken from m_months since the
    // parameter has been moved from, so m_months must be declared before m_selected.
    select(m_selected);
}

// None means the extra option, where running writing phases keep their order. With two months,
// index 1 gives the second month, and index 2 lies past the list and gives none.
std::optional<YearMonth> RotationApplyFromDialog::from() const
{
    if (m_selected < m_months.size())
        return m_months.at(m_selected);
    return std::nullopt;
}

void RotationApplyFromDialog::select(int option)
{
    m_selected = option;
    const DesignTokens &t = DesignTokens::of(this);
    // Each option is redrawn, not just the old and the new one, so exactly one ends up marked
    // without remembering the previous choice.
    for (int i = 0; i < m_options.size(); ++i) {
        // The cast holds because m_options is filled only in the constructor, with content
        // buttons, which are push buttons.
        auto *button = static_cast<QPushButton *>(m_options.at(i));
        const bool selected = i == option;
        rotationSetChosen(button, selected);
        if (auto *mark = button->findChild<QLabel *>(u"rotation-apply-from-mark"_s)) {
            mark->setPixmap(iconPixmap(selected ? Icon::RadioButtonChecked : Icon::RadioButtonUnchecked,
                                       selected ? t.scheme().primary : t.textSecondary(), DesignTokens::kIconXl,
                                       mark->devicePixelRatioF()));
        }
    }
}

ModalOverlay *openRotationApplyFrom(QWidget *context, const QList<YearMonth> &fixedMonths)
{
    if (!context)
        return nullptr;
    auto *dialog = new RotationApplyFromDialog(fixedMonths);
    ModalOverlay *overlay = rotationOpenDialog(context, dialog, RotationApplyFromDialog::kWidth);
    // The month is read when the dialog is confirmed and goes to finish() as an optional. An empty
    // one is still an answer and differs from dismiss(), which carries no value.
    QObject::connect(dialog, &RotationApplyFromDialog::confirmed, overlay,
                     [overlay, dialog] { overlay->finish(dialog->from()); });
    QObject::connect(dialog, &RotationApplyFromDialog::cancelled, overlay, [overlay] { overlay->dismiss(); });
    return overlay;
}

QCoro::Task<RotationApplyFrom> askRotationApplyFrom(QWidget *context, QList<YearMonth> fixedMonths)
{
    // The answer has two layers: the outer optional is empty when the dialog was cancelled, the
    // inner one when the later option was confirmed. A caller has to check the outer one first, or
    // a cancel would pass for "later".
    return rotationAwait<std::optional<YearMonth>>(openRotationApplyFrom(context, fixedMonths));
}

