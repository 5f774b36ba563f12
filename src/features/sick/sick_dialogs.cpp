/*
 * Asks how a sick report is to be extended, ended or withdrawn, sends the change and tells the
 * outcome in a snack bar. The two choice dialogs return the picked value, or nullopt when the user
 * backs out; the functions that act on a report await a dialog, check that screen and scope still
 * exist, start the SickCommands write and leave the message to tellOutcome. A choice leaves its
 * dialog through the overlay's finish as a typed value and comes back as a std::any that the
 * waiting function casts. Since all of this is suspended for as long as the user thinks, widgets
 * and scope are held in QPointers across the waits.
 */
#include "features/sick/sick_dialogs.h"

#include "core/api/error_texts.h"
#include "core/format/formatters.h"
#include "core/models/sick_models.h"
#include "core/settings/program_clock.h"
#include "core/theme/app_theme.h"
#include "core/theme/design_tokens.h"
#include "core/theme/sick_colors.h"
#include "core/widgets/content_button.h"
#include "core/widgets/date_picker_dialog.h"
#include "core/widgets/icons.h"
#include "core/widgets/modal_overlay.h"
#include "core/widgets/snack_bar.h"
#include "core/widgets/widget_tasks.h"
#include "features/sick/sick_commands.h"
#include "features/sick/sick_texts.h"
#include "features/sick/widgets/sick_text.h"

#include <QGraphicsOpacityEffect>
#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QStringList>
#include <QVBoxLayout>

#include <any>
#include <exception>

using namespace Qt::StringLiterals;

