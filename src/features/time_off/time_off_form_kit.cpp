/*
 * Shared parts of the time-off forms: a slot whose content can be swapped, text and input helpers,
 * the submit button, the result panel, and the functions that open a sheet and send a request. A
 * form made by the sheet's maker receives the sheet's close function. Sending turns a failure into
 * texts inside an outcome, so a form can show the result panel or the errors without catching
 * anything itself.
 */
#include "features/time_off/time_off_form_kit.h"


#include "core/api/error_texts.h"
#include "core/format/formatters.h"
#include "core/models/time_off_models.h"
#include "core/router/app_router.h"
#include "core/router/app_routes.h"
#include "core/state/provider.h"
#include "core/theme/app_theme.h"
#include "core/theme/design_tokens.h"
#include "core/widgets/adaptive_sheet.h"
#include "core/widgets/busy_button.h"
#include "core/widgets/detail_page.h"
#include "core/widgets/layout_aids.h"
#include "core/widgets/limited_text_edit.h"
#include "core/widgets/widget_tasks.h"
#include "features/time_off/time_off_commands.h"
#include "features/time_off/time_off_result_view.h"

#include <QHBoxLayout>
#include <QApplication>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace {

constexpr int kCommentLength = 500;
constexpr int kSubmitHeight = 48;

} // namespace

TimeOffSlot::TimeOffSlot(QWidget *parent) : QWidget(parent)
{
    m_column = new QVBoxLayout(this);
    m_column->setContentsMargins(0, 0, 0, 0);
    m_column->setSpacing(0);
}

// Replaces the content and takes the new widget into the layout; null just empties the slot.
void TimeOffSlot::setContent(QWidget *content)
{
    // A rebuild keeps the keyboard where it was: on the new control of the same name.
    QWidget *focused = QApplication::focusWidget();
    // Only a focused widget inside the old content counts, and only if it has an object name. This
    // must be read before clear, which forgets the old content.
    const QString focusedName =
        focused && m_content && m_content->isAncestorOf(focused) ? focused->objectName() : QString();
    clear();
    m_content = content;
    if (content) {
        m_column->addWidget(content);
        // Made visible at once, since a widget takes the keyboard focus only while it is visible.
        content->show();
        if (!focusedName.isEmpty()) {
            // With the focus on "time-off-submit", for example, the new button of that name gets
            // it back, unless it is disabled. The search covers the children of the content, not
            // the content widget itself.
            if (auto *again = content->findChild<QWidget *>(focusedName); again && again->isEnabled())
                again->setFocus(Qt::OtherFocusReason);
        }
    }
}

void TimeOffSlot::clear()
{
    // The old content is handed to retireContent rather than deleted here, as the swap may be
    // started by a signal from one of its own controls.
    if (m_content)
        retireContent(m_content);
    m_content = nullptr;
}

QString timeOffMinutesText(qint64 minutes)
{
    return formatMinutes(minutes, {.withUnit = true});
}

QLabel *timeOffText(const QString &text, const TextStyle &style, const QColor &color, QWidget *parent)
{
    auto *label = new QLabel(text, parent);
    label->setTextFormat(Qt::PlainText);
    label->setWordWrap(true);
    label->setFont(style.font(label->font()));
    QPalette p = label->palette();
    p.setColor(QPalette::WindowText, color);
    label->setPalette(p);
    // Clicks pass through the label to the widget beneath, so text placed on a clickable card does
    // not block it.
    label->setAttribute(Qt::WA_TransparentForMouseEvents);
    return label;
}

QLabel *timeOffNote(const QString &text, QWidget *parent)
{
    const DesignTokens &t = DesignTokens::of(parent);
    auto *label = new QLabel(text, parent);
    label->setTextFormat(Qt::PlainText);
    label->setWordWrap(true);
    label->setFont(t.textStyle(TextRole::BodySmall).font(label->font()));
    QPalette p = label->palette();
    p.setColor(QPalette::WindowText, t.textSecondary());
    label->setPalette(p);
    return label;
}

TimeOffCommentBox::TimeOffCommentBox(QWidget *parent) : QWidget(parent)
{
    const DesignTokens &t = DesignTokens::of(this);
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(DesignTokens::kSpaceXs);
    auto *caption = new QLabel(u"Kommentar (optional)"_s, this);
    caption->setTextFormat(Qt::PlainText);
    caption->setFont(t.textStyle(TextRole::LabelMedium).font(caption->font()));
    column->addWidget(caption);
    m_edit = new LimitedTextEdit(kCommentLength, 1, 3, this);
    m_edit->setObjectName(u"time-off-comment"_s);
    m_edit->setAccessibleName(caption->text());
    column->addWidget(m_edit);
}

std::optional<QString> TimeOffCommentBox::comment() const
{
    // Spaces around the text are dropped: "  ok " becomes "ok", and a box with nothing but spaces
    // counts as no comment.
    const QString text = m_edit->text().trimmed();
    if (text.isEmpty())
        return std::nullopt;
    return text;
}

