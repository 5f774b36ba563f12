/*
 * Stacks widgets in a painted card below a title label. The layout m_entries is the one record of
 * the entries: addEntry appends to it, entries() reads it back, and the card walks it on each
 * paint to place the separators. So an entry that is shown or hidden later needs no bookkeeping
 * here.
 */
#include "core/widgets/settings_section.h"

#include "core/theme/design_tokens.h"
#include "core/theme/text_color.h"
#include "core/widgets/widget_palette.h"

#include <QLabel>
#include <QPainter>
#include <QVBoxLayout>

namespace {

// The card: border, and a hairline above every visible entry but the first.
class SectionCard final : public QWidget {
public:
    explicit SectionCard(QWidget *parent) : QWidget(parent) { setObjectName(QStringLiteral("settings-section-card")); }

    // The card's own layout; it must be set before the first paint, which reads it unchecked.
    QVBoxLayout *entries = nullptr;

protected:
    void paintEvent(QPaintEvent *) override
    {
        const WidgetColors &c = widgetColors();
        QPainter painter(this);
        DesignTokens::of().cardDecoration(c.white, c.border).paint(painter, QRectF(rect()));
        bool first = true;
        for (int i = 0; i < entries->count(); ++i) {
            QWidget *entry = entries->itemAt(i)->widget();
            // Hidden entries don't count: if the first one is hidden, the second is drawn without
            // a line above it.
            if (!entry || entry->isHidden())
                continue;
            // On the pixel row just above the entry, clear of the outermost column on both sides:
            // a card 300 wide gets a line from x = 1 to 298.
            if (!first)
                painter.fillRect(QRect(1, entry->geometry().top() - 1, width() - 2, 1), c.divider);
            first = false;
        }
    }
};

} // namespace

SettingsSection::SettingsSection(const QString &title, const QList<QWidget *> &entries, QWidget *parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("settings-section"));
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, DesignTokens::kSpaceXl);
    layout->setSpacing(DesignTokens::kSpaceS);
    m_title = new QLabel(title, this);
    m_title->setObjectName(QStringLiteral("settings-section-title"));
    m_title->setTextFormat(Qt::PlainText);
    const TextStyle style = DesignTokens::of().textStyle(TextRole::LabelMedium);
    m_title->setFont(style.font());
    setTextColor(m_title, widgetColors().slate);
    m_title->setContentsMargins(DesignTokens::kSpaceXs, 0, 0, 0);
    layout->addWidget(m_title);
    auto *card = new SectionCard(this);
    m_card = card;
    m_entries = new QVBoxLayout(card);
    m_entries->setContentsMargins(DesignTokens::kSpaceL, DesignTokens::kSpaceXs, DesignTokens::kSpaceL,
                                  DesignTokens::kSpaceXs);
    m_entries->setSpacing(DesignTokens::kLineWidth);
    card->entries = m_entries;
    layout->addWidget(card);
    // Last, because addEntry needs both m_card and m_entries.
    for (QWidget *entry : entries)
        addEntry(entry);
}

void SettingsSection::addEntry(QWidget *entry)
{
    // The card becomes the entry's parent and deletes it with itself; entry must not be null.
    entry->setParent(m_card);
    m_entries->addWidget(entry);
}

QString SettingsSection::title() const
{
    return m_title->text();
}

QList<QWidget *> SettingsSection::entries() const
{
    QList<QWidget *> result;
    // Hidden entries are listed too, in layout order.
    for (int i = 0; i < m_entries->count(); ++i) {
        if (QWidget *w = m_entries->itemAt(i)->widget())
            result.append(w);
    }
    return result;
}
