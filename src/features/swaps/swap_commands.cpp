/*
 * Sends swap requests, answers and decisions to the repository and turns their failures into
 * German messages. Reads pass straight through, while each write hands its repository task to
 * run(), which reloads the affected providers through changed() on success and after a refusal
 * that proves the screen outdated. The failure still reaches the caller, who is expected to pass
 * it to showSwapError. That function relies on the reload having happened, because its dialog
 * tells the user that the view was updated.
 */
#include "features/swaps/swap_commands.h"

#include "core/api/api_exception.h"
#include "core/api/write_frame.h"
#include "core/api/error_texts.h"
#include "core/home_widget/home_widget_sync.h"
#include "core/models/swap_models.h"
#include "core/models/swap_option_models.h"
#include "core/repositories/my_shifts_providers.h"
#include "core/repositories/swap_repository.h"
#include "core/theme/app_theme.h"
#include "core/theme/design_tokens.h"
#include "core/theme/swap_colors.h"
#include "core/widgets/icons.h"
#include "core/widgets/modal_overlay.h"
#include "core/widgets/snack_bar.h"
#include "core/widgets/widget_tasks.h"
#include "features/activity/log_providers.h"
#include "features/plan/plan_controller.h"
#include "features/swaps/swap_providers.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QStringList>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace {

// Shared by the body label and the overlay's width, so both change together.
constexpr int kStaleDialogTextWidth = 420;

// Callers are coroutines, so the StaleRefError thrown for a vanished scope surfaces when their
// task is awaited, not at the call itself.
std::shared_ptr<SwapRepository> repositoryOf(const QPointer<ProviderScope> &scope)
{
    if (!scope)
        throw StaleRefError();
    return scope->read(swapRepositoryProvider);
}

// Everything a swap write may have changed; the detail only for a known id.
void changed(ProviderScope &scope, std::optional<qint64> swapId)
{
    // Whole families are dropped because only the swap id is known here, not which plans, stations
    // or months show the swap.
    scope.invalidateFamily(mySwapsProvider);
    scope.invalidateFamily(stationSwapsProvider);
    scope.invalidateFamily(planControllerProvider);
    scope.invalidateFamily(myShiftsProvider);
    scope.invalidateFamily(myPlanChangesProvider);
    scope.invalidateFamily(stationPlanChangesProvider);
    if (swapId)
        scope.invalidate(swapDetailProvider(*swapId));
    // Not awaited: the snapshot follows in its own time.
    (void)scope.read(homeWidgetSyncProvider)->refresh();
}

// The refusals after which the screen that asked shows what is no longer so.
bool showsStaleSwap(const std::exception_ptr &error)
{
    // A failure that is no ApiException, such as the StaleRefError above, gives an empty optional
    // and so counts as not stale. This set is separate from the text table below: a new code that
    // should also reload has to be added here.
    const std::optional<ApiException> api = asApiException(error);
    return api
        && (api->code() == u"SWAP_STALE" || api->code() == u"SICK_DAY" || api->code() == u"INVALID_STATUS_TRANSITION");
}

// After success the detail of the swap answered; after a stale refusal that
// of the swap asked for (none for a new request).
QCoro::Task<SwapRequestDto> run(QPointer<ProviderScope> scope, QCoro::Task<SwapRequestDto> work,
                                std::optional<qint64> swapId)
{
    // The two callbacks differ in where the id comes from: success takes it from the returned
    // record, which is the only way a newly created swap gets its detail reloaded, while a stale
    // refusal has no record and falls back to the captured swapId.
    return runWrite(
        std::move(scope), std::move(work), [](ProviderScope &s, const SwapRequestDto &swap) { changed(s, swap.id); },
        [swapId](ProviderScope &s) { changed(s, swapId); }, &showsStaleSwap);
}

} // namespace

QCoro::Task<SwapOptionsDto> SwapCommands::options(qint64 planId, SwapOptionsRequest request) const
{
    // The local shared pointer keeps the repository alive in the coroutine frame until the answer
    // is there, even if the provider lets go of it meanwhile.
    const std::shared_ptr<SwapRepository> repository = repositoryOf(m_scope);
    co_return co_await repository->options(planId, std::move(request));
}

