// Qt's own dialogs and menus speak German once the program's start has
// loaded Qt's translations.

#include "core/api/task_runner.h"
#include "core/format/formatters.h"
#include "core/format/qt_translations.h"
#include "core/stacks/qt_pdf_documents.h"
#include "core/widgets/file_pick.h"
#include "support/test_main.h"

#include <QAbstractItemModel>
#include <QDialogButtonBox>
#include <QFile>
#include <QTemporaryDir>
#include <QTreeView>
#include <QLocale>
#include <QFileDialog>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QTest>

#include <functional>
#include <memory>

namespace qt_translations_test {

using namespace Qt::StringLiterals;

namespace {

// "&Öffnen" and "&Kopieren\tCtrl+C" read as the user sees them.
QString shownText(QString text)
{
    text = text.section(u'\t', 0, 0);
    return text.remove(u'&');
}

QStringList menuTexts(QMenu *menu)
{
    QStringList texts;
    for (QAction *action : menu->actions()) {
        if (!action->isSeparator())
            texts << shownText(action->text());
    }
    return texts;
}

} // namespace

class QtTranslationsTest final : public QObject {
    Q_OBJECT

private slots:
    void initTestCase()
    {
        // Written for a bug: with the desktop in "C" or English, Qt's dialogs
        // spoke English. The test runs with LANG=C.UTF-8 and loads the texts
        // before the program's own locale is set.
        QVERIFY(QLocale::system().language() != QLocale::German);
        QVERIFY(installQtTranslations());
        // A second call changes nothing.
        QVERIFY(installQtTranslations());
        initializeFormatting();
    }

    // Written for a bug: "Datei wählen" showed "Look in:", "Open" and "Cancel".
    void fileDialogButtons_data()
    {
        QTest::addColumn<int>("mode");
        QTest::addColumn<QString>("accept");
        QTest::newRow("open") << int(QFileDialog::AcceptOpen) << u"Öffnen"_s;
        QTest::newRow("save") << int(QFileDialog::AcceptSave) << u"Speichern"_s;
    }

    void fileDialogButtons()
    {
        QFETCH(int, mode);
        QFETCH(QString, accept);
        QFileDialog dialog(nullptr, u"Datei wählen"_s);
        dialog.setOption(QFileDialog::DontUseNativeDialog);
        dialog.setAcceptMode(QFileDialog::AcceptMode(mode));
        auto *buttons = dialog.findChild<QDialogButtonBox *>();
        QVERIFY(buttons);
        QStringList texts;
        for (QAbstractButton *button : buttons->buttons())
            texts << shownText(button->text());
        QVERIFY2(texts.contains(accept), qPrintable(texts.join(u", "_s)));
        QVERIFY2(texts.contains(u"Abbrechen"_s), qPrintable(texts.join(u", "_s)));
    }

    // Written for a bug: the list's date column read "18 Dec 2026" while its
    // header read German; the PDF save dialog kept it after the open dialog was mended.
    void fileDialogDatesAreGerman_data()
    {
        QTest::addColumn<bool>("saving");
        QTest::newRow("open a picture") << false;
        QTest::newRow("save a PDF") << true;
    }

    void fileDialogDatesAreGerman()
    {
        QFETCH(bool, saving);
        QTemporaryDir dir;
        QFile file(dir.filePath(u"Dienstplan-alt.pdf"_s));
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write("%PDF-1.7");
        QVERIFY(file.flush());
        const QDateTime changed(QDate(2026, 12, 18), QTime(10, 5));
        QVERIFY(file.setFileTime(changed, QFileDevice::FileModificationTime));
        file.close();

        // Each dialog as the program opens it, in the folder of that file.
        QtPdfDocuments documents;
        QWidget owner;
        owner.show();
        std::function<bool()> answered;
        if (saving) {
            auto run = task_runner::start(documents.save("%PDF-1.7", dir.filePath(u"Dienstplan.pdf"_s), std::nullopt,
                                                         KeptFileAccess::Usual, &owner));
            answered = [run] { return run->done; };
        } else {
            auto run = task_runner::start(pickExistingFile(&owner, {.title = u"Datei wählen"_s, .filter = {}, .objectName = {}}));
            answered = [run] { return run->done; };
        }
        QFileDialog *dialog = nullptr;
        QTRY_VERIFY((dialog = owner.findChild<QFileDialog *>()) && dialog->isVisible());
        if (!saving)
            dialog->setDirectory(dir.path());
        dialog->setViewMode(QFileDialog::Detail);
        auto *view = dialog->findChild<QTreeView *>(u"treeView"_s);
        QVERIFY(view);
        QAbstractItemModel *model = view->model();
        QModelIndex entry;
        QTRY_VERIFY([&] {
            const QModelIndex root = view->rootIndex();
            for (int row = 0; row < model->rowCount(root); ++row) {
                if (model->index(row, 0, root).data().toString() == u"Dienstplan-alt.pdf"_s)
                    entry = model->index(row, 3, root);
            }
            return entry.isValid();
        }());
        QCOMPARE(entry.data().toString(), u"18.12.2026 10:05"_s);
        dialog->reject();
        QTRY_VERIFY(answered());
    }

    void lineEditMenu()
    {
        QLineEdit edit(u"Text"_s);
        const std::unique_ptr<QMenu> menu(edit.createStandardContextMenu());
        const QStringList texts = menuTexts(menu.get());
        for (const QString &expected : {u"Rückgängig"_s, u"Kopieren"_s, u"Einfügen"_s})
            QVERIFY2(texts.contains(expected), qPrintable(texts.join(u", "_s)));
    }
};

VELMORANTHIX_TEST_MAIN(QtTranslationsTest)

} // namespace qt_translations_test
#include "qt_translations_test.moc"
