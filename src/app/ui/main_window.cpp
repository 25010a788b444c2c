#include "app/ui/main_window.h"

#include "version.h"

#include <QLabel>

namespace blanker {

TMainF::TMainF(TAppState &state, QWidget *parent)
    : QMainWindow(parent)
    , FState(state)
{
    setObjectName(QStringLiteral("MainF"));
    setWindowTitle(QStringLiteral("%1 %2").arg(QStringLiteral(BLANKER_PRODUCT_NAME), QStringLiteral(BLANKER_VERSION)));
    auto *label = new QLabel(QStringLiteral("Імпортуйте оціночну відомість, щоб побачити додатки випускників."), this);
    label->setAlignment(Qt::AlignCenter);
    setCentralWidget(label);
    resize(1200, 800);
}

} // namespace blanker