QCoro::Task<SwapPreviewDto> SwapCommands::preview(qint64 planId, SwapCreate request) const
{
    const std::shared_ptr<SwapRepository> repository = repositoryOf(m_scope);
    co_return co_await repository->preview(planId, std::move(request));
}

QCoro::Task<SwapRequestDto> SwapCommands::create(qint64 planId, SwapCreate request) const
{
    // Scope and repository are copied into the coroutine frame before the first suspension, so
    // nothing after it touches this object. The other writes follow the same pattern.
    const QPointer<ProviderScope> scope = m_scope;
    const std::shared_ptr<SwapRepository> repository = repositoryOf(scope);
    QCoro::Task<SwapRequestDto> work = repository->create(planId, std::move(request));
    // No id exists yet, so a stale refusal reloads the lists and plans but no detail.
    co_return co_await run(scope, std::move(work), std::nullopt);
}

QCoro::Task<SwapRequestDto> SwapCommands::accept(qint64 swapId, std::optional<QString> comment) const
{
    const QPointer<ProviderScope> scope = m_scope;
    const std::shared_ptr<SwapRepository> repository = repositoryOf(scope);
    QCoro::Task<SwapRequestDto> work = repository->accept(swapId, std::move(comment));
    co_return co_await run(scope, std::move(work), swapId);
}

QCoro::Task<SwapRequestDto> SwapCommands::decline(qint64 swapId, std::optional<QString> comment) const
{
    const QPointer<ProviderScope> scope = m_scope;
    const std::shared_ptr<SwapRepository> repository = repositoryOf(scope);
    QCoro::Task<SwapRequestDto> work = repository->decline(swapId, std::move(comment));
    co_return co_await run(scope, std::move(work), swapId);
}

QCoro::Task<SwapRequestDto> SwapCommands::cancel(qint64 swapId) const
{
    const QPointer<ProviderScope> scope = m_scope;
    const std::shared_ptr<SwapRepository> repository = repositoryOf(scope);
    QCoro::Task<SwapRequestDto> work = repository->cancel(swapId);
    co_return co_await run(scope, std::move(work), swapId);
}

QCoro::Task<SwapRequestDto> SwapCommands::approve(qint64 swapId, std::optional<QString> comment) const
{
    const QPointer<ProviderScope> scope = m_scope;
    const std::shared_ptr<SwapRepository> repository = repositoryOf(scope);
    QCoro::Task<SwapRequestDto> work = repository->approve(swapId, std::move(comment));
    co_return co_await run(scope, std::move(work), swapId);
}

QCoro::Task<SwapRequestDto> SwapCommands::reject(qint64 swapId, QString reason) const
{
    const QPointer<ProviderScope> scope = m_scope;
    const std::shared_ptr<SwapRepository> repository = repositoryOf(scope);
    // The reason is a plain string, unlike the optional comments of the other answers, so a
    // rejection hands one over in every case; this method does not check it for being empty.
    QCoro::Task<SwapRequestDto> work = repository->reject(swapId, std::move(reason));
    co_return co_await run(scope, std::move(work), swapId);
}

namespace {

// Rows are matched to failures by server code; the last one carries no code and sets only a
// wording. SICK_DAY prefers the server's message over the text given here.
constexpr ErrorText kSwapErrorRows[] = {
    {.code = u"SWAP_STALE",
     .text = u"Der Dienstplan hat sich inzwischen geändert – die Dienste passen nicht mehr zur Anfrage. "
             u"Der Tausch wurde nicht durchgeführt und ist jetzt ungültig."},
    {.code = u"SICK_DAY",
     .text = u"An einem der Tage ist eine beteiligte Person krank gemeldet – krank markierte Dienste können "
             u"nicht getauscht werden.",
     .wording = ErrorWording::ServerMessageFirst},
    {.code = u"PLAN_CLOSED", .text = u"Der Monat ist bereits abgeschlossen – Tausche sind nicht mehr möglich."},
    {.code = u"INVALID_STATUS_TRANSITION", .text = u"Die Anfrage wurde inzwischen bearbeitet oder ist abgelaufen."},
    {.wording = ErrorWording::FieldSentence},
};

} // namespace

