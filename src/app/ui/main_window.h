#pragma once

#include "app/app_state.h"

#include <QMainWindow>

namespace blanker {

class TMainF : public QMainWindow {
    Q_OBJECT
public:
    explicit TMainF(TAppState &state, QWidget *parent = nullptr);

private:
    TAppState &FState;
};

} // namespace blanker
