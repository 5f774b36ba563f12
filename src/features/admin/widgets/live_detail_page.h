#pragma once

// The narrow editor page of a section's entry (pushDetailPage) that follows
// its owner: on every change signal of the owner the page asks for its
// content again, which the owner brings up to date in place or makes anew;
// once the subject is gone the page shows nothing and closes itself after
// the current frame. The owner keeps the state; the page only shows it.
//
//   LiveDetailPage *live = LiveDetailPage::push(this, {
//       .title = [this] { return u"Regel "_s + m_selectedId; },
//       .content = [this](QWidget *current) -> QWidget * {
//           if (!selectedRule())
//               return nullptr;                 // gone: the page closes
//           if (auto *editor = qobject_cast<RuleEditor *>(current); editor && sameRule(editor)) {
//               editor->refresh();
//               return editor;                  // kept: focus and cursor stay
//           }
//           return buildEditor();               // another subject: made anew
//       },
//       .onClosed = [this] { m_pageOpen = false; }});
//   live->follow(this, &RulesSection::changed);

#include "core/widgets/detail_page.h"

#include <QPointer>
#include <QString>
#include <QWidget>

#include <functional>

class QVBoxLayout;

struct LiveDetailContent {
    std::function<QString()> title;  // asked on every refresh; none keeps the first
    // The content now: current itself, a new widget in its place, or null when the subject is gone.
    std::function<QWidget *(QWidget *current)> content;
    std::function<void()> onClosed{};  // by any means, only while the context exists
};

class LiveDetailPage final : public QWidget {
    Q_OBJECT
public:
    static LiveDetailPage *push(QWidget *context, LiveDetailContent content,
                                DetailPlacement placement = DetailPlacement::BranchPage);

    // Refreshes on every emission of the owner's signal, for as long as both exist.
    template<typename Owner, typename Signal>
    void follow(Owner *owner, Signal signal)
    {
        connect(owner, signal, this, &LiveDetailPage::refresh);
    }

    void refresh();
    [[nodiscard]] DetailPage *page() const { return m_page; }
    [[nodiscard]] QWidget *content() const { return m_content; }
    // Whether the subject went and the page closes after this frame.
    [[nodiscard]] bool isClosing() const { return m_closing; }

private:
    explicit LiveDetailPage(LiveDetailContent content);

    LiveDetailContent m_source;
    QPointer<DetailPage> m_page;
    QVBoxLayout *m_column;
    QPointer<QWidget> m_content;
    bool m_closing = false;
};