namespace {

constexpr int kChoiceDialogTopPadding = 22;


constexpr int kDialogWidth = 440;

// The label lets mouse events through, so that clicks and hovering reach the row's button beneath
// it.
QLabel *rowLabel(const QString &text, qreal pixelSize, int weight, const QColor &color, QWidget *parent)
{
    QLabel *label = sickPlainLabel(text, pixelSize, weight, color, parent);
    label->setWordWrap(true);
    label->setAttribute(Qt::WA_TransparentForMouseEvents);
    return label;
}

// One choice: an optional icon, the title and the subtitle. Disabled rows are
// dimmed and take no clicks.
ContentButton *choiceRow(const QString &name, const QString &title, const std::optional<QString> &subtitle,
                         std::optional<Icon> icon, QWidget *parent)
{
    const DesignTokens &tokens = DesignTokens::of(parent);
    auto *row = new ContentButton(parent);
    row->setObjectName(name);
    row->setFlat(true);
    row->setCursor(Qt::PointingHandCursor);
    // The button has no text of its own, only child labels, so a screen reader needs this name.
    // Title and subtitle are joined with a comma.
    row->setAccessibleName(subtitle ? title + u", "_s + *subtitle : title);
    // Own sheet: a choice row that shows the pointer and the focus by fills.
    row->setStyleSheet(u"QPushButton { text-align: left; border: none; border-radius: 8px; background: transparent; }"
                       "QPushButton:hover { background: #F1F4F7; }"
                       "QPushButton:focus { background: #E6F0FC; }"_s);
    auto *layout = new QHBoxLayout(row);
    layout->setContentsMargins(DesignTokens::kSpaceM, DesignTokens::kSpaceSM, DesignTokens::kSpaceM,
                               DesignTokens::kSpaceSM);
    layout->setSpacing(DesignTokens::kSpaceML);
    if (icon) {
        // Transparent to the mouse for the same reason as the labels: a click on the icon has to
        // count as a click on the row.
        QLabel *mark = iconLabel(*icon, tokens.scheme().primary, 22, row);
        mark->setAttribute(Qt::WA_TransparentForMouseEvents);
        layout->addWidget(mark, 0, Qt::AlignVCenter);
    }
    auto *texts = new QVBoxLayout;
    texts->setSpacing(DesignTokens::kSpaceXxs);
    texts->addWidget(rowLabel(title, 15, 600, tokens.textPrimary(), row));
    if (subtitle)
        texts->addWidget(rowLabel(*subtitle, 13, 400, sickColors().hintText, row));
    layout->addLayout(texts, 1);
    return row;
}

// Disabling stops clicks and focus, but the row's style sheet has no look for it, so the opacity
// effect makes it visible. The row takes ownership of the effect.
void dim(QWidget *row)
{
    row->setEnabled(false);
    auto *effect = new QGraphicsOpacityEffect(row);
    effect->setOpacity(0.4);
    row->setGraphicsEffect(effect);
}

// Plain pointers, meant for building the dialog before it opens. Code that runs later, such as
// click handlers, needs a QPointer to the overlay instead.
struct ChoiceDialog {
    ModalOverlay *overlay;
    QWidget *content;
    QVBoxLayout *rows;
};

// Builds the dialog without opening it. The caller fills rows, connects them and then calls open;
// rows already has its place above the cancel button, so widgets added later still appear there.
ChoiceDialog buildChoiceDialog(QWidget *context, const QString &name, const QString &title,
                               const std::optional<QString> &hint)
{
    auto *overlay = new ModalOverlay(context, {.form = ModalOverlay::Form::Dialog, .maxWidth = kDialogWidth,
                                               .scrollable = true,
                                               .padding = QMargins(DesignTokens::kSpaceLXl, kChoiceDialogTopPadding,
                                                                   DesignTokens::kSpaceLXl, DesignTokens::kSpaceML)});
    auto *content = new QWidget;
    content->setObjectName(name);
    auto *column = new QVBoxLayout(content);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(DesignTokens::kSpaceS);
    auto *heading = new QLabel(title, content);
    heading->setObjectName(name + u"-title"_s);
    heading->setTextFormat(Qt::PlainText);
    setThemeVariant(heading, ThemeVariant::DialogTitle);
    column->addWidget(heading);
    if (hint)
        column->addWidget(rowLabel(*hint, 13, 400, sickColors().hintText, content));
    column->addSpacing(DesignTokens::kSpaceXs);
    auto *rows = new QVBoxLayout;
    rows->setSpacing(DesignTokens::kSpaceXxs);
    column->addLayout(rows);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch(1);
    auto *cancel = new QPushButton(u"Abbrechen"_s, content);
    cancel->setObjectName(name + u"-cancel"_s);
    setThemeVariant(cancel, ThemeVariant::TextButton);
    buttons->addWidget(cancel);
    column->addSpacing(DesignTokens::kSpaceXs);
    column->addLayout(buttons);
    const QPointer<ModalOverlay> guard = overlay;
    // Closes without handing over a choice, so the cast in the waiting function finds nothing and
    // it returns nullopt.
    QObject::connect(cancel, &QPushButton::clicked, content, [guard] {
        if (guard)
            guard->dismiss();
    });
    // The overlay deletes itself once finished, and the content goes with it. A pointer to either
    // must therefore not be used after the dialog has been awaited.
    QObject::connect(overlay, &ModalOverlay::finished, overlay, &QObject::deleteLater);
    overlay->setContent(content);
    return {overlay, content, rows};
}

// The picker over the dialog; a picked day closes the dialog with it, a
// cancelled picker leaves the dialog open.
QCoro::Task<void> pickInto(QPointer<ModalOverlay> overlay, DatePickerOptions options, bool asExtend)
{
    if (!overlay)
        co_return;
    const std::optional<QDate> day = co_await pickDate(overlay->content(), std::move(options));
    // The dialog can be closed or answered while the picker is open. Checking isFinished as well
    // as the guard matters because deleteLater leaves a finished overlay alive for a moment.
    if (!day || !overlay || overlay->isFinished())
        co_return;
    // The type has to be exactly the one the waiting function casts to, SickExtendChoice for
    // extending and QDate for ending; with the other one the cast fails and the pick is lost as if
    // cancelled.
    if (asExtend)
        overlay->finish(SickExtendChoice{*day});
    else
        overlay->finish(*day);
}

// Takes the day from the program's clock and not from the system date, so the offered days follow
// the same time as the rest of the program.
QDate todayOf(ProviderScope &scope)
{
    return programNow(scope).date();
}

// Awaits the change and tells its outcome, or nothing once the screen has gone.
// A withdrawal tells only what it gave back: the days it had marked are no longer sick.
QCoro::Task<void> tellOutcome(QPointer<QWidget> screen, QCoro::Task<SickReportResultDto> work, QString head,
                              bool withdrawal = false)
{
    // The failure is carried out of the catch block so that success and failure share one check
    // for the screen. After the try, exactly one of failure and answer is set.
    std::exception_ptr failure;
    std::optional<SickReportResultDto> answer;
    try {
        answer = co_await std::move(work);
    } catch (...) {
        failure = std::current_exception();
    }
    // The write has already run its course by now; only the message is dropped.
    if (!screen)
        co_return;
    if (failure) {
        showErrorMessage(screen, describeError(failure, sickErrorTexts));
        co_return;
    }
    // With affected empty, sickResultText leaves out the part about shifts marked sick but still
    // names restored and kept ones.
    if (withdrawal)
        answer->affected.clear();
    showInfoSnackBar(screen, sickResultText(*answer, head));
}

} // namespace

