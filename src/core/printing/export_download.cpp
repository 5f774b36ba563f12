/*
 * Runs an export as one coroutine: request the link, open it, then show at most one message. The
 * widget is held by a guarded pointer because it can be deleted during either wait.
 */
#include "core/printing/export_download.h"

#include "core/printing/external_links.h"
#include "core/state/provider.h"
#include "core/widgets/snack_bar.h"

#include <QPointer>
#include <QWidget>

namespace {

bool stillShown(const QPointer<QWidget> &context)
{
    return context && context->isVisible();
}

} // namespace

QCoro::Task<bool> downloadViaExportLink(QWidget *context, ProviderScope &scope, ExportLinkRequest linkRequest,
                                        QString failureText, QString successText)
{
    QPointer<QWidget> guard(context);
    // Fetched before the first wait, so scope is not needed after a suspension.
    const std::shared_ptr<ExternalLinks> links = scope.read(externalLinksProvider);
    bool opened = false;
    std::exception_ptr failure;
    try {
        const QUrl url = co_await linkRequest();
        opened = co_await links->openUrl(url);
    } catch (...) {
        failure = std::current_exception();
    }
    if (failure) {
        if (stillShown(guard))
            showErrorSnackBar(guard, failure);
        co_return false;
    }
    // The caller still learns whether the browser opened when the widget is hidden or gone; only
    // the message is dropped.
    if (!stillShown(guard))
        co_return opened;
    if (opened)
        showInfoSnackBar(guard, successText);
    else
        showErrorMessage(guard, failureText);
    co_return opened;
}
