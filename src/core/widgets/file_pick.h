#pragma once

// The one way to let the user open a file with Qt's file dialog: window-modal,
// awaited without a nested event loop, in the pictures folder when there is
// one (else the home folder) with an empty name field, its dates in de-AT.
//
//   const std::optional<QString> path = co_await pickExistingFile(this, {.title = u"Datei wählen"_s, .filter = …});

#include <QCoro/QCoroTask>
#include <QString>

#include <optional>

class QWidget;

struct FilePickOptions {
    QString title;
    QString filter;      // name filters as QFileDialog takes them
    QString objectName;  // of the dialog, for tests
};

// The folder an open dialog starts in: the first pictures folder that exists, else home.
[[nodiscard]] QString pictureFolder();

// The chosen file's path; none when cancelled or when the dialog went with its window.
[[nodiscard]] QCoro::Task<std::optional<QString>> pickExistingFile(QWidget *parent, FilePickOptions options);
