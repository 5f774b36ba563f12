#pragma once

// Dates of a file dialog's list in de-AT, whatever the system's locale says.
// Header-only: the stacks module opens its save dialog with it too and holds
// no copy of the widgets library.
//
//   showFileDatesInGerman(dialog);  // before it opens

#include <QDateTime>
#include <QFileDialog>
#include <QFileSystemModel>
#include <QIdentityProxyModel>
#include <QLocale>

namespace file_dates_detail {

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

} // namespace file_dates_detail

inline void showFileDatesInGerman(QFileDialog *dialog)
{
    if (!dialog)
        return;
    dialog->setLocale(QLocale(QLocale::German, QLocale::Austria));
    // Used only by Qt's own dialog; a native one follows the desktop.
    dialog->setProxyModel(new file_dates_detail::GermanFileDates(dialog));
}