// Starts with head and adds a part for each list that is not empty. With nothing affected, three
// days restored and one shift kept, the text has three parts: head, the restored days and the
// request to check the kept shift.
QString sickResultText(const SickReportResultDto &answer, const QString &head)
{
    QStringList parts{head};
    if (!answer.affected.isEmpty())
        parts.append(sickShifts(answer.affected.size()) + u" krank markiert"_s);
    if (!answer.restored.isEmpty())
        parts.append(sickDays(answer.restored.size()) + u" nicht mehr krank"_s);
    if (!answer.kept.isEmpty())
        parts.append(u"für "_s + sickShifts(answer.kept.size()) + u" ist schon jemand eingesprungen – bitte prüfen"_s);
    return parts.join(u" · "_s);
}

QCoro::Task<std::optional<SickExtendChoice>> showSickExtendDialog(QWidget *context, SickReportDto report, QDate today)
{
    if (!context)
        co_return std::nullopt;
    // The day the extension counts from: the expected end, else the last marked day, else today,
    // and never before today. With an end on 3 March and today being 5 March it is 5 March, so one
    // more day means 6 March; with an end on 10 March it means 11 March.
    QDate reference = report.until.value_or(report.markedUntil.value_or(today));
    if (reference < today)
        reference = today;

    ChoiceDialog dialog = buildChoiceDialog(context, u"sick-extend-dialog"_s, u"Krankmeldung verlängern"_s, std::nullopt);
    const QPointer<ModalOverlay> guard = dialog.overlay;
    // Captures by reference, which holds because it is only called before the first suspension.
    // The click handler outlives that and so copies both the guard and the value. A row without a
    // choice is returned unconnected for the caller to wire up.
    const auto add = [&](const QString &key, const QString &title, const QString &subtitle,
                         std::optional<SickExtendChoice> choice) {
        ContentButton *row = choiceRow(u"sick-extend-"_s + key, title, subtitle, std::nullopt, dialog.content);
        dialog.rows->addWidget(row);
        if (choice)
            QObject::connect(row, &QPushButton::clicked, row, [guard, value = *choice] {
                if (guard)
                    guard->finish(value);
            });
        return row;
    };
    add(u"1"_s, u"1 Tag mehr"_s, u"voraussichtlich bis "_s + formatWeekdayDayMonth(reference.addDays(1)),
        SickExtendChoice{reference.addDays(1)});
    add(u"3"_s, u"3 Tage mehr"_s, u"voraussichtlich bis "_s + formatWeekdayDayMonth(reference.addDays(3)),
        SickExtendChoice{reference.addDays(3)});
    // A report that is already open-ended is not offered this again.
    // SickExtendChoice{std::nullopt} is a real answer without a date, unlike the bare nullopt
    // passed for the date row, which means that a click gives no answer by itself.
    if (!report.openEnded)
        add(u"open"_s, u"Noch unklar"_s, u"Ende offen – die nächsten Tage werden laufend als krank markiert"_s,
            SickExtendChoice{std::nullopt});
    ContentButton *date = add(u"date"_s, u"Datum …"_s, u"voraussichtlich bis zu einem Tag"_s, std::nullopt);
    // A report begun over a year ago: the picker clamps its first day into the range.
    const DatePickerOptions picker{.helpText = u"Voraussichtlich bis"_s, .first = report.from,
                                   .last = report.from.addDays(366), .initial = reference.addDays(1),
                                   .name = u"sick-extend"_s};
    // The picker options are copied into the handler, so the row can be clicked again after a
    // cancelled picker. The task is dropped on purpose; its result arrives through the overlay's
    // finish.
    QObject::connect(date, &QPushButton::clicked, date, [guard, picker] { (void)pickInto(guard, picker, true); });

    dialog.overlay->open();
    // Suspends until the overlay has finished; from here on dialog is no longer used.
    const std::any result = co_await awaitModalOverlay(dialog.overlay);
    // The pointer form of any_cast gives null for an empty or foreign value instead of throwing,
    // which turns a cancelled dialog into nullopt.
    if (const auto *choice = std::any_cast<SickExtendChoice>(&result))
        co_return *choice;
    co_return std::nullopt;
}

