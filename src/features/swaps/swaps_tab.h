#pragma once

// The swaps tab of my shifts: the user's swap requests. Until the swaps land
// it says that the list follows.

#include <QWidget>

class ProviderScope;

class SwapsTab final : public QWidget {
public:
    explicit SwapsTab(ProviderScope &scope, QWidget *parent = nullptr);
};