BusyButton *timeOffSubmitButton(const QString &label, bool busy, std::function<void()> action, QWidget *parent)
{
    auto *button = new BusyButton(label, Icon::Check, parent);
    button->setObjectName(u"time-off-submit"_s);
    button->setFixedHeight(kSubmitHeight);
    // While busy the button gets an empty action, so a second tap cannot send the same request
    // again.
    button->setAction(busy ? std::function<void()>() : std::move(action));
    button->setBusy(busy);
    return button;
}

// Takes over the header by making it a child of the new panel. Both callbacks may be empty; the
// buttons then skip that step.
QWidget *timeOffResultPanel(QWidget *header, const TimeOffResultDto &result, const TimeOffResultOptions &options,
                            std::function<void()> onClose, std::function<void()> openMine, QWidget *parent)
{
    auto *panel = new QWidget(parent);
    auto *column = new QVBoxLayout(panel);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(DesignTokens::kSpaceM);
    header->setParent(panel);
    column->addWidget(header);
    column->addWidget(new TimeOffResultView(result, options.own, options.personName, panel));
    auto *buttons = new QHBoxLayout;
    buttons->setSpacing(DesignTokens::kSpaceS);
    buttons->addStretch(1);
    if (options.offerMine) {
        auto *mine = new QPushButton(u"Meine "_s + options.label + u"-Anträge"_s, panel);
        mine->setObjectName(u"time-off-open-mine"_s);
        // The panel is the connection's context, so the handler is dropped together with it. The
        // order matters: the sheet closes first, then the list of requests opens.
        QObject::connect(mine, &QPushButton::clicked, panel, [onClose, openMine] {
            // Closing deletes the panel; the copies keep what the route needs.
            const auto close = onClose;
            const auto open = openMine;
            if (close)
                close();
            if (open)
                open();
        });
        buttons->addWidget(mine);
    }
    auto *done = new QPushButton(u"Fertig"_s, panel);
    done->setObjectName(u"time-off-done"_s);
    setThemeVariant(done, ThemeVariant::FilledButton);
    // Needs no copy of the callback, because nothing captured is used after the call.
    QObject::connect(done, &QPushButton::clicked, panel, [onClose] {
        if (onClose)
            onClose();
    });
    buttons->addWidget(done);
    column->addLayout(buttons);
    return panel;
}

void openMyTimeOffRequests(ProviderScope &scope, std::optional<qint64> accountTypeId)
{
    // Without a router nothing happens. With an account type the route is built for that account,
    // otherwise the general path is pushed.
    if (const auto router = scope.read(appRouterProvider))
        router->push(accountTypeId ? AppRoutes::myTimeOffOfAccount(*accountTypeId) : u"/accounts/time-off"_s);
}

// Finishes when the sheet is closed. Without a context widget it returns at once and opens
// nothing.
QCoro::Task<void> openTimeOffSheet(QWidget *context, ProviderScope &scope, TimeOffFormMaker make)
{
    if (!context)
        co_return;
    // The builder is stored and run by the sheet, so it holds the scope weakly instead of keeping
    // a reference that could dangle.
    QPointer<ProviderScope> guard(&scope);
    SheetBuilder builder = [guard, make = std::move(make)](ModalOverlay *, std::function<void()> close) -> QWidget * {
        // The builder has to return a widget, so a lost scope yields an empty one and the maker is
        // not called.
        if (!guard)
            return new QWidget;
        return make(*guard, std::move(close));
    };
    // Held by the page that holds the context: the reload after a send may
    // rebuild the view that opened the sheet, and the answer stays shown until
    // the user closes it.
    co_await awaitAdaptiveSheet(detailHostOf(context), std::move(builder), {.maxWidth = 520});
}

// On success only the result is set. On failure the result stays unset and the texts for the form
// are filled in.
QCoro::Task<TimeOffSendOutcome> sendTimeOffRequest(QPointer<ProviderScope> scope, qint64 stationId, TimeOffCreate body,
                                                   QString fieldName)
{
    TimeOffSendOutcome outcome;
    // The shared pointer is kept in a local, so the commands outlive the wait below.
    const auto commands = scope ? scope->read(timeOffCommandsProvider) : nullptr;
    if (!commands) {
        // The exception is built without being thrown, just to get its wording from the same table
        // as other failures.
        outcome.error = describeError(std::make_exception_ptr(StaleRefError()), timeOffErrorTexts);
        co_return outcome;
    }
    try {
        outcome.result = co_await commands->create(stationId, std::move(body));
    } catch (...) {
        // The name of the one field the form can mark itself; an empty name means it has none, and
        // the list stays empty.
        const QStringList fields = fieldName.isEmpty() ? QStringList() : QStringList{fieldName};
        const FormErrors errors = spreadFieldErrors(std::current_exception(), fields, {.texts = &timeOffErrorTexts});
        // The message for that field is kept apart from the general text, so the form can place it
        // beside the input. With no entry for the field, fieldError stays as it was.
        if (const auto field = errors.fields.constFind(fieldName); field != errors.fields.cend())
            outcome.fieldError = *field;
        outcome.error = errors.general;
    }
    co_return outcome;
}
