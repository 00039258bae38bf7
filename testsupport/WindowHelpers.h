#pragma once
// Window helpers for the tests: find and clean up top-level windows, and an opener that records
// what a window opens through WindowOpener instead of opening it.
#include "common/WindowOpener.h"

#include <QList>
#include <QStringList>
#include <functional>

class QWidget;

namespace tolva::test {

// The top-level window with this object name, or nullptr.
QWidget *topLevel(const QString &name);

// Deletes the product's top-level windows (object names starting with "F" or "P") a test left.
void closeTopLevelWindows();

// Installs itself as the WindowOpener for its lifetime and records every open. By default it
// opens nothing (opened stays false); `make` can build a window (shown as asked: modal windows
// are run until closed, so a test closes them from a timer or from `make`), and `result`
// shapes the answer (e.g. custUpdFlg a modal window would have left).
class RecordingOpener : public WindowOpener
{
public:
    RecordingOpener();
    ~RecordingOpener() override;
    RecordingOpener(const RecordingOpener &) = delete;
    RecordingOpener &operator=(const RecordingOpener &) = delete;

    struct Call
    {
        QString name;
        WindowRequest request;
    };
    QList<Call> calls;
    QStringList names() const;

    std::function<QWidget *(const QString &name, const WindowRequest &request)> make;
    std::function<WindowResult(const QString &name, const WindowRequest &request)> result;

    WindowResult open(const QString &name, const WindowRequest &request = {}) override;
};

} // namespace tolva::test
