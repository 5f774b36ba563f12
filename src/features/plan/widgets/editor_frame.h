#pragma once

// The frame of the plan's editors: the body scrolls above a thin rule and a
// fixed footer row. The scrolling part asks for its content's whole height,
// so a panel grows with it up to its limit and only then scrolls.

#include "core/widgets/layout_aids.h"

#include <QList>

class QHBoxLayout;
class QScrollArea;
class QVBoxLayout;
class QWidget;

[[nodiscard]] QScrollArea *fittingScrollArea(QWidget *content, QWidget *parent);

// Adds body (keyed scrollKey) to column, then the rule and the footer
// (keyed footerKey); returns the footer's empty row.
QHBoxLayout *addBodyAndFooter(QVBoxLayout *column, QWidget *body, const QString &scrollKey, const QString &footerKey,
                              QWidget *parent);

// The text fields outlive every rebuild: they wait hidden in park until the
// new content places them again.
void parkFields(const QList<QWidget *> &fields, QWidget *park);
// Gives the focus back to focused when it is (inside) one of the fields.
// True when it did.
bool restoreFieldFocus(QWidget *focused, const QList<QWidget *> &fields);

