#pragma once
// The one QApplication of a widget test program, made on first use and destroyed after the last
// test (before static destruction, which Qt does not survive), and the way tests answer modal
// windows.
#include <QApplication>
#include <QString>
#include <functional>

QApplication& TestApp();

// Runs `act` on the next modal window whose objectName or class is `name`, as soon as it is up.
// Call it before the code that opens the window. The wait is bounded: when no such window comes
// within `timeoutMs` the test fails and nothing is clicked. A window that `act` leaves open
// after a failed assertion is closed, so one failure neither hangs the test in exec() nor leaves
// a window for the next test to click.
void ActOnModal(const QString& name, std::function<void(QWidget*)> act, int timeoutMs = 5000);
// Ends the waits of ActOnModal that found no window yet; true when there were any. Every test
// ends them too, so a wait left over never acts on the next test's window.
bool EndModalWaits();