QCoro::Task<std::optional<QDate>> showSickEndDialog(QWidget *context, SickReportDto report, QDate today)
{
    if (!context)
        co_return std::nullopt;
    ChoiceDialog dialog = buildChoiceDialog(context, u"sick-end-dialog"_s, u"Gesund melden"_s,
                                            u"Deine Dienste nach dem letzten Krankheitstag stehen wieder im Plan."_s);
    const QPointer<ModalOverlay> guard = dialog.overlay;
    const auto addDay = [&](const QString &key, const QString &title, QDate day) {
        ContentButton *row = choiceRow(u"sick-end-"_s + key, title, u"letzter Krankheitstag "_s + formatWeekdayDayMonth(day),
                                       Icon::Favorite, dialog.content);
        dialog.rows->addWidget(row);
        // The last sick day cannot lie before the first. The row stays visible but is dimmed and
        // gets no handler: for a report that begins today, yesterday is shown and cannot be
        // picked.
        if (day < report.from) {
            dim(row);
            return;
        }
        QObject::connect(row, &QPushButton::clicked, row, [guard, day] {
            if (guard)
                guard->finish(day);
        });
    };
    addDay(u"today"_s, u"Heute war ich noch krank"_s, today);
    addDay(u"yesterday"_s, u"Gestern war der letzte Tag"_s, today.addDays(-1));
    ContentButton *date = choiceRow(u"sick-end-date"_s, u"Datum …"_s, std::nullopt, std::nullopt, dialog.content);
    dialog.rows->addWidget(date);
    // Runs from the report's first day to 62 days after today and opens on today, or on the first
    // day if the report has yet to begin, so that the initial day is never before the range.
    const DatePickerOptions picker{.helpText = u"Letzter Krankheitstag"_s, .first = report.from,
                                   .last = today.addDays(62), .initial = today < report.from ? report.from : today,
                                   .name = u"sick-end"_s};
    // Passing false makes the picker finish with a plain QDate, the type cast to below.
    QObject::connect(date, &QPushButton::clicked, date, [guard, picker] { (void)pickInto(guard, picker, false); });

    dialog.overlay->open();
    const std::any result = co_await awaitModalOverlay(dialog.overlay);
    if (const auto *day = std::any_cast<QDate>(&result))
        co_return *day;
    co_return std::nullopt;
}

QCoro::Task<void> extendSickReport(QWidget *context, ProviderScope &scope, SickReportDto report)
{
    const QPointer<QWidget> screen = context;
    const QPointer<ProviderScope> scopeGuard = &scope;
    // Taken once before the dialog opens, so its labels and the values behind them agree even if
    // midnight passes while it is open.
    const QDate today = todayOf(scope);
    const std::optional<SickExtendChoice> choice = co_await showSickExtendDialog(context, report, today);
    // Stops without a message if the user backed out, or if the screen or the scope went away
    // during the dialog.
    if (!choice || !screen || !scopeGuard)
        co_return;
    QCoro::Task<SickReportResultDto> work = scopeGuard->read(sickCommandsProvider)->extend(report, choice->until);
    // The message repeats the day the user chose, not one from the server's answer; a choice
    // without a day reads as an open end.
    QString head = choice->until ? u"Verlängert bis "_s + formatWeekdayDayMonth(*choice->until) : u"Ende offen"_s;
    co_await tellOutcome(screen, std::move(work), std::move(head));
}

QCoro::Task<void> endSickReport(QWidget *context, ProviderScope &scope, SickReportDto report)
{
    const QPointer<QWidget> screen = context;
    const QPointer<ProviderScope> scopeGuard = &scope;
    const QDate today = todayOf(scope);
    // A report that has not begun has no sick day that could be the last, so it is withdrawn,
    // after that function's own confirmation. With a start on 12 May and today being 10 May, the
    // end dialog is never shown.
    if (today < report.from) {
        co_await withdrawSickReport(context, scope, std::move(report));
        co_return;
    }
    // Passes a copy of the report, as it is needed again for the write below.
    const std::optional<QDate> lastDay = co_await showSickEndDialog(context, report, today);
    if (!lastDay || !screen || !scopeGuard)
        co_return;
    QCoro::Task<SickReportResultDto> work = scopeGuard->read(sickCommandsProvider)->end(report, *lastDay);
    co_await tellOutcome(screen, std::move(work), u"Gesund gemeldet"_s);
}

QCoro::Task<void> withdrawSickReport(QWidget *context, ProviderScope &scope, SickReportDto report)
{
    const QPointer<QWidget> screen = context;
    const QPointer<ProviderScope> scopeGuard = &scope;
    // Nothing is sent before the user confirms; screen and scope are checked again afterwards
    // because both can go while the question is open.
    const bool confirmed = co_await awaitConfirmDialog(context, u"Krankmeldung zurückziehen?"_s,
                                                       u"Alle Dienste stehen wieder wie geplant im Dienstplan."_s,
                                                       u"Zurückziehen"_s,
                                                       {.cancelLabel = u"Abbrechen"_s, .destructive = true});
    if (!confirmed || !screen || !scopeGuard)
        co_return;
    QCoro::Task<SickReportResultDto> work = scopeGuard->read(sickCommandsProvider)->withdraw(report);
    // The final true marks a withdrawal, so the message does not claim that shifts were marked
    // sick.
    co_await tellOutcome(screen, std::move(work), u"Zurückgezogen"_s, true);
}