// The extern declaration in the header gives this const object external linkage; without that
// include it would be local to this file.
const ErrorTexts swapErrorTexts{kSwapErrorRows};

namespace {

// Opens the dialog and returns at once; the caller awaits the returned overlay to learn when it is
// closed.
ModalOverlay *openStaleDialog(QWidget *window, const QString &text)
{
    auto *content = new QWidget;
    content->setObjectName(u"swap-stale-dialog"_s);
    auto *column = new QVBoxLayout(content);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(DesignTokens::kSpaceM);
    auto *icon = iconLabel(Icon::SyncProblem, swapColors().reviewText, 32, content);
    column->addWidget(icon, 0, Qt::AlignLeft);
    auto *title = new QLabel(u"Plan hat sich geändert"_s, content);
    title->setObjectName(u"swap-stale-dialog-title"_s);
    title->setTextFormat(Qt::PlainText);
    title->setWordWrap(true);
    setThemeVariant(title, ThemeVariant::DialogTitle);
    column->addWidget(title);
    auto *body = new QLabel(text, content);
    body->setObjectName(u"swap-stale-dialog-message"_s);
    // Plain text keeps QLabel from reading markup into the message.
    body->setTextFormat(Qt::PlainText);
    body->setWordWrap(true);
    body->setMaximumWidth(kStaleDialogTextWidth);
    setThemeVariant(body, ThemeVariant::DialogContent);
    column->addWidget(body);
    auto *row = new QHBoxLayout;
    row->addStretch(1);
    auto *confirm = new QPushButton(u"Verstanden"_s, content);
    confirm->setObjectName(u"swap-stale-dialog-confirm"_s);
    setThemeVariant(confirm, ThemeVariant::FilledButton);
    confirm->setDefault(true);
    row->addWidget(confirm);
    column->addSpacing(DesignTokens::kSpaceXs);
    column->addLayout(row);

    ModalOverlay::Options options;
    // 420 + 48 = 468, so the overlay is 48 pixels wider than the widest body text.
    options.maxWidth = kStaleDialogTextWidth + 48;
    auto *overlay = new ModalOverlay(window, options);
    overlay->setContent(content);
    // With the overlay as context object, the connection ends when the overlay is destroyed.
    QObject::connect(confirm, &QPushButton::clicked, overlay, [overlay] { overlay->finish(true); });
    overlay->open();
    confirm->setFocus(Qt::OtherFocusReason);
    return overlay;
}

} // namespace

// Both parameters are taken by value because a coroutine keeps such copies in its frame, where
// they outlast the caller's catch block.
QCoro::Task<void> showSwapError(QPointer<QWidget> context, std::exception_ptr error)
{
    // The asking screen may have gone while the write ran; an overlay over it would outlive it.
    // A write refused for an account switch is not shown: the screens reload by themselves.
    if (!context || isAccountChanged(error))
        co_return;
    const std::optional<ApiException> api = asApiException(error);
    // Only this code gets the dialog. The other stale refusals, SICK_DAY and
    // INVALID_STATUS_TRANSITION, also reload the screens but end in the snack bar below.
    if (api && api->code() == u"SWAP_STALE") {
        // The added sentence starts with a space because it is joined directly to the table's
        // text.
        const QString text = describeError(error, swapErrorTexts)
            + u" Die Ansicht wurde aktualisiert – bei Bedarf bitte eine neue Anfrage stellen."_s;
        // The window is looked up before the suspension, and context is not used after it: the
        // reload may delete the asking widget while the dialog is still open.
        ModalOverlay *overlay = openStaleDialog(context->window(), text);
        (void)co_await awaitModalOverlay(overlay);
        co_return;
    }
    showErrorMessage(context, describeError(error, swapErrorTexts));
}

// The commands hold the scope only through a QPointer, so keeping them does not keep the scope
// alive.
const Provider<std::shared_ptr<SwapCommands>> swapCommandsProvider(
    QStringLiteral("swapCommands"), [](Ref &ref) { return std::make_shared<SwapCommands>(ref.scope()); });
