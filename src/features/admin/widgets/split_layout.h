#pragma once

// The one way administration sections lay out a list beside its detail.
// SplitBuilder builds the wide form (a MasterDetailRow) from 760 logical
// pixels of available width, else the narrow one (the list alone; an entry
// opens with pushDetailPage). DetailPlaceholder fills the detail pane while
// nothing is selected or the selection is gone.
//
//   auto *split = new SplitBuilder([this](bool wide) -> QWidget * {
//       if (!wide)
//           return buildList();
//       return new MasterDetailRow(buildList(), buildDetail(), 400);
//   });

#include "core/widgets/breakpoint_box.h"
#include "core/widgets/icons.h"

#include <QWidget>

class SplitBuilder final : public BreakpointBox {
    Q_OBJECT
public:
    static constexpr qreal kBreakpoint = 760;

    explicit SplitBuilder(Builder builder, QWidget *parent = nullptr) : BreakpointBox(kBreakpoint, std::move(builder), parent) {}
};

// The master at exactly its width, a thin divider, the detail in the rest;
// fills the available height.
class MasterDetailRow final : public QWidget {
    Q_OBJECT
public:
    MasterDetailRow(QWidget *master, QWidget *detail, int masterWidth, QWidget *parent = nullptr);

    [[nodiscard]] QWidget *master() const { return m_master; }
    [[nodiscard]] QWidget *detail() const { return m_detail; }
    // Replaces the detail (the old one is deleted).
    void setDetail(QWidget *detail);

private:
    QWidget *m_master;
    QWidget *m_detail;
};

class DetailPlaceholder final : public QWidget {
    Q_OBJECT
public:
    DetailPlaceholder(Icon icon, const QString &title, const QString &message = {}, QWidget *parent = nullptr);
};
