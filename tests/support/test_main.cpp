#include <QApplication>
#include <gtest/gtest.h>

#include "cups_pdf_queue.h"
#include "modal_watchdog.h"

int main(int argc, char **argv)
{
    qputenv("QT_QPA_PLATFORM", qgetenv("QT_QPA_PLATFORM").isEmpty() ? QByteArray("offscreen") : qgetenv("QT_QPA_PLATFORM"));
    // Before anything asks for printers: the machine's are never seen.
    blanker::testing::IsolateFromSystemPrinters();
    ::testing::InitGoogleTest(&argc, argv);
    QApplication app(argc, argv);
    blanker::testing::StartModalWatchdog();
    return RUN_ALL_TESTS();
}
