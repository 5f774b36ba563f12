#pragma once

// One card of the change list: the date tile, the person (in the station
// view), the kind badge with the title, the summary line, the after-release
// tag and the station, and the pill on the right. Painted from one layout,
// so a list can paint its rows without a widget per row.
//
//   auto *card = new LogChangeCard(change, {.showPerson = true}, this);
//   connect(card, &LogChangeCard::clicked, this, [this, change] { open(change); });

#include "features/activity/widgets/log_widgets.h"

#include <QRectF>
#include <QString>

#include <optional>

struct LogChangeCardOptions {
    bool showPerson = false;
    bool showStation = false;
};

struct LogChangeCardData {
    PlanChange change;
    LogChangeCardOptions options;

    struct Layout {
        QRectF tile;
        std::optional<QRectF> person;
        QRectF badge;
        QRectF title;
        QPointF line;
        LogLineLayout lineLayout;
        std::optional<QRectF> afterRelease;
        std::optional<QRectF> station;
        std::optional<QRectF> pill;
        qreal height = 0;
    };

    [[nodiscard]] bool showsAfterRelease() const { return options.showPerson && change.afterRelease; }
    [[nodiscard]] bool showsStation() const { return options.showStation && change.station.has_value(); }
    // The person, the day, the title and the pill's text, joined by ", ".
    [[nodiscard]] QString accessibleLabel() const;
    [[nodiscard]] Layout layout(qreal width) const;
    void paint(QPainter &painter, const QRectF &rect, const Layout &layout) const;
};

class LogChangeCard final : public LogRowButton {
    Q_OBJECT
public:
    LogChangeCard(const PlanChange &change, LogChangeCardOptions options, QWidget *parent = nullptr);

    [[nodiscard]] const LogChangeCardData &data() const { return m_data; }
    [[nodiscard]] bool hasHeightForWidth() const override { return true; }
    [[nodiscard]] int heightForWidth(int width) const override;
    [[nodiscard]] QSize sizeHint() const override;
    [[nodiscard]] QSize minimumSizeHint() const override;

protected:
    void resizeEvent(QResizeEvent *event) override;
    void paintEvent(QPaintEvent *event) override;

private:
    LogChangeCardData m_data;
    LogChangeCardData::Layout m_layout;
};
