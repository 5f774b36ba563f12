// Keeping a document through the real save and print dialogs: what lands on
// disk and who may read it.

#include "core/api/task_runner.h"
#include "core/stacks/qt_pdf_documents.h"
#include "support/test_main.h"
#include "support/wait.h"

#include <QApplication>
#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QPainter>
#include <QPdfWriter>
#include <QPrintPreviewDialog>
#include <QPrintPreviewWidget>
#include <QPrinter>
#include <QTemporaryDir>
#include <QTest>

#include <sys/stat.h>

namespace qt_pdf_documents_test {

namespace {

// The mode bits as the system keeps them.
int modeOf(const QString &path)
{
    struct stat info {};
    if (::stat(QFile::encodeName(path).constData(), &info) != 0)
        return -1;
    return int(info.st_mode & 07777);
}

// The visible dialog of that type, once it is open.
template<typename Dialog>
Dialog *openDialogOf()
{
    Dialog *found = nullptr;
    (void)testing_support::waitUntil([&] {
        for (QWidget *widget : QApplication::topLevelWidgets()) {
            if (auto *dialog = qobject_cast<Dialog *>(widget); dialog && dialog->isVisible())
                found = dialog;
        }
        return found != nullptr;
    });
    return found;
}

// Where the login codes go inside folder; with existing, an old file
// readable by everyone is there already. Empty when that failed.
QString codesTarget(const QTemporaryDir &folder, bool existing)
{
    if (!folder.isValid())
        return {};
    const QString path = QDir(folder.path()).filePath(QStringLiteral("Velmoranthix-Login-Codes.pdf"));
    if (!existing)
        return path;
    QFile old(path);
    if (!old.open(QIODevice::WriteOnly) || old.write("old") != 3)
        return {};
    old.close();
    return ::chmod(QFile::encodeName(path).constData(), 0664) == 0 ? path : QString();
}

// A one-page document as the server renders it.
QByteArray onePagePdf()
{
    QByteArray pdf;
    QBuffer buffer(&pdf);
    buffer.open(QIODevice::WriteOnly);
    {
        QPdfWriter writer(&buffer);
        QPainter painter(&writer);
        painter.drawText(QPointF(100, 100), QStringLiteral("Login-Codes"));
    }
    return pdf;
}

} // namespace

class QtPdfDocumentsTest : public QObject {
    Q_OBJECT

private slots:
    void initTestCase()
    {
        // The dialog of Qt's own widgets, which the test can fill in.
        QApplication::setAttribute(Qt::AA_DontUseNativeDialogs);
        m_umask = ::umask(022);
    }
    void cleanupTestCase() { ::umask(m_umask); }

    void savedFileMode_data()
    {
        QTest::addColumn<bool>("existing");
        QTest::addColumn<KeptFileAccess>("access");
        QTest::addColumn<int>("mode");
        QTest::newRow("new, usual") << false << KeptFileAccess::Usual << 0644;
        QTest::newRow("new, owner only") << false << KeptFileAccess::OwnerOnly << 0600;
        // Replacing a file keeps its mode, unless the document is for the owner only.
        QTest::newRow("over a readable file, usual") << true << KeptFileAccess::Usual << 0664;
        QTest::newRow("over a readable file, owner only") << true << KeptFileAccess::OwnerOnly << 0600;
    }

    void savedFileMode()
    {
        QFETCH(bool, existing);
        QFETCH(KeptFileAccess, access);
        QFETCH(int, mode);
        const QTemporaryDir folder;
        const QString path = codesTarget(folder, existing);
        QVERIFY(!path.isEmpty());

        QtPdfDocuments documents;
        const QByteArray pdf("%PDF-1.7 codes");
        auto saving = task_runner::start(documents.save(pdf, path, std::nullopt, access, nullptr));
        QFileDialog *dialog = openDialogOf<QFileDialog>();
        QVERIFY(dialog);
        // The user confirms the name (and the replacement).
        dialog->setOption(QFileDialog::DontConfirmOverwrite);
        dialog->selectFile(path);
        static_cast<QDialog *>(dialog)->accept();
        QVERIFY(task_runner::waitDone(saving));
        QVERIFY(saving->ok());
        QVERIFY(*saving->value);

        QFile saved(path);
        QVERIFY(saved.open(QIODevice::ReadOnly));
        QCOMPARE(saved.readAll(), pdf);
        QCOMPARE(QString::number(modeOf(path), 8), QString::number(mode, 8));
    }

    void cancelWritesNothing()
    {
        QTemporaryDir folder;
        QVERIFY(folder.isValid());
        const QString path = QDir(folder.path()).filePath(QStringLiteral("Dienstplan.pdf"));
        QtPdfDocuments documents;
        auto saving = task_runner::start(documents.save("%PDF-1.7", path, std::nullopt, KeptFileAccess::Usual, nullptr));
        QFileDialog *dialog = openDialogOf<QFileDialog>();
        QVERIFY(dialog);
        dialog->selectFile(path);
        dialog->reject();
        // The wait ends with the dialog's answer, and the dialog goes.
        QVERIFY(task_runner::waitDone(saving));
        QVERIFY(saving->ok());
        QVERIFY(!*saving->value);
        QVERIFY(!QFileInfo::exists(path));
        const auto dialogsLeft = [] {
            int count = 0;
            for (QWidget *widget : QApplication::topLevelWidgets())
                count += qobject_cast<QFileDialog *>(widget) ? 1 : 0;
            return count;
        };
        QTRY_COMPARE(dialogsLeft(), 0);
    }

    void printEndsWhenTheDialogCloses()
    {
        QtPdfDocuments documents;
        auto printing = task_runner::start(
            documents.print(onePagePdf(), QStringLiteral("Velmoranthix-Login-Codes"), KeptFileAccess::Usual, nullptr));
        QPrintPreviewDialog *dialog = openDialogOf<QPrintPreviewDialog>();
        QVERIFY(dialog);
        dialog->reject();
        QVERIFY(task_runner::waitDone(printing));
        QVERIFY(printing->ok());
    }

    // "Print to File" of the print dialog: the printer writes the file itself,
    // with the mode a saved one would get.
    void printedFileMode_data() { savedFileMode_data(); }
    void printedFileMode()
    {
        QFETCH(bool, existing);
        QFETCH(KeptFileAccess, access);
        QFETCH(int, mode);
        const QTemporaryDir folder;
        const QString path = codesTarget(folder, existing);
        QVERIFY(!path.isEmpty());
        QtPdfDocuments documents;
        auto printing = task_runner::start(documents.print(onePagePdf(), QStringLiteral("Velmoranthix-Login-Codes"), access, nullptr));
        QPrintPreviewDialog *dialog = openDialogOf<QPrintPreviewDialog>();
        QVERIFY(dialog);
        // What the dialog's print step does once the user chose the file.
        dialog->printer()->setOutputFormat(QPrinter::PdfFormat);
        dialog->printer()->setOutputFileName(path);
        auto *preview = dialog->findChild<QPrintPreviewWidget *>();
        QVERIFY(preview);
        preview->print();
        QFile printed(path);
        QVERIFY(printed.open(QIODevice::ReadOnly));
        QVERIFY(printed.readAll().startsWith("%PDF"));
        QCOMPARE(QString::number(modeOf(path), 8), QString::number(mode, 8));
        dialog->reject();
        QVERIFY(task_runner::waitDone(printing));
        QVERIFY(printing->ok());
    }

private:
    mode_t m_umask = 022;
};

VELMORANTHIX_TEST_MAIN(QtPdfDocumentsTest)

} // namespace qt_pdf_documents_test
#include "qt_pdf_documents_test.moc"
