#pragma once

// The scrolling part of an editor above its fixed footer: it asks for the
// whole height of its content, so a panel grows with it up to its limit and
// only then scrolls.

class QScrollArea;
class QWidget;

[[nodiscard]] QScrollArea *fittingScrollArea(QWidget *content, QWidget *parent);
