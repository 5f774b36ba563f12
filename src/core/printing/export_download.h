#pragma once

// The shared flow of CSV and ZIP exports: ask the server for a one-time
// download address, hand it to the browser, and tell the user.
//
//   co_await downloadViaExportLink(this, scope, [repo, id]() { return repo->exportLink(id); },
//       QStringLiteral("Kein Browser gefunden, um die CSV-Datei herunterzuladen."),
//       QStringLiteral("Die CSV-Datei wird im Browser heruntergeladen (für Excel)."));

#include <QString>
#include <QUrl>

#include <QCoro/QCoroTask>

#include <functional>

class ProviderScope;
class QWidget;

using ExportLinkRequest = std::function<QCoro::Task<QUrl>()>;

// True when the browser took the address. Messages appear only while context
// is still shown; a failed request shows describeError of it and gives false.
[[nodiscard]] QCoro::Task<bool> downloadViaExportLink(QWidget *context, ProviderScope &scope,
                                                      ExportLinkRequest linkRequest, QString failureText,
                                                      QString successText);
