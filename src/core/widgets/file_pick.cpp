#include "core/widgets/file_pick.h"

#include "core/widgets/widget_tasks.h"

#include <QDateTime>
#include <QDialog>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QFileSystemModel>
#include <QIdentityProxyModel>
#include <QLocale>
#include <QPointer>
#include <QStandardPaths>

#include <memory>

namespace {

// The list's date column reads the system locale ("Dec" under C.UTF-8): this
// one writes it as the program's own dates.
class GermanFileDates final : public QIdentityProxyModel {
public:
    using QIdentityProxyModel::QIdentityProxyModel;

    QVariant data(const QModelIndex &index, int role) const override
    {
        if (role == Qt::DisplayRole && index.column() == kDateColumn) {
            if (const auto *files = qobject_cast<const QFileSystemModel *>(sourceModel())) {
                const QDateTime changed = files->lastModified(mapToSource(index));
                if (changed.isValid())
                    return QLocale(QLocale::German, QLocale::Austria).toString(changed, u"dd.MM.yyyy HH:mm");
            }
        }
        return QIdentityProxyModel::data(index, role);
    }

private:
    static constexpr int kDateColumn = 3;
};

} // namespace

QString pictureFolder()
{
    for (const QString &folder : QStandardPaths::standardLocations(QStandardPaths::PicturesLocation)) {
        if (QFileInfo(folder).isDir())
            return folder;
    }
    return QDir::homePath();
}

void showFileDatesInGerman(QFileDialog *dialog)
{
    if (!dialog)
        return;
    dialog->setLocale(QLocale(QLocale::German, QLocale::Austria));
    // Used only by Qt's own dialog; a native one follows the desktop.
    dialog->setProxyModel(new GermanFileDates(dialog));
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
    QObject::connect(dialog, &QDialog::finished, dialog, [dialog = dialog.data(), chosen](int result) {
        const QStringList files = dialog->selectedFiles();
        if (result == QDialog::Accepted && !files.isEmpty())
            *chosen = files.constFirst();
    });
    dialog->open();
    co_await awaitDialog(dialog.data());
    co_return *chosen;
}
