#pragma once

// The release notes of an update, which come from the update service: a few
// Markdown habits (headings, bullets, bold marks) turned into plain lines,
// never rich text.
//
//   const QList<ReleaseNoteLine> lines = parseReleaseNotes(release.releaseNotes);
//   auto *panel = new ReleaseNotesPanel(release.releaseNotes, this);   // at most 220 px, then it scrolls

#include <QList>
#include <QString>
#include <QWidget>

#include <optional>

struct ReleaseNoteLine {
    enum class Kind { Heading, Bullet, Text, Gap };
    Kind kind = Kind::Text;
    QString text;

    friend bool operator==(const ReleaseNoteLine &, const ReleaseNoteLine &) = default;
};

[[nodiscard]] QList<ReleaseNoteLine> parseReleaseNotes(const std::optional<QString> &notes);

// A framed panel at most 220 logical pixels high; "Keine Angaben." without lines.
class ReleaseNotesPanel final : public QWidget {
    Q_OBJECT
public:
    explicit ReleaseNotesPanel(const std::optional<QString> &notes, QWidget *parent = nullptr);

    static constexpr int kMaxHeight = 220;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    // As high as the notes at this width, up to the limit; beyond it they scroll.
    void fitHeight();

    QWidget *m_body = nullptr;
    class QScrollArea *m_scroll = nullptr;
};
