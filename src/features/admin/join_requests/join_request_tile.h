#pragma once

// One open join request as a card: who, how and when they asked, where
// approving takes them, and the two decisions. The card measures its own
// width: one row from 860 logical pixels when the station can be chosen
// (from 640 when not), stacked below, compact below 640. Highlighted it is
// light blue with a blue border; the colours move over a short time.
//
//   auto *tile = new JoinRequestTile(fields, std::chrono::milliseconds(250));
//   tile->setFields(changed);   // rebuilt in place

#include "features/admin/join_requests/join_request_actions.h"

#include "core/models/organization_enums.h"
#include "core/models/organization_models.h"

#include <QColor>
#include <QDateTime>
#include <QString>
#include <QWidget>

#include <chrono>
#include <functional>
#include <optional>

class ColorTransition;
class Pill;
class QVBoxLayout;

// The colours of the join requests, from the palette.
struct JoinRequestColors {
    QColor tileFill, tileBorder, highlightFill, highlightBorder;
    QColor nearbyFill, nearbyBorder, nearbyText;
    QColor viaFill, viaBorder, viaText;
    QColor selectedFill, selectedMark;
};
[[nodiscard]] const JoinRequestColors &joinRequestColors();

// The small label of the way of joining: "Code", "QR-Code", "In der Nähe" (blue).
[[nodiscard]] Pill *joinViaChip(JoinVia via, QWidget *parent = nullptr);

enum class JoinTileLayout { Row, Stacked, Compact };

struct JoinRequestTileFields {
    MemberDto member;
    QDateTime now;
    std::optional<QString> targetName;
    bool targetDiffers = false;
    // Empty: the station cannot be chosen for this request.
    std::function<void()> onChooseStation;
    // The decision running for this member; both buttons wait meanwhile.
    std::optional<JoinDecision> decision;
    bool highlighted = false;
    std::function<void()> onApprove;
    std::function<void()> onDecline;
};

class JoinRequestTile final : public QWidget {
    Q_OBJECT
public:
    JoinRequestTile(JoinRequestTileFields fields, std::chrono::milliseconds colourDuration, QWidget *parent = nullptr);

    // The layout for a width: rows from 860 with a choice of station, from 640 without.
    [[nodiscard]] static JoinTileLayout layoutFor(int width, bool choiceOffered);

    void setFields(JoinRequestTileFields fields);
    [[nodiscard]] const JoinRequestTileFields &fields() const { return m_fields; }
    [[nodiscard]] JoinTileLayout layoutShown() const { return m_layout; }
    [[nodiscard]] bool isHighlighted() const { return m_fields.highlighted; }
    // The colours painted now; they reach the highlight's after the transition.
    [[nodiscard]] QColor borderShown() const;

protected:
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    void rebuild();
    void buildRow(QVBoxLayout *into);
    void buildStacked(QVBoxLayout *into, bool compact);
    [[nodiscard]] QWidget *decisionButtons(bool compact, int height, int width);
    [[nodiscard]] QWidget *stationSelector();
    [[nodiscard]] QString keyed(const QString &prefix) const;

    JoinRequestTileFields m_fields;
    JoinTileLayout m_layout = JoinTileLayout::Row;
    bool m_built = false;
    ColorTransition *m_colours;
    QVBoxLayout *m_column;
};
