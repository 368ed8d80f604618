/*
 * Alternates handling pending events with sleeps, so events arriving within about 105 ms (21 × 5
 * ms) still run.
 */
#include "PendingWork.h"

#include <QCoreApplication>
#include <QThread>

namespace kt41::gui {

namespace {

constexpr int kRounds = 21;
constexpr unsigned long kPauseMs = 5;

} // namespace

void LetPendingWorkRun() {
    for (int round = 0; round < kRounds; ++round) {
        QCoreApplication::processEvents();
        QThread::msleep(kPauseMs);
    }
}

} // namespace kt41::gui
