/*
 * Opens a window-modal file dialog and hands its outcome to a waiting coroutine. The finished
 * handler stores the path in a shared value, which the coroutine returns once the dialog is done.
 */
#include "core/widgets/file_pick.h"

#include "core/widgets/file_dates.h"
#include "core/widgets/widget_tasks.h"

#include <QDialog>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QPointer>
#include <QStandardPaths>

#include <memory>

QString pictureFolder()
{
    // A standard location may name a folder that was never created, hence the check on disk.
    for (const QString &folder : QStandardPaths::standardLocations(QStandardPaths::PicturesLocation)) {
        if (QFileInfo(folder).isDir())
            return folder;
    }
    return QDir::homePath();
}

QCoro::Task<std::optional<QString>> pickExistingFile(QWidget *parent, FilePickOptions options)
{
    QPointer<QFileDialog> dialog = new QFileDialog(parent, options.title, pictureFolder(), options.filter);
    dialog->setObjectName(options.objectName);
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    dialog->setFileMode(QFileDialog::ExistingFile);
    dialog->setAcceptMode(QFileDialog::AcceptOpen);
    dialog->setWindowModality(Qt::WindowModal);
    showFileDatesInGerman(dialog);
    // Read while it finishes: the dialog deletes itself on close, before an
    // awaiting coroutine would ask it.
    auto chosen = std::make_shared<std::optional<QString>>();
    // The handler shares ownership of the value, so it outlives whichever of dialog and coroutine
    // goes first. On cancel it stays empty, even if a file was selected.
    QObject::connect(dialog, &QDialog::finished, dialog, [dialog = dialog.data(), chosen](int result) {
        const QStringList files = dialog->selectedFiles();
        if (result == QDialog::Accepted && !files.isEmpty())
            *chosen = files.constFirst();
    });
    // open returns at once; the wait happens in the co_await below.
    dialog->open();
    co_await awaitDialog(dialog.data());
    co_return *chosen;
}
