#pragma once

// Fakes of the platform adapters whose real forms open windows of the
// desktop: they record what they were asked and answer as told.

#include "core/platform/link_launcher.h"
#include "core/platform/pdf_documents.h"

#include <QList>
#include <QUrl>

namespace testing_support {

class FakeLinkLauncher final : public LinkLauncher {
public:
    bool openExternally(const QUrl &url) override
    {
        opened.append(url);
        return accepts;
    }

    QList<QUrl> opened;
    bool accepts = true;
};

class FakePdfDocuments final : public PdfDocuments {
public:
    struct Call {
        QString kind; // "print", "save" or "preview"
        QByteArray pdf;
        QString name;
        std::optional<QRect> anchor;
    };

    QCoro::Task<void> print(QByteArray pdf, QString documentName, QWidget *) override
    {
        calls.append({QStringLiteral("print"), pdf, documentName, std::nullopt});
        co_return;
    }
    QCoro::Task<bool> save(QByteArray pdf, QString fileName, std::optional<QRect> anchor, QWidget *) override
    {
        calls.append({QStringLiteral("save"), pdf, fileName, anchor});
        co_return saves;
    }
    void preview(QByteArray pdf, QString title, QWidget *) override
    {
        calls.append({QStringLiteral("preview"), pdf, title, std::nullopt});
    }

    QList<Call> calls;
    bool saves = true;
};

} // namespace testing_support
