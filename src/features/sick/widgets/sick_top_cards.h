#pragma once

// The card of the user's active sick report and one per open cover request,
// each followed by a 14 px gap. Until the sick reports land there is none,
// so it shows nothing.

#include <QWidget>

class ProviderScope;

class SickTopCards final : public QWidget {
    Q_OBJECT
public:
    explicit SickTopCards(ProviderScope &scope, QWidget *parent = nullptr);
};
