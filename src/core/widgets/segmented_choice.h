#pragma once

// A single choice of a few segments side by side, exactly one selected and
// shown without a check mark. Segments are keyed by a prefix, "-" and the
// value's wire text; a choice reports the newly chosen value only (a tap on
// the selected segment reports nothing).
//
//   auto *choice = new SegmentedChoice(u"plan-print"_s,
//       {{u"landscape"_s, u"Querformat"_s, Icon::CropLandscape}, {u"portrait"_s, u"Hochformat"_s, Icon::CropPortrait}},
//       u"landscape"_s, [this](const QString &wire) { setLandscape(wire == u"landscape"_s); });

#include "core/widgets/icons.h"

#include <QList>
#include <QString>
#include <QWidget>

#include <functional>
#include <optional>

class QAbstractButton;
class QButtonGroup;

struct SegmentedOption {
    QString wire;
    QString label;
    std::optional<Icon> icon{};
    bool enabled = true;
    QString disabledTooltip{};  // shown while the segment is disabled
};

class SegmentedChoice final : public QWidget {
    Q_OBJECT
public:
    enum class Width { Compact, Full };

    SegmentedChoice(QString keyPrefix, QList<SegmentedOption> options, QString selected,
                    std::function<void(const QString &)> onChosen, Width width = Width::Compact,
                    QWidget *parent = nullptr);

    void setSelected(const QString &wire);
    [[nodiscard]] QString selected() const { return m_selected; }
    // One segment on or off, with the tooltip that says why it is off.
    void setSegmentEnabled(const QString &wire, bool enabled, const QString &tooltip = {});
    [[nodiscard]] QAbstractButton *segment(const QString &wire) const;
    // The icons' side in logical pixels (16 by default).
    void setIconSize(int size);

private:
    QString m_prefix;
    QList<SegmentedOption> m_options;
    QString m_selected;
    QButtonGroup *m_group;
    QList<QAbstractButton *> m_buttons;
};
