#pragma once

// A page laid over another without a route of its own: the narrow form of a
// list's detail. It covers the branch page that holds the context (the
// shell stays), or the whole window above the shell, with a back button,
// the title and the body. Back and Escape close it without a value; it goes
// with the page below it. Its value comes by callback, only while the
// context still exists, as with showAdaptiveSheet.
//
//   pushDetailPage(this, u"Neue Station"_s, [this](DetailPage *page) {
//       auto *form = new StationForm(...);
//       connect(form, &StationForm::saved, page, [page](qint64 id) { page->finish(id); });
//       return form;
//   }, {}, [this](const std::any &value) { if (auto id = sheetResult<qint64>(value)) select(*id); });

#include <QList>
#include <QPointer>
#include <QString>
#include <QWidget>

#include <any>
#include <functional>

class QLabel;
class QVBoxLayout;

class DetailPage final : public QWidget {
    Q_OBJECT
public:
    DetailPage(QWidget *host, const QString &title);
    ~DetailPage() override;

    // Takes ownership; call once, before the page is shown.
    void setBody(QWidget *body);
    [[nodiscard]] QWidget *body() const { return m_body; }
    [[nodiscard]] QString title() const;
    void setTitle(const QString &title);
    // The page (or window) it lies over.
    [[nodiscard]] QWidget *host() const { return parentWidget(); }

    // Closes with a value; later calls do nothing.
    void finish(std::any value);
    void dismiss() { finish(std::any()); }
    // The back button and Escape: asks the back guard first, then dismisses.
    void goBack();
    // True when the guard takes the back step over (it asks, and dismisses
    // the page itself once the user agrees); an empty guard removes it.
    void setBackGuard(std::function<bool()> guard) { m_backGuard = std::move(guard); }
    [[nodiscard]] bool isFinished() const { return m_finished; }

    // Hides what it covers on its host until it closes: the covered page is
    // then neither reached by Tab nor shown to assistive technology. The
    // focus comes back to where it was.
    void coverHost();

Q_SIGNALS:
    void finished(const std::any &value);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;

private:
    QVBoxLayout *m_column;
    QLabel *m_title;
    QWidget *m_body = nullptr;
    QList<QPointer<QWidget>> m_covered;
    QPointer<QWidget> m_focusBefore;
    std::function<bool()> m_backGuard;
    bool m_finished = false;
};

enum class DetailPlacement {
    BranchPage,  // over the page of the shell branch (or page stack) that holds the context
    Window,      // over the whole window, shell included
};

using DetailPageBuilder = std::function<QWidget *(DetailPage *page)>;

DetailPage *pushDetailPage(QWidget *context, const QString &title, const DetailPageBuilder &builder,
                           DetailPlacement placement = DetailPlacement::BranchPage,
                           std::function<void(const std::any &)> onClosed = {});

// The page of a page stack that holds widget (the widget itself when it is
// one), else its window.
[[nodiscard]] QWidget *detailHostOf(QWidget *widget);
// The detail pages laid over page, bottom first, open ones only.
[[nodiscard]] QList<DetailPage *> detailPagesOver(const QWidget *page);
// Closes every detail page laid over page, without a value.
void closeDetailPages(QWidget *page);
